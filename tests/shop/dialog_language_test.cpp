// Every dialog kind across language switches: the texts the layout typed in
// as keys show the language installed last, before the dialog was first
// shown, while it is on screen, and while it is closed; the frame that first
// shows a dialog draws texts, not keys. The texts a request wrote stay as the
// caller wrote them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/texture.h"
#include "services/localized_text.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/modal_ad.h"
#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_list.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_prize.h"
#include "dialogs/modal_review.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {
namespace {

// Each key in a language: "<language> <key>".
LocalizedText::Table Language(const std::string& language, const std::vector<std::string>& keys) {
  LocalizedText::Table table;
  for (const std::string& key : keys) table[key] = language + " " + key;
  return table;
}

// One dialog kind: built on the layer, a request that shows it, and the
// panel objects the layout typed a key into (a label, or a button whose
// "Text" child is one) with that key; then the panel labels the request
// writes, with the text it writes.
struct Kind {
  const char* name;
  std::function<platform::Behaviour*(platform::SceneObject* layer)> build;
  std::function<std::unique_ptr<ModalRequest>(platform::Behaviour* dialog)> request;
  std::vector<std::pair<const char*, std::string>> labels;
  std::vector<std::pair<const char*, std::string>> callerTexts = {};
};

template <typename Dialog>
Dialog* As(platform::Behaviour* dialog) {
  return static_cast<Dialog*>(dialog);
}

std::vector<Kind> Kinds() {
  return {
      {"chapter end", [](platform::SceneObject* layer) { return BuildChapterEndDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<ChapterEndModalRequest>(As<ModalChapterEnd>(d), false, nullptr, nullptr, nullptr);
       },
       {{"Message", "CHAPTER_END_MESSAGE"},
        {"ContinueButton", "BUTTON_CONTINUE"},
        {"RestartFreeButton", "BUTTON_RESTART_FREE"},
        {"RestartTicketButton", "BUTTON_RESTART_TICKET"},
        {"DramaListButton", "BUTTON_DRAMA_LIST"}}},
      {"game end", [](platform::SceneObject* layer) { return BuildGameEndDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<GameEndModalRequest>(As<ModalGameEnd>(d), nullptr, nullptr, [] {}, nullptr);
       },
       {{"Message", "GAME_END_MESSAGE"},
        {"RestartChapterButton", "BUTTON_RESTART_CHAPTER"},
        {"RestartEpisodeButton", "BUTTON_RESTART_EPISODE"},
        {"SelectSeasonButton", "BUTTON_SELECT_SEASON"},
        {"DramaListButton", "BUTTON_DRAMA_LIST"}}},
      {"list", [](platform::SceneObject* layer) { return BuildListDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<ListModalRequest>(As<ModalList>(d), "Pick", std::vector<std::string>{"one", "two"},
                                                   true, nullptr);
       },
       {{"OKButton", "BUTTON_OK"}, {"BackButton", "BUTTON_BACK"}},
       {{"Message", "Pick"}}},
      {"input", [](platform::SceneObject* layer) { return BuildInputDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<InputModalRequest>(As<ModalInput>(d), "Name", "Mia", 10, true, nullptr);
       },
       {{"OKButton", "BUTTON_OK"}, {"BackButton", "BUTTON_BACK"}},
       {{"Message", "Name"}}},
      {"not enough rubies", [](platform::SceneObject* layer) { return BuildNotEnoughRubyDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<NotEnoughRubyModalRequest>(As<ModalNotEnoughRuby>(d), "Costs 3", nullptr);
       },
       {{"OKButton", "BUTTON_GET_RUBY"}},
       {{"Message", "Costs 3"}}},
      {"not enough tickets", [](platform::SceneObject* layer) { return BuildNotEnoughTicketDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<NotEnoughRubyModalRequest>(As<ModalNotEnoughRuby>(d), "No tickets", nullptr);
       },
       {{"OKButton", "BUTTON_GET_TICKET"}},
       {{"Message", "No tickets"}}},
      {"review", [](platform::SceneObject* layer) { return BuildReviewDialog(layer); },
       [](platform::Behaviour* d) { return std::make_unique<ReviewModalRequest>(As<ModalReview>(d), nullptr); },
       {{"Caption", "REVIEW_TITLE"},
        {"Message", "REVIEW_MESSAGE"},
        {"SubmitButton", "BUTTON_SUBMIT"},
        {"CancelButton", "BUTTON_LATER"}}},
      {"ad", [](platform::SceneObject* layer) { return BuildAdDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<AdModalRequest>(As<ModalAd>(d), platform::Texture2D::Black(), nullptr);
       },
       {{"OKButton", "BUTTON_OK"}, {"CloseButton", "BUTTON_CLOSE"}}},
      {"confirm", [](platform::SceneObject* layer) { return BuildConfirmDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<ConfirmModalRequest>(As<ModalConfirm>(d), "Quit", "Sure?", nullptr);
       },
       {{"ConfirmButton", "BUTTON_OK"}, {"CancelButton", "BUTTON_CANCEL"}},
       {{"Caption", "Quit"}, {"Message", "Sure?"}}},
      {"message", [](platform::SceneObject* layer) { return BuildMessageDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<MessageModalRequest>(As<ModalMessage>(d), "Note", "Saved", nullptr);
       },
       {{"OKButton", "BUTTON_OK"}},
       {{"Caption", "Note"}, {"Message", "Saved"}}},
      {"prize", [](platform::SceneObject* layer) { return BuildPrizeDialog(layer); },
       [](platform::Behaviour* d) {
         return std::make_unique<PrizeModalRequest>(As<ModalPrize>(d), "Bonus", "+5", nullptr);
       },
       {{"OKButton", "BUTTON_OK"}},
       {{"Caption", "Bonus"}, {"Message", "+5"}}},
  };
}

class DialogLanguageTest : public ::testing::Test {
 protected:
  DialogLanguageTest() { LocalizedText::Reset(); }
  ~DialogLanguageTest() override { LocalizedText::Reset(); }

