// The dialogs on a real layer: built by the layout, pushed on a ModalUI,
// started by the world (localisation, self-hiding), buttons reporting to the
// right callbacks, and the back key per dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {
namespace {

// Drives the dialogs through a ModalUI stack: a request is pushed or ShowMessage called, handlers
// such as OnOK are called directly in place of taps, and the outcome is read from label texts,
// active flags and the log in calls. The text table is static state that every dialog label draws
// on, so the fixture fills it before building and clears it afterwards. Dialogs run their Start in
// world.Step(), so checks placed before the first step see a dialog that is shown but not yet
// started. The layout test at the end needs no scene and only does arithmetic on boxes.
std::string LabelOf(const platform::Ref<platform::SceneObject>& button) {
  return button->FindChild("Text")->GetComponent<TextLabel>()->text();
}

class DialogTest : public ::testing::Test {
 protected:
  // Only the message dialog is built here; tests that need another kind build it on the same
  // layer, so it shares this stack.
  DialogTest() {
    LocalizedText::Reset();
    LocalizedText::SetI18N({{"BUTTON_OK", "OK"},
                            {"BUTTON_CANCEL", "Cancel"},
                            {"CHAPTER_END_MESSAGE", "The chapter is over"},
                            {"BUTTON_CONTINUE", "Next chapter"},
                            {"BUTTON_RESTART_FREE", "Read again"},
                            {"BUTTON_RESTART_TICKET", "Read again (1 ticket)"},
                            {"BUTTON_DRAMA_LIST", "Stories"},
                            {"GAME_END_MESSAGE", "The end"},
                            {"BUTTON_SELECT_SEASON", "Seasons"}});
    layer = platform::SceneObject::Create("GameModal");
    stack = layer->AddComponent<ModalUI>();
    message = BuildMessageDialog(layer);
    // ShowMessage draws into whatever this field points at. With null it pushes nothing and logs
    // an error, which one test below relies on.
    stack->_messageDialog = message;
  }
  // The table is static, so without this reset its texts would still be there for the next test in
  // the same process.
  ~DialogTest() override { LocalizedText::Reset(); }

  // Also asks about the layer, because the stack switches the whole layer off once its last entry
  // is gone.
  bool Shown(platform::Behaviour* dialog) const {
    return layer->activeInHierarchy() && dialog->sceneObject()->activeInHierarchy();
  }

