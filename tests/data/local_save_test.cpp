/*
 * Tests when the save manager writes, how it recovers from failed or interrupted writes, and which
 * save it adopts on loading. Most tests load a user and language, change the place in the story
 * through the manager, let time pass with ticks, and compare the manager's memory with what the
 * store holds. A FaultFileIo shared by the whole fixture counts the writes and injects the faults.
 * It has to be reset after the setup and before each look at the disk that follows a fault,
 * because those reads pass through it too.
 */
#include "data/local_save_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_user_settings.h"
#include "platform/core/log.h"
#include "tests/data/fault_file_io.h"
#include "tests/data/store_fixture.h"

namespace kestrova::player::lisquet {
namespace {

namespace fs = std::filesystem;
using data::FileStore;
using data::testing::FaultFileIo;

// The variables are fixed to love = 3. Passing nullopt as nick gives a save without a name, which
// is not the same as an empty one.
std::shared_ptr<SaveData> MakeSave(const char* episode, const char* chapter, const char* command,
                                   std::optional<std::string> nick = "Mia") {
  auto save = std::make_shared<SaveData>();
  save->nickName = std::move(nick);
  save->episodeId = episode;
  save->chapterId = chapter;
  save->commandId = command;
  save->variables = SaveData::Variables{{"love", "3"}};
  return save;
}

// Looks at the disk and not at the manager's memory. Null means that the store had no readable
// copy or that its bytes did not decode.
std::shared_ptr<data::LocalSaveData> StoredContainer(const std::string& name) {
  auto bytes = FileStore::Read(name);
  if (!bytes) return nullptr;
  return data::BinarySerializer::DeserializeRecord<data::LocalSaveData>(*bytes);
}

std::optional<std::string> StoredCommand(const std::string& name) {
  auto container = StoredContainer(name);
  if (!container || !container->data) return "<none>";
  return container->data->commandId;
}

class LocalSaveTest : public data::testing::StoreTest {
 protected:
  // The base class sets up first, so that the FaultFileIo is installed last and stays in place for
  // the test.
  void SetUp() override {
    StoreTest::SetUp();
    FileStore::SetFileIo(&io_);
  }

  // Each save opens one temporary file.
  int Writes() const {
    // Matches the exact text "open". An open that failed is traced as "open (failed)" and is not
    // counted, and a reset of the counters brings the number back to 0.
    return static_cast<int>(std::count(io_.trace().begin(), io_.trace().end(), "open"));
  }

  // A loaded manager holding a save on episode e1, chapter c1, command "start".
  void LoadWithSave(LocalSaveManager& manager) {
    // ReplaceSave writes at once, so "start" is on disk when this returns. The reset then keeps
    // that write out of the counts a test makes.
    manager.Load("user-1", "en");
    manager.ReplaceSave(MakeSave("e1", "c1", "start"));
    io_.ResetCounters();
  }

