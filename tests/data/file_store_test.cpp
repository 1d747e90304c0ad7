/*
 * Checks the block format on disk, the choice between main file and backup, the names the store
 * accepts, and what survives a fault or power loss during a save. Format tests look at raw bytes:
 * a 12-byte header of three little-endian 32-bit fields (body size, plain length, CRC-32 of the
 * plain bytes), then the compressed body. The fault tests put a FaultFileIo under the store,
 * prepare a starting state, reset the counters, arm one fault, save, reset again and then read.
 * That order matters, because an armed or crashed FaultFileIo would hit the preparation and the
 * checks as well.
 */
#include "data/file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "platform/core/application.h"
#include "tests/data/fault_file_io.h"
#include "tests/data/store_fixture.h"

namespace kestrova::data::testing {
namespace {

namespace fs = std::filesystem;

using FileStoreTest = StoreTest;

// Reads little-endian whatever the byte order of the host. Each byte is widened to uint32_t first,
// since it would otherwise promote to int and a top byte of 0x80 or more would be shifted into the
// sign bit. There is no bounds check: b must hold at least at + 4 bytes.
uint32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The inverse of Int32At, with the same need for at + 4 bytes. Negative fields are passed as two's
// complement: 0xfffffffd is stored as fd ff ff ff, which is -3 when read as signed.
void PutInt32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_F(FileStoreTest, EmptyBlockHasZeroLengthAndChecksumAndReadsBackEmpty) {
  ASSERT_TRUE(FileStore::Save("empty", {}));
  ASSERT_TRUE(FileStore::SaveText("empty.txt", ""));
  std::vector<uint8_t> file = Slurp(root() / "empty");
  // Even without plain bytes there is a compressed body, so the file is longer than its header.
  // The assert also guards the unchecked reads below.
  ASSERT_GT(file.size(), 12u);
  EXPECT_EQ(Int32At(file, 0), file.size() - 12);
  EXPECT_EQ(Int32At(file, 4), 0u);
  EXPECT_EQ(Int32At(file, 8), 0u);

  auto bytes = FileStore::Read("empty");
  // Presence is checked apart from emptiness, because an unreadable block gives nullopt rather
  // than an empty value.
  ASSERT_TRUE(bytes.has_value());
  EXPECT_TRUE(bytes->empty());
  auto text = FileStore::ReadText("empty.txt");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "");
}

TEST_F(FileStoreTest, HeaderCarriesSizesAndChecksumOfPlainBytes) {
  std::string text = "日本語 text, repeated: " + std::string(5000, 'x');
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", text));
  std::vector<uint8_t> file = Slurp(root() / "cfg.dat");
  EXPECT_EQ(Int32At(file, 0), file.size() - 12);
  // The length counts UTF-8 bytes, not characters: 9 for the three Japanese characters, 17 for the
  // ASCII part and 5000 for the run of x, 5026 in all.
  EXPECT_EQ(Int32At(file, 4), text.size());
  EXPECT_LT(file.size(), text.size() / 10);  // really compressed
  EXPECT_EQ(FileStore::ReadText("cfg.dat"), text);

  // The check value of the common CRC-32.
  EXPECT_EQ(Int32At(FileStore::Wrap(Bytes("123456789")), 8), 0xCBF43926u);
}

TEST_F(FileStoreTest, FirstSaveCreatesFolderSecondRotatesByteForByte) {
  ASSERT_TRUE(FileStore::SaveText("日本語/save.data", "first"));
  EXPECT_TRUE(fs::is_directory(root() / "日本語"));
  // A first save has nothing to rotate, so no backup may appear yet.
  EXPECT_FALSE(fs::exists(root() / "日本語/save.data.backup"));
  std::vector<uint8_t> first = Slurp(root() / "日本語/save.data");

  ASSERT_TRUE(FileStore::SaveText("日本語/save.data", "second"));
  // Raw files are compared rather than decoded text, so the backup must be the earlier file
  // unchanged, header included.
  EXPECT_EQ(Slurp(root() / "日本語/save.data.backup"), first);
  EXPECT_EQ(FileStore::ReadText("日本語/save.data"), "second");
  EXPECT_FALSE(fs::exists(root() / "日本語/save.data.tmp"));
}

TEST_F(FileStoreTest, SavingOverDamagedMainKeepsTheGoodBackup) {
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "good"));
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "newer"));
  // After two saves the backup holds "good" and the main file "newer".
  std::vector<uint8_t> backup = Slurp(root() / "cfg.dat.backup");
  std::vector<uint8_t> main = Slurp(root() / "cfg.dat");
  main[8] ^= 1;  // checksum field
  Spit(root() / "cfg.dat", main);
  // Proves that the damage is noticed, and that the read already falls back, before the save under
  // test runs.
  ASSERT_EQ(FileStore::ReadText("cfg.dat"), "good");

  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "newest"));
  // Rotating the damaged main would have replaced the one good older copy, and this comparison
  // would fail.
  EXPECT_EQ(Slurp(root() / "cfg.dat.backup"), backup);
  EXPECT_EQ(FileStore::ReadText("cfg.dat"), "newest");
}

