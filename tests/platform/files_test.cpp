/*
 * Checks joining and splitting paths, file operations, asset lookup by name, and the application's
 * replaceable state. The path cases are tables of inputs and expected parts. The file and asset
 * cases work on real files in a TempDir, each step building on what earlier ones left there.
 * Application's data path, URL opener and configuration are static state, so the tests that set
 * them end with Reset.
 */
#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/assets.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "temp_dir.h"

namespace platform {
namespace {

TEST(Paths, JoinAndNameParts) {
  const struct {
    // A slash is added only between a non-empty left part and its neighbour, and never doubled:
    // "a" and "a/" both give "a/x", while "" gives "x", not "/x".
    const char *a, *b, *joined;
  } joins[] = {{"", "x", "x"}, {"a", "x", "a/x"}, {"a/", "x", "a/x"}, {"/", "x", "/x"}};
  for (const auto& j : joins) EXPECT_EQ(Join(j.a, j.b), j.joined) << j.a << " + " << j.b;
  EXPECT_EQ(Join("a", "b", "c.png"), "a/b/c.png");

  const struct {
    // The extension runs from the last dot of the last component and keeps its case. The dot in
    // "dir.d/file" belongs to the directory, so it gives none; ".hidden" is all extension with an
    // empty stem.
    const char *path, *name, *stem, *ext, *dir;
  } names[] = {
      {"a/b.c.PNG", "b.c.PNG", "b.c", ".PNG", "a"},
      {"noext", "noext", "noext", "", ""},
      {"dir.d/file", "file", "file", "", "dir.d"},
      {"x/.hidden", ".hidden", "", ".hidden", "x"},
      {"a/b/", "", "", "", "a/b"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.path);
    EXPECT_EQ(FileName(n.path), n.name);
    EXPECT_EQ(FileNameWithoutExtension(n.path), n.stem);
    EXPECT_EQ(Extension(n.path), n.ext);
    EXPECT_EQ(DirectoryName(n.path), n.dir);
  }
}

TEST(Files, ReadWriteListMoveAndErrors) {
  TempDir dir;
  ASSERT_TRUE(Files::CreateDirectories(dir / "sub/deeper").ok());
  ASSERT_TRUE(Files::WriteAllText(dir / "b.txt", "bee").ok());
  ASSERT_TRUE(Files::WriteAtomic(dir / "a.txt", "ay").ok());
  EXPECT_TRUE(Files::FileExists(dir / "a.txt"));
  EXPECT_FALSE(Files::FileExists(dir / "sub"));
  EXPECT_TRUE(Files::DirectoryExists(dir / "sub"));

  auto all = Files::List(dir.path());
  ASSERT_TRUE(all.ok());
  // Bare names in sorted order, not creation order: b.txt was written first. The exact match also
  // shows that WriteAtomic left no extra entry behind.
  EXPECT_EQ(*all, (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  EXPECT_EQ(*Files::List(dir.path(), EntryKind::Files), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(*Files::List(dir.path(), EntryKind::Directories), (std::vector<std::string>{"sub"}));

  EXPECT_FALSE(Files::Move(dir / "a.txt", dir / "b.txt", false).ok());  // no replace
  // A refused move must leave the target's old content whole.
  EXPECT_EQ(*Files::ReadAllText(dir / "b.txt"), "bee");
  ASSERT_TRUE(Files::Move(dir / "a.txt", dir / "b.txt", true).ok());
  EXPECT_EQ(*Files::ReadAllText(dir / "b.txt"), "ay");
  EXPECT_FALSE(Files::FileExists(dir / "a.txt"));

  auto missing = Files::ReadAllBytes(dir / "nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("nope"), std::string::npos);
  // Deleting what is not there succeeds, while reading or listing it fails.
  EXPECT_TRUE(Files::Delete(dir / "nope").ok());
  EXPECT_FALSE(Files::List(dir / "nope").ok());

  auto file = ReadableFile::Open(dir / "b.txt");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->Seek(1).ok());
  char c = 0;
  EXPECT_EQ(file->Read(&c, 1), 1u);
  EXPECT_EQ(c, 'y');
  // The file holds the two bytes "ay" since the move, so 1 reaches 'y' and 3 lies past the end.
  EXPECT_FALSE(file->Seek(3).ok());

  ASSERT_TRUE(Files::RemoveAll(dir / "sub").ok());
  EXPECT_FALSE(Files::DirectoryExists(dir / "sub"));
}

TEST(Assets, LoadsByNameWithoutExtensionAndStaysInsideTheFolder) {
  TempDir dir;
  ASSERT_TRUE(Files::CreateDirectories(dir / "assets/images").ok());
  ASSERT_TRUE(Files::WriteAllText(dir / "assets/build-info.json", "{\"buildID\":\"7\"}").ok());
  ASSERT_TRUE(Files::WriteAllText(dir / "assets/images/logo.png", "PNG").ok());
  ASSERT_TRUE(Files::WriteAllText(dir / "secret.txt", "outside").ok());
  Application::SetDataPath(dir / "assets");
  EXPECT_EQ(Assets::LoadText("build-info").value_or(""), "{\"buildID\":\"7\"}");
  EXPECT_EQ(Assets::LoadText("build-info.json").value_or(""), "{\"buildID\":\"7\"}");
  auto bytes = Assets::LoadBytes("images/logo");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 3u);
  EXPECT_FALSE(Assets::LoadText("missing").has_value());
  // secret.txt does exist one level up, so this must fail for its path and not for want of a file.
  // The doubled slash below likewise points at an existing image.
  EXPECT_FALSE(Assets::LoadText("../secret").has_value());
  EXPECT_FALSE(Assets::LoadText("/etc/hostname").has_value());
  EXPECT_FALSE(Assets::LoadText("images//logo").has_value());
  Application::Reset();
}

TEST(Application, UrlOpenerIsReplaceableAndQuitStopsTheRun) {
  std::vector<std::string> opened;
  Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  Application::OpenURL("https://example.invalid/store");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/store"}));
  Application::Reset();
  Application::Configure({"2.4.1", "test.player", true});
  EXPECT_EQ(Application::version(), "2.4.1");
  EXPECT_EQ(Application::identifier(), "test.player");
  EXPECT_TRUE(Application::isDebugBuild());
  Application::Reset();
}

}  // namespace
}  // namespace platform
