// The reader's place on the server: loading, uploading and moving between chapters.

#include "api/game_service.h"
#include "api/save_data_json.h"
#include "content/web_res_provider.h"
#include "data/binary_serializer.h"
#include "platform/core/log.h"

namespace kestrova::api {

namespace {

using player::lisquet::SaveData;
using SavePtr = GameService::SavePtr;

// Uploads write this slot and the loads below accept only entries carrying it, so both sides must
// share the value.
constexpr int kSaveSlot = 1;

// Unset variables stay unset and do not become an empty map. For an equal name the later value
// wins.
std::optional<SaveData::Variables> ToVariables(const SavePointText::Variables& vars) {
  if (!vars) return std::nullopt;
  SaveData::Variables out;
  for (const auto& [name, value] : *vars) out[name] = value;
  return out;
}

SavePointText::Variables FromVariables(const std::optional<SaveData::Variables>& vars) {
  if (!vars) return std::nullopt;
  return std::vector<std::pair<std::string, std::string>>(vars->begin(), vars->end());
}

// Besides being the uploaded form, this text serves as the identity of a save's content:
// UploadGeneration and EndChapter compare it to recognise a repeat. The initializer is positional,
// so its order must follow the fields of SavePointText.
std::string SaveText(const SaveData& save) {
  SavePointText text{save.nickName,  save.episodeId, save.chapterId, save.commandId, FromVariables(save.variables),
                     FromVariables(save.variablesInit)};
  return text.Write();
}

// commandId stays unset, which leaves the save without a position inside the chapter. A caller
// that knows one sets it afterwards.
SavePtr NewSave(String nickName, String episodeId, String chapterId, std::optional<SaveData::Variables> variables,
                std::optional<SaveData::Variables> variablesInit) {
  auto save = std::make_shared<SaveData>();
  save->nickName = std::move(nickName);
  save->episodeId = std::move(episodeId);
  save->chapterId = std::move(chapterId);
  save->variables = std::move(variables);
  save->variablesInit = std::move(variablesInit);
  return save;
}

}  // namespace

// The pointer is owned by dramaData_, which a later download replaces. Callbacks that run after a
// request should call this again and not keep an earlier result.
const player::drama::DramaData* GameService::Drama() const {
  return dramaData_ && dramaData_->drama ? dramaData_->drama.get() : nullptr;
}

// Indexes are zero-based and the first chapter with an equal id wins. Callers recognise a chapter
// that was not found by a negative episodeIndex.
GameService::ChapterPlace GameService::FindChapter(const String& chapterId) const {
  const auto* drama = Drama();
  if (!drama) return {};
  for (size_t e = 0; e < drama->episodes.size(); ++e) {
    const auto& chapters = drama->episodes[e].chapters;
    for (size_t c = 0; c < chapters.size(); ++c) {
      if (chapters[c].id == chapterId) return {static_cast<int>(e), static_cast<int>(c)};
    }
  }
  return {};
}

// The server counts from 1: the third chapter of the second episode, at indexes 1 and 2, gives {2,
// 3}.
std::pair<int, int> GameService::GetChapterNumbers(const String& chapterId) const {
  const ChapterPlace place = FindChapter(chapterId);
  return {place.episodeIndex + 1, place.chapterIndex + 1};
}

// The drama's episodes and the server's episodes_ are paired by position, so both lists must be in
// the same order. Zero stands for a chapter or an episode entry that is not there.
int GameService::GetGlobalEpisodeId(const String& chapterId) const {
  const ChapterPlace place = FindChapter(chapterId);
  if (!episodes_ || place.episodeIndex < 0 || place.episodeIndex >= static_cast<int>(episodes_->size())) return 0;
  const auto& episode = (*episodes_)[static_cast<size_t>(place.episodeIndex)];
  return episode ? episode->episode_id : 0;
}

// Calling this has a side effect: it uses up a sequence number. With saveCounter_ at 7 the request
// carries commandId 8 and the counter stays at 8, so it should run once per request actually sent.
// The save's own commandId is a different thing and travels inside the text.
ApiClient::ProgressInfo GameService::ConvertSaveData(const SaveData& save) {
  ApiClient::ProgressInfo info;
  info.dramaId = dramaId_;
  info.episodeId = GetGlobalEpisodeId(save.chapterId);
  const auto [episodeNumber, chapterNumber] = GetChapterNumbers(save.chapterId);
  info.storyId = episodeNumber;
  info.chapterId = chapterNumber;
  info.commandId = ++saveCounter_;
  info.saveSlot = kSaveSlot;
  info.data = SaveText(save);
  return info;
}

void GameService::SetAnalyticsChapter(const SavePtr& save) {
  if (!save || !analytics_) return;
  std::optional<std::map<std::string, std::string>> metrics;
  // A chapter without metrics still sets the context, with metrics left unset, so those of the
  // chapter before do not linger.
  if (dramaData_ && dramaData_->choiceMetrics && save->chapterId) {
    auto it = dramaData_->choiceMetrics->find(*save->chapterId);
    if (it != dramaData_->choiceMetrics->end()) metrics = it->second;
  }
  const auto [episodeNumber, chapterNumber] = GetChapterNumbers(save->chapterId);
  analytics_->SetChapterContext(episodeNumber, chapterNumber, std::move(metrics));
}

// ---- server entry to save point ---------------------------------------------------------

void GameService::ConvertSaveData(const std::optional<GameProgress>& entry, String nickname,
                                  std::function<void(SavePtr)> done) {
  // A null result tells the caller that the server has no usable place; FinishLoad then makes a
  // save at the start of the chapter.
  if (!entry) {
    done(nullptr);
    return;
  }
  const auto* drama = Drama();
  // Episode `story` and chapter `chapter` (1-based) of the drama, when they exist.
  const auto placeOf = [drama](int story, int chapter) -> const player::drama::DramaData::Chapter* {
    if (!drama || story < 1 || chapter < 1 || story > static_cast<int>(drama->episodes.size())) return nullptr;
    const auto& chapters = drama->episodes[static_cast<size_t>(story - 1)].chapters;
    if (chapter > static_cast<int>(chapters.size())) return nullptr;
    return &chapters[static_cast<size_t>(chapter - 1)];
  };

  // The entry names its place twice: by ids inside the text and by numbers beside it. If they
  // agree, the text is taken whole. If not, the numbers win, provided they lead to a chapter of
  // the held drama.
  if (entry->data) {
    auto parsed = SavePointText::Read(*entry->data);
    // Text that cannot be read or lacks either id is not given up yet; it is tried as the older
    // form below.
    if (parsed && parsed->episodeId && !parsed->episodeId->empty() && parsed->chapterId && !parsed->chapterId->empty()) {
      auto save = NewSave(parsed->nickName, parsed->episodeId, parsed->chapterId, ToVariables(parsed->variables),
                          ToVariables(parsed->variablesInit));
      save->commandId = parsed->commandId;
      const auto numbers = GetChapterNumbers(save->chapterId);
      if (entry->story_id == numbers.first && entry->chapter_id == numbers.second) {
        done(save);
        return;
      }
      // For example, the text names chapter 1 of episode 1 while the entry says story 1, chapter
      // 2: the save keeps its nickname and variables but moves to chapter 2.
      if (const auto* chapter = placeOf(entry->story_id, entry->chapter_id)) {
        save->episodeId = drama->episodes[static_cast<size_t>(entry->story_id - 1)].id;
        save->chapterId = chapter->id;
        // The command belonged to the chapter named in the text and means nothing in the one just
        // chosen.
        save->commandId.reset();
        done(save);
        return;
      }
    }
  }

  // An entry of an older client: a place by numbers and, maybe, its variables.
  const auto* chapter = placeOf(entry->story_id, entry->chapter_id);
  // A readable text whose ids and numbers both fail to match the drama arrives here too, and gives
  // no save.
  if (!chapter) {
    done(nullptr);
    return;
  }
  // Both variable maps are created empty and not left unset, because the code that fills them
  // dereferences them directly.
  auto save = NewSave(nickname, drama->episodes[static_cast<size_t>(entry->story_id - 1)].id, chapter->id,
                      SaveData::Variables{}, SaveData::Variables{});
  if (entry->data) {
    if (auto legacy = data::LegacyVarsData::FromJson(*entry->data)) {
      // Texts first, then numbers; a later equal name wins.
      const auto put = [&save](const std::string& name, const std::string& value) {
        (*save->variables)[name] = value;
        (*save->variablesInit)[name] = value;
      };
      if (legacy->svar) {
        for (const auto& [name, value] : *legacy->svar) put(name, value);
      }
      if (legacy->fvar) {
        for (const auto& [name, value] : *legacy->fvar) put(name, data::InvariantFloatText(value));
      }
    }
  }
  // At command 0 or 1 the reader is at the start of the chapter, so there is no position to
  // translate and commandId may stay unset.
  if (entry->command_id <= 1 || !chapter->path) {
    done(save);
    return;
  }
  Remap(save, *chapter->path + ".remap", entry->command_id, std::move(done));
}

// Translates an older numeric position into a command id, using a table kept as a resource beside
// the chapter. The save is changed in place. A missing or unreadable table still gives the save,
// without a position; only a failed resource list gives null.
void GameService::Remap(SavePtr save, const std::string& remapPath, int commandId, std::function<void(SavePtr)> done) {
  DownloadResourcesList(
      [save, remapPath, commandId, done](std::vector<ResourceEntry> resources) {
        std::vector<player::WebResProvider::Entry> entries;
        for (const auto& r : resources) {
          player::WebResProvider::Entry e;
          e.name = r.name;
          e.hash = r.hash;
          e.url = r.url.value_or("");
          e.encryptionKey = r.key;
          e.sizeKb = r.sizeKb;
          entries.push_back(std::move(e));
        }
        auto provider = std::make_shared<player::WebResProvider>(entries, true, std::nullopt, std::nullopt);
        player::ResourceProvider::LoadData(
            provider, remapPath, player::ResourceProvider::OnBytes([provider, save, commandId, done](player::BytesPtr bytes) {
              if (bytes) {
                auto remap = data::BinarySerializer::Deserialize<std::map<int32_t, std::string>>(*bytes);
                if (remap) {
                  // Takes the first table key not below the wanted number. With keys 5, 12 and 20,
                  // command 8 maps to the id at 12, while 21 is past the end and leaves commandId
                  // unset.
                  auto it = remap->lower_bound(commandId);
                  if (it != remap->end() && it->first > 0) save->commandId = it->second;
                }
              }
              done(save);
            }));
      },
      [done](const std::string&) { done(nullptr); });
}

// ---- operations -------------------------------------------------------------------------

void GameService::LoadGameProgress(String episodeId, std::function<void(SavePtr)> onFinished, OnFailure onFailure) {
  const auto* drama = Drama();
  if (!dramaData_ || !drama) {
    onFailure("Unable to load game progress: drama data is not loaded");
    return;
  }
  if (!episodes_) {
    onFailure("Unable to load game progress: episode data is not loaded");
    return;
  }
  if (drama->episodes.empty()) {
    onFailure("Unable to load game progress: the drama has no episodes");
    return;
  }
  // An episode id that is not in the drama falls back to the first episode and does not fail.
  const player::drama::DramaData::Episode* episode = &drama->episodes.front();
  for (const auto& e : drama->episodes) {
    if (e.id == episodeId) {
      episode = &e;
      break;
    }
  }
  if (episode->chapters.empty()) {
    onFailure("Unable to load game progress: episode " + episode->id.value_or("") + " has no chapters");
    return;
  }
  // Ids and numbers are copied out because the request may wait for spends to settle, and pointers
  // into the drama might not last that long.
  const String useEpisode = episode->id;
  const String chapterId = episode->chapters.front().id;
  const int chapterNumber = GetChapterNumbers(chapterId).second;
  const int globalEpId = GetGlobalEpisodeId(chapterId);
  // Remembered so that RefreshLocalProducts can later ask for the same place; the item list comes
  // with a progress answer.
  loadedEpisode_ = globalEpId;
  loadedChapter_ = chapterNumber;
  // Its save and item list must not be older than a spend that may still land.
  AfterSpendsSettle([this, useEpisode, chapterId, chapterNumber, globalEpId, onFinished, onFailure] {
    apiClient_->LoadProgress(
        dramaId_, globalEpId, chapterNumber, kSaveSlot,
        [this, useEpisode, chapterId, globalEpId, onFinished](LoadProgressApi::Response answer) {
          String nickname;
          // The first nickname listed for this drama is used when the save has none of its own:
          // for a new save or one rebuilt from the older form.
          if (answer.nicknames) {
            for (const auto& n : *answer.nicknames) {
              if (n && n->drama_id == dramaId_) {
                nickname = n->nickname;
                break;
              }
            }
          }
          std::optional<GameProgress> match;
          if (answer.progress) {
            for (const auto& p : *answer.progress) {
              // The answer may hold entries of other dramas, episodes or slots. The first one that
              // passes all the tests, including the language below, is taken.
              if (!p || p->drama_id != dramaId_ || p->episode_id != globalEpId || p->save_slot != kSaveSlot) continue;
              const LanguageInfo* lang = FindLanguageById(p->language_id);
              // An entry with an unknown language id has no title, so it matches only while
              // language_ is unset as well.
              const String title = lang ? lang->title : std::nullopt;
              if (title != language_) continue;
              match = *p;
              break;
            }
          }
          // The conversion may have to download a remap table, so the answer is kept alive behind
          // a shared pointer until FinishLoad reads its items. The match was copied out before
          // this move.
          auto shared = std::make_shared<LoadProgressApi::Response>(std::move(answer));
          if (!match) {
            saveCounter_ = 0;
            FinishLoad(nullptr, nickname, useEpisode, chapterId, *shared, onFinished);
            return;
          }
          // Numbering continues from the server's entry: if it holds 41, the next upload is sent
          // as 42. Without an entry it starts again at 1.
          saveCounter_ = match->command_id;
          ConvertSaveData(match, nickname, [this, shared, nickname, useEpisode, chapterId, onFinished](SavePtr save) {
            FinishLoad(std::move(save), nickname, useEpisode, chapterId, *shared, onFinished);
          });
        },
        onFailure);
  });
}

void GameService::RefreshLocalProducts(std::function<void(LocalProducts, OptionalStatus)> onFinished,
                                       OnFailure onFailure) {
  // A negative episode means there is no loaded place to ask the server about.
  if (loadedEpisode_ < 0) {
    onFailure("Unable to refresh local products: no progress loaded");
    return;
  }
  AskLocalProducts(false, std::move(onFinished), std::move(onFailure));
}

// While a purchase may still land, a list that shows it bought is the truth
// at once; one that does not is asked for again once it can no longer land.
void GameService::AskLocalProducts(bool settled, std::function<void(LocalProducts, OptionalStatus)> onFinished,
                                   OnFailure onFailure) {
  apiClient_->LoadProgress(
      dramaId_, loadedEpisode_, loadedChapter_, kSaveSlot,
      [this, settled, onFinished, onFailure](LoadProgressApi::Response answer) {
        // itemInDoubt_ holds an item's key and a count to compare with. If that count is 3 and the
        // list shows 4, the purchase has landed; a list showing 3 proves nothing yet.
        bool landed = false;
        if (itemInDoubt_ && answer.items) {
          for (const auto& item : *answer.items)
            landed = landed || (item && item->key == itemInDoubt_->first && item->num > itemInDoubt_->second);
        }
        // The second request passes settled as true, so the wait happens at most once per refresh.
        if (!landed && !settled && SpendsInDoubt()) {
          AfterSpendsSettle([this, onFinished, onFailure] { AskLocalProducts(true, onFinished, onFailure); });
          return;
        }
        // The doubt ends when the item has shown up or no spend is open any more. Otherwise it is
        // kept for the next refresh to check.
        if (landed || !SpendsInDoubt()) itemInDoubt_.reset();
        // An answer without an item list leaves the held products as they are.
        if (answer.items) ReplaceLocalProducts(answer.items);
        onFinished(HeldProducts(), ConvertUserStatus(answer.status));
      },
      onFailure);
}

void GameService::IsChapterEndStored(SavePtr save, std::function<void(bool)> onResult, OnFailure onFailure) {
  // A missing save or a chapter unknown to the drama is answered with false, not with an error,
  // and without a request.
  if (!save || FindChapter(save->chapterId).episodeIndex < 0) {
    onResult(false);
    return;
  }
  AskChapterEndStored(std::move(save), false, std::move(onResult), std::move(onFailure));
}

// A save at the end is the truth at once; without it, while a report may
// still land, the server is asked again once it can no longer land.
void GameService::AskChapterEndStored(SavePtr save, bool settled, std::function<void(bool)> onResult,
                                      OnFailure onFailure) {
  const int globalEpId = GetGlobalEpisodeId(save->chapterId);
  apiClient_->LoadProgress(
      dramaId_, globalEpId, GetChapterNumbers(save->chapterId).second, kSaveSlot,
      [this, save, settled, globalEpId, onResult, onFailure](LoadProgressApi::Response answer) {
        // Being in the right chapter is not enough: the stored text must also have the same
        // commandId, or an earlier save of that chapter would pass for its end.
        bool stored = false;
        for (const auto& p : answer.progress.value_or(std::vector<std::optional<GameProgress>>{})) {
          if (!p || p->drama_id != dramaId_ || p->episode_id != globalEpId || p->save_slot != kSaveSlot || !p->data)
            continue;
          const auto text = SavePointText::Read(*p->data);
          stored = stored || (text && text->chapterId == save->chapterId && text->commandId == save->commandId);
        }
        // Only a negative answer is worth the wait, and settled limits it to one repeat, as in
        // AskLocalProducts.
        if (!stored && !settled && SpendsInDoubt()) {
          AfterSpendsSettle(
              [this, save, onResult, onFailure] { AskChapterEndStored(save, true, onResult, onFailure); });
          return;
        }
        if (answer.items) ReplaceLocalProducts(answer.items);
        onResult(stored);
      },
      onFailure);
}

void GameService::FinishLoad(SavePtr save, String nickname, const String& episodeId, const String& chapterId,
                             const LoadProgressApi::Response& answer, const std::function<void(SavePtr)>& onFinished) {
  // No stored place means the start of the chapter that was asked for, with variables unset, so
  // onFinished receives a save in either case.
  if (!save) save = NewSave(std::move(nickname), episodeId, chapterId, std::nullopt, std::nullopt);
  // Products and analytics are updated before the callback, so the caller already sees the state
  // that belongs to this save.
  ReplaceLocalProducts(answer.items);
  SetAnalyticsChapter(save);
  onFinished(save);
}

// Uploads run strictly one after another. progressBusy_ is set while a task runs or waits, so a
// task added meanwhile only joins the queue and is started by the one before it.
void GameService::EnqueueProgress(ProgressTask task) {
  progressQueue_.push_back(std::move(task));
  if (!progressBusy_) RunNextProgress();
}

void GameService::RunNextProgress() {
  // This is where the queue goes idle; a task that did not call its next would leave it busy and
  // hold back all later uploads.
  if (progressQueue_.empty()) {
    progressBusy_ = false;
    return;
  }
  progressBusy_ = true;
  if (WallClock::now() < progressDoubtUntil_) {
    // An earlier upload given up on may still land: one sent now could end up under it.
    platform::Log::Info("Waiting for a progress upload left without an answer to settle on the server");
    // The task stays at the front and progressBusy_ stays set, so nothing queued during the wait
    // can start ahead of it.
    RunAt(progressDoubtUntil_, [this] { RunNextProgress(); });
    return;
  }
  // Taken off the queue before it runs, because it may finish at once and call RunNextProgress
  // again from inside.
  ProgressTask task = std::move(progressQueue_.front());
  progressQueue_.pop_front();
  // Shared by all copies of the callback, so only its first call moves the queue on. A second one
  // would otherwise start another upload beside the running one.
  auto ran = std::make_shared<bool>(false);
  task([this, ran] {
    if (*ran) return;
    *ran = true;
    RunNextProgress();
  });
}

// Numbers uploads in the order they were requested. A retry, meaning the same save object with the
// same text as a remembered failure, gets its old number back and the record is removed; anything
// else gets a new, higher number.
int GameService::UploadGeneration(const SavePtr& save, const std::string& text) {
  for (auto it = failedUploads_.begin(); it != failedUploads_.end(); ++it) {
    if (it->save.lock() == save && it->text == text) {
      const int generation = it->generation;
      failedUploads_.erase(it);
      return generation;
    }
  }
  return ++uploadGeneration_;
}

void GameService::SaveGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnFailure onFailure) {
  if (!save) {
    onFailure("data is null");
    return;
  }
  if (!Drama() || Drama()->episodes.empty()) {
    onFailure("Unable to save game progress: drama data is not loaded");
    return;
  }
  SetAnalyticsChapter(save);
  const std::string text = SaveText(*save);
  // Drawn when the save is requested and not when its turn comes, so the number reflects the
  // caller's order however long the queue is.
  const int generation = UploadGeneration(save, text);
  EnqueueProgress([this, save, text, generation, onFinished, onFailure](std::function<void()> next) {
    // For example, upload 4 fails, 5 is stored, and then 4 is repeated: it keeps number 4, which
    // is below 5, so it is reported as finished without being sent.
    if (generation < newestStoredGeneration_) {
      // A repeat of an upload that failed, after a newer one reached the
      // server: sending it would put the older place over the newer.
      platform::Log::Warning("An older progress upload was not repeated: a newer one is stored");
      onFinished(save);
      next();
      return;
    }
    apiClient_->SaveProgress(
        ConvertSaveData(*save), save->nickName, 1.0f, 1.0f,
        [this, save, generation, onFinished](SaveProgressApi::Response) {
          // The maximum keeps this value from going back.
          newestStoredGeneration_ = std::max(newestStoredGeneration_, generation);
          onFinished(save);
        },
        [this, save, text, generation, onFailure](const std::string& error) {
          // Not counted while out: every choice uploads, and a run killed in
          // mid-upload would hold the next start for twice the limit. One given
          // up on holds the next upload (in this run and, kept, the next).
          SpendGaveUp(0, error, Landing::Upload);
          // Remembered with its number, so that a later retry is recognised by UploadGeneration. A
          // retry that fails is entered again here.
          failedUploads_.push_back({save, text, generation});
          // A few remembered are enough: a caller repeats its latest failures.
          if (failedUploads_.size() > 8) failedUploads_.erase(failedUploads_.begin());
          onFailure(error);
        },
        next);
  });
}

