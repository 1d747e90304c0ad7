/*
 * Tests a provider that finds files through a list of entries (name, address, hash, size, optional
 * key), answers from a cache folder when it can and downloads otherwise. The tests publish files
 * on the fixture's local server, build a provider over the resulting entries, and step the world
 * until a load or a walk reports back. What came from where is read off the server's request
 * counts, the files left in the cache folder and the captured log. The fixture's free-space
 * figure, the server's faults and WebResProvider's static limits are set before the load they are
 * meant to affect.
 */
#include "content/web_res_provider.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/file_util.h"
#include "platform/core/log.h"
#include "tests/content/web_test_fixture.h"

namespace kestrova::player {
namespace {

namespace fs = std::filesystem;
using testing::WebFixture;

// One call of a walk's report callback. The sizes are in KB and come from the list, not from the
// bytes received; equality lets whole report sequences be compared.
struct Report {
  int size, total;
  bool outOfSpace, finished, succeeded;
  bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "(" << r.size << "/" << r.total << (r.outOfSpace ? " oos" : "") << (r.finished ? " fin" : "")
            << (r.succeeded ? " ok" : "") << ")";
}

class WebResProviderTest : public WebFixture {
 protected:
  // Runs a walk to its last report and returns every report.
  std::vector<Report> Walk(const std::shared_ptr<WebResProvider>& p, const std::vector<std::string>& names,
                           int preserveMb = 0) {
    // The callback shares ownership of the vector, so a report that arrives after a timed-out
    // wait, when this function has returned, still has somewhere to go.
    auto reports = std::make_shared<std::vector<Report>>();
    p->Download(
        names,
        [reports](int size, int total, bool oos, bool finished, bool ok) {
          reports->push_back({size, total, oos, finished, ok});
        },
        preserveMb);
    // A gtest ASSERT needs a void function, so a walk that does not finish in time is only
    // recorded here and the reports so far are returned.
    EXPECT_TRUE(StepUntil([&] { return !reports->empty() && reports->back().finished; }, 20));
    for (int i = 0; i < 3; ++i) world.Step();  // no report after the last one
    return *reports;
  }
};

TEST_F(WebResProviderTest, DownloadsOnceThenServesTheCacheFromThePool) {
  auto e = Serve("bg/Sky.png", "sky bytes");
  auto p = Provider({e});
  auto first = Load(p, "BG\\SKY.PNG");
  EXPECT_FALSE(first->called);  // a download answers on a later frame
  ASSERT_TRUE(StepUntil([&] { return first->called; }));
  ASSERT_TRUE(first->data);
  EXPECT_EQ(testing::ToString(*first->data), "sky bytes");
  // Bytes from the network come without a dispose; the cached read below has one, because it lends
  // the pooled array.
  EXPECT_FALSE(first->hadDispose);
  EXPECT_TRUE(fs::is_regular_file(fs::path(CacheDir()) / e.hash));
  EXPECT_FALSE(fs::exists(fs::path(CacheDir()) / (e.hash + ".tmp")));

  auto second = Load(p, "bg/sky.png");
  ASSERT_TRUE(second->called);  // from the cache, before returning
  // The array is larger than the file, so size, not the array's length, says how much of it is
  // valid.
  EXPECT_EQ(second->size, 9);
  EXPECT_EQ(second->arrayLength, 1024u * 1024u);  // the pooled array
  EXPECT_TRUE(second->hadDispose);
  EXPECT_EQ(testing::ToString(*second->data), "sky bytes");
  EXPECT_FALSE(SharedReadBuffer::poolInUse());
  EXPECT_EQ(server.RequestCount("/bg/Sky.png"), 1);

  // The one-argument form hands over exactly the file's bytes.
  BytesPtr exact;
  ResourceProvider::LoadData(p, "bg/sky.png", ResourceProvider::OnBytes([&](BytesPtr d) { exact = d; }));
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), 9u);
}