// Which copy a read returns once one of the files has been damaged.
TEST_F(FileStoreTest, CorruptionTable) {
  using Mutation = std::function<void(const fs::path& main, const fs::path& backup)>;
  // Turns an edit of the byte vector into a Mutation that rewrites the main file and leaves the
  // backup alone. The inner lambda captures edit by value because it outlives this call.
  auto editMain = [](std::function<void(std::vector<uint8_t>&)> edit) -> Mutation {
    return [edit](const fs::path& main, const fs::path&) {
      std::vector<uint8_t> bytes = Slurp(main);
      edit(bytes);
      Spit(main, bytes);
    };
  };
  struct Case {
    const char* what;
    Mutation mutate;
    // nullopt means that neither copy may be readable.
    std::optional<std::string> expected;
  };
  const std::string plainLen = "new";
  // "new" is 3 bytes long, so plain lengths 2 and 4 miss by one on either side, and 0x7fffffff
  // claims about 2 GiB for a tiny body. Trailing bytes do no harm, since the size field says where
  // the body ends. Opening a pipe that has no writer can block, so that row also shows that the
  // read gets past it to the backup.
  std::vector<Case> cases = {
      {"untouched", [](auto&, auto&) {}, "new"},
      {"flipped body bit", editMain([](auto& b) { b[14] ^= 0x10; }), "old"},
      {"wrong CRC", editMain([](auto& b) { b[9] ^= 0xff; }), "old"},
      {"truncated", editMain([](auto& b) { b.pop_back(); }), "old"},
      {"header only", editMain([](auto& b) { b.resize(12); }), "old"},
      {"shorter than a header", editMain([](auto& b) { b.resize(7); }), "old"},
      {"empty file", editMain([](auto& b) { b.clear(); }), "old"},
      {"trailing bytes", editMain([](auto& b) { b.insert(b.end(), {1, 2, 3, 4}); }), "new"},
      {"plain length too small", editMain([](auto& b) { PutInt32(b, 4, 2); }), "old"},
      {"plain length too large", editMain([](auto& b) { PutInt32(b, 4, 4); }), "old"},
      {"negative plain length", editMain([](auto& b) { PutInt32(b, 4, 0xfffffffd); }), "old"},
      {"negative compressed size", editMain([](auto& b) { PutInt32(b, 0, 0xffffff00); }), "old"},
      {"huge plain length", editMain([](auto& b) { PutInt32(b, 4, 0x7fffffff); }), "old"},
      {"main missing", [](auto& main, auto&) { fs::remove(main); }, "old"},
      {"main is a folder", [](auto& main, auto&) { fs::remove(main); fs::create_directory(main); }, "old"},
      {"main is a pipe", [](auto& main, auto&) { fs::remove(main); ::mkfifo(main.c_str(), 0600); }, "old"},
      {"backup missing", [](auto&, auto& backup) { fs::remove(backup); }, "new"},
      {"both missing", [](auto& main, auto& backup) { fs::remove(main); fs::remove(backup); }, std::nullopt},
      {"main missing, backup bad",
       [](auto& main, auto& backup) {
         fs::remove(main);
         std::vector<uint8_t> b = Slurp(backup);
         // Byte 9 lies in the checksum field, so the backup keeps its size and body but no longer
         // matches its CRC.
         b[9] ^= 1;
         Spit(backup, b);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty root; otherwise a file mangled by the case before would take
    // part in the rotation.
    fs::remove_all(root());
    // The two saves leave "new" in the main file and "old" in the backup, so the text that comes
    // back tells which copy was read.
    ASSERT_TRUE(FileStore::SaveText("lang/save.data", "old"));
    ASSERT_TRUE(FileStore::SaveText("lang/save.data", "new"));
    c.mutate(root() / "lang/save.data", root() / "lang/save.data.backup");
    EXPECT_EQ(FileStore::ReadText("lang/save.data"), c.expected);
  }
}

TEST_F(FileStoreTest, RefusedNamesTouchNothing) {
  fs::create_directories(folder_ / "outside");
  fs::create_directories(root());
  fs::create_symlink(folder_ / "outside", root() / "escape");
  // The target does not exist. A write that followed this link would create it in the outside
  // folder, where the last check would find it.
  fs::create_symlink(folder_ / "outside" / "cfg", root() / "linked.dat");
  struct Case {
    std::string name;
    bool allowed;
  };
  // "lang/.." stays inside the root but names a folder, not a file. The name with a NUL is built
  // with its length of 8, since a bare literal would end at the NUL and become the valid name
  // "cfg".
  std::vector<Case> cases = {
      {"cfg.dat", true},
      {"日本語/save.data", true},
      {"a/b/backlog3", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"../cfg.dat", false},
      {"lang/../../cfg.dat", false},
      {"lang/..", false},
      {"lang\\cfg.dat", false},
      {std::string("cfg\0.dat", 8), false},
      {"lang/", false},
      {".", false},
      {"escape/cfg.dat", false},  // a link leading out of the root
      {"linked.dat", false},      // the file itself is such a link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Saving, reading and path lookup have to agree on each name. The save comes first, so an
    // allowed name has something to read on the next line.
    EXPECT_EQ(FileStore::SaveText(c.name, "x"), c.allowed);
    EXPECT_EQ(FileStore::ReadText(c.name).has_value(), c.allowed);
    EXPECT_EQ(FileStore::GetPath(c.name).has_value(), c.allowed);
  }
  EXPECT_TRUE(fs::is_empty(folder_ / "outside"));
}

TEST_F(FileStoreTest, RootFollowsThePersistentFolderOnEveryCall) {
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "one"));
  fs::path other = folder_ / "other";
  platform::Application::SetPersistentDataPath(other.string());
  EXPECT_EQ(FileStore::GetRoot(), (other / "usrdata").string());
  // The file still lies under the former root, so finding it here would mean that the root had
  // been cached.
  EXPECT_FALSE(FileStore::ReadText("cfg.dat").has_value());
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "two"));
  EXPECT_TRUE(fs::exists(other / "usrdata/cfg.dat"));
}

