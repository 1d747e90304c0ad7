// The save and settings files as other programs see them: the independent
// Python reader checks the store layer of each, and `tbsd --filestore` dumps
// and packs them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "data/file_store.h"
#include "data/local_save_manager.h"
#include "data/local_user_settings.h"
#include "tests/data/store_fixture.h"

namespace kestrova::player::lisquet {
namespace {

using data::FileStore;
using WrittenFilesTest = data::testing::StoreTest;

TEST_F(WrittenFilesTest, PythonReaderAcceptsSaveAndSettings) {
  LocalSaveManager manager([] { return SaveData::Variables{{"love", "7"}, {"player", "Mia"}}; });
  manager.Load("user-1", "日本語");
  auto save = std::make_shared<SaveData>();
  save->nickName = "Mia";
  save->episodeId = "e1";
  save->chapterId = "c1";
  manager.ReplaceSave(save);
  manager.SetCommandId("cmd-2", false);  // a second write, so a backup exists too

  auto settings = LocalUserSettings::Read("cfg.dat");
  settings->language = "日本語";
  ASSERT_TRUE(settings->Save());

  std::string command = "/usr/bin/python3 " KESTROVA_SOURCE_DIR "/tests/data/check_file_store.py";
  int i = 0;
  for (const char* name : {"日本語/save.data", "日本語/save.data.backup", "cfg.dat"}) {
    auto plain = FileStore::ReadImpl(name, false);
    ASSERT_TRUE(plain.has_value()) << name;
    auto expected = folder_ / ("plain-" + std::to_string(i++));
    Spit(expected, *plain);
    command += " '" + *FileStore::GetPath(name) + "' '" + expected.string() + "'";
  }
  EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
}

struct Outcome {
  int status;
  std::string output;
};

Outcome Shell(const std::string& command, const std::filesystem::path& outputFile) {
  int status = std::system((command + " > '" + outputFile.string() + "' 2>&1").c_str());
  std::ifstream in(outputFile, std::ios::binary);
  return {status, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST_F(WrittenFilesTest, TbsdDumpsAndPacksStoreFiles) {
  LocalSaveManager manager([] { return SaveData::Variables{{"love", "7"}}; });
  manager.Load("user-1", "en");
  auto save = std::make_shared<SaveData>();
  save->nickName = "Mia";
  save->episodeId = "e1";
  save->chapterId = "c1";
  save->commandId = "cmd-9";
  manager.ReplaceSave(save);
  manager.SetCommandId("cmd-9", false);  // a progress write: with the engine's variables

  const std::string tbsd = KESTROVA_BINARY_DIR "/tools/tbsd/tbsd";
  const std::string python = "/usr/bin/python3 " KESTROVA_SOURCE_DIR "/tests/data/";
  const std::string file = *FileStore::GetPath("en/save.data");
  auto out = [&](const char* name) { return (folder_ / name).string(); };

  Outcome dump = Shell(tbsd + " dump --filestore '" + file + "'", out("dump.json"));
  ASSERT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("\"Data.LocalSaveData\""), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("\"Kestrova.Player.Lisquet.SaveData\""), std::string::npos);
  EXPECT_NE(dump.output.find("\"cmd-9\""), std::string::npos);

  // Python alone: the store layer peeled by our reader, the record decoded by
  // the format's own independent reader, compared with the tool's dump.
  Outcome unwrap = Shell(python + "check_file_store.py --unwrap '" + file + "' '" + out("plain.tbsd") + "'",
                     out("unwrap.log"));
  ASSERT_EQ(unwrap.status, 0) << unwrap.output;
  Outcome check = Shell(python + "tbsd_decode.py --check " + tbsd + " '" + out("plain.tbsd") + "'", out("check.log"));
  EXPECT_EQ(check.status, 0) << check.output;
  Outcome plainDump = Shell(tbsd + " dump '" + out("plain.tbsd") + "'", out("plain.json"));
  EXPECT_EQ(plainDump.output, dump.output);

  // Packed back into a store file, the app reads the same save.
  std::filesystem::create_directories(root() / "de");
  Outcome pack = Shell(tbsd + " pack --filestore '" + out("dump.json") + "' '" + (root() / "de/save.data").string() + "'",
                   out("pack.log"));
  ASSERT_EQ(pack.status, 0) << pack.output;
  auto plain = FileStore::Read("de/save.data");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ((*plain)[5], 2) << "a store file's record is deflate-compressed by default";
  LocalSaveManager reader;
  reader.Load("user-1", "de");
  ASSERT_TRUE(reader.HasSave());
  EXPECT_EQ(reader.GetSave()->commandId, "cmd-9");
  EXPECT_EQ(reader.GetSave()->variables, (SaveData::Variables{{"love", "7"}}));

  // A damaged store file is named as such, not dumped.
  std::vector<uint8_t> bad = Slurp(file);
  bad[9] ^= 1;
  Spit(out("bad.data"), bad);
  Outcome damaged = Shell(tbsd + " dump --filestore '" + out("bad.data") + "'", out("bad.log"));
  EXPECT_NE(damaged.status, 0);
  EXPECT_NE(damaged.output.find("damaged file-store file"), std::string::npos) << damaged.output;
}

}  // namespace
}  // namespace kestrova::player::lisquet