  FaultFileIo io_;
};

// --- Debounce -------------------------------------------------------------------

struct Step {
  enum Kind { Deferred, Immediate, Tick, Load } kind;
  std::optional<std::string> arg;  // command id or language
  float dt = 0;
  int writes;                               // writes since the case began
  std::vector<std::string> callbacks;       // callbacks run since the case began
};

// This and the next two helpers build the deferred, immediate and tick steps. The expected writes
// and callbacks are running totals: D("g", 1, {"f"}) says that after this request there has been
// one write and only the callback of "f" has run.
Step D(const char* id, int writes, std::vector<std::string> callbacks = {}) {
  return {Step::Deferred, id, 0, writes, std::move(callbacks)};
}
Step I(const char* id, int writes, std::vector<std::string> callbacks) {
  return {Step::Immediate, id, 0, writes, std::move(callbacks)};
}
Step T(float dt, int writes, std::vector<std::string> callbacks = {}) {
  return {Step::Tick, std::nullopt, dt, writes, std::move(callbacks)};
}

TEST_F(LocalSaveTest, DebounceTable) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // The wait is 2 seconds and a tick takes off at most 0.2, so ten ticks are needed; in the first
  // row T(2.0f) is worth only 0.2 and nothing more is written. In the second row the repeated "a"
  // does not restart the wait, so the write comes on the tenth tick after the first request. In
  // the last row "b" has replaced the callback of "a" by the time "c" writes, and "d" to "h" are
  // the five that wait before "i", the sixth, writes.
  std::vector<Case> cases = {
      {"five deferred requests wait, the sixth writes with its own callback, a seventh re-arms",
       {D("a", 0), D("b", 0), D("c", 0), D("d", 0), D("e", 0), D("f", 1, {"f"}), D("g", 1, {"f"}),
        T(2.0f, 1, {"f"}), T(0.2f, 1, {"f"})}},
      {"a deferred request for the saved id changes nothing",
       {D("a", 0), T(0.2f, 0), D("a", 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0),
        T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 1, {"a"})}},
      {"an immediate write takes over the pending one and runs its callback once",
       {D("a", 0), I("b", 1, {"a", "b"}), T(0.2f, 1, {"a", "b"}), T(5.0f, 1, {"a", "b"})}},
      {"one-second frames count 0.2 s each: the write comes on the 10th tick",
       {D("a", 0), T(1, 0), T(1, 0), T(1, 0), T(1, 0), T(1, 0), T(1, 0), T(1, 0), T(1, 0), T(1, 0),
        T(1, 1, {"a"}), T(1, 1, {"a"})}},
      {"negative and NaN frame times count as nothing",
       {D("a", 0), T(-5, 0), T(std::numeric_limits<float>::quiet_NaN(), 0), T(-1, 0)}},
      {"a new deferred request restarts the wait and replaces the callback",
       {D("a", 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0),
        T(0.2f, 0), T(0.2f, 0), D("b", 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0),
        T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 0), T(0.2f, 1, {"b"})}},
      {"the count restarts at every write",
       {D("a", 0), D("b", 0), I("c", 1, {"b", "c"}), D("d", 1, {"b", "c"}),
        D("e", 1, {"b", "c"}), D("f", 1, {"b", "c"}), D("g", 1, {"b", "c"}), D("h", 1, {"b", "c"}),
        D("i", 2, {"b", "c", "i"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, Load would find the save of the case before.
    fs::remove_all(root());
    LocalSaveManager manager;
    LoadWithSave(manager);
    std::vector<std::string> ran;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(::testing::Message() << "step " << i);
      // The callbacks copy id, because a deferred one may run in a later step, when this variable
      // is gone.
      std::string id = step.arg.value_or("");
      switch (step.kind) {
        case Step::Deferred:
          manager.SetCommandId(step.arg, true, [&ran, id] { ran.push_back(id); });
          break;
        case Step::Immediate:
          manager.SetCommandId(step.arg, false, [&ran, id] { ran.push_back(id); });
          break;
        case Step::Tick:
          manager.Tick(step.dt);
          break;
        case Step::Load:
          manager.Load("user-1", step.arg);
          break;
      }
      // Checked after every step, so a write or callback that comes one step early or late is
      // caught.
      EXPECT_EQ(Writes(), step.writes);
      EXPECT_EQ(ran, step.callbacks);
    }
    // With the timer still running the newest id is only in memory, so disk and memory are
    // compared only when no write is waiting.
    if (manager.deferTimer() <= 0) {
      EXPECT_EQ(StoredCommand("en/save.data"), manager.GetSave()->commandId) << "the last write holds the last id";
    }
  }
}

TEST_F(LocalSaveTest, SixtyFpsFramesWriteOnTheTickThatReachesZero) {
  LocalSaveManager manager;
  LoadWithSave(manager);
  manager.SetCommandId("a", true);
  // Repeats the subtraction in float to find the tick on which 2 seconds are used up. Exact
  // arithmetic gives 2 / 0.016 = 125, but rounding may leave a tiny rest and cost one more tick,
  // so the number is worked out here rather than fixed.
  float remaining = 2.0f;
  int ticks = 0;
  while (remaining > 0) {
    remaining -= 0.016f;
    ++ticks;
  }
  // Starts at 1 and so runs one tick fewer than needed; the single tick after it must do the
  // write.
  for (int i = 1; i < ticks; ++i) manager.Tick(0.016f);
  EXPECT_EQ(Writes(), 0);
  manager.Tick(0.016f);
  EXPECT_EQ(Writes(), 1);
  EXPECT_GE(ticks, 125);
}

TEST_F(LocalSaveTest, LoadFlushesPendingWriteToThePreviousLanguage) {
  LocalSaveManager manager;
  LoadWithSave(manager);
  int ran = 0;
  manager.SetCommandId("pending", true, [&ran] { ++ran; });
  // The pending write belongs to "en", so it has to go out before the path changes. Later it would
  // land in the new language's folder or be lost.
  manager.Load("user-1", "日本語");
  EXPECT_EQ(StoredCommand("en/save.data"), "pending");
  EXPECT_EQ(ran, 1);  // taken over by the flush, run once
  EXPECT_EQ(manager.savePath(), "日本語/save.data");
  EXPECT_EQ(manager.GetSave(), nullptr);
  // Long enough to show that neither the timer nor the callback survived the load.
  manager.Tick(5);
  EXPECT_EQ(ran, 1);
}

// --- Failed writes --------------------------------------------------------------

TEST_F(LocalSaveTest, FailedWriteIsLoggedOnceAndRetriedOnTheNextTick) {
  LocalSaveManager manager;
  LoadWithSave(manager);
  platform::LogCapture log;
  // Makes every operation fail, so the immediate write below and the retries on the two ticks
  // cannot succeed.
  io_.FailFrom(1);
  int ran = 0;
  manager.SetCommandId("choice", false, [&ran] { ++ran; });
  // The callback runs although the write failed, so it tells that the request was handled, not
  // that the data is on disk.
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(manager.writeDue());
  manager.Tick(0.016f);
  manager.Tick(0.016f);
  EXPECT_EQ(log.Count("Unable to write save data en/save.data"), 1u);
  // The fault must be lifted before the disk is read, since the read would fail as well.
  io_.ResetCounters();
  EXPECT_EQ(StoredCommand("en/save.data"), "start");

  // Changed directly in the save and not announced to the manager, to show that the retry
  // serializes the present state and not bytes kept from the first attempt.
  manager.GetSave()->nickName = "Later";
  manager.Tick(0.016f);
  EXPECT_FALSE(manager.writeDue());
  auto stored = StoredContainer("en/save.data");
  ASSERT_TRUE(stored && stored->data);
  EXPECT_EQ(stored->data->commandId, "choice");
  EXPECT_EQ(stored->data->nickName, "Later");  // the retry writes the full state
  // Once the retry has worked, a further tick must not write again.
  manager.Tick(0.016f);
  EXPECT_EQ(Writes(), 1);
}

TEST_F(LocalSaveTest, WriteFailingAtAnyStepIsRecoveredByTheRetry) {
  for (int n = 1; n < 30; ++n) {
    SCOPED_TRACE(n);
    fs::remove_all(root());
    LocalSaveManager manager;
    LoadWithSave(manager);
    io_.FailAt(n);
    manager.SetCommandId("next", false);
    // Kept before the reset clears it. The loop ends at the first n for which the save met no
    // fault, as all its operations have then had their turn.
    bool failed = io_.failed();
    io_.ResetCounters();
    auto read = StoredCommand("en/save.data");
    // Before the retry the disk may hold either place, depending on how far the write got, but it
    // must hold a readable one.
    EXPECT_TRUE(read == "start" || read == "next") << *read;
    // One tick is enough to complete a write that is still due. If the write had already gone
    // through, the tick leaves it as it is.
    manager.Tick(0.016f);
    EXPECT_EQ(StoredCommand("en/save.data"), "next");
    EXPECT_FALSE(manager.writeDue());
    if (!failed) break;
  }
}

TEST_F(LocalSaveTest, CrashDuringAWriteLoadsThePreviousOrTheNewPlace) {
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE(::testing::Message() << "crash after step " << n);
    fs::remove_all(root());
    {
      // Lives in its own block so that it is gone before the restart is simulated. The FaultFileIo
      // is still crashed at that point, so nothing done while the manager is destroyed could reach
      // the disk.
      LocalSaveManager manager;
      LoadWithSave(manager);
      // With "second" written, the crash hits a store that already has an older generation.
      // Loading "start" afterwards would mean that a finished write was lost, so the check does
      // not allow it.
      manager.SetCommandId("second", false);
      io_.ResetCounters();
      io_.CrashAfter(n);
      manager.SetCommandId("third", false);
    }
    // Saved before the reset, because a round without a crash ends the sweep and must have stored
    // "third".
    bool crashed = io_.crashed();
    io_.LoseUnsyncedData();
    io_.ResetCounters();

    LocalSaveManager after;
    after.Load("user-1", "en");
    ASSERT_TRUE(after.HasSave()) << "a good copy existed";
    auto id = after.GetSave()->commandId;
    EXPECT_TRUE(id == "second" || id == "third") << *id;
    if (!crashed) {
      EXPECT_EQ(id, "third");
      break;
    }
  }
}

// --- Loading --------------------------------------------------------------------

TEST_F(LocalSaveTest, RootSaveIsAdoptedAndTheNextWriteGoesToTheLanguageFolder) {
  {
    LocalSaveManager old;
    old.Load("user-1", "");  // the root file
    old.ReplaceSave(MakeSave("e1", "c2", "old"));
  }
  EXPECT_EQ(StoredCommand("save.data"), "old");
  // The raw bytes are kept to show later that adopting this save does not touch the file it came
  // from.
  std::vector<uint8_t> rootFile = Slurp(root() / "save.data");

  LocalSaveManager manager;
  // There is no save in the "en" folder, so the manager takes the one in the root. It goes on to
  // write under "en", and the root file stays as it was.
  manager.Load("user-1", "en");
  ASSERT_TRUE(manager.HasSave());
  EXPECT_EQ(manager.GetSave()->chapterId, "c2");
  manager.SetCommandId("new", false);
  EXPECT_EQ(StoredCommand("en/save.data"), "new");
  EXPECT_EQ(Slurp(root() / "save.data"), rootFile);
}

TEST_F(LocalSaveTest, MissingSaveGivesAFreshContainerWithTheUserId) {
  platform::LogCapture log;
  LocalSaveManager manager;
  EXPECT_EQ(manager.GetSave(), nullptr);
  manager.SetCommandId("x", false);  // before any load: nothing happens
  manager.Load("user-9", "en");
  // A container exists after the load even when there is no save in it; GetSave is null because
  // the container holds no data.
  ASSERT_NE(manager.container(), nullptr);
  EXPECT_EQ(manager.container()->userId, "user-9");
  EXPECT_EQ(manager.GetSave(), nullptr);
  EXPECT_FALSE(manager.HasSave());
  // A missing save is the normal first start, so it must not be logged.
  EXPECT_TRUE(log.entries().empty());
  // With nothing to store, even a long tick must not create the language folder.
  manager.Tick(3);
  EXPECT_FALSE(fs::exists(root() / "en"));
}

TEST_F(LocalSaveTest, UndecodableSaveIsKeptAsideAndTheBackupIsUsed) {
  LocalSaveManager first;
  first.Load("user-1", "en");
  first.ReplaceSave(MakeSave("e1", "c1", "good"));
  // A main file the store accepts but that holds no record.
  ASSERT_TRUE(FileStore::SaveText("en/save.data", "not a record"));

  platform::LogCapture log;
  LocalSaveManager manager;
  manager.Load("user-1", "en");
  // The text went in through SaveText, so its header and checksum are valid and the store does not
  // fall back on its own. That same save moved the good record into the backup, and the manager
  // has to go there itself once decoding fails. The bytes it could not decode are kept under a
  // name of their own.
  EXPECT_EQ(FileStore::ReadText("en/save.data.corrupt"), "not a record");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Unable to load save data en/save.data"));
  ASSERT_TRUE(manager.HasSave());
  EXPECT_EQ(manager.GetSave()->commandId, "good");

  // Neither copy decodes: a fresh container, the bad bytes still kept.
  ASSERT_TRUE(FileStore::SaveText("en/save.data", "still not a record"));
  // The second bad text has pushed the first into the backup, so both copies now fail to decode.
  // The file kept aside holds the newer of the two.
  LocalSaveManager fresh;
  fresh.Load("user-1", "en");
  EXPECT_EQ(fresh.GetSave(), nullptr);
  EXPECT_EQ(FileStore::ReadText("en/save.data.corrupt"), "still not a record");
}

TEST_F(LocalSaveTest, SaveOfAnotherUserIsNotAdopted) {
  {
    LocalSaveManager theirs;
    theirs.Load("user-A", "en");
    theirs.ReplaceSave(MakeSave("e1", "c1", "theirs"));
  }
  // Taken before the load, to compare with the copy that is put aside for the former user.
  std::vector<uint8_t> plain = *FileStore::Read("en/save.data");
  platform::LogCapture log;
  LocalSaveManager manager;
  manager.Load("user-B", "en");
  EXPECT_EQ(manager.GetSave(), nullptr);
  EXPECT_EQ(manager.container()->userId, "user-B");
  EXPECT_EQ(FileStore::Read("en/save.data.previous-user"), plain);
  EXPECT_TRUE(log.Contains("belongs to another user"));

  // The same user, or a save without a user id, is adopted.
  LocalSaveManager same;
  // The main file still belongs to user-A, which shows that the load for user-B copied the save
  // aside and did not overwrite it.
  same.Load("user-A", "en");
  EXPECT_TRUE(same.HasSave());
}

TEST_F(LocalSaveTest, RefusedLanguageKeepsTheSaveInMemoryOnly) {
  platform::LogCapture log;
  LocalSaveManager manager;
  manager.Load("user-1", "../../evil");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "refused save name"));
  manager.ReplaceSave(MakeSave("e1", "c1", "x"));
  EXPECT_TRUE(manager.HasSave());
  EXPECT_FALSE(fs::exists(folder_ / "evil"));
  // A retry would be refused for the same name each time, so no write may stay due.
  EXPECT_FALSE(manager.writeDue());
}