TEST_F(FileStoreTest, RandomPayloadsRoundTrip) {
  // A fixed seed gives the same payloads on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (size_t size : {1u, 2u, 255u, 4096u, 100000u}) {
    std::vector<uint8_t> plain(size);
    // The sizes 4096 and 100000 draw from 7 values and compress well; 1, 2 and 255 use the full
    // byte range and hardly compress.
    for (auto& b : plain) b = static_cast<uint8_t>(rng() % (size > 1000 ? 7 : 256));
    ASSERT_EQ(FileStore::Unwrap(FileStore::Wrap(plain)), plain) << size;
  }
}

// --- Faults and crashes while writing ---------------------------------------

// What the store holds before the interrupted save.
struct Start {
  const char* what;
  // Goes through the store itself, so it must run on an emptied root with no fault armed.
  std::function<void()> prepare;
  std::optional<std::string> previous;  // what a read gives before the save
};

// The newest content is "A" where the main file is intact. In the last row the main file is
// damaged and "Z" from the backup is what counts as previous. An ASSERT inside these lambdas
// leaves only the lambda, not the test that calls it.
std::vector<Start> Starts() {
  return {
      {"nothing stored", [] {}, std::nullopt},
      {"main only", [] { ASSERT_TRUE(FileStore::SaveText("lang/save.data", "A")); }, "A"},
      {"main and backup",
       [] {
         ASSERT_TRUE(FileStore::SaveText("lang/save.data", "Z"));
         ASSERT_TRUE(FileStore::SaveText("lang/save.data", "A"));
       },
       "A"},
      {"damaged main, good backup",
       [] {
         ASSERT_TRUE(FileStore::SaveText("lang/save.data", "Z"));
         ASSERT_TRUE(FileStore::SaveText("lang/save.data", "A"));
         auto path = *FileStore::GetPath("lang/save.data");
         std::vector<uint8_t> b = StoreTest::Slurp(path);
         b[9] ^= 1;
         StoreTest::Spit(path, b);
       },
       "Z"},
  };
}