// Cache files are written without waiting for the disk, so a crash may leave
// one short or torn under its final name: the first read of it in a run checks
// its hash and fetches a damaged one again.
TEST_F(WebResProviderTest, ADamagedCacheFileIsFetchedAgain) {
  // The torn copy has the right length, 3 letters and 6 zero bytes for a 9-byte file, so only the
  // hash can tell it is damaged. Its string needs the explicit 9, or it would end at the first
  // zero.
  struct Case {
    const char* what;
    std::string onDisk;
  } cases[] = {{"empty", ""}, {"short", "sky by"}, {"torn", std::string("sky\0\0\0\0\0\0", 9)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Serve(std::string("bg/") + c.what + ".png", "sky bytes");
    dir.Write("cache/" + e.hash, c.onDisk);
    auto p = Provider({e});
    auto r = Load(p, e.name);
    ASSERT_TRUE(StepUntil([&] { return r->called; }));
    ASSERT_TRUE(r->data);
    EXPECT_EQ(testing::ToString(*r->data).substr(0, static_cast<size_t>(r->size)), "sky bytes");
    EXPECT_EQ(server.RequestCount("/" + e.name), 1);
    auto again = Load(p, e.name);  // the copy fetched again is whole
    ASSERT_TRUE(again->called);
    EXPECT_EQ(testing::ToString(*again->data).substr(0, static_cast<size_t>(again->size)), "sky bytes");
    EXPECT_EQ(server.RequestCount("/" + e.name), 1);
  }
}

TEST_F(WebResProviderTest, UnknownNamesAndNoPermissionGiveNothing) {
  auto e = Serve("a.txt", "A");
  // The false forbids downloads. A listed file that is not in the cache then answers like an
  // unlisted one: at once, with null data.
  auto p = std::make_shared<WebResProvider>(std::vector<WebResProvider::Entry>{e}, false, CacheDir(), std::nullopt);
  for (const char* name : {"a.txt", "b.txt"}) {
    auto r = Load(p, name);
    EXPECT_TRUE(r->called);
    EXPECT_FALSE(r->data);
  }
  EXPECT_EQ(server.TotalRequests(), 0);
}

TEST_F(WebResProviderTest, WithoutACacheEveryLoadIsADownload) {
  auto e = Serve("a.txt", "A");
  auto p = Provider({e}, false);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(testing::ToString(*LoadAndWait(p, "a.txt")->data), "A");
  EXPECT_EQ(server.RequestCount("/a.txt"), 2);
  EXPECT_FALSE(fs::exists(CacheDir()));
  std::optional<std::string> url;
  EXPECT_TRUE(p->TryGetPathImplementation("a.txt", url));
  EXPECT_EQ(url, e.url);
  p->DeleteUnusedFiles(nullptr);  // nothing to do, no crash
}

TEST_F(WebResProviderTest, NamesNormaliseAndTheLaterEntryWins) {
  auto older = Serve("Dir/A.txt", "old");
  auto newer = Serve("dir/a2.txt", "new");
  // Folds to the same dir/a.txt as the older entry. The newer one replaces its content but keeps
  // its place in the order, hence three keys for four entries.
  newer.name = "DIR\\a.TXT";
  auto video = Serve("clip.mp4", "v");
  auto shouting = Serve("CLIP2.MP4", "w");
  auto p = Provider({older, newer, video, shouting});
  EXPECT_EQ(p->keys(), (std::vector<std::string>{"dir/a.txt", "clip.mp4", "clip2.mp4"}));
  EXPECT_EQ(testing::ToString(*LoadAndWait(p, "dir/a.txt")->data), "new");
  // The .mp4 suffix is decided from the entry's name as listed, with case: clip.mp4 gets it and
  // CLIP2.MP4 does not, although both are looked up without regard to case.
  EXPECT_EQ(WebResProvider::GetCacheFileName(video), video.hash + ".mp4");
  EXPECT_EQ(WebResProvider::GetCacheFileName(shouting), shouting.hash);

  ResourceProvider::Names names;
  // The prefix is folded, then cut off the match as plain text: DIR leaves /a.txt with its slash,
  // dir/ leaves a.txt.
  p->ListImplementation("DIR", [&](auto n) { names = std::move(n); });
  EXPECT_EQ(*names, (std::vector<std::string>{"/a.txt"}));
  p->ListImplementation("dir/", [&](auto n) { names = std::move(n); });
  EXPECT_EQ(*names, (std::vector<std::string>{"a.txt"}));
}

TEST_F(WebResProviderTest, CacheNamesComeOnlyFromRealHashes) {
  auto e = Serve("a.txt", "A");
  auto evil = e;
  evil.name = "b.txt";
  // A hash becomes a file name, so a value that is not a digest must not produce a path; an entry
  // with such a value gets no cache path at all.
  evil.hash = "../../outside";
  auto p = Provider({e, evil});
  auto r = LoadAndWait(p, "b.txt");
  ASSERT_TRUE(r->data);  // still delivered, just not cached
  EXPECT_FALSE(fs::exists(dir.path() / "outside"));
  EXPECT_FALSE(p->GetCachePath(evil));
  EXPECT_TRUE(fs::is_empty(CacheDir()));
}

TEST_F(WebResProviderTest, TryGetPathGivesCacheFileOrAddress) {
  auto cached = Serve("c.txt", "C");
  auto remote = Serve("r.txt", "R");
  auto keyed = remote;
  // Shares remote's address and hash but needs a key, so the bare address would not be enough to
  // fetch it and no path is given.
  keyed.name = "k.txt";
  keyed.encryptionKey = std::string(32, 'k');
  auto p = Provider({cached, remote, keyed});
  LoadAndWait(p, "c.txt");
  std::optional<std::string> url;
  EXPECT_TRUE(p->TryGetPathImplementation("c.txt", url));
  EXPECT_EQ(url, (fs::path(CacheDir()) / cached.hash).string());
  EXPECT_TRUE(p->TryGetPathImplementation("r.txt", url));
  EXPECT_EQ(url, remote.url);
  for (const char* name : {"k.txt", "unknown"}) {
    // The call returns true even without a result. Before the first round url still holds r.txt's
    // address, so it must be cleared actively.
    EXPECT_TRUE(p->TryGetPathImplementation(name, url));
    EXPECT_FALSE(url) << name;
  }
}

TEST_F(WebResProviderTest, LocallyEncryptedEntriesDecryptAndHaveNoPath) {
  WebResProvider::Entry e;
  e.name = "secret.txt";
  // The listed hash is that of the plain text, while the file stored under it below is encrypted,
  // so the stored bytes do not match it.
  e.hash = digest::Md5Hex(digest::AsBytes("plain text"));
  e.url = server.Url("/secret.txt");
  e.encryptionKey = std::string(32, 'q');
  e.encrypted = true;
  auto p = std::make_shared<WebResProvider>(std::vector{e}, false, CacheDir(), std::nullopt);
  // The 10 plain bytes are padded with zeros to one 32-byte block, which is why the load reports
  // 32 and DecodeText has to drop the rest.
  auto sealed = LocalCipher::Encrypt(digest::AsBytes("plain text"), LocalCipher::GetIv(), *e.encryptionKey,
                                     LocalCipher::Mode::Rijndael256);
  ASSERT_TRUE(platform::Files::WriteAtomic((fs::path(CacheDir()) / e.hash).string(), *sealed));
  auto r = Load(p, "secret.txt");
  ASSERT_TRUE(r->called && r->data);
  EXPECT_EQ(r->size, 32);  // the plain bytes with their zero padding
  EXPECT_EQ(ResourceProvider::DecodeText(r->data.get(), r->size), "plain text");
  std::optional<std::string> url;
  p->TryGetPathImplementation("secret.txt", url);
  EXPECT_FALSE(url);

  // A file the key cannot decrypt (not whole blocks) is as good as missing.
  dir.Write("cache/" + e.hash, "short");
  // Five bytes are no multiple of the 32-byte block, and with downloads forbidden there is nothing
  // to fall back on.
  EXPECT_FALSE(Load(p, "secret.txt")->data);
}

TEST_F(WebResProviderTest, KeysAreNeverSentOverPlainHttp) {
  platform::LogCapture capture;
  auto e = Serve("k.txt", "K");
  const std::string key = "0123456789abcdef0123456789abcdef";
  e.encryptionKey = key;
  auto p = Provider({e});
  auto r = Load(p, "k.txt");
  // Even a refusal decided without the network answers on a later frame here, so a caller sees the
  // same order as with a download.
  EXPECT_FALSE(r->called);
  ASSERT_TRUE(StepUntil([&] { return r->called; }));
  EXPECT_FALSE(r->data);
  EXPECT_EQ(r->calls, 1);
  EXPECT_EQ(server.TotalRequests(), 0);
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "Refusing to send a file key over plain http"));
  // The log may name the refusal but must not carry the key, neither as it is nor in Base64.
  for (const auto& line : capture.entries()) {
    EXPECT_EQ(line.text.find(key), std::string::npos);
    EXPECT_EQ(line.text.find(digest::Base64(digest::AsBytes(key))), std::string::npos);
  }
}

