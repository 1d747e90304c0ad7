// The error prompt, the language step, and the maintenance and forced-update
// prompts that block the app.

#include <gtest/gtest.h>

#include "app_controller_fixture.h"
#include "platform/core/locale.h"
#include "platform/core/log.h"

namespace kestrova::player::testing {
namespace {

// Drives the controller's language step by hand: StartLocalize begins it, the test then fires one
// of the callbacks that the server object holds, and the result is read from the recorded prompts,
// dialog events, server calls and opened links. The callbacks are set only once the step has asked
// the server, so StartLocalize has to come before them. Pressing OK or choosing from the list
// carries the step on, and a finished step appends its language list to the delivered lists. Two
// further tests look at ShowError and at the text table installed at the start.
class LanguageTest : public AppControllerTest {
 protected:
  // Each call reads the settings again and starts a new step, so a loop over cases can reuse it. A
  // nullopt stands for a reader who has never chosen a language.
  void StartLocalize(std::optional<std::string> stored) {
    settings = lisquet::LocalUserSettings::Read(lisquet::LocalUserSettings::kFileName);
    // Overwrites whatever the file held, so a case does not inherit the language that an earlier
    // case chose.
    settings->language = std::move(stored);
    controller->Localize("com.example.story", settings, [this](std::vector<std::string> list) {
      delivered.push_back(std::move(list));
    });
  }
  std::shared_ptr<lisquet::LocalUserSettings> settings;
  // One entry for each run of the final callback, so a test can tell "not finished yet" from
  // "finished twice".
  std::vector<std::vector<std::string>> delivered;
};

// ShowError looks its argument up in the text table. A known key is shown and logged as its text;
// anything else is shown as the NETWORK_DEFAULT_ERROR text, and only the log keeps the raw
// argument.
TEST_F(LanguageTest, ErrorPromptShowsKeysLocalisedAndOtherTextsAsTheDefaultError) {
  LocalizedText::SetI18N({{"NETWORK_DEFAULT_ERROR", "Try later"}, {"NO_TICKETS", "No tickets left"}});
  struct Case {
    std::string argument;
    std::string shown;
    std::string logged;
  } cases[] = {
      {"NO_TICKETS", "No tickets left", "No tickets left"},
      {"connection refused", "Try later", "connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // A new capture for each case, so a line logged by the case before cannot satisfy the check.
    platform::LogCapture log;
    int ran = 0;
    controller->ShowError(c.argument, [&] { ++ran; });
    EXPECT_EQ(loading->messages.back().text, c.shown);
    EXPECT_FALSE(loading->messages.back().caption);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.logged));
    loading->PressOk();
    EXPECT_EQ(ran, 1);
  }
  // Without an action OK only closes the prompt.
  controller->ShowError("x", nullptr);
  // No expectation follows: the step passes if OK with a null action returns without throwing or
  // crashing.
  loading->PressOk();
}

TEST_F(LanguageTest, FirstStartWithoutTextsOrNetworkShowsTheFallbackErrorAndRetries) {
  StartLocalize(std::nullopt);
  // Stops the test here if the step never asked the server, because there would be no callback to
  // fire.
  ASSERT_TRUE(server->languagesFailed);
  server->languagesFailed("no route to host");
  EXPECT_EQ(loading->messages.back().text, "Something went wrong. Please try again later.");
  loading->PressOk();
  // The first request comes from the start and the second from OK, so the retry downloads the list
  // again.
  EXPECT_EQ(server->calls, (std::vector<std::string>{"DownloadLanguageList", "DownloadLanguageList"}));
  server->languagesDone({});  // empty list: the fixed text is only logged
  EXPECT_EQ(loading->messages.back().text, "Something went wrong. Please try again later.");
  // Still two requests: an empty list does not start another download by itself.
  EXPECT_EQ(server->calls.size(), 2u);
}

// No server callback is fired here, so every key has to be in the table by the time Localize
// returns.
TEST_F(LanguageTest, BuiltInTableCoversTheAppsOwnDialogs) {
  StartLocalize(std::nullopt);
  // Prompts the app and its dialogs raise before any table came from the server.
  for (const char* key :
       {"TXT_CONFIRM_EXIT", "BUTTON_CLOSE", "BUTTON_LATER", "BUTTON_SUBMIT", "BUTTON_GET_RUBY", "BUTTON_GET_TICKET",
        "MS_NOT_ENOUGH_RUBY", "MS_NOT_ENOUGH_POINT", "NOT_ENOUGH_RUBY_TO_CHOICE", "GET_TICKET_NOW", "LOGIN_BONUS_TITLE",
        "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE", "CHAPTER_COMPLETE_BONUS_TITLE",
        "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "EPISODE_DATA_RESET",
        "RESTART_CHAPTER", "RESTART_EPISODE", "RESTART_FROM_FIRST", "RESTART_FINAL_CHAPTER", "RESTART_CONFIRM_MESSAGE",
        "EXCHANGE_COMPLETE", "EXCHANGE_FAILED", "GET_ADBONUS_POINT", "GET_ADBONUS_MULTIPLE_POINT",
        "POINT_GET_COMPLETE", "NO_AD_ERROR", "NO_AD_ERROR_2", "REVIEW_TITLE", "REVIEW_MESSAGE",
        "REVIEW_THANK_YOU_MESSAGE", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_RESTART_GAME"}) {
    // EXPECT lets the loop go on, and the streamed key names each missing text in a single run.
    EXPECT_TRUE(LocalizedText::HasKey(key)) << key;
  }
  // Counted texts keep the place their count goes.
  for (const char* key : {"LOGIN_BONUS_RUBIES_MESSAGE", "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "GET_ADBONUS_POINT",
                          "GET_ADBONUS_MULTIPLE_POINT", "POINT_GET_COMPLETE"}) {
    // The count replaces {0}; a text without it would be shown with no number.
    EXPECT_NE(LocalizedText(key).GetText().find("{0}"), std::string::npos) << key;
  }
}

// A stored table takes effect before the server answers, so even a failed language download is
// reported in its words.
TEST_F(LanguageTest, StoredTextTableOfAnEarlierRunIsInstalledFirst) {
  server->storedTexts = std::map<std::string, std::string>{{"NETWORK_DEFAULT_ERROR", "Stored error"}};
  StartLocalize(std::nullopt);
  EXPECT_TRUE(LocalizedText::HasKey("NETWORK_DEFAULT_ERROR"));
  // The stored table has a single key. Any other key must be missing, which shows that the table
  // is installed as it stands and not merged with another.
  EXPECT_FALSE(LocalizedText::HasKey("MAINTENANCE_TITLE"));
  server->languagesFailed("down");
  EXPECT_EQ(loading->messages.back().text, "Stored error");
}

// A stored language counts only while the server still lists it. A list of one is taken without
// asking, even against a different stored choice: "Deutsch" stored with only "English" listed
// gives "English". Everything else asks the reader.
TEST_F(LanguageTest, LanguageIsSettledFromTheStoredChoiceTheListOrTheReader) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::vector<api::String> list;
    bool asks;
    std::string chosen;  // set on the server without asking
  } cases[] = {
      {"stored and listed", "Deutsch", {"English", "Deutsch"}, false, "Deutsch"},
      {"stored but dropped", "Deutsch", {"English", "Русский"}, true, ""},
      {"nothing stored", std::nullopt, {"English", "Русский"}, true, ""},
      {"one language", "Deutsch", {"English"}, false, "English"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server and loading records outlive a case, so they are emptied before each one;
    // otherwise an earlier choice would break the check that nothing was set.
    server->languagesSet.clear();
    loading->events.clear();
    StartLocalize(c.stored);
    server->languagesDone(c.list);
    if (c.asks) {
      EXPECT_TRUE(server->languagesSet.empty());
      // The dialog must be the last thing raised, and only then do its entries belong to this
      // case.
      ASSERT_EQ(loading->events.back(), "list Choose your language.");
      EXPECT_EQ(loading->listEntries.size(), c.list.size());
    } else {
      EXPECT_EQ(server->languagesSet, std::vector<std::string>{c.chosen});
      // A language settled without the dialog reaches playLanguages as well as the server.
      EXPECT_EQ(playLanguages.back(), c.chosen);
    }
  }
}

TEST_F(LanguageTest, ListDialogComesBackWithoutAChoiceThenTheChoiceIsSavedAndTextsInstalled) {
  StartLocalize(std::nullopt);
  server->languagesDone({"English", "Русский"});
  // Closing the list without a choice must not leave the app without a language, so the same
  // dialog is raised again, which makes two in the events.
  loading->listChosen(std::nullopt);
  EXPECT_EQ(std::count(loading->events.begin(), loading->events.end(), "list Choose your language."), 2);
  loading->listChosen("Русский");
  ASSERT_EQ(server->languagesSet, std::vector<std::string>{"Русский"});

  server->languageFailed("timeout");  // OK sets the same language again
  loading->PressOk();
  EXPECT_EQ(server->languagesSet, (std::vector<std::string>{"Русский", "Русский"}));
  server->languageDone();
  // Reads the settings by file name again instead of looking at the object passed to Localize, so
  // this checks the saved choice.
  EXPECT_EQ(lisquet::LocalUserSettings::Read(lisquet::LocalUserSettings::kFileName)->language, "Русский");

  server->textsFailed("reset by peer");  // OK downloads again
  loading->PressOk();
  // Neither the failed download nor the retry may finish the step; the callback waits for the
  // texts.
  EXPECT_TRUE(delivered.empty());
  server->textsDone({{"BUTTON_OK", "ОК"}});
  EXPECT_EQ(LocalizedText("BUTTON_OK").GetText(), "ОК");
  ASSERT_EQ(delivered.size(), 1u);
  // What is delivered is the whole language list from the server, not the chosen language.
  EXPECT_EQ(delivered[0], (std::vector<std::string>{"English", "Русский"}));
}

// Without an end time the prompt is a plain apology with no title, and its links are ignored. With
// one, a reader of "Русский" gets the Russian link unless it is empty, and then the general link
// is used.
TEST_F(LanguageTest, MaintenancePromptPicksTitleTextAndLink) {
  struct Case {
    const char* name;
    std::optional<std::string> language;
    // End of the maintenance in UTC seconds; 0 means that none was announced.
    int till;
    api::String link, linkRu;
    std::optional<std::string> title;
    std::string textStart;
    // The link that OK opens; nullopt means that OK must open nothing.
    std::optional<std::string> opens;
  } cases[] = {
      {"no end time", "English", 0, "https://a.example/m", "https://a.example/ru", std::nullopt,
       "Sorry, We are under maintenance.", std::nullopt},
      {"russian link", "Русский", kNow + 3600, "https://a.example/m", "https://a.example/ru",
       "Maintenance Underway!", "We\u2019re currently", "https://a.example/ru"},
      {"empty russian link", "Русский", kNow + 3600, "https://a.example/m", "", "Maintenance Underway!",
       "We\u2019re currently", "https://a.example/m"},
      {"no link", "English", kNow + 3600, std::nullopt, std::nullopt, "Maintenance Underway!", "We\u2019re currently",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loading->messages.clear();
    loading->events.clear();
    openedUrls.clear();
    StartLocalize(c.language);
    ASSERT_TRUE(server->maintenance);
    server->maintenance(c.till, c.link, c.linkRu);
    ASSERT_EQ(loading->messages.size(), 1u);
    // The screen is made visible and the hud switched off, in this order, before anything else is
    // recorded.
    EXPECT_EQ(loading->events[0], "visible 1");
    EXPECT_EQ(loading->events[1], "hud 0");
    EXPECT_EQ(loading->messages[0].caption, c.title);
    // rfind with position 0 can only match at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(loading->messages[0].text.rfind(c.textStart, 0), 0u) << loading->messages[0].text;
    // The placeholder must be gone in every case, also where there is no time to put in.
    EXPECT_EQ(loading->messages[0].text.find("{0}"), std::string::npos);
    loading->PressOk();  // the prompt never goes away
    EXPECT_EQ(loading->messages.size(), 2u);
    // OK raises an identical prompt, so the count goes from one to two while the link is opened
    // once.
    EXPECT_EQ(loading->messages[1].text, loading->messages[0].text);
    EXPECT_EQ(openedUrls, c.opens ? std::vector<std::string>{*c.opens} : std::vector<std::string>{});
  }
}

// Once the announced end has passed, the prompt's OK offers to try again, and
// that starts the road from the settings again.
TEST_F(LanguageTest, MaintenanceEndsAtItsAnnouncedTime) {
  StartLocalize("English");
  ASSERT_TRUE(server->maintenance);
  server->maintenance(static_cast<int>(kNow + 600), std::nullopt, std::nullopt);
  const std::string prompt = loading->messages.back().text;
  // At 599 of 600 seconds the maintenance still runs, so OK brings back the same prompt.
  clock->Advance(599);
  loading->PressOk();
  EXPECT_EQ(loading->messages.back().text, prompt);
  // Now 601 seconds have passed, one more than announced, and the next OK raises the question
  // instead.
  clock->Advance(2);
  loading->PressOk();
  EXPECT_EQ(loading->messages.back().text, "The maintenance should be over. Try again?");
  // The start has already asked for the list once; clearing leaves only the request that the last
  // OK causes.
  server->calls.clear();
  loading->PressOk();
  EXPECT_EQ(server->calls, std::vector<std::string>{"DownloadLanguageList"});
}

// The end of the maintenance in the reader's short local time, not a fixed 24-hour pattern.
TEST_F(LanguageTest, MaintenanceEndIsTheLocaleShortLocalTime) {
  clock->SetUtcOffsetSeconds(-5 * 3600);  // kNow + 1 h is 18:13 local
  struct Case {
    const char* locale;
    // kNow + 1 h is 23:13 UTC, and five hours less gives 18:13. The en_US form has U+202F, a
    // narrow no-break space, before PM, so a text with an ordinary space would not match.
    std::string time;
  } cases[] = {{"en_US", "6:13\u202FPM"}, {"de_DE", "18:13"}, {"ja_JP", "18:13"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    platform::Locale::Set(c.locale);
    loading->messages.clear();
    StartLocalize("English");
    ASSERT_TRUE(server->maintenance);
    server->maintenance(static_cast<int>(kNow + 3600), std::nullopt, std::nullopt);
    ASSERT_FALSE(loading->messages.empty());
    EXPECT_NE(loading->messages[0].text.find(c.time), std::string::npos) << loading->messages[0].text;
  }
  // The locale is shared by the whole process, so it is put back for the tests that follow.
  platform::Locale::Reset();
}

// The package name given to Localize becomes the id in the store link.
TEST_F(LanguageTest, ForcedUpdateOpensTheStorePageOfThisPackageAndStaysUp) {
  StartLocalize("English");
  ASSERT_TRUE(server->forceUpdate);
  server->forceUpdate();
  EXPECT_EQ(loading->messages.back().text,
            "Seems like you are using an older app version. Update now for an improved new version!");
  EXPECT_FALSE(loading->messages.back().caption);
  loading->PressOk();
  loading->PressOk();
  EXPECT_EQ(openedUrls, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.story",
                                                  "https://play.google.com/store/apps/details?id=com.example.story"}));
  // The first prompt and one more after each of the two OK presses: the reader cannot get past it.
  EXPECT_EQ(loading->messages.size(), 3u);
}

}  // namespace
}  // namespace kestrova::player::testing
