// The content tool end to end: manifest, cipher, cat and ls over folder and
// zip providers, and fetch from `content serve` on loopback.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "content/digest.h"
#include "content/local_cipher.h"
#include "tests/content/test_util.h"

// posix_spawn takes the child's environment explicitly, and POSIX leaves it to the program to
// declare this variable.
extern char** environ;

namespace kestrova::player {
namespace {

using testing::RunTool;

// Binding to port 0, left by the zeroed address, makes the kernel pick a free port, which
// getsockname then reads back. The socket is closed again so that the server can bind the same
// number.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // getsockname reads this as the buffer size and then overwrites it, so it must be set
  // beforehand.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST(ContentTool, ManifestCipherCatAndList) {
  testing::ScratchDir dir("tool");
  // ch.dat is listed as an asset but also named by a chapter, so the tool should print only a.png.
  const std::string xml = dir.Write("m.xml",
                                    "<manifest data='drama.dat'><episodes><episode><assets>"
                                    "<asset hash='h1' path='a.png'/><asset hash='h2' path='ch.dat'/></assets>"
                                    "<chapters><chapter path='ch.dat'/></chapters></episode></episodes></manifest>");
  auto m = RunTool("manifest " + xml);
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(m.text, "data drama.dat\nh1 a.png\n");
  EXPECT_NE(RunTool("manifest " + dir.Write("bad.xml", "<manifest>")).status, 0);

  const std::string key(32, 'z');
  const std::string plain = dir.Write("plain.bin", "sixty-five bytes of text, more or less, for the cipher round trip!");
  ASSERT_EQ(RunTool("cipher enc --key " + key + " " + plain + " " + dir.str() + "/enc.bin").status, 0);
  // The same encryption done directly through the library, with its own IV, gives the bytes the
  // tool must write.
  auto expected = LocalCipher::Encrypt(testing::ToBytes(testing::ReadFile(plain)), LocalCipher::GetIv(), key,
                                       LocalCipher::Mode::Rijndael256);
  EXPECT_EQ(testing::ToBytes(testing::ReadFile(dir.path() / "enc.bin")), *expected);
  ASSERT_EQ(RunTool("cipher dec --key " + key + " " + dir.str() + "/enc.bin " + dir.str() + "/dec.bin").status, 0);
  std::string back = testing::ReadFile(dir.path() / "dec.bin");
  // The decrypted file may end in zero padding, so the comparison stops at the first NUL. This
  // works because the text itself contains none; without padding, find gives npos and substr keeps
  // everything.
  EXPECT_EQ(back.substr(0, back.find('\0')), testing::ReadFile(plain));
  EXPECT_NE(RunTool("cipher enc --key short " + plain + " " + dir.str() + "/x.bin").status, 0);

  dir.Write("root/Sub/a.txt", "alpha");
  dir.Write("root/b.txt", "beta");
  auto cat = RunTool("cat --provider dir:" + dir.str() + "/root Sub/a.txt");
  EXPECT_EQ(cat.status, 0);
  EXPECT_EQ(cat.text, "alpha");
  // m.xml does exist one level above root, so a failure here means the path was refused, not that
  // the file was missing.
  EXPECT_NE(RunTool("cat --provider dir:" + dir.str() + "/root ../m.xml").status, 0);
  // Plain byte order would put Sub/a.txt first, since 'S' sorts before 'b'; the expected order is
  // the other way round.
  EXPECT_EQ(RunTool("ls --provider dir:" + dir.str() + "/root/").text, "b.txt\nSub/a.txt\n");

  // Running zip from inside root stores names relative to it, such as Sub/a.txt, without the
  // scratch folder's path.
  ASSERT_EQ(std::system(("cd " + dir.str() + "/root && zip -q -r ../c.zip Sub b.txt").c_str()), 0);
  // Lookup in a zip ignores case, for files and for the folder prefix, and ls prints names
  // relative to the folder asked for.
  EXPECT_EQ(RunTool("cat --provider zip:" + dir.str() + "/c.zip SUB/A.TXT").text, "alpha");
  EXPECT_EQ(RunTool("ls --provider zip:" + dir.str() + "/c.zip sub/").text, "a.txt\n");
}

TEST(ContentTool, FetchesFromTheLoopbackServer) {
  testing::ScratchDir dir("toolserve");
  dir.Write("srv/one.bin", std::string(3000, '1'));
  dir.Write("srv/two.bin", std::string(2000, '2'));
  const int port = FreePort();
  const std::string portText = std::to_string(port);
  const std::string srv = dir.str() + "/srv";
  const std::string& tool = testing::ContentToolPath();
  // These pointers refer into tool, srv and portText, which therefore have to stay alive and
  // unchanged until the spawn. The null ends the list.
  std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>("serve"),
                             const_cast<char*>(srv.c_str()), const_cast<char*>("--port"),
                             const_cast<char*>(portText.c_str()), nullptr};
  pid_t server = 0;
  // posix_spawn returns the error number itself, so 0 means success. From here until the server is
  // stopped no ASSERT may be used: it would leave the test early with the child still running.
  ASSERT_EQ(::posix_spawn(&server, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);

  std::string list = "[";
  for (const char* name : {"one.bin", "two.bin"}) {
    const std::string content = testing::ReadFile(dir.path() / "srv" / name);
    // The text starts as "[", length 1, so a comma goes before each entry except the first.
    if (list.size() > 1) list += ",";
    // Sizes are in units of 1000 bytes: 3000 gives 3 and 2000 gives 2, the total of 5 in the
    // progress lines below.
    list += "{\"name\":\"" + std::string(name) + "\",\"hash\":\"" + digest::Md5Hex(digest::AsBytes(content)) +
            "\",\"url\":\"http://127.0.0.1:" + portText + "/" + name + "\",\"size\":" +
            std::to_string(content.size() / 1000) + "}";
  }
  list += "]";
  const std::string listPath = dir.Write("list.json", list);
  // The server needs a moment to bind; the fetch retries on its own too.
  testing::ToolOutput fetch;
  // Up to 20 runs with 100 ms between them, about two seconds of pauses. Each run replaces the
  // last output, so only the final one is judged.
  for (int attempt = 0; attempt < 20; ++attempt) {
    fetch = RunTool("fetch --list " + listPath + " --cache " + dir.str() + "/cache");
    if (fetch.status == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  EXPECT_EQ(fetch.status, 0) << fetch.text;
  std::string progress;
  std::size_t at = 0;
  // Keeps the progress lines, newline included, and drops other output. Searching resumes at the
  // line's end, so no line is taken twice.
  while ((at = fetch.text.find("progress ", at)) != std::string::npos) {
    const std::size_t end = fetch.text.find('\n', at);
    progress += fetch.text.substr(at, end - at + 1);
    at = end;
  }
  EXPECT_EQ(progress, "progress 0/5 KB\nprogress 3/5 KB\nprogress 5/5 KB finished ok\n") << fetch.text;
}

}  // namespace
}  // namespace kestrova::player
