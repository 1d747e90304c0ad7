#pragma once
// Setters that fill a request before it is sent. Each writes into the element
// records the request's constructor created (creating one again where a
// decoded request lacks it); ints become plain decimal text ("7", "-3").

#include <string>

#include "api/asset_command_records.h"
#include "api/catalogue_records.h"
#include "api/chapter_flow_records.h"
#include "api/language_records.h"
#include "api/login_api.h"
#include "api/progress_records.h"
#include "api/report_records.h"
#include "api/shop_records.h"
#include "api/user_enums.h"
#include "api/user_status_api.h"
#include "platform/core/result.h"

namespace kestrova::api {

struct ApiRequest {
  // MetricsApi: entries of the report map, replacing earlier values in place.
  static void SetDramaId(MetricsApi::Request& request, int value);
  static void SetEpisodeId(MetricsApi::Request& request, int value);
  static void SetChapterId(MetricsApi::Request& request, int value);
  // The description must not be null.
  static platform::Status SetDesc(MetricsApi::Request& request, const String& desc);
  // Counters whose name the report already holds are dropped.
  static void AddCounters(MetricsApi::Request& request, const IntMap& counters);

  static void SetCondition(LogReportApi::Request& request, String value);
  static void SetType(LogReportApi::Request& request, String value);
  static void SetTrace(LogReportApi::Request& request, String value);
  static void SetRequestText(ErrorReportApi::Request& request, String value);
  static void SetResponseText(ErrorReportApi::Request& request, String value);

  static void SetAssetId(Api012003::Request& request, int value);
  static void SetAssetNum(Api012003::Request& request, int value);

  // Login: package name of elements 1 and 9; app type of element 6.
  static void SetPackageName(LoginApi::Request& request, String packageName);
  static void SetAppType(LoginApi::Request& request, UserEnums::AppType appType);

  // Catalogue queries.
  static void SetDramaId(DramaInfoApi::Request& request, int value);
  static void SetDramaId(ManifestApi::Request& request, int value);
  static void SetDramaId(ResourceListApi::Request& request, int value);  // the int itself
  static void SetPackageName(ResourceListApi::Request& request, String packageName);
  static void SetPackageName(AppUrlApi::Request& request, String packageName);

  // Progress upload: drama id into all three records, episode and chapter into
  // the save point and the volume record, "point" = chapter - 1.
  static void SetDramaId(SaveProgressApi::Request& request, int value);
  static void SetEpisodeId(SaveProgressApi::Request& request, int value);
  static void SetChapterId(SaveProgressApi::Request& request, int value);
  static void SetStoryId(SaveProgressApi::Request& request, int value);
  static void SetCommandId(SaveProgressApi::Request& request, int value);
  static void SetSaveSlot(SaveProgressApi::Request& request, int value);
  static void SetData(SaveProgressApi::Request& request, String data);
  static void SetNickname(SaveProgressApi::Request& request, String nickname);
  static void SetSystemVolume(SaveProgressApi::Request& request, float volume);
  static void SetAppVolume(SaveProgressApi::Request& request, float volume);

  // Progress load: drama id into elements 0, 2, 3, 4; the item list always asks for episode "0".
  static void SetDramaId(LoadProgressApi::Request& request, int value);
  static void SetEpisodeId(LoadProgressApi::Request& request, int value);
  static void SetChapterId(LoadProgressApi::Request& request, int value);
  static void SetSaveSlot(LoadProgressApi::Request& request, int value);

  // Chapter commands: drama id into elements 0, 2, 3.
  static void SetDramaId(ChapterStartApi::Request& request, int value);
  static void SetEpisodeId(ChapterStartApi::Request& request, int value);  // elements 0 and 2
  static void SetChapterId(ChapterStartApi::Request& request, int value);
  static void SetSaveSlot(ChapterStartApi::Request& request, int value);
  static void SetDramaId(Api050008::Request& request, int value);
  static void SetEpisodeId(Api050008::Request& request, int value);
  static void SetChapterId(Api050008::Request& request, int value);
  static void SetSaveSlot(Api050008::Request& request, int value);
  static void SetDramaId(Api050009::Request& request, int value);
  static void SetEpisodeId(Api050009::Request& request, int value);
  static void SetChapterId(Api050009::Request& request, int value);
  static void SetSaveSlot(Api050009::Request& request, int value);
  static void SetDramaId(RestartEpisodeApi::Request& request, int value);
  static void SetEpisodeId(RestartEpisodeApi::Request& request, int value);
  static void SetSaveSlot(RestartEpisodeApi::Request& request, int value);

  // End of chapter: elements 0 and 1, "point" of the save point = chapter - 1.
  static void SetDramaId(EndChapterApi::Request& request, int value);
  static void SetEpisodeId(EndChapterApi::Request& request, int value);
  static void SetChapterId(EndChapterApi::Request& request, int value);
  static void SetSaveSlot(EndChapterApi::Request& request, int value);
  static void SetStoryId(EndChapterApi::Request& request, int value);
  static void SetCommandId(EndChapterApi::Request& request, int value);
  static void SetData(EndChapterApi::Request& request, String data);

  // Languages.
  static void SetAppType(LanguageListApi::Request& request, UserEnums::AppType appType);
  static void SetLanguageId(I18nApi::Request& request, int languageId);
  static void SetLanguageId(SetLanguageApi::Request& request, int languageId);

  // Exchange and story items.
  static void SetAssetId(ExchangeApi::Request& request, int value);
  static void SetAssetNum(ExchangeApi::Request& request, int value);
  static void SetExchangeAssetGroupId(ExchangeApi::Request& request, AssetGroup group);
  static void SetExchangeAssetNum(ExchangeApi::Request& request, int value);
  static void SetProductKey(ItemPurchaseApi::Request& request, String key);
  static void SetProductNum(ItemPurchaseApi::Request& request, int value);
  static void SetDramaId(ItemPurchaseApi::Request& request, int value);    // both Params
  static void SetEpisodeId(ItemPurchaseApi::Request& request, int value);  // both Params
  static void SetChapterId(ItemPurchaseApi::Request& request, int value);  // the purchase only
};

// A float as invariant-culture text: the shortest text that reads back the
// same value ("1", "0.5", "1E-07").
std::string InvariantFloatText(float value);

// Plain decimal text of an int, as the Params records carry numbers.
inline std::string DecimalText(int value) { return std::to_string(value); }

// The element a setter writes into, created when a decoded request lacked it.
template <typename T>
T& Ensure(std::optional<T>& element) {
  if (!element) element.emplace();
  return *element;
}

}  // namespace kestrova::api