TEST_F(WebResProviderTest, DeleteUnusedFilesRemovesOnlyStaleCacheFiles) {
  auto e = Serve("a.txt", "A");
  auto p = Provider({e});
  LoadAndWait(p, "a.txt");
  // Thirty-two hex digits look like a cache name, and so do the same with .mp4 or .tmp, so such
  // files may be deleted. notes.txt has another shape and stays.
  const std::string stale = std::string(32, 'b');
  dir.Write("cache/" + stale, "old");
  dir.Write("cache/" + stale + ".mp4", "old video");
  dir.Write("cache/" + e.hash + ".tmp", "half");
  dir.Write("cache/notes.txt", "not ours");
  dir.Write("cache/" + std::string(32, 'c'), "kept by the caller");
  std::set<std::string> keep = {std::string(32, 'c')};
  p->DeleteUnusedFiles(&keep);
  std::vector<std::string> left;
  for (const auto& f : fs::directory_iterator(CacheDir())) left.push_back(f.path().filename().string());
  // Directory order is unspecified, hence the sort. The expected list also relies on a.txt's hash
  // sorting before thirty-two c's, which a different hash could break.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{e.hash, std::string(32, 'c'), "notes.txt"}));
  EXPECT_TRUE(keep.count(e.hash));  // the caller's set is extended

  // With no set to keep, the listed entry's file goes as well, while notes.txt stays because it is
  // not a cache name.
  p->DeleteFilesExcept(nullptr);
  EXPECT_TRUE(fs::exists(fs::path(CacheDir()) / "notes.txt"));
  EXPECT_FALSE(fs::exists(fs::path(CacheDir()) / e.hash));
}