// If something was readable before, one of the two contents must be readable now. If nothing was,
// reading nothing is fine, but a partial or foreign text is not. The ASSERT returns from this
// helper before *read could be used on an empty optional.
void ExpectPreviousOrNew(const std::optional<std::string>& read, const Start& start, const std::string& fresh) {
  if (start.previous) {
    ASSERT_TRUE(read.has_value()) << "nothing readable while a good copy existed";
    EXPECT_TRUE(*read == *start.previous || *read == fresh) << "read " << *read;
  } else if (read) {
    EXPECT_EQ(*read, fresh);
  }
}

TEST_F(FileStoreTest, FailingAnyOperationLeavesPreviousOrNewContent) {
  FaultFileIo io;
  FileStore::SetFileIo(&io);
  for (bool persistent : {false, true}) {
    for (const Start& start : Starts()) {
      bool completed = false;
      // Moves the fault one operation further each round until a save ends without meeting it.
      // With k operations in a save, rounds 1 to k fail and round k + 1 completes. The bound of 40
      // only stops a sweep that never gets there.
      for (int n = 1; !completed && n < 40; ++n) {
        SCOPED_TRACE(::testing::Message() << start.what << ", failing operation " << n
                                          << (persistent ? " and all later" : ""));
        fs::remove_all(root());
        io.ResetCounters();
        start.prepare();
        // Counting starts again after the preparation, so n numbers the operations of the
        // interrupted save alone.
        io.ResetCounters();
        persistent ? io.FailFrom(n) : io.FailAt(n);
        bool saved = FileStore::SaveText("lang/save.data", "B");
        // Must be read before the reset, which clears the flag. The trace is copied for the same
        // reason: trace() returns a reference to the vector that the reset empties.
        completed = !io.failed();
        std::vector<std::string> trace = io.trace();
        io.ResetCounters();  // disarmed for the checks below

        // A failed read of the current main only skips the rotation.
        bool onlyReadFailed = !persistent && size_t(n) <= trace.size() && trace[n - 1] == "read (failed)";
        // Success must be reported when no fault was met, and failure when one was. If only a read
        // failed, either answer is accepted.
        if (completed) {
          EXPECT_TRUE(saved);
        } else if (!onlyReadFailed) {
          EXPECT_FALSE(saved) << "a failed step reported as success: " << ::testing::PrintToString(trace);
        }
        auto read = FileStore::ReadText("lang/save.data");
        if (saved) {
          // Without this check, a save that reported success but left the old content would pass
          // the looser test below.
          EXPECT_EQ(read, "B");
        }
        ExpectPreviousOrNew(read, start, "B");
        // A failed save takes its temp file away (unless removing is what fails).
        if (!persistent) {
          EXPECT_FALSE(fs::exists(root() / "lang/save.data.tmp")) << ::testing::PrintToString(trace);
        }

        // The next save after a failure goes through and keeps a good backup.
        ASSERT_TRUE(FileStore::SaveText("lang/save.data", "C"));
        EXPECT_EQ(FileStore::ReadText("lang/save.data"), "C");
        if (start.previous) {
          // Read under its own name, because ReadText on the main name would return "C" and say
          // nothing about the backup.
          auto backup = FileStore::ReadImpl("lang/save.data.backup", false);
          ASSERT_TRUE(backup.has_value());
        }
      }
      // Fails when the bound was reached first, which would leave the later operations untested.
      EXPECT_TRUE(completed) << start.what;
    }
  }
}

