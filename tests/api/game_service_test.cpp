/*
 * Tests the service from a bare start: choosing a language, fetching the UI texts, logging in, and
 * what is stored for a later run. StartUp performs the language list, the language, the texts and
 * the login in that order, while Login repeats only the last step and needs a language set before
 * it. Stored files outlive a service object, so a second Service() within a test plays a new run
 * of the app. The fake servers go on counting across these runs, and a count that does not grow is
 * the proof that something came from memory or disk.
 */
#include "tests/api/game_service_fixture.h"

#include <gtest/gtest.h>

namespace kestrova::api {
namespace {

using namespace service_fixture;

// Three logins follow each other: a first one, a second on the same service, and one by a new
// service. They are requests 0, 1 and 2 under "010001", and the constants version they send goes
// from "0" to "5" and stays there.
TEST_F(GameServiceTest, LoginFetchesTheDramaAndHoldsWhatTheServerSent) {
  auto gs = Service();
  LoginResult r;
  ASSERT_EQ(StartUp(*gs, &r), "");
  ASSERT_TRUE(r.drama);
  EXPECT_EQ(r.drama->episodes.size(), 2u);
  EXPECT_EQ(r.drama->defaultPlayerName, "Mia");  // from the UI texts: the drama has none
  // Constants arrive as text, so "12" becomes 12 and "2.5" becomes 2.5. The download limit is not
  // in the answer and stays at its default, 0.
  EXPECT_EQ(r.constants.maxNameSize, 12);
  EXPECT_FLOAT_EQ(r.constants.appOpenTimeout, 2.5f);
  EXPECT_EQ(r.constants.downloadLimit, 0);
  EXPECT_EQ(r.bonus.ticket, 2);
  EXPECT_EQ(r.bonus.ruby, 3);
  EXPECT_EQ(r.bonus.videoBonusNetwork, std::string(LoginApi::kDefaultAdNetwork));  // no "010007"
  EXPECT_EQ(r.bonus.minigame, "jackpot");
  EXPECT_EQ(r.bonus.minigameBadge, 1);
  EXPECT_EQ(r.bonus.minigameAvailableAt, 1700000100);
  ASSERT_TRUE(r.status);
  EXPECT_EQ(r.status->ruby, 9);
  EXPECT_EQ(r.status->language, "English");
  EXPECT_EQ(r.status->freeTicketTimeStamp, 1700000500);

  EXPECT_EQ(gs->dramaId(), 17);
  EXPECT_EQ(gs->userId(), "u-77");
  // The login also puts the user id into the crash metadata, so that a crash report can be tied to
  // the account.
  EXPECT_EQ(crash->keys["userID"], "u-77");
  ASSERT_TRUE(gs->dramaData() && gs->dramaData()->choiceMetrics);
  // A later equal key wins; the second group's third chapter is beyond the drama: the pass stops there.
  const auto& metrics = *gs->dramaData()->choiceMetrics;
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics.at("c11").at("choice"), "B");
  // The login sent the device's texts and the stored constants version ("0": none yet).
  const Json login = answers.Requests("010001").at(0);
  EXPECT_NE(login.dump().find(R"("version":"0")"), std::string::npos) << login.dump();
  EXPECT_NE(login.dump().find(R"("account_id":"acct-1")"), std::string::npos);

  // A second login finds "drama.dat" current: no download.
  const int downloads = content.RequestCount("/drama.bin");
  ASSERT_EQ(Login(*gs, &r), "");
  // Compared with the count after the first login and not with a fixed number, so only a further
  // download would fail the test.
  EXPECT_EQ(content.RequestCount("/drama.bin"), downloads);
  EXPECT_EQ(r.drama->episodes.size(), 2u);
  // ... and sends the constants version it stored.
  EXPECT_NE(answers.Requests("010001").at(1).dump().find(R"("version":"5")"), std::string::npos);