TEST(WebResProviderStatic, PackageFolderMustBeOnePlainComponent) {
  EXPECT_EQ(WebResProvider::PackageCacheDirectory("/p", "com.drama.one").value(), "/p/data/com.drama.one");
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/abs"}) {
    EXPECT_FALSE(WebResProvider::PackageCacheDirectory("/p", bad)) << bad;
  }
  EXPECT_EQ(WebResProvider::GetMd5Hex(testing::ToBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(digest::Base64(WebResProvider::GetHash("abc")), "kAFQmDzST7DWlj99KOF/cg==");
}

// --- the walk

TEST_F(WebResProviderTest, WalkReportsEveryStepAndCountsDuplicates) {
  auto a = Serve("a.bin", std::string(3000, 'a'), 3);
  auto b = Serve("b.bin", std::string(5000, 'b'), 5);
  auto p = Provider({a, b});
  auto reports = Walk(p, {"a.bin", "nope.bin", "b.bin", "A.BIN"});
  // Total is 3 + 5 + 3 = 11: A.BIN folds to a.bin and is counted again, while the unknown name
  // adds neither size nor report. The last step needs no download but still advances 8 to 11.
  EXPECT_EQ(reports, (std::vector<Report>{{0, 11, false, false, false},
                                          {3, 11, false, false, false},
                                          {8, 11, false, false, false},
                                          {11, 11, false, true, true}}));
  EXPECT_EQ(server.RequestCount("/a.bin"), 1);  // the second a.bin was cached by then
  // All cached now: one report, also with no free space at all.
  freeMb = 0;
  EXPECT_EQ(Walk(p, {"a.bin", "b.bin"}), (std::vector<Report>{{0, 0, false, true, true}}));
  EXPECT_EQ(p->GetDownloadSizeKb({"a.bin", "b.bin"}), 0);
}

TEST_F(WebResProviderTest, WalkStopsBeforeFetchingWhenSpaceIsShort) {
  auto a = Serve("a.bin", "a", 2048);
  auto p = Provider({a});
  freeMb = 3;
  // 2048 KB are 2 MB, and the 1 MB margin makes 3. Exactly 3 MB free is not enough, so the walk
  // stops with its one report, at size 0.
  EXPECT_EQ(Walk(p, {"a.bin"}, 1), (std::vector<Report>{{0, 2048, true, true, false}}));
  freeMb = 4;
  EXPECT_EQ(Walk(p, {"a.bin"}, -5).back(), (Report{2048, 2048, false, true, true}));  // negative margin = 0
  freeMb = -1;  // unknown never stops a walk
  EXPECT_EQ(Walk(Provider({Serve("c.bin", "c", 99999)}), {"c.bin"}).back().succeeded, true);
  EXPECT_EQ(server.RequestCount("/a.bin"), 1);
}

TEST_F(WebResProviderTest, RetriesBackOffAndLogTheirReason) {
  platform::LogCapture capture;
  auto a = Serve("a.bin", "payload", 1);
  auto p = Provider({a});
  server.SetFaults({.failFirst = 2});
  EXPECT_TRUE(Walk(p, {"a.bin"}).back().succeeded);
  EXPECT_EQ(server.RequestCount("/a.bin"), 3);
  EXPECT_EQ(capture.Count("retrying in"), 2u);
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "HTTP error 500"));
}

