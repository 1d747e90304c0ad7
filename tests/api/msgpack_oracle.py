#!/usr/bin/python3
"""python3-msgpack as the oracle of the server record codecs.

check-requests IN: IN holds {name: hex} of requests our code encoded; each must
  decode to the structure below (key order included) and re-encode to the very
  same bytes, since python3-msgpack also writes the smallest forms.
make-answers OUT: writes [{name, type, hex, expected}] of answer bodies made
  here (reordered keys, unknown nested keys, "ID" for "id", surplus or missing
  array elements); `expected` is the record as JSON, every member present.
"""
import json
import sys

import msgpack

US = {"id": "050001", "011002": None}

REQUESTS = {
    "UserStatusApi.Request": [US, None],
    "UserStatusApi.Request+analytics": [US, {"id": "011002", "json": "{\"list\":[{\"id\":\"ab12cd34\"}]}"}],
    "LoginApi.Request": [
        {"id": "010001", "account_id": None},
        {"id": "020001", "package_name": "com.example.drama"},
        {"id": "010004"},
        {"id": "010006", "version": "17"},
        US,
        {"id": "013003"},
        {"id": "070001", "app_type_id": "2"},
        {"id": "060001"},
        {"id": "060002"},
        {"id": "010005", "package_name": "com.example.drama"},
        {"id": "010007"},
        None,
    ],
    "MetricsApi.Request": [{"id": "011003", "drama_id": "3", "episode_id": "12", "chapter_id": "5",
                            "desc": "x", "a": "1"}],
    "ErrorReportApi.Request": [{"id": "011004", "request": "[{\"id\":\"050001\"}]", "response": "boom"}],
    "LogReportApi.Request": [{"id": "011005", "condition": "c", "type": "Error", "trace": None}],
    "SaveProgressApi.Request": [
        {"id": "050004", "drama_id": "3", "episode_id": "0", "story_id": "0", "chapter_id": "0",
         "command_id": "4", "point": "-1", "save_slot": "1", "data": "{\"nickName\":null}"},
        {"id": "050015", "drama_id": "3", "nickname": "Rin"},
        {"id": "011006", "drama_id": "3", "episode_id": "0", "chapter_id": "0", "systemvol": "1",
         "appvol": "0.5"},
    ],
    "ResourceListApi.Request": [{"id": "020002", "drama_id": 7, "package_name": "p",
                                 "hash_list": ["a" * 32, "b" * 32]}],
    "ItemPurchaseApi.Request": [
        {"id": "080002", "product_key": "k", "drama_id": "3", "episode_id": "12", "chapter_id": "5",
         "product_num": "1"},
        {"id": "080001", "drama_id": "3", "episode_id": "12"},
        US,
    ],
    "ManifestApi.Request": [{"id": "020007", "drama_id": "-3", "serial": "2147483647"}],
    "DramaSearchApi.Request": [{"id": "020005", "keyword": "\u604b\u611b"}],
}


def check_requests(path):
    with open(path) as f:
        encoded = json.load(f)
    failures = 0
    for name, hexed in encoded.items():
        raw = bytes.fromhex(hexed)
        value = msgpack.unpackb(raw, raw=False, strict_map_key=False)
        if msgpack.packb(value, use_bin_type=True) != raw:
            print(f"{name}: not the smallest forms: {hexed}")
            failures += 1
        if name in REQUESTS:
            expected = REQUESTS[name]
            if value != expected or json.dumps(value) != json.dumps(expected):
                print(f"{name}: decoded {value!r}, expected {expected!r}")
                failures += 1
        else:
            # A newly constructed request: commands that each carry a six-digit id.
            if not isinstance(value, list):
                print(f"{name}: not an array")
                failures += 1
                continue
            for element in value:
                if element is None:
                    continue
                ident = element.get("id") if isinstance(element, dict) else None
                if not (isinstance(ident, str) and len(ident) == 6 and ident.isdigit()):
                    print(f"{name}: element without an API id: {element!r}")
                    failures += 1
    print(f"checked {len(encoded)} requests, {failures} failures")
    return 1 if failures else 0


def status(point=0, ticket=0, ruby=0, lang=0, free=0, video=0, email=None, identifier=None):
    return {"point": point, "ticket": ticket, "ruby": ruby, "lang": lang, "free_ticket_time_stamp": free,
            "video_bonus_time_stamp": video, "email": email, "identifier": identifier}


