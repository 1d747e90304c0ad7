#include "content/local_directory_provider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/content/test_util.h"

namespace kestrova::player {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

class LocalDirectoryProviderTest : public ::testing::Test {
 protected:
  LocalDirectoryProviderTest() : dir("localdir") {
    root = (dir.path() / "r").string();
    dir.Write("r/a.png", "A");
    dir.Write("r/s/b.png", "BB");
    dir.Write("r/s/t/c.png", "C");
    dir.Write("r/empty.txt", "");
    dir.Write("secret.txt", "outside");
    fs::create_directories(dir.path() / "r/hollow/deeper");
  }

  BytesPtr Read(LocalDirectoryProvider& p, const std::string& name) {
    BytesPtr out;
    int calls = 0;
    p.LoadDataImplementation(name, ResourceProvider::OnBytes([&](BytesPtr d) {
      ++calls;
      out = std::move(d);
    }));
    EXPECT_EQ(calls, 1) << "loads complete before returning, once";
    return out;
  }

  ResourceProvider::Names List(LocalDirectoryProvider& p, const std::string& sub, bool* result = nullptr) {
    ResourceProvider::Names out;
    int calls = 0;
    bool r = p.ListImplementation(sub, [&](ResourceProvider::Names n) {
      ++calls;
      out = std::move(n);
    });
    EXPECT_EQ(calls, 1);
    if (result) *result = r;
    return out;
  }

  ScratchDir dir;
  std::string root;
};

TEST_F(LocalDirectoryProviderTest, ReadsFilesUnderTheRoot) {
  LocalDirectoryProvider p(root);
  auto a = Read(p, "a.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(testing::ToString(*a), "A");
  auto e = Read(p, "empty.txt");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->empty());
  EXPECT_EQ(testing::ToString(*Read(p, "s/../s/b.png")), "BB");
  EXPECT_FALSE(Read(p, "s"));  // a folder
  EXPECT_FALSE(Read(p, "nope.png"));
}

TEST_F(LocalDirectoryProviderTest, NothingOutsideTheRootIsReachable) {
  fs::create_symlink(dir.path() / "secret.txt", fs::path(root) / "link.txt");
  fs::create_directory_symlink(dir.path(), fs::path(root) / "up");
  fs::create_symlink(fs::path(root) / "a.png", fs::path(root) / "inside.png");
  LocalDirectoryProvider p(root);
  const std::vector<std::string> outside = {"../secret.txt", "s/../../secret.txt", "link.txt", "up/secret.txt",
                                            (dir.path() / "secret.txt").string()};
  for (const std::string& name : outside) {
    EXPECT_FALSE(Read(p, name)) << name;
    std::optional<std::string> url = "x";
    EXPECT_TRUE(p.TryGetPathImplementation(name, url));
    EXPECT_FALSE(url) << name;
  }
  EXPECT_EQ(testing::ToString(*Read(p, "inside.png")), "A");  // a link that stays inside
  auto names = List(p, "");
  ASSERT_TRUE(names);
  for (const auto& n : *names) EXPECT_EQ(n.find("secret"), std::string::npos) << n;
}

TEST_F(LocalDirectoryProviderTest, TryGetPathGivesTheJoinedPath) {
  LocalDirectoryProvider p(root);
  std::optional<std::string> url;
  EXPECT_TRUE(p.TryGetPathImplementation("s/b.png", url));
  EXPECT_EQ(url, root + "/s/b.png");
  EXPECT_TRUE(p.TryGetPathImplementation("missing.png", url));
  EXPECT_FALSE(url);
}

TEST_F(LocalDirectoryProviderTest, ListingFormsFollowTheListedFolder) {
  using V = std::vector<std::string>;
  {
    LocalDirectoryProvider p(root);
    EXPECT_EQ(*List(p, ""), (V{"/a.png", "/empty.txt", "/s/b.png", "/s/t/c.png"}));
    EXPECT_EQ(*List(p, "s/"), (V{"b.png", "t/c.png"}));
    EXPECT_EQ(*List(p, "s"), (V{"/b.png", "/t/c.png"}));
    bool result = false;
    auto hollow = List(p, "hollow", &result);
    ASSERT_TRUE(hollow);
    EXPECT_TRUE(hollow->empty());
    EXPECT_TRUE(result);
  }
  LocalDirectoryProvider slashed(root + "/");
  EXPECT_EQ(*List(slashed, ""), (V{"a.png", "empty.txt", "s/b.png", "s/t/c.png"}));
}

TEST_F(LocalDirectoryProviderTest, UnlistableFoldersCallBackWithNothing) {
  LocalDirectoryProvider p(root);
  for (const char* sub : {"missing", "a.png", "../", "/etc"}) {
    bool result = true;
    EXPECT_FALSE(List(p, sub, &result)) << sub;
    EXPECT_FALSE(result) << sub;
  }
}

TEST_F(LocalDirectoryProviderTest, EmptyRootIsTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  LocalDirectoryProvider p(std::string(""));
  auto a = Read(p, "a.png");
  auto names = List(p, "s/");
  fs::current_path(previous);
  ASSERT_TRUE(a);
  EXPECT_EQ(testing::ToString(*a), "A");
  EXPECT_EQ(*names, (std::vector<std::string>{"b.png", "t/c.png"}));
}

}  // namespace
}  // namespace kestrova::player