// Passes on the status from the request made before the upload. The caller hears of success only
// after the new place has been stored.
void GameService::UploadThen(SavePtr save, OptionalStatus status,
                             std::function<void(SavePtr, OptionalStatus)> onFinished, OnFailure onFailure) {
  SaveGameProgress(
      save,
      [this, status, onFinished](SavePtr saved) {
        SetAnalyticsChapter(saved);
        onFinished(saved, status);
      },
      onFailure);
}

// Reports the chapter as finished and returns the bonus. The request is treated both as a spend,
// whose outcome may stay in doubt, and as an upload, which takes a generation and a turn in the
// queue.
void GameService::EndChapter(SavePtr save, std::function<void(Bonus, OptionalStatus)> onFinished,
                             OnFailure onFailure) {
  if (!save) {
    onFailure("data is null");
    return;
  }
  // Without the drama the request would name episode 0 and point -1.
  if (FindChapter(save->chapterId).episodeIndex < 0) {
    onFailure(Drama() ? "Chapter " + save->chapterId.value_or("") + " not found"
                      : std::string("Unable to end the chapter: drama data is not loaded"));
    return;
  }
  // It stores the place as well, so it keeps its turn among the uploads.
  const int generation = ++uploadGeneration_;
  EnqueueProgress([this, save, generation, onFinished, onFailure](std::function<void()> next) {
    // Built when the task gets its turn, so the comparison with the doubtful report uses the save
    // and saveCounter_ as they are at sending.
    const std::string text = SaveText(*save);
    // A repeat of a report left in doubt goes in the same form: a server that
    // keys on the sequence number takes it once.
    const bool repeat = endInDoubt_ && endInDoubt_->text == text && endInDoubt_->info.commandId == saveCounter_;
    // If the doubtful report went out as 12 and the counter is still 12, the same info is sent
    // again. If another upload has since taken 13, the report is converted anew and goes out as
    // 14.
    const ApiClient::ProgressInfo info = repeat ? endInDoubt_->info : ConvertSaveData(*save);
    // Cleared for every attempt and set again below only if this one also ends without a confirmed
    // outcome.
    endInDoubt_.reset();
    // The token ties the outcome to this request: success hands it to SpendAnswered, failure goes
    // through SpendFailure.
    const int spend = SpendSent();
    apiClient_->EndChapter(
        info,
        [this, save, spend, generation, onFinished](EndChapterApi::Response answer) {
          SpendAnswered(spend);
          // The report stored a place as well, so a retry of an upload that failed earlier must
          // not overwrite it.
          newestStoredGeneration_ = std::max(newestStoredGeneration_, generation);
          SetAnalyticsChapter(save);
          Bonus bonus;
          if (answer.bonus && answer.bonus->bonus) {
            bonus.ticket = answer.bonus->bonus->ticket;
            bonus.ruby = answer.bonus->bonus->ruby;
          }
          onFinished(bonus, ConvertUserStatus(answer.status));
        },
        SpendFailure(
            spend,
            [this, text, info, onFailure](const std::string& error) {
              // Only an unconfirmed failure may have reached the server. After any other error the
              // next attempt is a new report with a new number.
              if (IsUnconfirmed(error)) endInDoubt_ = EndInDoubt{text, info};
              onFailure(error);
            },
            Landing::ChapterEnd),
        next);
  });
}

