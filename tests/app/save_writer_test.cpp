// The save files written off the frame: a save call returns while its disk is
// held up, reads see the newest write, writes land in order with the backup
// kept, a refused write comes back to the save's own error path, and nothing
// made is lost when the writer goes.

#include "app/save_writer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "data/file_store.h"
#include "data/local_save_manager.h"
#include "platform/core/application.h"
#include "platform/core/log.h"

namespace kestrova::player {
namespace {

using Clock = std::chrono::steady_clock;
using lisquet::LocalSaveManager;

// The real files, with a gate every fsync waits at (it opens by itself after
// a few seconds, so a writer that blocks the caller shows as a slow call, not
// a hung test; Let passes single fsyncs through it), a count of fsyncs to
// refuse, and a switch that refuses every rename.
class HeldDisk : public data::FileIo {
 public:
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Let(int fsyncs) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      passes_ += fsyncs;
    }
    opened_.notify_all();
  }
  void RefuseFsyncs(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    refusedFsyncs_ = count;
  }
  void Refuse(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = refuse;
  }

  platform::Result<std::vector<uint8_t>> ReadAll(const std::string& path) override { return io().ReadAll(path); }
  platform::Result<Handle> OpenForWrite(const std::string& path) override { return io().OpenForWrite(path); }
  platform::Status Write(Handle file, std::span<const uint8_t> bytes) override { return io().Write(file, bytes); }
  platform::Status Fsync(Handle file) override {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(3), [this] { return open_ || passes_ > 0; });
    if (!open_ && passes_ > 0) --passes_;
    if (refusedFsyncs_ > 0) {
      --refusedFsyncs_;
      return platform::Status::Fail("no space left on device");
    }
    return io().Fsync(file);
  }
  platform::Status Close(Handle file) override { return io().Close(file); }
  platform::Status Rename(const std::string& from, const std::string& to) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (refuse_) return platform::Status::Fail("read-only file system");
    }
    return io().Rename(from, to);
  }
  platform::Status Remove(const std::string& path) override { return io().Remove(path); }
  platform::Status CreateFolders(const std::string& path) override { return io().CreateFolders(path); }
  platform::Status FsyncFolder(const std::string& path) override { return io().FsyncFolder(path); }

 private:
  static data::FileIo& io() { return data::FileIo::System(); }
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int passes_ = 0;
  int refusedFsyncs_ = 0;
  bool refuse_ = false;
};

class SaveWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-writer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    platform::Application::SetPersistentDataPath(folder.string());
    writer = std::make_unique<SaveWriter>(disk, [](const std::string& path) {
      return std::filesystem::path(path).filename() == LocalSaveManager::kFileName;
    });
    writer->onPlaced = [this](const std::string& path) { placed.push_back(path); };
    writer->onFailed = [this](const std::string& path, const std::string& error) { failed.push_back(path + ": " + error); };
    data::FileStore::SetFileIo(writer.get());
    saves.Load(std::nullopt, std::string("English"));
    file = *data::FileStore::GetPath("English/save.data");
  }
  void TearDown() override {
    disk.Release();
    writer.reset();
    data::FileStore::ResetForTesting();
    platform::Application::Reset();
    platform::Log::SetConsoleEnabled(true);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  static std::shared_ptr<lisquet::SaveData> Named(const std::string& name) {
    auto save = std::make_shared<lisquet::SaveData>();
    save->nickName = name;
    save->episodeId = "ep1";
    save->chapterId = "ch1";
    return save;
  }
  // The nickname the file on disk holds ("" when none), read as a fresh
  // start would: a copy in a data folder of its own, past the writer.
  std::string OnDisk(const std::string& path) {
    const auto other = folder / "reread";
    std::error_code ec;
    std::filesystem::remove_all(other, ec);
    std::filesystem::create_directories(other / "usrdata" / "English", ec);
    if (!std::filesystem::copy_file(path, other / "usrdata" / "English" / "save.data", ec)) return "";
    data::FileStore::SetFileIo(nullptr);
    platform::Application::SetPersistentDataPath(other.string());
    LocalSaveManager reader;
    reader.Load(std::nullopt, std::string("English"));
    platform::Application::SetPersistentDataPath(folder.string());
    data::FileStore::SetFileIo(writer.get());
    return reader.HasSave() ? reader.GetSave()->nickName.value_or("") : "";
  }

  std::filesystem::path folder;
  HeldDisk disk;
  std::unique_ptr<SaveWriter> writer;
  LocalSaveManager saves;
  std::string file;
  std::vector<std::string> placed, failed;
};