// --- What is stored ---------------------------------------------------------------

TEST_F(LocalSaveTest, StoredVariablesNeverHoldThePlayer) {
  SaveData::Variables live = {{"player", "Mia"}, {"love", "5"}};
  // Captured by reference, so the manager sees the values that live has at the time of each write.
  LocalSaveManager manager([&live] { return live; });
  manager.Load("user-1", "en");
  auto save = MakeSave("e1", "c1", "s");
  save->variablesInit = SaveData::Variables{{"player", "Mia"}, {"love", "1"}};
  manager.ReplaceSave(save);
  // Progress takes its variables from the live ones, so love goes from 3 to 5. The initial
  // variables are not replaced by live values; they only lose the player entry.
  manager.SetCommandId("t", false);

  // The manager shares this object with the test, so the clean-up shows in memory as well as in
  // the file.
  EXPECT_EQ(save->variables, (SaveData::Variables{{"love", "5"}}));
  EXPECT_EQ(save->variablesInit, (SaveData::Variables{{"love", "1"}}));
  auto stored = StoredContainer("en/save.data");
  ASSERT_TRUE(stored && stored->data);
  EXPECT_EQ(stored->data->variables, (SaveData::Variables{{"love", "5"}}));
  EXPECT_EQ(stored->data->variablesInit, (SaveData::Variables{{"love", "1"}}));
  EXPECT_EQ(stored->userId, "user-1");

  // The file names the two record types; its layer is deflate-compressed TBSD.
  auto untyped = data::BinarySerializer::DeserializeUntyped(*FileStore::Read("en/save.data"));
  ASSERT_TRUE(untyped && untyped->Is<records::Value::Record>());
  EXPECT_EQ(untyped->As<records::Value::Record>().type, "Data.LocalSaveData");
  // Read has already taken off the 12-byte file header and unpacked the body, so byte 5 belongs to
  // the serializer's own header.
  std::vector<uint8_t> plain = *FileStore::Read("en/save.data");
  EXPECT_EQ(plain[5], 2) << "compression byte: raw deflate";
}