// Moves on only inside the episode. The last chapter is an error here, so a caller has to choose
// the next episode itself, for instance through JumpToChapter.
void GameService::NextChapter(SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished,
                              OnFailure onFailure) {
  if (!save) {
    onFailure("data is null");
    return;
  }
  const ChapterPlace place = FindChapter(save->chapterId);
  if (place.episodeIndex < 0) {
    onFailure("Chapter " + save->chapterId.value_or("") + " not found");
    return;
  }
  const auto& chapters = Drama()->episodes[static_cast<size_t>(place.episodeIndex)].chapters;
  if (place.chapterIndex + 1 >= static_cast<int>(chapters.size())) {
    onFailure("Chapter " + save->chapterId.value_or("") + " is the last of its episode");
    return;
  }
  // Copied, since the chapter list belongs to the drama and the callback runs later.
  const String next = chapters[static_cast<size_t>(place.chapterIndex + 1)].id;
  // Of this answer only the user's status is used; the place comes from the save in hand.
  apiClient_->LoadProgress(
      dramaId_, GetGlobalEpisodeId(next), GetChapterNumbers(next).second, kSaveSlot,
      [this, save, next, onFinished, onFailure](LoadProgressApi::Response answer) {
        // The variables reached so far are passed twice, as current and as initial values, so a
        // later RestartChapter returns to the state in which this chapter was entered. The episode
        // stays, as the next chapter is of the same one.
        auto fresh = NewSave(save->nickName, save->episodeId, next, save->variables, save->variables);
        UploadThen(fresh, ConvertUserStatus(answer.status), onFinished, onFailure);
      },
      onFailure);
}