TEST_F(SaveWriterTest, ASaveReturnsWhileItsDiskIsHeldAndIsToldOnceOnIt) {
  disk.Hold();
  const auto start = Clock::now();
  saves.ReplaceSave(Named("Alex"));
  saves.SetCommandId("t2", false);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0) << "the caller waited for the disk";

  // Held up: nothing placed, nothing told, but a read sees the newest write.
  EXPECT_EQ(OnDisk(file), "");
  writer->Pump();
  EXPECT_TRUE(placed.empty());
  EXPECT_TRUE(writer->busy());
  LocalSaveManager again;
  again.Load(std::nullopt, std::string("English"));
  ASSERT_TRUE(again.GetSave());
  EXPECT_EQ(again.GetSave()->commandId, "t2");

  disk.Release();
  writer->Drain();
  EXPECT_EQ(placed, (std::vector<std::string>{file, file}));
  EXPECT_FALSE(writer->busy());
  EXPECT_TRUE(failed.empty());
  // In order, the one before kept as the backup.
  EXPECT_EQ(OnDisk(file), "Alex");
  saves.ReplaceSave(Named("Sam"));
  saves.ReplaceSave(Named("Kim"));
  writer->Drain();
  EXPECT_EQ(OnDisk(file), "Kim");
  EXPECT_EQ(OnDisk(file + ".backup"), "Sam");
}

TEST_F(SaveWriterTest, ARefusedWriteComesBackToTheSavesErrorPathAndThenGoesBehindAgain) {
  disk.Refuse(true);
  saves.ReplaceSave(Named("Alex"));
  EXPECT_FALSE(saves.writeDue()) << "taken in: the refusal comes later";
  writer->Drain();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find("read-only file system"), std::string::npos) << failed[0];
  EXPECT_TRUE(placed.empty());

  // Written again as the app does: now through, so the save sees the refusal and retries.
  saves.ReplaceSave(saves.GetSave());
  EXPECT_TRUE(saves.writeDue());
  disk.Refuse(false);
  saves.Tick(0.1f);
  EXPECT_FALSE(saves.writeDue());
  EXPECT_EQ(placed, (std::vector<std::string>{file}));
  EXPECT_EQ(OnDisk(file), "Alex");

  // Good again: the next write goes behind.
  disk.Hold();
  saves.ReplaceSave(Named("Sam"));
  writer->Pump();
  EXPECT_TRUE(writer->busy());
  disk.Release();
  writer->Drain();
  EXPECT_EQ(OnDisk(file), "Sam");
}

// Main damaged, backup good: a write taken on the word of two writes in
// flight that both fail must not keep the damaged main as the backup.
TEST_F(SaveWriterTest, AWriteAfterFailedWritesInFlightKeepsTheGoodBackup) {
  saves.ReplaceSave(Named("Alex"));
  saves.ReplaceSave(Named("Bob"));
  writer->Drain();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a store file";
  ASSERT_EQ(OnDisk(file + ".backup"), "Alex");

  disk.Hold();
  disk.RefuseFsyncs(2);
  saves.ReplaceSave(Named("Sam"));
  saves.ReplaceSave(Named("Kim"));
  disk.Let(1);  // Sam is refused; Kim waits at the gate
  for (auto until = Clock::now() + std::chrono::seconds(2); failed.empty() && Clock::now() < until;)
    writer->Pump();
  ASSERT_EQ(failed.size(), 1u) << "the first write was not refused in time";

  // Read as Kim will leave it, written through as the file failed; Kim is refused meanwhile.
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    disk.Release();
  });
  saves.ReplaceSave(Named("Max"));
  release.join();
  EXPECT_FALSE(saves.writeDue());
  writer->Drain();
  EXPECT_EQ(failed.size(), 2u);
  EXPECT_EQ(OnDisk(file), "Max");
  EXPECT_EQ(OnDisk(file + ".backup"), "Alex");
}

TEST_F(SaveWriterTest, WritingThroughWaitsForWhatIsInFlightAndTellsInOrder) {
  disk.Hold();
  saves.ReplaceSave(Named("Alex"));
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    disk.Release();
  });
  {
    SaveWriter::Through through(*writer);
    EXPECT_EQ(placed, (std::vector<std::string>{file})) << "what was in flight is told first";
    saves.ReplaceSave(Named("Sam"));
    EXPECT_EQ(placed, (std::vector<std::string>{file, file})) << "written through: told at once";
  }
  release.join();
  EXPECT_EQ(OnDisk(file), "Sam");
  EXPECT_EQ(OnDisk(file + ".backup"), "Alex");
  EXPECT_FALSE(writer->busy());
}

TEST_F(SaveWriterTest, WritesMadeBeforeTheWriterGoesAreOnDisk) {
  disk.Hold();
  saves.ReplaceSave(Named("Alex"));
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    disk.Release();
  });
  writer.reset();
  release.join();
  data::FileStore::ResetForTesting();
  EXPECT_EQ(OnDisk(file), "Alex");
}

}  // namespace
}  // namespace kestrova::player
