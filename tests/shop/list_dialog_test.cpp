// The list dialog and the loading screen's stack: the picked option's text,
// the pick kept between shows, dismissal only when closable, and the entry
// closed before the caller hears the answer.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "dialogs/dialog_layout.h"
#include "shop/loading_modal_ui.h"
#include "dialogs/modal_list.h"

namespace kestrova::player::ui {
namespace {

using Answer = std::optional<std::string>;

// Shows lists through a real LoadingModalUI stack and answers them by pressing the dialog's own
// buttons. A list goes up by ShowList, or by pushing a ListModalRequest when a test needs a
// closable one. Pick and Press then act on the built objects, and the callback from Record
// collects the answer. The fixture resets the static LocalizedText on both sides of each test and
// keeps plain pointers to the scene objects it creates.
class ListDialogTest : public ::testing::Test {
 protected:
  ListDialogTest() {
    LocalizedText::Reset();
    layer = platform::SceneObject::Create("Loading");
    stack = layer->AddComponent<LoadingModalUI>();
    list = BuildListDialog(layer);
    // ShowList takes its dialog from this field, so it must be set before the first show; the last
    // test clears it to reach the error path.
    stack->_list = list;
  }
  ~ListDialogTest() override { LocalizedText::Reset(); }

  // The ASSERT leaves only this helper. A wrong name fails the test, but the calling test body
  // still runs on.
  void Press(const char* name) {
    platform::SceneObject* object = list->sceneObject()->FindChild("Panel")->FindChild(name);
    ASSERT_NE(object, nullptr) << name;
    object->GetComponent<platform::Button>()->Press();
  }
  // Option rows are children of the drop-down's own object in option order, so Pick(1) on
  // {"English", "日本語", "Français"} presses "日本語".
  void Pick(int index) {
    list->_dropDown->sceneObject()->child(index)->GetComponent<platform::Button>()->Press();
  }
  // Records the answer and whether the entry was already closed then.
  std::function<void(Answer)> Record() {
    // HasModals is read inside the callback, because afterwards the stack would look empty either
    // way. True means no entry at all was left, so this suits tests with one modal up.
    return [this](Answer a) {
      answers.push_back(a);
      closedFirst.push_back(!stack->HasModals());
    };
  }

  platform::World world;
  platform::SceneObject* layer = nullptr;
  LoadingModalUI* stack = nullptr;
  ModalList* list = nullptr;
  std::vector<Answer> answers;
  std::vector<bool> closedFirst;
};

TEST_F(ListDialogTest, OKAnswersThePickedOptionAfterClosingAndThePickIsKept) {
  const std::vector<std::string> languages{"English", "日本語", "Français"};
  stack->ShowList("Language?", languages, Record());
  ASSERT_EQ(list->_dropDown->optionCount(), 3);
  EXPECT_EQ(list->_dropDown->optionText(1), "日本語");
  EXPECT_EQ(list->_message->text(), "Language?");
  Pick(1);
  Press("OKButton");
  EXPECT_EQ(answers, std::vector<Answer>{"日本語"});
  EXPECT_EQ(closedFirst, std::vector<bool>{true});
  // Closing the last entry also deactivates the layer object.
  EXPECT_FALSE(layer->activeSelf());

  stack->ShowList("Again", languages, Record());
  EXPECT_EQ(list->_dropDown->value(), 1) << "the last pick stays selected";
  // OK is pressed without a new Pick, so the answer comes from the kept index 1.
  Press("OKButton");
  EXPECT_EQ(answers.back(), Answer("日本語"));
}

// The rows are made when the list is shown: each takes the layout's rounded
// corners, as the dialog's buttons do.
TEST(ListDialogRows, EveryRowMadeForAListIsRoundedByTheLayoutsHook) {
  platform::World world;
  LocalizedText::Reset();
  std::vector<std::pair<std::string, float>> rounded;
  DialogLayout layout;
  // The hook writes to a local by reference, so that vector has to outlive every use of the
  // layout.
  layout.roundCorners = [&](platform::SceneObject* object, float radius) { rounded.emplace_back(object->name, radius); };
  auto* layer = platform::SceneObject::Create("Loading");
  auto* stack = layer->AddComponent<LoadingModalUI>();
  stack->_list = BuildListDialog(layer, layout);
  rounded.clear();  // the panel and the buttons
  stack->ShowList("Language?", {"English", "Deutsch"}, [](Answer) {});
  EXPECT_EQ(rounded, (std::vector<std::pair<std::string, float>>{{"Option0", layout.buttonRadius},
                                                                   {"Option1", layout.buttonRadius}}));
  LocalizedText::Reset();
}

TEST_F(ListDialogTest, TheLoadingListCannotBeDismissed) {
  stack->ShowList("Language?", {"English"}, Record());
  EXPECT_FALSE(list->_closeBtn->activeSelf());
  EXPECT_FALSE(list->_backBtn->activeSelf());
  EXPECT_FALSE(stack->BackTopmost());
  // With the button hidden, OnClose is called directly: the request itself has to refuse, not just
  // hide its controls.
  list->OnClose();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(stack->HasModals());
}

TEST_F(ListDialogTest, AClosableListAnswersNullToCloseBackAndTheBackKey) {
  for (const char* how : {"CloseButton", "BackButton", "back key"}) {
    SCOPED_TRACE(how);
    // The request needs the callback when it is built, but the entry exists only once Push
    // returns. Hence the order: wrapper, Push, then Bind, and only then a press, since the wrapper
    // closes the bound entry.
    ModalUI::ResultWrapper<Answer> wrapper(*stack, Record());
    auto entry = stack->Push(std::make_unique<ListModalRequest>(list, "Pick", std::vector<std::string>{"a", "b"},
                                                                true, wrapper.callback()));
    wrapper.Bind(entry);
    EXPECT_TRUE(list->_closeBtn->activeSelf());
    EXPECT_TRUE(list->_backBtn->activeSelf());
    if (std::string(how) == "back key") {
      EXPECT_TRUE(stack->BackTopmost());
    } else {
      Press(how);
    }
    EXPECT_EQ(answers.back(), std::nullopt);
    EXPECT_TRUE(closedFirst.back());
  }
  // Three ways of leaving, one answer each; a second report from any of them would raise the
  // count.
  EXPECT_EQ(answers.size(), 3u);
}

TEST_F(ListDialogTest, OKOutsideTheOptionsAnswersNullAndNoDialogIsLogged) {
  // With no options, the selected index matches no row, so OK still closes the list but answers
  // nullopt.
  stack->ShowList("Nothing to pick", {}, Record());
  Press("OKButton");
  EXPECT_EQ(answers, std::vector<Answer>{std::nullopt});

  stack->_list = nullptr;
  platform::LogCapture log;
  stack->ShowList("Language?", {"English"}, Record());
  EXPECT_FALSE(stack->HasModals()) << "no layer raised without a dialog to pick from";
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no list dialog"));
}

}  // namespace
}  // namespace kestrova::player::ui