void GameService::JumpToChapter(String chapterId, SavePtr save,
                                std::function<void(SavePtr, OptionalStatus)> onFinished, OnFailure onFailure) {
  if (FindChapter(chapterId).episodeIndex < 0) {
    onFailure("Chapter " + chapterId.value_or("") + " not found");
    return;
  }
  if (!save) {
    onFailure("data is null");
    return;
  }
  // The save is made and uploaded only after the server has accepted the start, so a refusal
  // leaves the stored place alone.
  apiClient_->StartChapter(
      dramaId_, GetGlobalEpisodeId(chapterId), GetChapterNumbers(chapterId).second, kSaveSlot,
      [this, save, chapterId, onFinished, onFailure](ChapterStartApi::Response answer) {
        // The chapter may be of another episode: the save names the one that holds it.
        String episodeId = save->episodeId;
        // Looked up again because the drama may have been replaced while the request ran. If the
        // chapter is gone, the save's own episode id stays.
        const ChapterPlace place = FindChapter(chapterId);
        if (const auto* drama = Drama(); drama && place.episodeIndex >= 0)
          episodeId = drama->episodes[static_cast<size_t>(place.episodeIndex)].id;
        // Unlike NextChapter, this takes the initial values for both sets, so choices made in the
        // chapter being left do not carry over.
        auto fresh = NewSave(save->nickName, episodeId, chapterId, save->variablesInit, save->variablesInit);
        UploadThen(fresh, ConvertUserStatus(answer.status), onFinished, onFailure);
      },
      onFailure);
}