TEST_F(FileStoreTest, CrashAfterAnyStepLeavesPreviousOrNewContent) {
  FaultFileIo io;
  FileStore::SetFileIo(&io);
  for (const Start& start : Starts()) {
    bool completed = false;
    std::vector<std::string> steps;
    // Starts at 0, a crash before the first operation. Round n lets n operations happen, and the
    // sweep ends with the first save that does not crash.
    for (int n = 0; !completed && n < 40; ++n) {
      SCOPED_TRACE(::testing::Message() << start.what << ", crash after step " << n);
      fs::remove_all(root());
      io.ResetCounters();
      start.prepare();
      io.ResetCounters();
      io.CrashAfter(n);
      (void)FileStore::SaveText("lang/save.data", "B");
      completed = !io.crashed();
      // After the last round this is the trace of a complete save, which the order checks below
      // rely on.
      steps = io.trace();
      // Has to come before the read, which would otherwise see bytes that the power loss took. The
      // reset is needed too, since a crashed FaultFileIo refuses all operations until then.
      io.LoseUnsyncedData();
      io.ResetCounters();

      ExpectPreviousOrNew(FileStore::ReadText("lang/save.data"), start, "B");
      // Whatever the crash left behind, such as a temp file, must not block the next save.
      ASSERT_TRUE(FileStore::SaveText("lang/save.data", "C"));
      EXPECT_EQ(FileStore::ReadText("lang/save.data"), "C");
    }
    EXPECT_TRUE(completed) << start.what;
    SCOPED_TRACE(::testing::PrintToString(steps));
    // The durable order: data synced before the renames, the folder after them.
    auto at = [&](const std::string& step) {
      // Gives the index of the first exact match, so "fsync" does not match "fsync folder". A step
      // that is absent gives steps.size(), so a missing "fsync" fails the comparison below.
      return std::find(steps.begin(), steps.end(), step) - steps.begin();
    };
    EXPECT_LT(at("fsync"), at("rename"));
    EXPECT_EQ(steps.back(), "fsync folder");
  }
}

// Without the fsync before the rename the crash test must catch the classic
// empty-file-after-power-loss: prove the simulation has teeth.
TEST_F(FileStoreTest, CrashSimulationLosesUnsyncedRenamedData) {
  // Saved before the FaultFileIo exists, so "A" is not among its unsynced files.
  ASSERT_TRUE(FileStore::SaveText("cfg.dat", "A"));
  // Driven directly and not installed in the store, so that the fsync can be left out. The open
  // marks the temp file as unsynced, the close does not clear the mark, and the rename moves it to
  // the final path, which is then cut to 0 bytes.
  FaultFileIo io;
  auto path = *FileStore::GetPath("cfg.dat");
  auto handle = io.OpenForWrite(path + ".tmp");
  ASSERT_TRUE(handle.ok());
  std::vector<uint8_t> file = FileStore::Wrap(Bytes("B"));
  ASSERT_TRUE(io.Write(*handle, file).ok());
  ASSERT_TRUE(io.Close(*handle).ok());
  ASSERT_TRUE(io.Rename(path + ".tmp", path).ok());
  io.LoseUnsyncedData();
  EXPECT_EQ(fs::file_size(path), 0u);
}

// --- The independent Python reader -------------------------------------------

TEST_F(FileStoreTest, PythonReaderAgreesWithWrittenFiles) {
  std::mt19937 rng(11);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"empty", {}},
      {"cfg.dat", Bytes("settings")},
      {"日本語/backlog", Bytes("「こんにちは」\n" + std::string(3000, 'a'))},
  };
  // Random bytes hardly compress, so the reader also meets a body about as large as its plain
  // data.
  std::vector<uint8_t> noise(70000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  files.emplace_back("noise.bin", noise);

  std::string command = "/usr/bin/python3 " KESTROVA_SOURCE_DIR "/tests/data/check_file_store.py";
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, plain] = files[i];
    ASSERT_TRUE(FileStore::Save(name, plain));
    // Numbered instead of named after the block, since a name may contain a slash and would need a
    // folder of its own.
    fs::path expected = folder_ / ("expected-" + std::to_string(i));
    Spit(expected, plain);
    // The script gets pairs of paths, stored file then expected plain bytes. The single quotes
    // keep a path with spaces in one argument.
    command += " '" + *FileStore::GetPath(name) + "' '" + expected.string() + "'";
  }
  EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;

  // The reader is no rubber stamp: a flipped bit makes it fail.
  std::vector<uint8_t> bad = Slurp(root() / "cfg.dat");
  // Byte 13 is the second byte of the body, so the header stays intact and the fault must be found
  // in the data.
  bad[13] ^= 4;
  Spit(root() / "cfg.dat", bad);
  EXPECT_NE(std::system((command + " > /dev/null 2>&1").c_str()), 0);
}

TEST_F(FileStoreTest, ReadsFileWrittenByPython) {
  fs::path fixtures = fs::path(KESTROVA_SOURCE_DIR) / "tests/fixtures/data/filestore";
  // Nothing has been saved yet, and copy_file does not create the folder it copies into.
  fs::create_directories(root());
  fs::copy_file(fixtures / "python_written.bin", root() / "py.dat");
  auto plain = FileStore::Read("py.dat");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, Slurp(fixtures / "python_written.plain"));
}

}  // namespace
}  // namespace kestrova::data::testing
