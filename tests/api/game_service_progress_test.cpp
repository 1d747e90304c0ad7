/*
 * Drives a logged-in service through loading and uploading progress, chapter moves, purchases,
 * exchanges, bonuses, banners and links. The tests script the server's replies by API id in
 * answers, start an operation through Run and then check both what the callback received and what
 * the server recorded. A success callback passes "" to done and the failure callback is done
 * itself, so comparing Run's result with "" asks for success and other text names the expected
 * failure. Steps within a test build on each other: the upload counter, the held item list and the
 * scripted replies carry over from one step to the next.
 */
#include "tests/api/game_service_fixture.h"

#include <gtest/gtest.h>

namespace kestrova::api {
namespace {

using namespace service_fixture;

// Entry takes the episode, story, chapter and command numbers, then the save text and the
// language. The numbers decide the place: (402, 2, 1, 4) with a text naming c22 and cmd-x loads
// c21 without a command, because that command belongs to another chapter, yet love "3" from the
// text is kept. Where the numbers match the text, its command is kept too.
TEST_F(ProgressTest, ServerEntriesBecomeSavePoints) {
  struct Case {
    const char* name;
    std::string entries;
    const char* episode;
    const char* chapter;
    // Empty means that the loaded save must carry no command at all.
    std::optional<std::string> command;
    std::optional<std::string> love;
    // The expected upload counter is the entry's command number, even when the entry's chapter is
    // unknown: chapter 9 falls back to c21 but still gives 3. Without a usable entry it is 0.
    int counter;
  };
  const Case cases[] = {
      {"save point matching its numbers", "[" + Entry(402, 2, 2, 10, SaveJson("ep2", "c22", "cmd-x")) + "]", "ep2", "c22",
       "cmd-x", "3", 10},
      {"numbers win over the save point", "[" + Entry(402, 2, 1, 4, SaveJson("ep2", "c22", "cmd-x")) + "]", "ep2", "c21",
       std::nullopt, "3", 4},
      {"another language is ignored", "[" + Entry(402, 2, 2, 10, SaveJson("ep2", "c22", "cmd-x"), 6) + "]", "ep2", "c21",
       std::nullopt, std::nullopt, 0},
      {"older entry with variables", "[" + Entry(402, 2, 2, 1, R"({"svar":{"name":"Jo"},"fvar":{"love":0.5}})") + "]",
       "ep2", "c22", std::nullopt, "0.5", 1},
      {"entry naming no chapter", "[" + Entry(402, 2, 9, 3, "") + "]", "ep2", "c21", std::nullopt, std::nullopt, 3},
      {"no entry", "[]", "ep2", "c21", std::nullopt, std::nullopt, 0},
  };
  // All rows load through the same service, so each load has to replace the counter left by the
  // row before: it goes from 10 to 4 and then to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerProgress(c.entries);
    SavePtr save = Load("ep2");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->episodeId, c.episode);
    EXPECT_EQ(save->chapterId, c.chapter);
    EXPECT_EQ(save->commandId, c.command);
    EXPECT_EQ(save->nickName, "Ann");
    std::optional<std::string> love;
    // A save without variables and a save whose variables lack this key both leave love empty, so
    // the table needs just one way to say "no value".
    if (save->variables && save->variables->count("love")) love = save->variables->at("love");
    EXPECT_EQ(love, c.love);
    EXPECT_EQ(gs->saveCounter(), c.counter);
  }
  // The load asked for the episode's first chapter by its server numbers.
  EXPECT_NE(answers.Requests("050008").back().dump().find(R"("episode_id":"402")"), std::string::npos);
  // An unknown episode opens the first one.
  AnswerProgress("[]");
  EXPECT_EQ(Load("nope")->chapterId, "c11");
  // The recorder starts at -1 for both numbers, so a 1 can only come from a SetChapterContext call
  // made by the service.
  EXPECT_EQ(analytics->episode, 1);
  EXPECT_EQ(analytics->chapter, 1);
  EXPECT_EQ(analytics->metrics->at("choice"), "B");
}