void GameService::RestartChapter(SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished,
                                 OnFailure onFailure) {
  if (!save) {
    onFailure("data is null");
    return;
  }
  if (FindChapter(save->chapterId).episodeIndex < 0) {
    onFailure(Drama() ? "Chapter " + save->chapterId.value_or("") + " not found"
                      : std::string("Unable to restart: drama data is not loaded"));
    return;
  }
  apiClient_->RestartChapter(
      dramaId_, GetGlobalEpisodeId(save->chapterId), GetChapterNumbers(save->chapterId).second, kSaveSlot,
      [this, save, onFinished, onFailure](Api050009::Response answer) {
        // Same chapter, with the variables put back to what they were on entering it and no
        // commandId, so reading starts from its beginning.
        auto fresh = NewSave(save->nickName, save->episodeId, save->chapterId, save->variablesInit, save->variablesInit);
        UploadThen(fresh, ConvertUserStatus(answer.status), onFinished, onFailure);
      },
      [this, save, onFinished, onFailure](const std::string& error) {
        const auto* drama = Drama();
        // Only for the first chapter of the first episode does a refused restart have a
        // substitute: resetting the episode leads to the same place. For any other chapter that
        // would lose progress, so the error is passed on.
        const bool veryFirst = drama && !drama->episodes.empty() && !drama->episodes.front().chapters.empty() &&
                               drama->episodes.front().chapters.front().id == save->chapterId;
        if (!veryFirst) {
          onFailure(error);
          return;
        }
        // The reset returns no status, so the caller receives an unset one on this path.
        ResetGameProgress(
            save, [onFinished](SavePtr fresh) { onFinished(fresh, std::nullopt); }, onFailure);
      });
}