  // A new run reads the stored drama and constants too.
  auto next = Service();
  // The new service needs the whole start-up, because the language chosen in the first one is not
  // enough for a login here.
  ASSERT_EQ(StartUp(*next, &r), "");
  EXPECT_EQ(content.RequestCount("/drama.bin"), downloads);
  EXPECT_NE(answers.Requests("010001").at(2).dump().find(R"("version":"5")"), std::string::npos);
}

TEST_F(GameServiceTest, LoginUnderAnotherPackageStoresTheLanguageAgainFirst) {
  auto gs = Service();
  ASSERT_EQ(StartUp(*gs), "");
  // The start-up has already stored a language once, so the check below counts from here.
  const size_t setLanguages = answers.Count("050007");
  ASSERT_EQ(Run([&](auto done) {
              gs->Login(std::string("acct-1"), std::string("com.example.other"), std::nullopt,
                        [done](auto, auto, auto, auto) { done(""); }, done);
            }),
            "");
  EXPECT_EQ(answers.Count("050007"), setLanguages + 1);
  const auto seen = answers.Seen();
  // The order matters, not just the count: the last two requests must be the language and then the
  // login.
  EXPECT_EQ(seen[seen.size() - 2], "050007");  // before the login itself
  EXPECT_EQ(seen.back(), "010001");
  EXPECT_NE(answers.Requests("010001").back().dump().find(R"("package_name":"com.example.other")"), std::string::npos);
  EXPECT_EQ(gs->packageName(), "com.example.other");
}

TEST_F(GameServiceTest, LoginFailures) {
  struct Case {
    const char* name;
    // The row gets the test as an argument because the table's lambdas capture nothing. What they
    // touch must be public in the fixture: C++ does not let a derived test reach protected members
    // through a reference to its base.
    std::function<void(GameServiceTest&)> arrange;
    const char* failure;
  };
  const Case cases[] = {
      {"manifest missing on the content server", [](GameServiceTest& t) {
         std::filesystem::remove(t.contentRoot() + "/manifest.xml");
       }, "CDN_ERROR"},
      {"manifest is no manifest", [](GameServiceTest& t) {
         // The elements are never closed, so the file is served but cannot be parsed.
         t.manifest = "<manifest><episodes>";
         t.WriteContent("manifest.xml", t.manifest);
         t.SetLoginAnswer();
       }, "Unable to parse manifest"},
      {"manifest without a data file", [](GameServiceTest& t) {
         t.ServeContent("");
         t.SetLoginAnswer();
       }, "Drama data must be converted first."},
      {"resource list lacks the drama file", [](GameServiceTest& t) {
         // The request succeeds with an empty list. The next row fails the request itself, and the
         // two must give different texts.
         t.answers.Set("020002", "ResourceListApi.Response", R"({"020002":[]})");
       }, "Unable to find drama data asset."},
      {"resource list request fails", [](GameServiceTest& t) { t.answers.Fail("020002", "127"); },
       "Unable to download resources list"},
      {"drama file does not decode", [](GameServiceTest& t) {
         // To get as far as decoding, the wrong bytes must look like the right file. The resource
         // list and the manifest therefore both receive the hash of the new content, which leaves
         // the content itself as the fault.
         t.ServeContent();
         t.WriteContent("drama.bin", "not a drama");
         t.answers.Set("020002", "ResourceListApi.Response",
                       R"({"020002":[[")" + t.content.Url("/drama.bin") + R"(","",")" + Md5("not a drama") + R"(","",1]]})");
         // The manifest names the file by the hash it now has.
         std::string m = t.manifest;
         const std::string old = Md5(t.dramaFile);
         // This also guards the set-up: if the manifest did not contain the old hash, replace
         // would throw for a position past the end.
         m.replace(m.find(old), old.size(), Md5("not a drama"));
         t.manifest = m;
         t.WriteContent("manifest.xml", m);
         t.SetLoginAnswer();
       }, "Unable to parse drama data"},
      {"login refused by the server", [](GameServiceTest& t) { t.answers.Fail("010001", "2"); },
       "X_RESPONSE_STATUS: ServerError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each row a fresh fixture inside a single test. The first TearDown closes the SetUp
    // that the framework ran, and the framework's own TearDown closes the last one made here.
    TearDown();
    SetUp();
    c.arrange(*this);
    auto gs = Service();
    EXPECT_EQ(StartUp(*gs), c.failure);
  }
  // Before any language.
  auto gs = Service();
  EXPECT_EQ(Login(*gs), "Language not set before login");
}

// A re-login whose new drama cannot be had keeps the drama held and stored:
// progress goes on working with it.
TEST_F(GameServiceTest, AFailedReloginKeepsTheGoodDrama) {
  auto gs = Service();
  ASSERT_EQ(StartUp(*gs), "");
  const auto held = gs->dramaData();
  ASSERT_TRUE(held && held->drama);
  // The file is compared as well as the drama in memory, since a later run would start from the
  // file.
  const auto stored = data::FileStore::Read(GameService::kDramaFile);
  ASSERT_TRUE(stored);

  // New content whose data file the resource list does not name.
  manifest = R"(<?xml version="1.0" encoding="utf-8"?><manifest data="drama-new.bin"><episodes><episode><assets>)"
             R"(<asset hash="0123456789abcdef0123456789abcdef" path="drama-new.bin"/></assets></episode></episodes></manifest>)";
  // The manifest now asks for drama-new.bin while the scripted resource list is left as it was, so
  // the login fails after the new manifest has been read but before a new drama is there.
  WriteContent("manifest.xml", manifest);
  SetLoginAnswer();
  EXPECT_EQ(Login(*gs), "Unable to find drama data asset.");
  EXPECT_EQ(gs->dramaData(), held);
  EXPECT_EQ(data::FileStore::Read(GameService::kDramaFile), stored);
  // An upload has to turn ep1 and c12 into server numbers, which takes the drama. Its success
  // shows that the held one is usable and not merely present.
  auto save = std::make_shared<SaveData>();
  save->episodeId = "ep1";
  save->chapterId = "c12";
  answers.Set("050004", "SaveProgressApi.Response", "{}");
  EXPECT_EQ(Run([&](auto done) { gs->SaveGameProgress(save, [done](SavePtr) { done(""); }, done); }), "");
}

// Without the drama, the chapter commands would name episode 0 and point -1.
TEST_F(GameServiceTest, ChapterCommandsWithoutTheDramaSendNothing) {
  // The service is never started, so it holds no drama. The save names a real chapter of the
  // fixture's drama and is not the reason for the failures.
  auto gs = Service();
  auto save = std::make_shared<SaveData>();
  save->episodeId = "ep1";
  save->chapterId = "c12";
  // Only the fact of a failure is asked for; its text is left open.
  EXPECT_NE(Run([&](auto done) { gs->EndChapter(save, [done](auto, auto) { done(""); }, done); }), "");
  EXPECT_NE(Run([&](auto done) { gs->RestartChapter(save, [done](auto, auto) { done(""); }, done); }), "");
  EXPECT_NE(Run([&](auto done) { gs->RestartEpisode(save, [done](auto, auto) { done(""); }, done); }), "");
  EXPECT_TRUE(answers.Seen().empty());
}

TEST_F(GameServiceTest, ConstantsKeepTheirDefaultsWhereValuesDoNotParse) {
  // One value of each kind: "ten" is no number and leaves the default 10, "7" is taken as it is,
  // and "1.5" is cut to 1 for a whole-number field.
  SetLoginAnswer(R"({"max_name_size":"ten","download_limit":"7","required_free_space":"1.5"})");
  auto gs = Service();
  LoginResult r;
  ASSERT_EQ(StartUp(*gs, &r), "");
  EXPECT_EQ(r.constants.maxNameSize, 10);
  EXPECT_EQ(r.constants.downloadLimit, 7);
  EXPECT_EQ(r.constants.requiredFreeSpace, 1);
  // The raw texts are kept as they came, even where the typed constant fell back to its default.
  EXPECT_EQ(gs->constantValues()->at("max_name_size"), "ten");
  // Without "constants_version" nothing is stored.
  EXPECT_FALSE(data::FileStore::Read(GameService::kConstantsFile));
}

TEST_F(GameServiceTest, LanguagesAndUiTexts) {
  auto gs = Service();
  // No list yet: nothing matches.
  EXPECT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("English"), [done] { done(""); }, done); }),
            "Language not found: English");
  std::vector<String> titles;
  ASSERT_EQ(Run([&](auto done) { gs->DownloadLanguageList([&, done](auto t) { titles = t; done(""); }, done); }), "");
  EXPECT_EQ(titles, (std::vector<String>{"English", "Русский"}));
  // Titles are matched by exact case.
  EXPECT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("english"), [done] { done(""); }, done); }),
            "Language not found: english");
  ASSERT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("English"), [done] { done(""); }, done); }), "");
  std::map<std::string, std::string> texts;
  // The second pass must be answered without a request, which the count of "070002" below
  // confirms.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Run([&](auto done) { gs->DownloadI18N([&, done](auto t) { texts = t; done(""); }, done); }), "");
  }
  EXPECT_EQ(texts.at("DEFAULT_FEMALE_NAME"), "Mia");
  EXPECT_EQ(answers.Count("070002"), 1u);  // the second answer came from the held table
  EXPECT_EQ(answers.Count("070001"), 1u);
  ASSERT_TRUE(gs->GetI18NStrings());

  // A new run answers from "lang.dat" while its id and version match.
  auto next = Service();
  // A new service has no language list, and without one SetLanguage finds no match, so the list
  // comes first again.
  ASSERT_EQ(Run([&](auto done) { next->DownloadLanguageList([done](auto) { done(""); }, done); }), "");
  ASSERT_EQ(Run([&](auto done) { next->SetLanguage(std::string("English"), [done] { done(""); }, done); }), "");
  ASSERT_EQ(Run([&](auto done) { next->DownloadI18N([&, done](auto t) { texts = t; done(""); }, done); }), "");
  EXPECT_EQ(answers.Count("070002"), 1u);
  EXPECT_EQ(texts.at("DEFAULT_FEMALE_NAME"), "Mia");

  // Without a language: language 1 is stored on the server and the table always requested.
  auto third = Service();
  const size_t setLanguages = answers.Count("050007");
  // The missing language is not an error: one is stored on the server first, and then the table is
  // requested, which raises both counts by one.
  ASSERT_EQ(Run([&](auto done) { third->DownloadI18N([done](auto) { done(""); }, done); }), "");
  EXPECT_EQ(answers.Count("050007"), setLanguages + 1);
  EXPECT_EQ(answers.Count("070002"), 2u);
  const Json set = answers.Requests("050007").back();
  EXPECT_NE(set.dump().find(R"("language_id":"1")"), std::string::npos);

  // A table answer without entries.
  answers.Set("070002", "I18nApi.Response", R"({"070002":{"language_id":1,"version":"v9"}})");
  // The reply has an id and a version but no entries, which counts as a failure and not as an
  // empty table. The third service is used because, having no language, it asks the server each
  // time; one holding a table could answer from it and never see this reply.
  EXPECT_EQ(Run([&](auto done) { third->DownloadI18N([done](auto) { done(""); }, done); }), "invalid response data");
}

}  // namespace
}  // namespace kestrova::api