TEST_F(WebResProviderTest, FailuresEndTheWalkWithAnExplicitVerdict) {
  struct Case {
    const char* label;
    kestrova::tools::ContentServerFaults faults;
    int requests;
    bool tampered = false;  // the body is not the one the list's hash names
  };
  const std::vector<Case> cases = {
      {"always500", {.failFirst = 100}, 5},
      {"404", {.status = 404}, 5},
      {"tampered", {}, 5, true},
      {"truncated", {.truncate = true}, 5},
  };
  for (const Case& c : cases) {
    platform::LogCapture capture;
    auto ok = Serve(std::string(c.label) + "/ok.bin", "fine", 4);
    auto bad = Serve(std::string(c.label) + "/bad.bin", std::string(4000, 'x'), 0);  // 0 KB and last
    if (c.tampered) bad.hash = digest::Md5Hex(digest::AsBytes("what the list names"));
    auto p = Provider({ok, bad});
    // Puts ok.bin in the cache before the faults start. It then adds nothing, and with bad.bin
    // listed at 0 KB the total is 0.
    LoadAndWait(p, ok.name);
    server.SetFaults(c.faults);
    auto reports = Walk(p, {ok.name, bad.name});
    ASSERT_FALSE(reports.empty());
    // size equals total here, so only the flag tells the failure apart.
    EXPECT_EQ(reports.back(), (Report{0, 0, false, true, false})) << c.label;
    // The first attempt and four retries; a 404 or a wrong hash is retried just like a server
    // error.
    EXPECT_EQ(server.RequestCount("/" + bad.name), c.requests) << c.label;
    EXPECT_FALSE(fs::exists(fs::path(CacheDir()) / bad.hash)) << c.label;
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "failed after 5 attempts")) << c.label;
    server.SetFaults({});
  }
}

TEST_F(WebResProviderTest, HashHeaderChecksIgnoreCaseAndMayBeAbsent) {
  // The server either sends the MD5 header in capitals or leaves it out. Both must pass on the
  // first request, as a retry would show up in the count.
  for (auto faults : {kestrova::tools::ContentServerFaults{.upperMd5 = true},
                      kestrova::tools::ContentServerFaults{.noMd5 = true}}) {
    server.SetFaults(faults);
    const std::string label = faults.upperMd5 ? "upper" : "none";
    auto e = Serve(label + ".bin", "body of " + label);
    auto p = Provider({e});
    auto r = LoadAndWait(p, e.name);
    ASSERT_TRUE(r->data);
    EXPECT_EQ(testing::ToString(*r->data), "body of " + label);
    EXPECT_EQ(server.RequestCount("/" + e.name), 1) << e.name << " total " << server.TotalRequests();
  }
}