// Tells the server to restart the save's chapter, then hands back a new save at the first chapter
// of the drama's first episode, whichever episode the given save was in. The variables are
// dropped, and the new save is not uploaded here.
void GameService::RestartEpisode(SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished,
                                 OnFailure onFailure) {
  if (!save) {
    onFailure("data is null");
    return;
  }
  if (!Drama() || Drama()->episodes.empty() || Drama()->episodes.front().chapters.empty()) {
    onFailure("Unable to restart: drama data is not loaded");
    return;
  }
  apiClient_->RestartChapter(
      dramaId_, GetGlobalEpisodeId(save->chapterId), GetChapterNumbers(save->chapterId).second, kSaveSlot,
      [this, save, onFinished, onFailure](Api050009::Response answer) {
        // A login that failed meanwhile may have taken the drama away.
        if (!Drama() || Drama()->episodes.empty() || Drama()->episodes.front().chapters.empty()) {
          onFailure("Unable to restart: drama data is not loaded");
          return;
        }
        // Read from the drama held now, not from the one checked before the request.
        const auto& first = Drama()->episodes.front();
        auto fresh = NewSave(save->nickName, first.id, first.chapters.front().id, std::nullopt, std::nullopt);
        SetAnalyticsChapter(fresh);
        onFinished(fresh, ConvertUserStatus(answer.status));
      },
      onFailure);
}