// These entries have empty save text, so the command number is the sole hint to the command. It is
// not simply pasted into an id: 7 gives "cmd-9", while 12 gives "cmd-12" and 13 gives none. The
// chapter stays c11 in all three cases, so a number without a command does not lose the chapter.
TEST_F(ProgressTest, OlderEntriesFindTheirCommandThroughTheRemapFile) {
  // The optionals are spelled out because a braced list in a range-for needs elements of one type.
  // A bare literal in one pair and nullopt in another would deduce different pair types and not
  // compile.
  for (auto [command, expected] : {std::pair{7, std::optional<std::string>("cmd-9")},
                                   std::pair{12, std::optional<std::string>("cmd-12")},
                                   std::pair{13, std::optional<std::string>()}}) {
    SCOPED_TRACE(command);
    AnswerProgress("[" + Entry(401, 1, 1, command, "") + "]");
    SavePtr save = Load("ep1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->chapterId, "c11");
    EXPECT_EQ(save->commandId, expected);
  }
  // A lower bound is enough here: the test leaves open whether the file is fetched once or again
  // for each load.
  EXPECT_GE(content.RequestCount("/remap.bin"), 1);
}

// The command_id of an upload is the running counter and not the place in the chapter. The load
// sets it to 10, so two uploads of the same unchanged save go out as 11 and 12. The real command
// travels inside the data text.
TEST_F(ProgressTest, UploadsCountAndCarryTheSavePoint) {
  AnswerProgress("[" + Entry(402, 2, 2, 10, SaveJson("ep2", "c22", "cmd-x")) + "]");
  SavePtr save = Load("ep2");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Run([&](auto done) { gs->SaveGameProgress(save, [done](SavePtr) { done(""); }, done); }), "");
  }
  const auto uploads = answers.Requests("050004");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0][0]["command_id"], "11");
  EXPECT_EQ(uploads[1][0]["command_id"], "12");
  EXPECT_EQ(uploads[0][0]["episode_id"], "402");
  EXPECT_EQ(uploads[0][0]["story_id"], "2");
  EXPECT_EQ(uploads[0][0]["chapter_id"], "2");
  // The text is read back with the service's own reader, so the check does not depend on how the
  // text is laid out.
  auto text = SavePointText::Read(uploads[0][0]["data"].get<std::string>());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->commandId, "cmd-x");

  // A missing save is reported through the failure callback, so the caller has one place to handle
  // it.
  EXPECT_EQ(Run([&](auto done) { gs->SaveGameProgress(nullptr, [done](SavePtr) { done(""); }, done); }), "data is null");
}

// The save is built by hand with love at 3 in variables and at 1 in variablesInit, so a result
// shows which set a move started from: the next chapter continues from 3, a jump goes back to 1,
// and the reset drops the variables. The moves hand back their own saves, which lets the later
// steps start from the first one again.
TEST_F(ProgressTest, ChapterMoves) {
  auto save = std::make_shared<SaveData>();
  save->nickName = "Ann";
  save->episodeId = "ep1";
  save->chapterId = "c11";
  save->variables = SaveData::Variables{{"love", "3"}};
  save->variablesInit = SaveData::Variables{{"love", "1"}};

  // The two ruby values differ on purpose: 20 sits with the balances and 5 with the bonus, so
  // reading the wrong section would show.
  answers.Set("050017", "EndChapterApi.Response", R"({"050001":{"ruby":20},"050017":{"bonus":{"ticket":1,"ruby":5}}})");
  GameService::Bonus bonus;
  ASSERT_EQ(Run([&](auto done) { gs->EndChapter(save, [&, done](auto b, auto) { bonus = b; done(""); }, done); }), "");
  EXPECT_EQ(bonus.ruby, 5);
  EXPECT_EQ(bonus.ticket, 1);

  SavePtr next;
  GameService::OptionalStatus status;
  // This reply carries balances but no progress entries, so c12 has to come from the order of
  // chapters in the drama.
  answers.Set("050008", "LoadProgressApi.Response", R"({"050001":{"ruby":21}})");
  ASSERT_EQ(Run([&](auto done) { gs->NextChapter(save, [&, done](SavePtr s, auto st) { next = s; status = st; done(""); }, done); }), "");
  EXPECT_EQ(next->chapterId, "c12");
  EXPECT_EQ(next->variablesInit->at("love"), "3");  // the chapter starts from the variables reached
  EXPECT_EQ(status->ruby, 21);

  SavePtr jumped;
  ASSERT_EQ(Run([&](auto done) { gs->JumpToChapter(std::string("c21"), save, [&, done](SavePtr s, auto) { jumped = s; done(""); }, done); }), "");
  EXPECT_EQ(jumped->chapterId, "c21");
  EXPECT_EQ(jumped->episodeId, "ep2");  // a jump into another episode moves the save there
  EXPECT_EQ(jumped->variables->at("love"), "1");
  EXPECT_EQ(Run([&](auto done) { gs->JumpToChapter(std::string("c99"), save, [done](SavePtr, auto) { done(""); }, done); }),
            "Chapter c99 not found");

  // A restart of the very first chapter whose request fails falls back to a reset.
  answers.Fail("050009", "2");
  SavePtr restarted;
  // Filled beforehand so that the empty status expected below must have been passed by the
  // fallback's callback.
  status = GameService::Status{};
  ASSERT_EQ(Run([&](auto done) { gs->RestartChapter(save, [&, done](SavePtr s, auto st) { restarted = s; status = st; done(""); }, done); }), "");
  EXPECT_EQ(restarted->chapterId, "c11");
  EXPECT_FALSE(restarted->variables);
  EXPECT_FALSE(status);
  EXPECT_EQ(answers.Count("050006"), 1u);
  // Elsewhere the failure is the caller's.
  EXPECT_EQ(Run([&](auto done) { gs->RestartChapter(next, [done](SavePtr, auto) { done(""); }, done); }),
            "X_RESPONSE_STATUS: ServerError");
  // Every upload form counted: end of chapter, next chapter, jump.
  EXPECT_EQ(gs->saveCounter(), 3);
}