  // Declared before the other members so that it exists when the constructor body creates scene
  // objects, and goes last.
  platform::World world;
  platform::SceneObject* layer = nullptr;
  ModalUI* stack = nullptr;
  ModalMessage* message = nullptr;
  std::vector<std::string> calls;
};

TEST_F(DialogTest, MessageLocalisesItsButtonOnStartAndFillsItsTexts) {
  stack->ShowMessage("Offline", "Check the network", nullptr);
  // Not started yet, yet the frame that shows it draws the text, not the key.
  EXPECT_EQ(message->_buttonText->text(), "OK");
  world.Step();
  EXPECT_EQ(message->_buttonText->text(), "OK");
  EXPECT_TRUE(Shown(message));
  EXPECT_EQ(message->_caption->text(), "Offline");
  EXPECT_TRUE(message->_caption->sceneObject()->activeSelf());
  EXPECT_EQ(message->_message->text(), "Check the network");

  // A later language switch reaches the started dialog.
  LocalizedText::SetI18N({{"BUTTON_OK", "Bien"}});
  // No Step lies between the new table and this check, so the label may not wait for the next
  // frame to change.
  EXPECT_EQ(message->_buttonText->text(), "Bien");
}

// An absent caption and an empty one are treated alike: both hide the caption object and leave its
// text empty. An absent message also reads as empty text.
TEST_F(DialogTest, MessageCaptionLineFollowsTheCaption) {
  struct Case {
    std::optional<std::string> caption;
    bool lineShown;
  } cases[] = {{std::nullopt, false}, {"", false}, {"Notice", true}};
  for (const Case& c : cases) {
    stack->ShowMessage(c.caption, std::nullopt, nullptr);
    EXPECT_EQ(message->_caption->sceneObject()->activeSelf(), c.lineShown);
    EXPECT_EQ(message->_caption->text(), c.caption.value_or(""));
    EXPECT_EQ(message->_message->text(), "");
    // Empties the stack so that each case is shown as the only entry.
    stack->CloseAll();
  }
}

// Both entries draw into one ModalMessage, so when the upper one closes, the stack has to write
// the lower entry's texts back into it.
TEST_F(DialogTest, StackedMessagesShareTheDialogAndComeBackInOrder) {
  stack->ShowMessage("First", "one", [&] { calls.push_back("first"); });
  stack->ShowMessage("Second", "two", [&] {
    // Records the stack size from inside the callback. The expected 1 counts only the first
    // message, which proves that the second entry was removed before its callback ran.
    calls.push_back(std::string("second, open: ") + std::to_string(stack->entries().size()));
  });
  world.Step();
  EXPECT_EQ(message->_message->text(), "two");

  message->OnOK();
  EXPECT_EQ(message->_caption->text(), "First");
  EXPECT_EQ(message->_message->text(), "one");
  EXPECT_TRUE(Shown(message));

  EXPECT_TRUE(stack->BackTopmost());  // the back key is OK
  message->OnOK();                     // hidden dialog, its entry gone: nothing more
  EXPECT_EQ(calls, (std::vector<std::string>{"second, open: 1", "first"}));
  EXPECT_FALSE(layer->activeSelf());
}

TEST_F(DialogTest, ClosingALowerMessageKeepsTheTopOneVisible) {
  stack->ShowMessage("Lower", "below", nullptr);
  // Taken before the second push, while back() is still the lower entry.
  auto lower = stack->entries().back();
  stack->ShowMessage("Top", "above", [&] { calls.push_back("top"); });
  // Closes an entry that is not on top. Since both entries share one dialog, hiding it on behalf
  // of the lower one would blank the message the player is reading.
  stack->CloseModal(lower);
  EXPECT_TRUE(Shown(message));
  EXPECT_EQ(message->_message->text(), "above");
  message->OnOK();
  EXPECT_EQ(calls, (std::vector<std::string>{"top"}));
  EXPECT_FALSE(stack->HasModals());
}

// The error has to carry the message text, so that what the player missed can be found in the log.
// The callback stays silent, as nobody pressed OK.
TEST_F(DialogTest, MessageWithoutDialogIsNotPushedAndIsLogged) {
  platform::LogCapture capture;
  stack->_messageDialog = nullptr;
  stack->ShowMessage("Caption", "lost text", [&] { calls.push_back("ok"); });
  EXPECT_FALSE(stack->HasModals());
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "lost text"));
  EXPECT_TRUE(calls.empty());
}

// No request was pushed for this dialog, so Start switches it off, yet it still fills in the
// button texts for a later showing.
TEST_F(DialogTest, UnshownDialogHidesItselfOnStart) {
  auto* confirm = BuildConfirmDialog(layer);
  confirm->sceneObject()->SetActive(true);  // left active in the scene
  world.Step();
  EXPECT_FALSE(confirm->sceneObject()->activeSelf());
  EXPECT_EQ(confirm->_confirmText->text(), "OK");
  EXPECT_EQ(confirm->_cancelText->text(), "Cancel");
}

// The menu host's confirm: close the entry, then pass the answer on once.
std::shared_ptr<ModalEntry> ShowConfirm(ModalUI& host, ModalConfirm* dialog, std::optional<std::string> title,
                                        std::optional<std::string> text, std::function<void(bool)> onResult) {
  // The request needs the callback before its entry exists, so the wrapper is made first and
  // learns the entry through Bind after the push. Bind has to come before any answer, because
  // answering closes that entry. The wrapper itself is destroyed on return, so the callback must
  // not depend on it staying alive.
  ModalUI::ResultWrapper<bool> wrapper(host, std::move(onResult));
  auto entry = host.Push(std::make_unique<ConfirmModalRequest>(dialog, std::move(title), std::move(text),
                                                               wrapper.callback()));
  wrapper.Bind(entry);
  return entry;
}