// Starts the save's episode again from its first chapter. The episode is found by the save's
// episodeId, while the request derives its number from chapterId, so the two should belong
// together.
void GameService::ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnFailure onFailure) {
  if (!save) {
    onFailure("data is null");
    return;
  }
  const player::drama::DramaData::Episode* episode = nullptr;
  if (const auto* drama = Drama()) {
    for (const auto& e : drama->episodes) {
      if (e.id == save->episodeId) {
        episode = &e;
        break;
      }
    }
  }
  if (!episode || episode->chapters.empty()) {
    onFailure("Episode " + save->episodeId.value_or("") + " not found");
    return;
  }
  // Copied before the request, because the episode pointer is valid only as long as the held
  // drama.
  const String firstChapter = episode->chapters.front().id;
  apiClient_->RestartEpisode(
      dramaId_, GetGlobalEpisodeId(save->chapterId), kSaveSlot,
      [this, save, firstChapter, onFinished](RestartEpisodeApi::Response) {
        // Both sets of variables are left unset, where RestartChapter would restore the initial
        // ones. The save is handed over without an upload.
        auto fresh = NewSave(save->nickName, save->episodeId, firstChapter, std::nullopt, std::nullopt);
        SetAnalyticsChapter(fresh);
        onFinished(fresh);
      },
      onFailure);
}

}  // namespace kestrova::api
