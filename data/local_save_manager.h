#pragma once
// LocalSaveManager: the reader's save in the file store, one per language
// ("<language>/save.data"; an old "save.data" at the root is read as a
// fallback). Writes happen at once at the moments that matter and are
// debounced while reading: a deferred request arms a 2-second timer that the
// per-frame Tick runs down, and the 6th deferred request in a row writes at once.
//
// A write the store refuses is logged, stays due and is retried on the next
// Tick with the full state. A deferred callback whose write was taken over by
// an immediate one runs once, after that write.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/local_records.h"
#include "data/save_data.h"

namespace kestrova::player::lisquet {

class LocalSaveManager {
 public:
  using Callback = std::function<void()>;
  using Variables = std::map<std::string, std::string>;
  // The engine's live story variables, copied into the save at every write.
  using VariablesSource = std::function<Variables()>;

  static constexpr float kDeferDelay = 2.0f;
  static constexpr int kDeferLimit = 6;    // the 6th deferred request writes at once
  static constexpr float kMaxStep = 0.2f;  // a long frame counts as this much
  static constexpr const char* kFileName = "save.data";

  // Without a source the engine's variables are taken while an engine exists;
  // else the save keeps the variables it holds.
  explicit LocalSaveManager(VariablesSource liveVariables = {});

  // Flushes a pending write to the previous file, then reads the language's
  // save (or the root fallback). Always leaves a container.
  void Load(const std::optional<std::string>& userId, const std::optional<std::string>& language);
  std::shared_ptr<SaveData> GetSave() const;
  bool HasSave() const;
  // Adopts save unless the held one is on the same episode and chapter.
  void SetSave(std::shared_ptr<SaveData> save);
  // Adopts save and writes at once.
  // Both write the save with the variables it holds: the engine's belong to
  // whatever it ran before (nothing yet, or the reading being restarted).
  void ReplaceSave(std::shared_ptr<SaveData> save);
  // Moves the resume point, taking the engine's live variables; writes at once
  // or debounced; onWritten runs after the write.
  void SetCommandId(std::optional<std::string> commandId, bool deferred, Callback onWritten = {});
  // Runs the debounce timer down by the frame time and performs a due write.
  void Tick(float dt);

  // State, for the app and tests.
  const std::optional<std::string>& savePath() const { return savePath_; }
  const std::shared_ptr<data::LocalSaveData>& container() const { return save_; }
  int deferCount() const { return deferCount_; }
  float deferTimer() const { return deferTimer_; }
  // A write failed and is retried on the next Tick.
  bool writeDue() const { return writeDue_; }

 private:
  // `takeLive`: the engine's variables go into the save first.
  void Write(bool takeLive = true);
  void WriteDeferred(Callback onWritten);
  // Writes, then runs a pending deferred callback (taken over) and then onWritten.
  void WriteNow(const Callback& onWritten, bool takeLive = true);
  std::shared_ptr<data::LocalSaveData> ReadContainer(const std::optional<std::string>& userId);

  VariablesSource liveVariables_;
  std::optional<std::string> savePath_;
  std::shared_ptr<data::LocalSaveData> save_;
  int deferCount_ = 0;
  float deferTimer_ = -1;
  Callback pendingCallback_;
  bool writeDue_ = false;
  bool liveDue_ = true;  // the write due takes the live variables
};

}  // namespace kestrova::player::lisquet