TEST_F(DialogTest, ConfirmAnswersPerButtonAndBackKey) {
  auto* confirm = BuildConfirmDialog(layer);
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* expected;
  } cases[] = {
      {"confirm", [&] { confirm->OnOK(); }, "true closed"},
      {"cancel", [&] { confirm->OnCancel(); }, "false closed"},
      {"back", [&] { EXPECT_TRUE(stack->BackTopmost()); }, "false closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> heard;
    ShowConfirm(*stack, confirm, std::nullopt, "Quit?", [&](bool yes) {
      // Appends the stack's state to the answer. Confirming gives "true closed", since the entry
      // is already gone when the caller hears of it; a caller may therefore open another dialog
      // from here.
      heard.push_back(std::string(yes ? "true" : "false") + (stack->HasModals() ? " open" : " closed"));
    });
    EXPECT_FALSE(confirm->_caption->sceneObject()->activeSelf());
    c.act();
    confirm->OnOK();  // after closing, a press reaches no caller
    EXPECT_EQ(heard, (std::vector<std::string>{c.expected}));
  }
}

// The message hides the confirm dialog without answering it: heard stays empty until OnOK, and the
// request's texts are intact when it returns to the top.
TEST_F(DialogTest, ConfirmComesBackWithItsOwnTextsAfterAMessageAbove) {
  auto* confirm = BuildConfirmDialog(layer);
  std::vector<bool> heard;
  ShowConfirm(*stack, confirm, "Exit", "Leave the story?", [&](bool yes) { heard.push_back(yes); });
  stack->ShowMessage(std::nullopt, "Saved", nullptr);
  EXPECT_FALSE(Shown(confirm));
  message->OnOK();
  EXPECT_TRUE(Shown(confirm));
  EXPECT_EQ(confirm->_caption->text(), "Exit");
  EXPECT_TRUE(confirm->_caption->sceneObject()->activeSelf());
  EXPECT_EQ(confirm->_message->text(), "Leave the story?");
  confirm->OnOK();
  EXPECT_EQ(heard, (std::vector<bool>{true}));
}

TEST_F(DialogTest, ConfirmShownBeforeItsStartHasItsButtonTextsAtOnce) {
  auto* confirm = BuildConfirmDialog(layer);
  ShowConfirm(*stack, confirm, std::nullopt, "Quit?", [](bool) {});
  EXPECT_EQ(confirm->_confirmText->text(), "OK");
  EXPECT_EQ(confirm->_cancelText->text(), "Cancel");
  world.Step();  // Start does not take the texts for keys a second time
  EXPECT_EQ(confirm->_confirmText->text(), "OK");
  // By now the labels hold "OK" and "Cancel" instead of keys, so the new texts can be found only
  // if the keys are remembered apart from the label text.
  LocalizedText::SetI18N({{"BUTTON_OK", "Oui"}, {"BUTTON_CANCEL", "Non"}});
  EXPECT_EQ(confirm->_confirmText->text(), "Oui");
  EXPECT_EQ(confirm->_cancelText->text(), "Non");
}

TEST_F(DialogTest, ChapterEndButtonsAndRestartKinds) {
  auto* end = BuildChapterEndDialog(layer);
  // The inner lambda copies this and the pointer, so it can outlive record. The pointer stays
  // valid because only string literals are passed in.
  auto record = [&](const char* what) { return [this, what] { calls.push_back(what); }; };
  // The true picks the free restart button; the push further down passes false and gets the ticket
  // button instead. Exactly one of the two is active each time.
  stack->Push(std::make_unique<ChapterEndModalRequest>(end, true, record("restart"), record("continue"),
                                                       record("list")));
  world.Step();
  EXPECT_EQ(end->_message->text(), "The chapter is over");
  EXPECT_EQ(LabelOf(end->_restartFree), "Read again");
  EXPECT_EQ(LabelOf(end->_restartTicket), "Read again (1 ticket)");
  EXPECT_EQ(LabelOf(end->_continue), "Next chapter");
  EXPECT_TRUE(end->_restartFree->activeSelf());
  EXPECT_FALSE(end->_restartTicket->activeSelf());

  end->OnRestart();
  end->OnContinue();
  end->OnDramaList();
  end->OnContinue();  // pressing again calls again: the dialog stays open
  EXPECT_EQ(calls, (std::vector<std::string>{"restart", "continue", "list", "continue"}));
  EXPECT_FALSE(stack->BackTopmost());
  EXPECT_TRUE(Shown(end));

  // Shown again for a paid restart, with a missing drama-list callback.
  stack->CloseAll();
  stack->Push(std::make_unique<ChapterEndModalRequest>(end, false, record("restart"), nullptr, nullptr));
  EXPECT_FALSE(end->_restartFree->activeSelf());
  EXPECT_TRUE(end->_restartTicket->activeSelf());
  calls.clear();
  end->OnDramaList();
  end->OnRestart();
  EXPECT_EQ(calls, (std::vector<std::string>{"restart"}));
}

