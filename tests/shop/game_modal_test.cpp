// The in-game dialog stack on the in-game UI's dialog layer: story popups
// wrapped for Japanese, yes/no answers, the end menus that ignore the back
// key, and close-all from the game UI.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "shop/game_modal_ui.h"
#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_message.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"

namespace kestrova::player::ui {
namespace {

// Runs the in-game modal stack on the dialog layer of a fully built game UI, first by calling the
// stack itself and then through GameUI. Every dialog is built once in the constructor and reused
// by later requests, so the tests check that texts, buttons and callbacks follow the newest
// request. Answers are logged in calls, where a callback that runs twice or by mistake shows up.
class GameModalTest : public ::testing::Test {
 protected:
  GameModalTest() {
    LocalizedText::Reset();
    // Sets the static screen size before the UI is built, so that the build already sees it.
    platform::Screen::SetSize(720, 1280);
    view = BuildGameUI();
    stack = BuildGameModal(view);
  }
  ~GameModalTest() override { LocalizedText::Reset(); }

  ModalMessage& message() { return *stack->_messageDialog; }
  bool Shown(platform::Behaviour* dialog) const {
    return stack->sceneObject()->activeInHierarchy() && dialog->sceneObject()->activeInHierarchy();
  }

  platform::World world;
  GameUIView* view = nullptr;
  GameModalUI* stack = nullptr;
  std::vector<std::string> calls;
};

// In the second case the colour tag is dropped, the first 16 kana fill a line, and the remaining
// two start the next. The space becomes a no-break space, so no further line break can fall there.
// With 0 characters per line even Japanese text keeps its tags.
TEST_F(GameModalTest, MostlyJapanesePopupsAreWrappedPlainAndOthersPassUnchanged) {
  struct Case {
    std::string in;
    int charsPerLine;
    std::string shown;
  } cases[] = {
      {"<b>Hello</b> there", 16, "<b>Hello</b> there"},
      {"<color=#ff0000>あいうえおかきくけこさしすせそたちつ</color> です", 16,
       "あいうえおかきくけこさしすせそた\nちつ\u00A0です"},
      {"<b>あいう</b>", 0, "<b>あいう</b>"},  // wrap off
  };
  for (const Case& c : cases) {
    stack->_jpCharsPerLine = c.charsPerLine;
    stack->ShowMessage(std::string("Note"), c.in, nullptr);
    EXPECT_EQ(message()._message->text(), c.shown) << c.in;
    stack->CloseAll();
  }
}

TEST_F(GameModalTest, YesNoAnswersOnceAndTheBackKeySaysNo) {
  stack->ShowYesNoModal("Sure?", "Leave now", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
  ModalConfirm& confirm = *stack->_confirm;
  EXPECT_TRUE(Shown(&confirm));
  EXPECT_EQ(confirm._caption->text(), "Sure?");
  EXPECT_TRUE(stack->BackTopmost());
  EXPECT_EQ(calls, std::vector<std::string>{"no"});
  EXPECT_FALSE(stack->HasModals());
  confirm.OnOK();  // a late second answer runs nothing
  EXPECT_EQ(calls, std::vector<std::string>{"no"});

  // Reuses the dialog that just answered "no". The empty caption must hide the line that "Sure?"
  // had shown.
  stack->ShowYesNoModal("", "Again?", [&] { calls.push_back("yes"); }, nullptr);
  EXPECT_FALSE(confirm._caption->sceneObject()->activeSelf());
  // A tap on the confirm button, as the event system delivers it.
  platform::SceneObject* button = confirm.sceneObject()->FindChild("Panel")->FindChild("ConfirmButton");
  ASSERT_NE(button, nullptr);
  // Goes through the button's own wiring, which calling OnOK directly would bypass. The lookup
  // above depends on the names "Panel" and "ConfirmButton".
  button->GetComponent<platform::Button>()->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"no", "yes"}));
  EXPECT_FALSE(stack->HasModals());
}

TEST_F(GameModalTest, EndMenusIgnoreTheBackKeyAndTheGameUIClosesThemAll) {
  // Is handed neither the view nor the stack, yet its calls must reach the stack built by the
  // fixture.
  GameUI ui;
  ui.ShowChapterEnd(true, [&] { calls.push_back("restart"); }, [&] { calls.push_back("continue"); }, nullptr);
  ModalChapterEnd& end = *stack->_chapterEnd;
  EXPECT_TRUE(Shown(&end));
  EXPECT_TRUE(end._restartFree->activeSelf());
  EXPECT_FALSE(end._restartTicket->activeSelf());
  EXPECT_FALSE(ui.BackTopmost());
  EXPECT_TRUE(Shown(&end));
  end.OnContinue();
  end.OnDramaList();  // no action: nothing
  EXPECT_EQ(calls, std::vector<std::string>{"continue"});

  ModalGameEnd& gameEnd = *stack->_gameEnd;
  // The second pass stacks another request on the same dialog. An empty function hides the season
  // button, and a callable one brings it back.
  for (bool withSeason : {false, true}) {
    ui.ShowGameEnd(nullptr, nullptr, withSeason ? [] {} : std::function<void()>(), nullptr);
    EXPECT_TRUE(Shown(&gameEnd));
    EXPECT_FALSE(Shown(&end)) << "only the newest dialog shows";
    EXPECT_EQ(gameEnd._selectSeason->activeSelf(), withSeason);
  }
  ui.ShowPopup("Popup", "A story popup", [&] { calls.push_back("popup closed"); });
  EXPECT_TRUE(Shown(&message()));
  // Drops four requests at once: the chapter end, two game ends and the popup. Closing this way is
  // no answer, so "popup closed" must not be logged.
  ui.DismissModals();
  EXPECT_FALSE(stack->HasModals());
  EXPECT_FALSE(stack->sceneObject()->activeSelf()) << "no empty layer left to swallow taps";
  EXPECT_EQ(calls, std::vector<std::string>{"continue"});
}

}  // namespace
}  // namespace kestrova::player::ui