// ---- currencies, items and the shop's lists --------------------------------------------

TEST_F(ProgressTest, ItemsPurchasesAndExchanges) {
  // This service has not been started, so it holds no item list. That is a failure and not an
  // empty list, which lets a caller tell "not loaded" from "nothing for sale".
  auto fresh = Service();
  EXPECT_EQ(Run([&](auto done) { fresh->GetLocalProducts([done](auto) { done(""); }, done); }), "Unable to get local products");

  // In an item row the seventh value is the ruby cost and the last one the number owned: the dress
  // costs 5 and is not owned, the ring is owned once.
  AnswerProgress("[]", R"([[1,"dress",0,17,401,1,5,0,0],[2,"ring",0,17,401,2,0,3,1]])");
  Load("ep1");
  std::vector<GameService::LocalProduct> products;
  ASSERT_EQ(Run([&](auto done) { gs->GetLocalProducts([&, done](auto p) { products = p; done(""); }, done); }), "");
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].key, "dress");
  EXPECT_EQ(products[0].rubyCost, 5);
  EXPECT_EQ(products[1].owned, 1);

  // A missing key and a key absent from the held list fail with different texts.
  EXPECT_EQ(Run([&](auto done) { gs->RequestLocalPurchase(std::nullopt, 1, [done](auto, auto) { done(""); }, done); }),
            "Invalid local product");
  EXPECT_EQ(Run([&](auto done) { gs->RequestLocalPurchase(std::string("hat"), 1, [done](auto, auto) { done(""); }, done); }),
            "Local product not found");
  answers.Set("080002", "ItemPurchaseApi.Response", R"({"050001":{"ruby":4},"080001":[[2,"ring",0,17,401,2,0,3,1]]})");
  GameService::LocalProducts after;
  ASSERT_EQ(Run([&](auto done) { gs->RequestLocalPurchase(std::string("dress"), 1, [&, done](auto p, auto) { after = p; done(""); }, done); }), "");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), 1u);  // the answer's list, even without the bought key
  EXPECT_EQ(after->at(0).key, "ring");
  const Json buy = answers.Requests("080002").at(0);
  EXPECT_EQ(buy[0]["episode_id"], "401");
  EXPECT_EQ(buy[0]["chapter_id"], "1");

  // A refusal the server answered fails plainly; an answer that does not
  // decode leaves the purchase unconfirmed, and the list asked for again
  // tells what the server holds.
  const auto buyDress = [&] {
    return Run([&](auto done) { gs->RequestLocalPurchase(std::string("dress"), 1, [done](auto, auto) { done(""); }, done); });
  };
  GameService::LocalProducts refreshed;
  GameService::OptionalStatus balances;
  // The purchase above left only the ring in the held list. Without this refresh, buyDress would
  // stop at "Local product not found" and never meet the scripted failures.
  AnswerProgress("[]", R"([[1,"dress",0,17,401,1,5,0,0],[2,"ring",0,17,401,2,0,3,1]])");
  ASSERT_EQ(Run([&](auto done) { gs->RefreshLocalProducts([&, done](auto p, auto) { refreshed = p; done(""); }, done); }), "");
  answers.Fail("080002", "2");
  const std::string refused = buyDress();
  EXPECT_EQ(refused, "X_RESPONSE_STATUS: ServerError");
  EXPECT_FALSE(GameService::IsUnconfirmed(refused));
  // Status "1" is the one successful answers carry, so the server seems to have accepted the
  // purchase while the content is unreadable. Neither success nor failure can be claimed, unlike
  // with status "2" above.
  answers.Fail("080002", "1");  // no body
  const std::string lost = buyDress();
  EXPECT_TRUE(GameService::IsUnconfirmed(lost)) << lost;
  // The dress now counts as owned, as if the purchase with the lost answer had gone through. The
  // refresh is how a caller finds that out.
  AnswerProgress("[]", R"([[1,"dress",0,17,401,1,5,0,1],[2,"ring",0,17,401,2,0,3,1]])");
  ASSERT_EQ(Run([&](auto done) {
              gs->RefreshLocalProducts([&, done](auto p, auto s) { refreshed = p; balances = s; done(""); }, done);
            }),
            "");
  ASSERT_TRUE(refreshed && refreshed->size() == 2u);
  EXPECT_EQ(refreshed->at(0).key, "dress");
  EXPECT_EQ(refreshed->at(0).owned, 1);
  ASSERT_TRUE(balances);
  EXPECT_EQ(balances->ruby, 1);
  EXPECT_EQ(answers.Requests("050008").back()[0]["episode_id"], "401");  // the episode last loaded
  // An answer without the list keeps the one held.
  AnswerProgress("[]", "null");
  ASSERT_EQ(Run([&](auto done) { gs->RefreshLocalProducts([&, done](auto p, auto) { refreshed = p; done(""); }, done); }), "");
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->size(), 2u);

  // Exchange ids are positions in the offer list, as the ids "0" and "1" checked below show. So
  // "2" is one past the end, and the other three are no positions at all.
  for (const char* bad : {"-1", "x", "2", ""}) {
    EXPECT_EQ(Run([&](auto done) { gs->RequestExchange(std::string(bad), [done](auto) { done(""); }, done); }),
              std::string("Product with id ") + bad + " not Found");
  }
  // Bad ids are turned down before a request is made.
  EXPECT_EQ(answers.Count("060004"), 0u);
  ASSERT_EQ(Run([&](auto done) { gs->RequestExchange(std::string("1"), [done](auto) { done(""); }, done); }), "");
  const Json exchange = answers.Requests("060004").at(0);
  // The position "1" stays inside the app: the request names the offer by its asset and group
  // numbers.
  EXPECT_EQ(exchange[0]["asset_id"], "32");
  EXPECT_EQ(exchange[0]["exchange_asset_group_id"], "3");

  std::optional<std::vector<GameService::ShopItem>> packs;
  std::optional<std::vector<GameService::ExchangeItem>> offers;
  // No Run here: the callback fires before the call returns, which the assertions right after it
  // rely on.
  gs->GetShopProducts([&](auto p, auto o) { packs = p; offers = o; }, nullptr);
  ASSERT_TRUE(packs && offers);
  EXPECT_EQ(packs->at(0).currency, GameService::Currency::Ruby);
  EXPECT_EQ(packs->at(1).currency, GameService::Currency::None);  // asset group 1
  EXPECT_EQ(offers->at(0).id, "0");
  EXPECT_EQ(offers->at(1).id, "1");
  EXPECT_EQ(offers->at(0).priceCurrency, GameService::Currency::Point);
}

