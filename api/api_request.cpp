#include "api/api_request.h"

#include <cmath>

#include <fmt/format.h>

namespace kestrova::api {

namespace {

OrderedMap<String>& Report(MetricsApi::Request& request) {
  if (!request.report) request.report = MetricsApi::Request().report;
  return *request.report;
}

}  // namespace

void UserStatusApi::Request::AttachAnalytics(std::string payload) {
  AnalyticsApi::Params params;
  params.json = std::move(payload);
  analytics = std::move(params);
}

void ApiRequest::SetDramaId(MetricsApi::Request& request, int value) {
  Report(request).Set("drama_id", DecimalText(value));
}
void ApiRequest::SetEpisodeId(MetricsApi::Request& request, int value) {
  Report(request).Set("episode_id", DecimalText(value));
}
void ApiRequest::SetChapterId(MetricsApi::Request& request, int value) {
  Report(request).Set("chapter_id", DecimalText(value));
}
platform::Status ApiRequest::SetDesc(MetricsApi::Request& request, const String& desc) {
  if (!desc) return platform::Status::Fail("Metrics report: the description is null");
  Report(request).Set("desc", *desc);
  return platform::Status::Ok();
}
void ApiRequest::AddCounters(MetricsApi::Request& request, const IntMap& counters) {
  if (!counters) return;
  auto& report = Report(request);
  for (const auto& [name, value] : *counters) report.Add(name, DecimalText(value));
}

void ApiRequest::SetCondition(LogReportApi::Request& request, String value) {
  Ensure(request.params).condition = std::move(value);
}
void ApiRequest::SetType(LogReportApi::Request& request, String value) {
  Ensure(request.params).type = std::move(value);
}
void ApiRequest::SetTrace(LogReportApi::Request& request, String value) {
  Ensure(request.params).trace = std::move(value);
}
void ApiRequest::SetRequestText(ErrorReportApi::Request& request, String value) {
  Ensure(request.params).request = std::move(value);
}
void ApiRequest::SetResponseText(ErrorReportApi::Request& request, String value) {
  Ensure(request.params).response = std::move(value);
}

void ApiRequest::SetAssetId(Api012003::Request& request, int value) {
  Ensure(request.params).asset_id = DecimalText(value);
}
void ApiRequest::SetAssetNum(Api012003::Request& request, int value) {
  Ensure(request.params).asset_num = DecimalText(value);
}

void ApiRequest::SetPackageName(LoginApi::Request& request, String packageName) {
  Ensure(request.drama).package_name = packageName;
  Ensure(request.message).package_name = std::move(packageName);
}
void ApiRequest::SetAppType(LoginApi::Request& request, UserEnums::AppType appType) {
  Ensure(request.languages).app_type_id = DecimalText(static_cast<int>(appType));
}
void LoginApi::Request::SetAccountId(String accountId) { Ensure(login).account_id = std::move(accountId); }
void LoginApi::Request::SetConstantsVersion(String version) { Ensure(constants).version = std::move(version); }
void LoginApi::Request::AttachAnalytics(std::string payload) {
  AnalyticsApi::Params params;
  params.json = std::move(payload);
  analytics = std::move(params);
}

void ApiRequest::SetDramaId(DramaInfoApi::Request& request, int value) {
  Ensure(request.params).drama_id = DecimalText(value);
}
void ApiRequest::SetDramaId(ManifestApi::Request& request, int value) {
  Ensure(request.params).drama_id = DecimalText(value);
}
void ManifestApi::Request::SetSerial(int serial) { Ensure(params).serial = DecimalText(serial); }
void ApiRequest::SetDramaId(ResourceListApi::Request& request, int value) { Ensure(request.params).drama_id = value; }
void ApiRequest::SetPackageName(ResourceListApi::Request& request, String packageName) {
  Ensure(request.params).package_name = std::move(packageName);
}
void ResourceListApi::Request::SetHashList(StringList hashes) { Ensure(params).hash_list = std::move(hashes); }
void DramaSearchApi::Request::SetKeyword(String keyword) { Ensure(params).keyword = std::move(keyword); }
void ApiRequest::SetPackageName(AppUrlApi::Request& request, String packageName) {
  Ensure(request.params).package_name = std::move(packageName);
}

void ApiRequest::SetDramaId(SaveProgressApi::Request& request, int value) {
  const std::string text = DecimalText(value);
  Ensure(request.save).drama_id = text;
  Ensure(request.nickname).drama_id = text;
  Ensure(request.volume).drama_id = text;
}
void ApiRequest::SetEpisodeId(SaveProgressApi::Request& request, int value) {
  const std::string text = DecimalText(value);
  Ensure(request.save).episode_id = text;
  Ensure(request.volume).episode_id = text;
}
void ApiRequest::SetChapterId(SaveProgressApi::Request& request, int value) {
  const std::string text = DecimalText(value);
  Ensure(request.save).chapter_id = text;
  Ensure(request.save).point = DecimalText(value - 1);
  Ensure(request.volume).chapter_id = text;
}
void ApiRequest::SetStoryId(SaveProgressApi::Request& request, int value) {
  Ensure(request.save).story_id = DecimalText(value);
}
void ApiRequest::SetCommandId(SaveProgressApi::Request& request, int value) {
  Ensure(request.save).command_id = DecimalText(value);
}
void ApiRequest::SetSaveSlot(SaveProgressApi::Request& request, int value) {
  Ensure(request.save).save_slot = DecimalText(value);
}
void ApiRequest::SetData(SaveProgressApi::Request& request, String data) { Ensure(request.save).data = std::move(data); }
void ApiRequest::SetNickname(SaveProgressApi::Request& request, String nickname) {
  Ensure(request.nickname).nickname = std::move(nickname);
}
void ApiRequest::SetSystemVolume(SaveProgressApi::Request& request, float volume) {
  Ensure(request.volume).systemvol = InvariantFloatText(volume);
}
void ApiRequest::SetAppVolume(SaveProgressApi::Request& request, float volume) {
  Ensure(request.volume).appvol = InvariantFloatText(volume);
}

void ApiRequest::SetDramaId(LoadProgressApi::Request& request, int value) {
  const std::string text = DecimalText(value);
  Ensure(request.chapter).drama_id = text;
  Ensure(request.items).drama_id = text;
  Ensure(request.progress).drama_id = text;
  Ensure(request.nicknames).drama_id = text;
}
void ApiRequest::SetEpisodeId(LoadProgressApi::Request& request, int value) {
  Ensure(request.chapter).episode_id = DecimalText(value);
  Ensure(request.items).episode_id = DecimalText(0);  // the whole drama's items
}
void ApiRequest::SetChapterId(LoadProgressApi::Request& request, int value) {
  Ensure(request.chapter).chapter_id = DecimalText(value);
}
void ApiRequest::SetSaveSlot(LoadProgressApi::Request& request, int value) {
  Ensure(request.chapter).save_slot = DecimalText(value);
}

namespace {

template <typename R>
void ChapterCommandDramaId(R& request, int value) {
  const std::string text = DecimalText(value);
  Ensure(request.params).drama_id = text;
  Ensure(request.progress).drama_id = text;
  Ensure(request.nicknames).drama_id = text;
}

}  // namespace

void ApiRequest::SetDramaId(ChapterStartApi::Request& request, int value) { ChapterCommandDramaId(request, value); }
void ApiRequest::SetEpisodeId(ChapterStartApi::Request& request, int value) {
  Ensure(request.params).episode_id = DecimalText(value);
  Ensure(request.progress).episode_id = DecimalText(value);
}
void ApiRequest::SetChapterId(ChapterStartApi::Request& request, int value) {
  Ensure(request.params).chapter_id = DecimalText(value);
}
void ApiRequest::SetSaveSlot(ChapterStartApi::Request& request, int value) {
  Ensure(request.params).save_slot = DecimalText(value);
}
void ApiRequest::SetDramaId(Api050008::Request& request, int value) { ChapterCommandDramaId(request, value); }
void ApiRequest::SetEpisodeId(Api050008::Request& request, int value) {
  Ensure(request.params).episode_id = DecimalText(value);
}
void ApiRequest::SetChapterId(Api050008::Request& request, int value) {
  Ensure(request.params).chapter_id = DecimalText(value);
}
void ApiRequest::SetSaveSlot(Api050008::Request& request, int value) {
  Ensure(request.params).save_slot = DecimalText(value);
}
void ApiRequest::SetDramaId(Api050009::Request& request, int value) { ChapterCommandDramaId(request, value); }
void ApiRequest::SetEpisodeId(Api050009::Request& request, int value) {
  Ensure(request.params).episode_id = DecimalText(value);
}
void ApiRequest::SetChapterId(Api050009::Request& request, int value) {
  Ensure(request.params).chapter_id = DecimalText(value);
}
void ApiRequest::SetSaveSlot(Api050009::Request& request, int value) {
  Ensure(request.params).save_slot = DecimalText(value);
}
void ApiRequest::SetDramaId(RestartEpisodeApi::Request& request, int value) {
  Ensure(request.params).drama_id = DecimalText(value);
}
void ApiRequest::SetEpisodeId(RestartEpisodeApi::Request& request, int value) {
  Ensure(request.params).episode_id = DecimalText(value);
}
void ApiRequest::SetSaveSlot(RestartEpisodeApi::Request& request, int value) {
  Ensure(request.params).save_slot = DecimalText(value);
}

void ApiRequest::SetDramaId(EndChapterApi::Request& request, int value) {
  Ensure(request.params).drama_id = DecimalText(value);
  Ensure(request.save).drama_id = DecimalText(value);
}
void ApiRequest::SetEpisodeId(EndChapterApi::Request& request, int value) {
  Ensure(request.params).episode_id = DecimalText(value);
  Ensure(request.save).episode_id = DecimalText(value);
}
void ApiRequest::SetChapterId(EndChapterApi::Request& request, int value) {
  Ensure(request.params).chapter_id = DecimalText(value);
  Ensure(request.save).chapter_id = DecimalText(value);
  Ensure(request.save).point = DecimalText(value - 1);
}
void ApiRequest::SetSaveSlot(EndChapterApi::Request& request, int value) {
  Ensure(request.save).save_slot = DecimalText(value);
}
void ApiRequest::SetStoryId(EndChapterApi::Request& request, int value) {
  Ensure(request.save).story_id = DecimalText(value);
}
void ApiRequest::SetCommandId(EndChapterApi::Request& request, int value) {
  Ensure(request.save).command_id = DecimalText(value);
}
void ApiRequest::SetData(EndChapterApi::Request& request, String data) { Ensure(request.save).data = std::move(data); }

void ApiRequest::SetAppType(LanguageListApi::Request& request, UserEnums::AppType appType) {
  Ensure(request.params).app_type_id = DecimalText(static_cast<int>(appType));
}
void ApiRequest::SetLanguageId(I18nApi::Request& request, int languageId) {
  Ensure(request.params).language_id = DecimalText(languageId);
}
void ApiRequest::SetLanguageId(SetLanguageApi::Request& request, int languageId) {
  Ensure(request.params).language_id = DecimalText(languageId);
}

void ApiRequest::SetAssetId(ExchangeApi::Request& request, int value) {
  Ensure(request.params).asset_id = DecimalText(value);
}
void ApiRequest::SetAssetNum(ExchangeApi::Request& request, int value) {
  Ensure(request.params).asset_num = DecimalText(value);
}
void ApiRequest::SetExchangeAssetGroupId(ExchangeApi::Request& request, AssetGroup group) {
  Ensure(request.params).exchange_asset_group_id = DecimalText(static_cast<int>(group));
}
void ApiRequest::SetExchangeAssetNum(ExchangeApi::Request& request, int value) {
  Ensure(request.params).exchange_asset_num = DecimalText(value);
}
void ApiRequest::SetProductKey(ItemPurchaseApi::Request& request, String key) {
  Ensure(request.buy).product_key = std::move(key);
}
void ApiRequest::SetProductNum(ItemPurchaseApi::Request& request, int value) {
  Ensure(request.buy).product_num = DecimalText(value);
}
void ApiRequest::SetDramaId(ItemPurchaseApi::Request& request, int value) {
  Ensure(request.buy).drama_id = DecimalText(value);
  Ensure(request.list).drama_id = DecimalText(value);
}
void ApiRequest::SetEpisodeId(ItemPurchaseApi::Request& request, int value) {
  Ensure(request.buy).episode_id = DecimalText(value);
  Ensure(request.list).episode_id = DecimalText(value);
}
void ApiRequest::SetChapterId(ItemPurchaseApi::Request& request, int value) {
  Ensure(request.buy).chapter_id = DecimalText(value);
}

std::string InvariantFloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string text = fmt::format("{}", value);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

}  // namespace kestrova::api
