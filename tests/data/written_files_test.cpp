// The save and settings files as another program sees them: the independent
// Python reader checks the store layer of each.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrova::player::lisquet