// Bodies that are not what the list says fail and leave no cache file: a
// tampered body without a hash header, one past the listed size or past the
// cap of an unsized entry, a truncated one, one that trickles past the total
// time limit.
TEST_F(WebResProviderTest, BadBodiesFailAndAreNeverCached) {
  struct Case {
    const char* name;
    kestrova::tools::ContentServerFaults faults;
    // A function rather than a ready entry, because some cases also change the download limits,
    // and that must happen only when their turn comes.
    std::function<WebResProvider::Entry()> entry;
  };
  const std::string big(5000, 'b');
  const Case cases[] = {
      {"no hash header, body differs from the list's hash", {.noMd5 = true},
       [this] {
         auto e = Serve("tampered.bin", "tampered body");
         e.hash = digest::Md5Hex(digest::AsBytes("the body the list names"));
         return e;
       }},
      // The header comes with the body: where the list has a hash, that one decides.
      {"hash header matching a body the list's hash does not name", {},
       [this] {
         auto e = Serve("swapped.bin", "swapped body");
         e.hash = digest::Md5Hex(digest::AsBytes("the body the list names"));
         return e;
       }},
      {"wrong hash header, no hash in the list", {.wrongMd5 = true},
       [this] {
         auto e = Serve("wrong.bin", "body");
         // Not a digest, so it cannot judge the body; the header is used instead, and that one is
         // wrong.
         e.hash = "not-a-hash";
         return e;
       }},
      {"longer than the listed size", {},
       [this, big] { return Serve("long.bin", big + big, 3); }},
      {"listed past the ceiling", {},
       [this, big] {
         // 700 KB would allow far more than the 5000 bytes sent, so it is the 4000-byte ceiling
         // that makes this fail.
         WebResProvider::maxDownloadBytes = 4000;
         return Serve("huge.bin", big, 700);
       }},
      {"unsized and past the cap", {},
       [this, big] {
         // A listed size of 0 means the size is not known, so only the general limit of 4000 bytes
         // can stop the 5000.
         WebResProvider::maxDownloadBytes = 4000;
         return Serve("capped.bin", big, 0);
       }},
      {"truncated", {.truncate = true}, [this, big] { return Serve("cut.bin", big, 5); }},
      {"trickles past the total time limit", {.stall = true},
       [this, big] {
         // The stall limit is longer than the whole download may take.
         platform::HttpClient::Instance().options().stallTimeoutSeconds = 10;
         // This limit is for one attempt as a whole and ends the trickle after a second, long
         // before the 10-second stall limit could.
         WebResProvider::downloadTimeoutSeconds = 1;
         return Serve("slow.bin", big, 5);
       }},
  };
  WebResProvider::downloadRetries = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = c.entry();
    server.SetFaults(c.faults);
    auto p = Provider({e});
    const auto start = std::chrono::steady_clock::now();
    auto r = Load(p, e.name);
    ASSERT_TRUE(StepUntil([&] { return r->called; }, 10));
    // Two attempts of at most a second each (the trickle would last 5 s each).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    for (int i = 0; i < 10; ++i) world.Step();
    EXPECT_FALSE(r->data);
    EXPECT_EQ(r->calls, 1);
    EXPECT_EQ(server.RequestCount("/" + e.name), 2);  // the first attempt and one retry
    EXPECT_FALSE(fs::exists(fs::path(CacheDir()) / e.hash));
    EXPECT_FALSE(fs::exists(fs::path(CacheDir()) / (e.hash + ".tmp")));
    server.SetFaults({});
    // The limits are static and the HTTP client is shared, so they are put back before the next
    // case. 512ull << 20 is 512 MiB.
    WebResProvider::maxDownloadBytes = 512ull << 20;
    WebResProvider::downloadTimeoutSeconds = 600;
    platform::HttpClient::Instance().options().stallTimeoutSeconds = 1;
  }
  // A body of exactly its listed size, and one without a header that matches the list, pass.
  server.SetFaults({.noMd5 = true});
  auto exact = Serve("exact.bin", std::string(2048, 'e'), 2);
  auto r = LoadAndWait(Provider({exact}), exact.name);
  ASSERT_TRUE(r->data);
  EXPECT_EQ(r->data->size(), 2048u);
  EXPECT_TRUE(fs::exists(fs::path(CacheDir()) / exact.hash));
}

// A cache folder that cannot hold files is named with what is wrong, the walk
// fails without calling it short of space, and once the folder is put right
// the next walk goes through.
TEST_F(WebResProviderTest, AnUnusableCacheFolderSaysWhatIsWrongUntilItIsPutRight) {
  const fs::path blocker = dir.path() / "blocker";
  struct Case {
    const char* name;
    fs::path folder;
    const char* says;
  } cases[] = {
      {"under a file", blocker / "cache", "is missing and cannot be made"},
      {"a file", blocker, "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("blocker", "a file where a folder should be");
    platform::LogCapture capture;
    auto a = Serve("a.bin", "payload", 1);
    auto p = std::make_shared<WebResProvider>(std::vector<WebResProvider::Entry>{a}, true, c.folder.string(),
                                              std::nullopt);
    EXPECT_NE(p->cacheFolderProblem().find(c.folder.string() + " " + c.says), std::string::npos)
        << p->cacheFolderProblem();
    // The size stays at 0 of 1 KB and the space flag is off: the cause is the folder, and only the
    // log and cacheFolderProblem name it.
    EXPECT_EQ(Walk(p, {"a.bin"}).back(), (Report{0, 1, false, true, false}));
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, c.says));
    // Once the blocking file is gone, the same provider makes the folder during its next walk; it
    // need not be built again.
    fs::remove(blocker);
    EXPECT_TRUE(Walk(p, {"a.bin"}).back().succeeded);
    EXPECT_TRUE(p->cacheFolderProblem().empty());
    EXPECT_TRUE(fs::exists(c.folder / a.hash));
    // The path is now a folder with the cached file inside; it has to go so the next round can
    // write a plain file there.
    fs::remove_all(blocker);
  }
}

