// GameService: languages, UI texts and the user's status
// (api/game_service.cpp holds construction, lookups and the login).
#include "api/game_service.h"

#include "api/stored_records.h"

namespace kestrova::api {

// ---- languages and UI texts ----------------------------------------------------------------

void GameService::SetLanguage(String language, std::function<void()> onFinished, OnFailure onFailure) {
  // The title is resolved before anything is changed, so an unknown language leaves the current
  // one and its resource list in place.
  const LanguageInfo* found = FindLanguageByTitle(language);
  if (!found) {
    onFailure("Language not found: " + language.value_or(""));
    return;
  }
  language_ = language;
  // The held list belongs to the former language; without this reset DownloadResourcesList would
  // go on returning it.
  resources_.reset();
  apiClient_->SetLanguage(found->id, [onFinished](SetLanguageApi::Response) { onFinished(); }, onFailure);
}

void GameService::DownloadLanguageList(std::function<void(std::vector<String>)> onFinished, OnFailure onFailure) {
  // An empty held list counts as not loaded and is requested again.
  if (languages_ && !languages_->empty()) {
    onFinished(ConvertLanguageList(languages_));
    return;
  }
  apiClient_->GetLanguageList(
      packageName_,
      [this, onFinished](LanguageListApi::Response answer) {
        languages_ = answer.languages;
        onFinished(ConvertLanguageList(languages_));
      },
      onFailure);
}

void GameService::DownloadI18N(std::function<void(std::map<std::string, std::string>)> onFinished,
                               OnFailure onFailure) {
  // A known language is requested by its own id, with its version to judge the stored table by.
  // Otherwise the server is first switched to language 1 and its texts are requested without a
  // version.
  if (const LanguageInfo* found = FindLanguageByTitle(language_)) {
    RequestI18N(found->id, *found, std::move(onFinished), std::move(onFailure));
    return;
  }
  apiClient_->SetLanguage(
      1, [this, onFinished, onFailure](SetLanguageApi::Response) { RequestI18N(1, std::nullopt, onFinished, onFailure); },
      onFailure);
}

void GameService::RequestI18N(int langId, std::optional<LanguageInfo> language,
                              std::function<void(std::map<std::string, std::string>)> onFinished,
                              OnFailure onFailure) {
  // The stored table is read only when none is held in memory.
  if (!i18n_) {
    if (auto stored = ReadStored<std::shared_ptr<data::I18NData>>(i18nFileName)) i18n_ = *stored;
  }
  // The held table is reused only when both id and version agree: version 3 held against version 4
  // listed leads to a download. Without a LanguageInfo there is nothing to compare, so the texts
  // are downloaded.
  if (i18n_ && i18n_->languageId == langId && language && i18n_->version == language->version) {
    onFinished(i18n_->data.value_or(std::map<std::string, std::string>{}));
    return;
  }
  apiClient_->GetI18n(
      langId,
      [this, onFinished, onFailure](I18nApi::Response answer) {
        if (!answer.table || !answer.table->i18n) {
          onFailure("invalid response data");
          return;
        }
        auto table = std::make_shared<data::I18NData>();
        table->languageId = answer.table->language_id;
        table->version = answer.table->version;
        auto& entries = table->data.emplace();
        for (const auto& e : *answer.table->i18n) {
          // Entries without a key are skipped, a missing text becomes empty, and a later equal key
          // wins.
          if (e && e->key) entries[*e->key] = e->text.value_or("");
        }
        i18n_ = table;
        SaveStored(i18nFileName, table);
        onFinished(entries);
      },
      onFailure);
}

// Answers from memory or the stored file without asking the server, and does not compare language
// or version. With neither source the result is unset.
std::optional<std::map<std::string, std::string>> GameService::GetI18NStrings() {
  if (!i18n_) {
    auto stored = ReadStored<std::shared_ptr<data::I18NData>>(i18nFileName);
    if (!stored || !*stored) return std::nullopt;
    i18n_ = *stored;
  }
  return i18n_->data;
}

void GameService::GetUserStatus(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure) {
  apiClient_->GetUserStatus(
      [this, onFinished](UserStatusApi::Response answer) { onFinished(ConvertUserStatus(answer.status)); }, onFailure);
}

}  // namespace kestrova::api