// A save adopted from the server, or one that restarts a chapter, is written
// with its own variables: the engine's are of nothing yet, or of the reading
// restarted. Progress written later takes the engine's again.
TEST_F(LocalSaveTest, AnAdoptedSaveKeepsItsOwnVariables) {
  struct Case {
    const char* name;
    std::function<void(LocalSaveManager&, std::shared_ptr<SaveData>)> adopt;
  };
  const Case cases[] = {
      {"SetSave", [](LocalSaveManager& m, std::shared_ptr<SaveData> s) { m.SetSave(std::move(s)); }},
      {"ReplaceSave", [](LocalSaveManager& m, std::shared_ptr<SaveData> s) { m.ReplaceSave(std::move(s)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty on purpose: if adopting a save took the live variables, the stored ones would come out
    // empty and the checks below would fail.
    SaveData::Variables live;  // an engine with no chapter loaded yet
    LocalSaveManager manager([&live] { return live; });
    manager.Load("user-1", "en");
    manager.ReplaceSave(MakeSave("e1", "c0", "old"));
    // Chapter c1 differs from the stored c0, because SetSave keeps the local save when the chapter
    // is the same and would then adopt nothing.
    auto resumed = MakeSave("e1", "c1", "q4a-t");
    resumed->variables = SaveData::Variables{{"resolve", "2"}, {"harbour", "fog"}};
    resumed->variablesInit = SaveData::Variables{{"resolve", "1"}};
    c.adopt(manager, resumed);
    auto stored = StoredContainer("en/save.data");
    ASSERT_TRUE(stored && stored->data);
    EXPECT_EQ(stored->data->variables, (SaveData::Variables{{"resolve", "2"}, {"harbour", "fog"}}));
    EXPECT_EQ(stored->data->variablesInit, (SaveData::Variables{{"resolve", "1"}}));

    // A retry of that write after a refused one keeps them too.
    io_.FailFrom(1);
    manager.ReplaceSave(resumed);
    EXPECT_TRUE(manager.writeDue());
    io_.ResetCounters();
    // By now the write is a retry and not the adoption itself. It must still use the save's own
    // variables, so the manager has to remember which kind of write is due.
    manager.Tick(0.016f);
    EXPECT_FALSE(manager.writeDue());
    EXPECT_EQ(StoredContainer("en/save.data")->data->variables, resumed->variables);

    live = {{"resolve", "3"}, {"harbour", "fog"}};
    // Ordinary progress ends the exception: the stored value of resolve moves from the adopted 2
    // to the live 3.
    manager.SetCommandId("next", false);
    EXPECT_EQ(StoredContainer("en/save.data")->data->variables, live);
  }
}

TEST_F(LocalSaveTest, SetSaveKeepsTheLocalPlaceOnTheSameChapter) {
  LocalSaveManager manager;
  LoadWithSave(manager);
  manager.SetCommandId("local-progress", false);
  io_.ResetCounters();

  // Same episode and chapter, so the local command id wins and nothing is written, even though the
  // server's differs.
  manager.SetSave(MakeSave("e1", "c1", "server"));
  EXPECT_EQ(manager.GetSave()->commandId, "local-progress");
  EXPECT_EQ(Writes(), 0);

  // With another chapter the server's save replaces the local one and is written at once, without
  // a tick.
  manager.SetSave(MakeSave("e1", "c2", "server"));
  EXPECT_EQ(manager.GetSave()->commandId, "server");
  EXPECT_EQ(StoredCommand("en/save.data"), "server");
}

TEST_F(LocalSaveTest, HasSaveNeedsANickName) {
  LocalSaveManager manager;
  manager.Load("user-1", "en");
  // No name at all means no save for HasSave, although GetSave would return one. An empty name
  // counts as a name.
  manager.ReplaceSave(MakeSave("e1", "c1", "x", std::nullopt));
  EXPECT_FALSE(manager.HasSave());
  manager.ReplaceSave(MakeSave("e1", "c1", "x", ""));
  EXPECT_TRUE(manager.HasSave());
}

// Files written by an earlier build stay readable: the committed pair below
// must load as it did when it was written.
TEST_F(LocalSaveTest, ReadsSaveAndSettingsOfAnEarlierBuild) {
  fs::path fixtures = fs::path(KESTROVA_SOURCE_DIR) / "tests/fixtures/data/filestore";
  // Creates the root on the way, which the copy of cfg.dat into it needs.
  fs::create_directories(root() / "日本語");
  fs::copy_file(fixtures / "ja_save.data", root() / "日本語/save.data");
  fs::copy_file(fixtures / "cfg.dat", root() / "cfg.dat");

  auto settings = LocalUserSettings::Read("cfg.dat");
  EXPECT_EQ(settings->language, "日本語");
  EXPECT_FLOAT_EQ(settings->mainVolume, 0.75f);
  EXPECT_FLOAT_EQ(settings->textBackgroundAlpha, 0.6f);
  EXPECT_FALSE(settings->textAnimation);
  EXPECT_EQ(settings->lastAskedForReviewTime, 1750000000);

  LocalSaveManager manager;
  // The language read from the settings picks the folder, so the two files are tested as a pair. A
  // save of another user is not adopted, so the id given here must suit the one in the file.
  manager.Load("user-42", settings->language);
  ASSERT_TRUE(manager.HasSave());
  auto save = manager.GetSave();
  EXPECT_EQ(save->nickName, "ミア");
  EXPECT_EQ(save->episodeId, "ep-1");
  EXPECT_EQ(save->chapterId, "ch-3");
  EXPECT_EQ(save->commandId, "7f9c2d3e-1111-4222-8333-944455556666");
  EXPECT_EQ(save->variables, (SaveData::Variables{{"love", "7"}, {"route", "アキラ"}}));
  EXPECT_EQ(save->variablesInit, (SaveData::Variables{{"love", "2"}}));
}

TEST(SaveDataTest, CompareTable) {
  struct Case {
    const char* what;
    std::function<void(SaveData&)> change;
    bool equal;
  };
  // Ids and names compare without regard to letter case, beyond ASCII too: "MIA ÄÖ" equals "mia
  // äö". Variables do not count at all. A null differs from a text, while two nulls are equal.
  std::vector<Case> cases = {
      {"identical", [](SaveData&) {}, true},
      {"letter case of ids and name", [](SaveData& s) {
         s.commandId = "CMD-A";
         s.chapterId = "Ch1";
         s.nickName = "MIA ÄÖ";
       }, true},
      {"only the variables", [](SaveData& s) { s.variables = SaveData::Variables{{"x", "1"}}; }, true},
      {"another command", [](SaveData& s) { s.commandId = "cmd-b"; }, false},
      {"another episode", [](SaveData& s) { s.episodeId = "e2"; }, false},
      {"null against text", [](SaveData& s) { s.commandId.reset(); }, false},
      {"another name", [](SaveData& s) { s.nickName = "Mio äö"; }, false},
  };
  SaveData base;
  base.nickName = "mia äö";
  base.episodeId = "e1";
  base.chapterId = "ch1";
  base.commandId = "cmd-a";
  for (const Case& c : cases) {
    // A new copy for each case, so the changes do not add up.
    SaveData other = base;
    c.change(other);
    EXPECT_EQ(base.Compare(&other), c.equal) << c.what;
    // Checked in both directions, since a null or a change of case could be handled on one side
    // only.
    EXPECT_EQ(other.Compare(&base), c.equal) << c.what;
  }
  EXPECT_FALSE(base.Compare(nullptr));
  SaveData empty;
  EXPECT_TRUE(empty.Compare(&empty)) << "two nulls are equal";
}

}  // namespace
}  // namespace kestrova::player::lisquet
