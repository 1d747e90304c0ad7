// After a login the account's files under the data folder are the user's
// only: the settings (user name, sealed password), the key and the saves.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

unsigned Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

TEST(PrivateFilesTest, AfterALoginTheAccountFilesAndTheDataFolderAreTheUsersOnly) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server";
  const fs::path folder = TempFolder("PrivateFiles");
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  std::ofstream(folder / "login.taps") << "wait screen language list\nwait frames 3\npress OK\nwait screen seasons\n";
  const fs::path data = folder / "data";
  PlayerResult run = RunPlayer(server.origin(), data, folder / "run", "--taps " + Quote((folder / "login.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << folder / "run" / "player.log";
  EXPECT_EQ(Mode(data), 0700u);
  std::vector<fs::path> account = {data / "prefs.json", data / "keys" / "app.key"};
  for (const auto& entry : fs::recursive_directory_iterator(data / "usrdata"))
    if (entry.is_regular_file()) account.push_back(entry.path());
  ASSERT_GT(account.size(), 2u) << "no saves";
  for (const fs::path& file : account) EXPECT_EQ(Mode(file), 0600u) << file;
}

}  // namespace
}  // namespace kestrova::e2e