TEST_F(ProgressTest, BonusesAndTheJackpot) {
  answers.Set("050011", "TicketRefillApi.Response", R"({"050011":false,"050001":{"ticket":7}})");
  // Starts as true, so the false checked below must come from the callback.
  bool refilled = true;
  GameService::OptionalStatus status;
  ASSERT_EQ(Run([&](auto done) { gs->RequestTicketRefill([&, done](bool r, auto s) { refilled = r; status = s; done(""); }, done); }), "");
  EXPECT_FALSE(refilled);  // a refused refill is no failure
  EXPECT_EQ(status->ticket, 7);

  // A negative point value is reported as 0 points won, and the 60 is the balance, not the win.
  // Prize 3 is used because both of its symbols are the same, so the expected name does not depend
  // on which one is picked.
  answers.Set("013001", "MinigameStartApi.Response", R"({"013001":{"point":-5,"prize":3,"ad":2,"adnetwork":"net"},"050001":{"point":60}})");
  GameService::MinigameResult spin;
  ASSERT_EQ(Run([&](auto done) { gs->RequestMinigameStart([&, done](auto r, auto) { spin = r; done(""); }, done); }), "");
  EXPECT_EQ(spin.points, 0);
  EXPECT_EQ(spin.symbol, "tarvane");
  EXPECT_EQ(spin.ad, 2);

  answers.Fail("050018", "4");
  EXPECT_EQ(Run([&](auto done) { gs->RequestVideoBonus([done](bool, auto) { done(""); }, done); }),
            "X_RESPONSE_STATUS: InvalidToken");
}