TEST_F(DialogTest, GameEndShowsSeasonChoiceOnlyWithItsCallback) {
  auto* end = BuildGameEndDialog(layer);
  auto record = [&](const char* what) { return [this, what] { calls.push_back(what); }; };
  stack->Push(std::make_unique<GameEndModalRequest>(end, record("chapter"), record("episode"), nullptr,
                                                    record("list")));
  world.Step();
  EXPECT_EQ(end->_message->text(), "The end");
  EXPECT_FALSE(end->_selectSeason->activeSelf());
  EXPECT_FALSE(stack->BackTopmost());
  // The season callback is null here, so this must add nothing; the final list holds "season"
  // once, from the second request.
  end->OnSelectSeason();

  // Pushed on top of the first request without closing it, so one dialog now serves two entries.
  // The handlers must follow the newest: the first request's "chapter" never shows up in calls.
  stack->Push(std::make_unique<GameEndModalRequest>(end, nullptr, record("episode"), record("season"),
                                                    record("list")));
  EXPECT_TRUE(end->_selectSeason->activeSelf());
  world.Step();
  EXPECT_EQ(LabelOf(end->_selectSeason), "Seasons");
  end->OnRestartChapter();  // null callback: nothing
  end->OnRestartEpisode();
  end->OnSelectSeason();
  end->OnDramaList();
  EXPECT_EQ(calls, (std::vector<std::string>{"episode", "season", "list"}));
}

TEST(DialogLayoutTest, PanelsAreCentredAndButtonsFitInside) {
  const DialogLayout& layout = DialogLayout::Default();
  // The second number is how many buttons share the row. A 2 yields two boxes side by side, while
  // the message row's 0 still yields one box, read below as boxes[0][0].
  const std::vector<DialogLayout::Row> rows{{layout.messageHeight, 0}, {layout.buttonHeight, 2},
                                            {layout.buttonHeight, 1}};
  const Box panel = layout.PanelFor(rows);
  EXPECT_FLOAT_EQ(panel.x, 0);
  EXPECT_FLOAT_EQ(panel.y, 0);
  // Three rows have two gaps between them, plus padding above and below.
  EXPECT_FLOAT_EQ(panel.height,
                  layout.messageHeight + 2 * layout.buttonHeight + 2 * layout.gap + 2 * layout.padding);
  const auto boxes = layout.Arrange(rows);
  ASSERT_EQ(boxes[1].size(), 2u);
  EXPECT_FLOAT_EQ(boxes[1][0].left(), panel.left() + layout.padding);
  EXPECT_FLOAT_EQ(boxes[1][1].right(), panel.right() - layout.padding);
  EXPECT_FLOAT_EQ(boxes[1][1].left() - boxes[1][0].right(), layout.buttonGap);
  // The y axis points up, so moving inwards subtracts padding at the top and adds it at the
  // bottom.
  EXPECT_FLOAT_EQ(boxes[0][0].top(), panel.top() - layout.padding);
  EXPECT_FLOAT_EQ(boxes[2][0].bottom(), panel.bottom() + layout.padding);
  EXPECT_LE(panel.width, layout.canvasWidth);
}

}  // namespace
}  // namespace kestrova::player::ui