// Addresses no retry can help fail at once, saying why, and reach no server.
TEST_F(WebResProviderTest, AddressesThatAreNotHttpFailAtOnce) {
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/a.bin", "gopher://127.0.0.1/a"}) {
    SCOPED_TRACE(url);
    platform::LogCapture capture;
    auto e = Serve("plain.bin", "body");
    e.url = url;
    auto p = Provider({e});
    auto r = Load(p, e.name);
    int frames = 0;
    // The comma counts a frame at each check and then returns whether the callback came. At most
    // three leave no room for a retry's wait.
    ASSERT_TRUE(StepUntil([&] { return ++frames, r->called; }, 5));
    EXPECT_LE(frames, 3);
    EXPECT_FALSE(r->data);
    EXPECT_EQ(capture.Count("retrying in"), 0u);
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "not an http or https address"));
  }
  EXPECT_EQ(server.TotalRequests(), 0);
}

// The one-argument load hands out its own bytes, also when the file fills the
// pooled array exactly: a later cached read cannot overwrite them.
TEST_F(WebResProviderTest, BytesOfAOneArgumentLoadStayTheCallers) {
  // Exactly the length of the pooled array, 1,048,576 bytes: the one size at which that array
  // itself would look like a finished result.
  const std::string first(1024 * 1024, 'a');
  const std::string second(1024 * 1024, 'z');
  auto a = Serve("a.bin", first, 1024);
  auto b = Serve("b.bin", second, 1024);
  auto p = Provider({a, b});
  ASSERT_TRUE(LoadAndWait(p, a.name)->data);
  ASSERT_TRUE(LoadAndWait(p, b.name)->data);
  BytesPtr held;
  ResourceProvider::LoadData(p, a.name, ResourceProvider::OnBytes([&](BytesPtr d) { held = d; }));
  ASSERT_TRUE(held);
  auto later = Load(p, b.name);  // from the cache, into the pool
  ASSERT_TRUE(later->called);
  EXPECT_EQ(held->size(), first.size());
  EXPECT_EQ(testing::ToString(*held), first);
}

TEST_F(WebResProviderTest, StalledTransfersTimeOutAndFailOnce) {
  WebResProvider::downloadRetries = 0;
  auto e = Serve("slow.bin", std::string(100000, 's'));
  auto p = Provider({e});
  server.SetFaults({.stall = true});
  auto r = Load(p, e.name);
  ASSERT_TRUE(StepUntil([&] { return r->called; }, 5));
  EXPECT_FALSE(r->data);
  for (int i = 0; i < 10; ++i) world.Step();
  EXPECT_EQ(r->calls, 1);
  EXPECT_EQ(server.RequestCount("/slow.bin"), 1);
}

TEST_F(WebResProviderTest, RootFolderCopiesThatMatchTheirHashAreTaken) {
  auto good = Serve("g.bin", "good copy", 1);
  auto bad = Serve("b.bin", "server copy", 1);
  // A copy is found by its hash in the file name, here in a subfolder and with an extension.
  dir.Write("root/sub/" + good.hash + ".png", "good copy");
  // The right name with the wrong content: it must be rejected by its hash and fetched from the
  // server.
  dir.Write("root/" + bad.hash + ".bin", "corrupted");
  auto p = std::make_shared<WebResProvider>(std::vector{good, bad}, true, CacheDir(),
                                            (dir.path() / "root").string());
  EXPECT_TRUE(Walk(p, {"g.bin", "b.bin"}).back().succeeded);
  EXPECT_EQ(server.RequestCount("/g.bin"), 0);
  EXPECT_EQ(server.RequestCount("/b.bin"), 1);
  EXPECT_EQ(testing::ReadFile(fs::path(CacheDir()) / bad.hash), "server copy");
}

}  // namespace
}  // namespace kestrova::player
