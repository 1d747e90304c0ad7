// The progress group: loads, uploads, and the chapter and episode moves.

#include "tools/dev_server/dev_api_call.h"

#include "api/api_ids.h"
#include "api/chapter_flow_records.h"

namespace kestrova::tools {

using namespace kestrova::api;

std::optional<DevAnswer> DevApiCall::Progress() {
  DevAccount& a = account;
  if (api == ApiIds::Api050008) {
    // The progress load (with the story items) and the plain chapter query share their first command.
    bool withItems = false;
    // The whole batch is searched, as the first command alone cannot tell the two requests apart.
    // The is_object test must come first, because `value` throws on anything but an object.
    for (const auto& c : commands) withItems |= c.is_object() && c.value("id", "") == ApiIds::ItemList;
    if (withItems) {
      LoadProgressApi::Response r;
      r.status = Status();
      r.progress = ProgressList();
      r.nicknames = Nicknames();
      // When items are to be withheld the field stays absent, which differs from the list of an
      // account that owns nothing.
      if (!withoutItems) r.items = Items();
      return Body(r);
    }
    Api050008::Response r;
    r.status = Status();
    r.progress = ProgressList();
    return Body(r);
  }
  if (api == ApiIds::SaveProgress) {
    auto req = DecodeRecord<SaveProgressApi::Request>(bytes);
    if (!req || !req->save) return Fail("progress upload");
    StoreSave(*req->save);
    // An upload without a nickname leaves the stored one alone.
    if (req->nickname && req->nickname->nickname) a.nickname = *req->nickname->nickname;
    ++a.counts["saves"];
    persist();
    return Body(SaveProgressApi::Response{});
  }
  if (api == ApiIds::EndChapter) {
    auto req = DecodeRecord<EndChapterApi::Request>(bytes);
    if (!req || !req->save) return Fail("chapter end");
    StoreSave(*req->save);
    // The bonus is added before Status() is called, so the status in the answer already includes
    // it. The separate bonus field tells the client how much of that balance is new.
    a.ticket += a.chapterBonusTicket;
    a.ruby += a.chapterBonusRuby;
    ++a.counts["chapter_ends"];
    Journal({{"api", api},
             {"episode", req->save->episode_id.value_or("")},
             {"chapter", req->save->chapter_id.value_or("")},
             {"tickets", a.chapterBonusTicket},
             {"rubies", a.chapterBonusRuby}});
    persist();
    EndChapterApi::Response r;
    r.status = Status();
    r.bonus.emplace().bonus = BonusAmount{a.chapterBonusTicket, a.chapterBonusRuby};
    return Body(r);
  }
  if (api == ApiIds::ChapterStart) {
    // The answer only reports the stored progress; starting a chapter changes nothing but the
    // counter and the journal.
    ChapterStartApi::Response r;
    r.status = Status();
    r.progress = ProgressList();
    ++a.counts["chapter_starts"];
    Journal({{"api", api}});
    persist();
    return Body(r);
  }
  if (api == "050009") {
    auto req = DecodeRecord<Api050009::Request>(bytes);
    if (!req || !req->params) return Fail("chapter restart");
    Api050009::Response r;
    // As with a chapter start, the stored progress is returned as it stands and no record is
    // removed.
    r.status = Status();
    r.progress = ProgressList();
    ++a.counts["chapter_restarts"];
    Journal({{"api", api}, {"episode", req->params->episode_id.value_or("")}});
    persist();
    return Body(r);
  }
  if (api == ApiIds::RestartEpisode) {
    auto req = DecodeRecord<RestartEpisodeApi::Request>(bytes);
    if (!req || !req->params) return Fail("episode restart");
    const int32_t episode = DevInt(req->params->episode_id, -1);
    // Removes every record of the episode and leaves those of other episodes in place. An episode
    // without records is no error: the request is still counted, journalled and answered.
    // Catalogue episodes are numbered from 1, so the fallback of -1 matches none of them.
    std::erase_if(a.progress, [episode](const GameProgress& p) { return p.episode_id == episode; });
    ++a.counts["episode_restarts"];
    Journal({{"api", api}, {"episode", req->params->episode_id.value_or("")}});
    persist();
    return Body(RestartEpisodeApi::Response{});
  }
  return std::nullopt;
}

}  // namespace kestrova::tools