// The second argument picks between a prize's two symbols, so fixed functions make both outcomes
// testable. Prizes 3 and 5 show the same symbol either way, and 0 and 6, just outside the range,
// show none.
TEST(JackpotSymbolTest, PrizesNameTheirSymbols) {
  const auto first = [] { return false; };
  const auto second = [] { return true; };
  struct Case {
    int prize;
    String a, b;
  };
  for (const Case& c : {Case{1, "cherry", "heart"}, Case{2, "lemon", "rabbit"}, Case{3, "tarvane", "tarvane"},
                        Case{4, "kun", "chan"}, Case{5, "seven", "seven"}, Case{0, std::nullopt, std::nullopt},
                        Case{6, std::nullopt, std::nullopt}}) {
    EXPECT_EQ(GameService::SymbolForPrize(c.prize, first), c.a) << c.prize;
    EXPECT_EQ(GameService::SymbolForPrize(c.prize, second), c.b) << c.prize;
  }
  EXPECT_EQ(GameService::CurrencyOf(AssetGroup::Ticket), GameService::Currency::Ticket);
  // An asset group without a currency of its own maps to None.
  EXPECT_EQ(GameService::CurrencyOf(AssetGroup{5}), GameService::Currency::None);
}

TEST_F(ProgressTest, BannersAndLinks) {
  std::optional<std::vector<GameService::Banner>> banners;
  gs->GetAdBanners([&](auto b) { banners = b; }, nullptr);
  ASSERT_TRUE(banners);
  ASSERT_EQ(banners->size(), 2u);  // the app's own banner never shows
  EXPECT_EQ(banners->at(0).packageName, "com.other");
  EXPECT_EQ(banners->at(0).placements,
            (std::vector<GameService::BannerPlacement>{GameService::BannerPlacement::Menu, GameService::BannerPlacement::Slot}));
  // A banner without placements keeps the field empty, which differs from an empty list.
  EXPECT_FALSE(banners->at(1).placements);

  GameService::SocialPages pages;
  pages.other.facebookUrl = "https://fb.test/page";
  pages.other.facebookPageId = "123";
  pages.vkUrl = "https://vk.test/page";
  // Both kinds of page are set once. Which one becomes the main link is decided when the links are
  // asked for, by the language then in force.
  gs->SetSocialPages(pages);
  GameService::SocialUrls urls;
  gs->GetSocialUrls([&](auto u) { urls = u; }, nullptr);
  EXPECT_EQ(urls.appListUrl, "https://apps.test/list?appname=com.example.app&userid=u-77&lang=1");
  EXPECT_EQ(urls.mainUrl, "https://fb.test/page");
  EXPECT_EQ(urls.facebookAppUrl, "fb://page/123");
  EXPECT_FALSE(urls.instagramAppUrl);  // the male audience's only
  // The vk page was set above, yet it is not offered under this language.
  EXPECT_FALSE(urls.vkUrl);
  EXPECT_EQ(urls.storeUrl, "https://play.google.com/store/apps/details?id=com.example.app");

  ASSERT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("Русский"), [done] { done(""); }, done); }), "");
  gs->GetSocialUrls([&](auto u) { urls = u; }, nullptr);
  // Changing the language is enough to switch the main link; the pages are not set again.
  EXPECT_EQ(urls.mainUrl, "https://vk.test/page");
}

}  // namespace
}  // namespace kestrova::api