def answers():
    out = []

    def add(name, type_name, body, expected):
        out.append({"name": name, "type": type_name, "hex": msgpack.packb(body, use_bin_type=True).hex(),
                    "expected": expected})

    add("user status, keys reversed and extras", "UserStatusApi.Response",
        {"011002": ["e1"], "999999": {"deep": [{"x": [1, 2, {"y": None}]}]},
         "050001": {"identifier": "u-1", "level": 12, "ruby": 40, "ticket": 3, "point": 2 ** 31 - 1,
                    "lang": -1, "email": "a@b"}},
        {"050001": status(point=2 ** 31 - 1, ticket=3, ruby=40, lang=-1, email="a@b", identifier="u-1"),
         "011002": ["e1"]})
    add("params with upper-case ID", "UserStatusApi.Params", {"ID": "xyz", "id": "012001", "011002": ["a", None]},
        {"id": "050001", "011002": ["a", None]})
    add("save params take the id", "SaveProgressApi.SaveParams", {"id": "999999", "data": ""},
        {"id": "999999", "drama_id": None, "episode_id": None, "story_id": None, "chapter_id": None,
         "command_id": None, "point": None, "save_slot": None, "data": ""})
    add("request with surplus elements", "UserStatusApi.Request", [{"id": "1"}, None, {"x": 1}, 5],
        [{"id": "050001", "011002": None}, None])
    add("request with one element", "Api012003.Request", [{"asset_id": "5"}],
        [{"id": "012003", "asset_id": "5", "asset_num": None}, None])
    add("shop lists, surplus and missing elements", "ShopApi.Response",
        {"060002": [{"title": "T", "ex_asset_num": 100, "ex_asset_group_id": 4, "asset_id": 9, "zzz": [1]}],
         "060001": [[1, 2, "t", "d", "s", "p", 100, 20, True, "surplus"], [2, 3, "t2"], None]},
        {"060001": [[1, 2, "t", "d", "s", "p", 100, 20, True], [2, 3, "t2", None, None, None, 0, 0, False], None],
         "060002": [{"asset_id": 9, "asset_group_id": 0, "asset_num": 0, "ex_asset_group_id": 4,
                     "ex_asset_num": 100, "title": "T", "desc": None}]})
    add("banner without at", "AdBanner", {"weight": 3, "package_name": "other", "image": "i"},
        {"url": None, "image": "i", "package_name": "other", "weight": 3, "at": None})
    add("i18n table", "I18nApi.Response",
        {"070002": {"i18n": [["A", "x"], ["B"], ["C", "y", "z"]], "version": "3", "language_id": 2}},
        {"070002": {"language_id": 2, "version": "3", "i18n": [["A", "x"], ["B", None], ["C", "y"]]}})
    add("load answer without daily bonus", "LoadProgressApi.Response",
        {"050014": [{"drama_id": 3, "nickname": "Rin", "version": "1"}], "777777": 1,
         "050005": [{"drama_id": 3, "episode_id": 12, "data": "{\"svar\":{},\"fvar\":{}}", "save_slot": 1,
                     "language_id": 1, "unknown": {"a": {"b": {}}}}],
         "080001": [[1, "key", 0, 3, 12, 5, 10, 0, 1]]},
        {"050001": None,
         "050005": [{"drama_id": 3, "episode_id": 12, "story_id": 0, "language_id": 1, "chapter_id": 0,
                     "command_id": 0, "save_slot": 1, "point": 0, "last_played_at": None, "serial": 0,
                     "version": None, "data": "{\"svar\":{},\"fvar\":{}}"}],
         "050014": [{"drama_id": 3, "nickname": "Rin", "version": "1"}],
         "080001": [[1, "key", 0, 3, 12, 5, 10, 0, 1]],
         "040002": None})
    add("end of chapter without bonus amounts", "EndChapterApi.Response", {"050017": {}, "050001": None},
        {"050001": None, "050017": {"bonus": None}})
    add("jackpot", "MinigameStartApi.Response",
        {"013001": {"point": -5, "prize": 3, "ad": 1, "adnetwork": "net", "is_available": False,
                    "available_at": 1700000000}, "050001": {"point": 10}},
        {"013001": {"point": -5, "prize": 3, "ad": 1, "adnetwork": "net", "is_available": False,
                    "available_at": 1700000000},
         "050001": status(point=10)})
    add("ticket refill false", "TicketRefillApi.Response", {"050011": False, "050001": {"ticket": 5}},
        {"050011": False, "050001": status(ticket=5)})
    add("resource list", "ResourceListApi.Response", {"020002": [["u", "n", "h", "k", 12, "extra"], ["u2"]]},
        {"020002": [["u", "n", "h", "k", 12], ["u2", None, None, None, 0]]})
    add("search answer skipped", "DramaSearchApi.Response", [{"drama_id": 1}, {"drama_id": 2}], [])
    add("constants with unicode", "LoginApi.Response", {"010006": {"constants_version": "4", "名前": "値"}},
        {"010001": None, "010004": None, "020004": None, "020001": None, "010005": None,
         "010006": {"constants_version": "4", "名前": "値"}, "013003": None, "010007": None, "070001": None,
         "060001": None, "060002": None, "050001": None, "011002": None})
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if sys.argv[1] == "check-requests":
        return check_requests(sys.argv[2])
    if sys.argv[1] == "make-answers":
        with open(sys.argv[2], "w") as f:
            json.dump(answers(), f, ensure_ascii=False)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