  // Every label of the dialog shows its key in the language.
  static void ExpectLanguage(const Kind& kind, platform::Behaviour* dialog, const std::string& language,
                             const char* when) {
    platform::SceneObject* panel = dialog->sceneObject()->FindChild("Panel");
    for (const auto& [name, key] : kind.labels) {
      platform::SceneObject* object = panel->FindChild(name);
      ASSERT_NE(object, nullptr) << name;
      auto* label = object->GetComponent<TextLabel>();
      if (!label) label = object->FindChild("Text")->GetComponent<TextLabel>();
      EXPECT_EQ(label->text(), language + " " + key) << name << ", " << when;
    }
  }
  static std::vector<std::string> KeysOf(const Kind& kind) {
    std::vector<std::string> keys;
    for (const auto& entry : kind.labels) keys.push_back(entry.second);
    return keys;
  }
};

TEST_F(DialogLanguageTest, LabelsFollowEveryLanguageSwitchWhileTheDialogExists) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    LocalizedText::Reset();
    platform::World world;
    auto* layer = platform::SceneObject::Create("Layer");
    auto* stack = layer->AddComponent<ModalUI>();
    platform::Behaviour* dialog = kind.build(layer);
    const std::vector<std::string> keys = KeysOf(kind);
    // A switch, then a show: the frame that shows it (mid-frame, before any
    // Start) and the next draw the new language.
    auto switchThenShow = [&](const std::string& language, const char* when) {
      LocalizedText::SetI18N(Language(language, keys));
      stack->Push(kind.request(dialog));
      ExpectLanguage(kind, dialog, language, when);
      world.Step();
      ExpectLanguage(kind, dialog, language, when);
    };
    LocalizedText::SetI18N(Language("en", keys));
    world.Step();
    switchThenShow("de", "before it was ever shown");

    LocalizedText::SetI18N(Language("fr", keys));
    ExpectLanguage(kind, dialog, "fr", "while shown");
    world.Step();
    ExpectLanguage(kind, dialog, "fr", "a frame after the switch while shown");

    stack->CloseAll();
    world.Step();
    switchThenShow("it", "while closed");
    layer->Destroy();
    world.Step();
  }
}

// Each dialog left active in the layout starts with the layout's texts, keys
// among them (the not-enough dialogs' messages are); what a request then
// writes is the caller's and no language switch replaces it, on screen or
// after closing and opening again.
TEST_F(DialogLanguageTest, TextsARequestWroteSurviveLanguageSwitches) {
  const std::vector<std::string> layoutKeys{"MS_NOT_ENOUGH_RUBY", "GET_TICKET_NOW"};
  for (const Kind& kind : Kinds()) {
    if (kind.callerTexts.empty()) continue;
    SCOPED_TRACE(kind.name);
    LocalizedText::Reset();
    platform::World world;
    auto* layer = platform::SceneObject::Create("Layer");
    auto* stack = layer->AddComponent<ModalUI>();
    platform::Behaviour* dialog = kind.build(layer);
    std::vector<std::string> keys = KeysOf(kind);
    keys.insert(keys.end(), layoutKeys.begin(), layoutKeys.end());
    LocalizedText::SetI18N(Language("en", keys));
    dialog->sceneObject()->SetActive(true);
    world.Step();  // started; it hides itself again

    platform::SceneObject* panel = dialog->sceneObject()->FindChild("Panel");
    auto expectCallerTexts = [&](const char* when) {
      for (const auto& [name, text] : kind.callerTexts) {
        EXPECT_EQ(panel->FindChild(name)->GetComponent<TextLabel>()->text(), text) << name << ", " << when;
      }
    };
    stack->Push(kind.request(dialog));
    world.Step();
    LocalizedText::SetI18N(Language("fr", keys));
    expectCallerTexts("switched while shown");
    ExpectLanguage(kind, dialog, "fr", "switched while shown");
    stack->CloseAll();
    LocalizedText::SetI18N(Language("de", keys));
    stack->Push(kind.request(dialog));
    expectCallerTexts("switched while closed");
    layer->Destroy();
    world.Step();
  }
}

}  // namespace
}  // namespace kestrova::player::ui
