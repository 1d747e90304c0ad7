"""A session of api_call against dev_server: every operation in one run, the
server's state file read back, then a restarted server that still holds it.

usage: api_call_session.py DEV_SERVER API_CALL CONTENT_DIR
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

dev_server, api_call, content = sys.argv[1:4]
work = tempfile.mkdtemp(prefix="kestrova-session-")
state = os.path.join(work, "state.json")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def start_server():
    proc = subprocess.Popen([dev_server, "--content", content, "--state", state],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline().strip()
    if not line.startswith("listening http://127.0.0.1:"):
        proc.kill()
        sys.exit("dev_server did not start: %r" % line)
    return proc, line.split(" ", 1)[1]


def stop_server(proc):
    proc.send_signal(signal.SIGTERM)
    check(proc.wait(timeout=10) == 0, "dev_server stops cleanly on SIGTERM")


def run_steps(origin, steps):
    out = subprocess.run([api_call, "--server", origin, "--data", os.path.join(work, "data"), "--timeout", "30"]
                         + steps, capture_output=True, text=True, timeout=300)
    check(out.returncode == 0, "api_call exits 0 (stderr: %s)" % out.stderr.strip())
    return [json.loads(l) for l in out.stdout.splitlines()]


steps = ["Login", "GetUserStatus", "DownloadLanguageList", "SetLanguage", "English", "DownloadI18N",
         "DownloadResourcesList", "LoadGameProgress", "ep1", "SaveGameProgress", "GetLocalProducts",
         "RequestLocalPurchase", "coffee", "1", "GetShopProducts", "RequestExchange", "0", "RequestMinigameStart",
         "RequestMinigameAdBonus", "RequestTicketRefill", "RequestVideoBonus", "GetAdBanners", "GetSocialUrls",
         "EndChapter", "NextChapter", "JumpToChapter", "ep2_ch1", "RestartChapter", "RestartEpisode",
         "ResetGameProgress"]
names = [s for s in steps if s[0].isupper() and s not in ("English",)]

server, origin = start_server()
lines = run_steps(origin, steps)
stop_server(server)

check([l["step"] for l in lines] == names, "one line per step, in order: %s" % [l["step"] for l in lines])
for l in lines:
    check(set(l) == {"step", "ok", "error", "status"}, "%s: the line's keys" % l.get("step"))
    check(l["ok"] is True and l["error"] is None, "%s succeeds: %s" % (l.get("step"), l.get("error")))
by_step = {l["step"]: l for l in lines}
check(by_step["Login"]["status"] == {"ruby": 100, "ticket": 10, "point": 0}, "login status: %s" % by_step["Login"]["status"])
check(by_step["RequestLocalPurchase"]["status"]["ruby"] == 70, "the purchase charged 30 rubies")
check(by_step["RequestExchange"]["status"] == {"ruby": 60, "ticket": 15, "point": 0}, "the exchange: 10 rubies for 5 tickets")
check(by_step["RequestMinigameStart"]["status"]["ticket"] == 14, "the spin cost a ticket")
check(by_step["GetShopProducts"]["status"] is None, "no status where the operation gives none")

with open(state) as f:
    account = json.load(f)
check((account["ruby"], account["ticket"], account["point"]) == (60, 20, 25),
      "state balances: %s" % [account["ruby"], account["ticket"], account["point"]])
counts = account["counts"]
for key in ("purchases", "exchanges", "spins", "refills", "video_bonuses", "ad_bonuses", "chapter_ends"):
    check(counts.get(key) == 1, "state counts one %s: %s" % (key, counts.get(key)))
check(account["items"] == {"coffee": 1}, "state items: %s" % account["items"])
check(len(account["progress"]) >= 1 and all(p["drama_id"] == 1 for p in account["progress"]),
      "state progress entries: %s" % account["progress"])
check(account["user_name"] != "", "the grant's user name is kept")

# A restarted server resumes from the file.
server, origin = start_server()
again = run_steps(origin, ["GetUserStatus", "RequestLocalPurchase", "coffee", "1"])
stop_server(server)
check(again and again[0]["status"] == {"ruby": 60, "ticket": 20, "point": 25}, "after a restart: %s" % again[:1])
# No login in this run: the service holds no story items, so it refuses without sending.
check(len(again) == 2 and again[1]["ok"] is False and again[1]["error"], "a purchase before a login fails: %s" % again[1:])
with open(state) as f:
    check(json.load(f)["counts"]["purchases"] == 1, "nothing charged by the refused purchase")

print("%d checks failed" % len(failures))
sys.exit(1 if failures else 0)
