// The prize, not-enough-currency, ad, input and review dialogs on a real
// layer: built by the layout, pushed on a ModalUI, started by the world,
// each button and the back key answering the right value to the caller after
// the host has closed the entry.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/unicode.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/modal_ad.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_prize.h"
#include "dialogs/modal_review.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {
namespace {

// The world is a member, so it exists before the constructor body creates the layer, and it is
// destroyed only after the destructor body has reset the texts. The layer and stack pointers are
// plain and are not deleted here.
class AnswerDialogTest : public ::testing::Test {
 protected:
  AnswerDialogTest() {
    LocalizedText::Reset();
    LocalizedText::SetI18N({{"BUTTON_OK", "OK"},
                            {"BUTTON_GET_RUBY", "Get rubies"},
                            {"BUTTON_GET_TICKET", "Get tickets"},
                            {"MS_NOT_ENOUGH_RUBY", "Not enough rubies"},
                            {"GET_TICKET_NOW", "Get a ticket now?"},
                            {"REVIEW_TITLE", "Enjoying the story?"},
                            {"REVIEW_MESSAGE", "Rate us"},
                            {"BUTTON_SUBMIT", "Send"},
                            {"BUTTON_LATER", "Later"}});
    layer = platform::SceneObject::Create("MenuModal");
    stack = layer->AddComponent<ModalUI>();
    stack->_messageDialog = BuildMessageDialog(layer);
  }
  ~AnswerDialogTest() override { LocalizedText::Reset(); }

  // The menu host's way: the wrapper closes the entry, then tells the caller once.
  template <typename Request, typename Answer, typename... Args>
  std::shared_ptr<ModalEntry> Open(std::function<void(Answer)> onAnswer, Args&&... args) {
    // The order is fixed by what each step needs: the request takes the callback at construction,
    // but the entry the wrapper has to close exists only after Push, so Bind comes last. The
    // wrapper is a local, and the callback goes on working after it is gone.
    ModalUI::ResultWrapper<Answer> wrapper(*stack, std::move(onAnswer));
    auto entry = stack->Push(std::make_unique<Request>(std::forward<Args>(args)..., wrapper.callback()));
    wrapper.Bind(entry);
    return entry;
  }
  std::shared_ptr<ModalEntry> OpenPrize(ModalPrize* dialog, std::optional<std::string> caption,
                                        std::optional<std::string> message, std::function<void()> onOK) {
    // Same steps as Open, for a dialog whose callback carries no value.
    ModalUI::ResultWrapper<> wrapper(*stack, std::move(onOK));
    auto entry = stack->Push(std::make_unique<PrizeModalRequest>(dialog, std::move(caption), std::move(message),
                                                                 wrapper.callback()));
    wrapper.Bind(entry);
    return entry;
  }
  bool Shown(const platform::Behaviour* dialog) const {
    return layer->activeInHierarchy() && dialog->sceneObject()->activeInHierarchy();
  }
  // Called from inside the answer callbacks, so the suffix records the stack at the moment the
  // caller is told. " closed" means the entry had already gone and no other was left; " open"
  // means another entry still lay below.
  std::string Closed() const { return stack->HasModals() ? " open" : " closed"; }

  platform::World world;
  platform::SceneObject* layer = nullptr;
  ModalUI* stack = nullptr;
};

// Two prizes share one dialog object here, so whatever the upper request wrote has to be replaced
// by the lower one's texts when it comes back.
TEST_F(AnswerDialogTest, PrizeCaptionLineBackKeyAndStackedPrizes) {
  auto* prize = BuildPrizeDialog(layer);
  std::vector<std::string> heard;
  OpenPrize(prize, "Login bonus", "+5 rubies", [&] { heard.push_back("login" + Closed()); });
  world.Step();
  EXPECT_EQ(prize->_buttonText->text(), "OK");
  // Pushed over the open login prize. The checks below run without a world step, so Push itself
  // must write the new texts.
  OpenPrize(prize, "", "+1 ruby", [&] { heard.push_back("chapter" + Closed()); });
  EXPECT_FALSE(prize->_caption->sceneObject()->activeSelf());
  EXPECT_EQ(prize->_message->text(), "+1 ruby");

  // Closes only the chapter prize. The login entry is still on the stack when the callback runs,
  // which gives "chapter open"; the back key then removes the last entry, giving "login closed".
  prize->OnOK();
  EXPECT_TRUE(Shown(prize));
  EXPECT_TRUE(prize->_caption->sceneObject()->activeSelf());
  EXPECT_EQ(prize->_caption->text(), "Login bonus");
  EXPECT_EQ(prize->_message->text(), "+5 rubies");
  EXPECT_TRUE(stack->BackTopmost());  // back acts as OK
  EXPECT_EQ(heard, (std::vector<std::string>{"chapter open", "login closed"}));
}

TEST_F(AnswerDialogTest, NotEnoughDialogsAnswerTrueByButtonAndFalseByBack) {
  auto* ruby = BuildNotEnoughRubyDialog(layer);
  auto* ticket = BuildNotEnoughTicketDialog(layer);
  ruby->sceneObject()->SetActive(true);  // left active in the layout
  ticket->sceneObject()->SetActive(true);
  world.Step();  // both hide themselves, their keys localised
  EXPECT_FALSE(ruby->sceneObject()->activeSelf());
  EXPECT_EQ(ruby->_buttonText->text(), "Get rubies");
  EXPECT_EQ(ticket->_buttonText->text(), "Get tickets");
  EXPECT_EQ(ticket->_message->text(), "Get a ticket now?");

  // Both dialogs are of the same class and take the same request; they differ in what the layout
  // built. Each is opened twice, so the second case also shows that an earlier answer leaves
  // nothing behind.
  struct Case {
    const char* name;
    ModalNotEnoughRuby* dialog;
    bool byButton;
    const char* expected;
  } cases[] = {{"ruby button", ruby, true, "true closed"},
               {"ruby back", ruby, false, "false closed"},
               {"ticket button", ticket, true, "true closed"},
               {"ticket back", ticket, false, "false closed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> heard;
    // The answer and the stack state are joined into one string: pressing the button must give
    // "true closed", so a callback that ran before the entry was closed would show up as "true
    // open".
    Open<NotEnoughRubyModalRequest, bool>([&](bool yes) { heard.push_back((yes ? "true" : "false") + Closed()); },
                                          c.dialog, std::optional<std::string>("Costs 10"));
    EXPECT_TRUE(Shown(c.dialog));
    // The request's text replaces the localised one the dialog showed after its start.
    EXPECT_EQ(c.dialog->_message->text(), "Costs 10");
    if (c.byButton) {
      c.dialog->OnOK();
    } else {
      EXPECT_TRUE(stack->BackTopmost());
    }
    c.dialog->OnOK();  // closed: the caller hears nothing more
    // Comparing the whole list also proves the count: a second answer from the extra OnOK would
    // make it two entries long.
    EXPECT_EQ(heard, (std::vector<std::string>{c.expected}));
  }
}

// The layout's key follows a language change; a message a request wrote is
// the caller's and stays as written, whether it came before or after the
// dialog started, and even when it looks like a key.
TEST_F(AnswerDialogTest, NotEnoughMessageFollowsLanguageOnlyWhileItIsTheLayoutKey) {
  // The two expected texts differ only in the first row, where no request has replaced the
  // layout's key. In the last row the caller's text equals a key in the table and must still be
  // shown literally.
  struct Case {
    const char* name;
    bool startedFirst;                   // left active in the layout, started before any request
    std::optional<std::string> request;  // none: no request opened
    const char* shownBefore;
    const char* shownAfter;  // after the language change
  } cases[] = {
      {"layout key at start", true, std::nullopt, "Not enough rubies", "Pas assez de rubis"},
      {"caller's message after start", true, "Costs 3", "Costs 3", "Costs 3"},
      {"caller's message before start", false, "Costs 3", "Costs 3", "Costs 3"},
      {"caller's message that is a key", false, "MS_NOT_ENOUGH_RUBY", "MS_NOT_ENOUGH_RUBY", "MS_NOT_ENOUGH_RUBY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ended in French, so English is installed again before the next dialog is
    // built.
    LocalizedText::SetI18N({{"MS_NOT_ENOUGH_RUBY", "Not enough rubies"}, {"BUTTON_GET_RUBY", "Get rubies"}});
    auto* ruby = BuildNotEnoughRubyDialog(layer);
    if (c.startedFirst) {
      // An object is active in the hierarchy only if its parents are, so the layer is switched on
      // before the dialog.
      layer->SetActive(true);
      ruby->sceneObject()->SetActive(true);
      world.Step();
    }
    // In the rows with startedFirst false this comes before the dialog's first step, so the
    // request writes its message first and the start that follows must not overwrite it.
    if (c.request) Open<NotEnoughRubyModalRequest, bool>([](bool) {}, ruby, c.request);
    world.Step();
    EXPECT_EQ(ruby->_message->text(), c.shownBefore);
    LocalizedText::SetI18N({{"MS_NOT_ENOUGH_RUBY", "Pas assez de rubis"}, {"BUTTON_GET_RUBY", "Obtenir"}});
    // No step separates this from the language change, so the labels must update during SetI18N
    // itself. The button is checked in each case because no request writes to it.
    EXPECT_EQ(ruby->_message->text(), c.shownAfter);
    EXPECT_EQ(ruby->_buttonText->text(), "Obtenir");
    stack->CloseAll();
  }
}

// A picture too tall for the frame at its full width (a portrait banner) is
// fitted to the frame's height instead: it never spills over the buttons.
TEST_F(AnswerDialogTest, AdPictureTakesTheFrameWidthWithinItsHeightAndGoesBlackWhenHidden) {
  auto* ad = BuildAdDialog(layer);
  ad->_rect->SetSizeDelta({900, 420});
  // Worked out for a 900 x 420 frame: 600 x 250 at full width is 375 high and fits. 600 x 300
  // would be 450 high, so it takes height 420 and width 600 * 420 / 300 = 840. 300 x 600 would be
  // 1800 high, so it becomes 210 x 420.
  struct Case {
    int width, height;
    float shownWidth, shownHeight;
  } cases[] = {{600, 250, 900, 375}, {600, 300, 840, 420}, {300, 600, 210, 420}};
  // One dialog shows all three pictures in turn, so each opening must compute the size afresh and
  // not keep the previous one.
  for (const Case& c : cases) {
    auto picture = platform::Texture2D::Create(c.width, c.height);
    std::vector<std::string> heard;
    Open<AdModalRequest, bool>([&](bool yes) { heard.push_back((yes ? "true" : "false") + Closed()); }, ad,
                               std::shared_ptr<platform::Texture>(picture));
    EXPECT_EQ(ad->_image->texture(), picture);
    EXPECT_FLOAT_EQ(ad->_image->rectTransform()->sizeDelta().x, c.shownWidth);
    EXPECT_FLOAT_EQ(ad->_image->rectTransform()->sizeDelta().y, c.shownHeight);
    // Covered and uncovered: the picture comes back.
    stack->ShowMessage(std::nullopt, "above", nullptr);
    // Being covered counts as hiding: the image turns black although the entry is still open. The
    // picture therefore has to be remembered somewhere other than in the image, or it could not
    // return when the message closes.
    EXPECT_EQ(ad->_image->texture(), platform::Texture2D::Black());
    EXPECT_FALSE(ad->sceneObject()->activeSelf());
    stack->_messageDialog->OnOK();
    EXPECT_EQ(ad->_image->texture(), picture);
    ad->OnOK();
    EXPECT_EQ(heard, (std::vector<std::string>{"true closed"}));
    // After the answer the dialog no longer shows the caller's picture.
    EXPECT_EQ(ad->_image->texture(), platform::Texture2D::Black());
  }

  // Close and back both answer false.
  for (bool viaBack : {false, true}) {
    std::vector<bool> heard;
    Open<AdModalRequest, bool>([&](bool yes) { heard.push_back(yes); }, ad,
                               std::shared_ptr<platform::Texture>(platform::Texture2D::Create(4, 4)));
    if (viaBack) {
      EXPECT_TRUE(stack->BackTopmost());
    } else {
      ad->OnClose();
    }
    EXPECT_EQ(heard, (std::vector<bool>{false}));
  }
}

// The 100 x 50 picture in a frame 500 wide is shown 500 x 250. If the frame were read again on
// each step, the change to 800 would give 800 x 400, which also fits the height, so a width of 500
// proves the size was left alone.
TEST_F(AnswerDialogTest, AdFrameWidthIsReadOnlyWhenShown) {
  auto* ad = BuildAdDialog(layer);
  ad->_rect->SetSizeDelta({500, 420});
  Open<AdModalRequest, bool>([](bool) {}, ad, std::shared_ptr<platform::Texture>(platform::Texture2D::Create(100, 50)));
  world.Step();  // started: fitted once more
  ad->_rect->SetSizeDelta({800, 420});
  world.Step();
  EXPECT_FLOAT_EQ(ad->_image->rectTransform()->sizeDelta().x, 500);
}

TEST(InputCharacterRuleTest, LettersAndDecimalDigitsOnly) {
  // A return of 0 from ValidateChar means the character is refused. The rows mark the borders of
  // the rule: a superscript two and a roman numeral are numbers in Unicode but not decimal digits,
  // a precomposed é is a letter while a lone combining accent is not, and a letter above U+FFFF is
  // refused although Unicode classes it as one.
  struct Case {
    const char* name;
    char32_t c;
    bool accepted;
  } cases[] = {{"latin", U'a', true},         {"upper", U'Q', true},      {"accented", U'é', true},
               {"cyrillic", U'Ж', true},      {"greek", U'λ', true},      {"kana", U'か', true},
               {"kanji", U'漢', true},        {"digit", U'7', true},      {"modifier letter", U'ʰ', true},
               {"space", U' ', false},        {"hyphen", U'-', false},    {"apostrophe", U'\'', false},
               {"underscore", U'_', false},   {"superscript two", U'²', false},
               {"roman numeral", U'Ⅳ', false}, {"combining acute", U'\u0301', false},
               {"emoji", U'😀', false},        {"letter past the BMP", U'𝐀', false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ModalInput::ValidateChar(c.c) != 0, c.accepted) << c.name;
  }
}

TEST_F(AnswerDialogTest, InputLimitRuleAndAnswers) {
  auto* input = BuildInputDialog(layer);
  std::vector<std::string> heard;
  // Keeps a missing answer apart from an empty one: no value is recorded as null, an empty string
  // as a pair of quotes.
  auto record = [&](std::optional<std::string> text) { heard.push_back(text ? "'" + *text + "'" + Closed() : "null" + Closed()); };
  Open<InputModalRequest, std::optional<std::string>>(record, input, std::optional<std::string>("Your name"),
                                                      std::string("Alexandrina1"), 10, true);
  world.Step();  // the rule is installed when the dialog starts
  platform::InputField* field = input->_inputField.get();
  EXPECT_EQ(field->text(), "Alexandrin");  // twelve letters cut to the limit
  EXPECT_EQ(input->_message->text(), "Your name");
  EXPECT_TRUE(input->_closeBtn->activeSelf());
  EXPECT_TRUE(input->_backBtn->activeSelf());
  field->SetText("Mia");
  // Typing inserts at the caret, so it is put behind the three letters first.
  field->SetCaretPosition(3);
  field->Type("-' 😀²");
  EXPECT_EQ(field->text(), "Mia");
  field->Type("Ёé7");
  EXPECT_EQ(field->text(), "MiaЁé7");
  // Six characters are already there, so only "abcd" fits and "ef" is dropped. The limit counts
  // code points, not bytes: the result has 10 code points but 12 bytes in UTF-8, as Ё and é take
  // two each.
  field->Type("abcdef");
  EXPECT_EQ(platform::CodePointCount(field->text()), 10u);
  input->OnOK();
  EXPECT_EQ(heard, (std::vector<std::string>{"'MiaЁé7abcd' closed"}));

  // Empty is an answer; close, back button and the back key answer null.
  heard.clear();
  // These are stored as functions because each needs an open entry of its own, made by the loop
  // below just before the call.
  const std::vector<std::function<void()>> dismissals{[&] { input->OnClose(); },
                                                      [&] { EXPECT_TRUE(stack->BackTopmost()); }};
  Open<InputModalRequest, std::optional<std::string>>(record, input, std::optional<std::string>(), std::string(), 0,
                                                      true);
  input->OnOK();
  for (const auto& dismiss : dismissals) {
    // The field starts with "x", so an answer of null shows that dismissing discards the text and
    // does not send it.
    Open<InputModalRequest, std::optional<std::string>>(record, input, std::optional<std::string>(), std::string("x"),
                                                        0, true);
    dismiss();
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"'' closed", "null closed", "null closed"}));
}

TEST_F(AnswerDialogTest, InputThatMayNotBeDismissedIgnoresCloseAndBack) {
  auto* input = BuildInputDialog(layer);
  std::vector<std::optional<std::string>> heard;
  // The last argument, false, is what forbids dismissal; the limit of 10 plays no part here, since
  // "Ann" is shorter.
  Open<InputModalRequest, std::optional<std::string>>([&](std::optional<std::string> t) { heard.push_back(t); },
                                                      input, std::optional<std::string>("Name?"), std::string("Ann"),
                                                      10, false);
  EXPECT_FALSE(input->_closeBtn->activeSelf());
  EXPECT_FALSE(input->_backBtn->activeSelf());
  // Called directly although the close button is hidden, so the refusal must come from the dialog
  // itself and not just from the missing button.
  input->OnClose();
  EXPECT_FALSE(stack->BackTopmost());
  EXPECT_TRUE(Shown(input));
  EXPECT_TRUE(heard.empty());
  // Covered and shown again: the typed text is lost, the initial text is back.
  input->_inputField->SetText("Annabel");
  // The cover is opened and closed without the input being answered: its entry stays on the stack,
  // and showing it again fills the field from the request.
  stack->ShowMessage(std::nullopt, "above", nullptr);
  stack->_messageDialog->OnOK();
  EXPECT_EQ(input->_inputField->text(), "Ann");
  input->OnOK();
  EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"Ann"}));
}

TEST_F(AnswerDialogTest, ReviewStarsLightUpToTheTappedOne) {
  auto* review = BuildReviewDialog(layer);
  std::vector<std::string> heard;
  auto record = [&](int stars) { heard.push_back(std::to_string(stars) + Closed()); };
  Open<ReviewModalRequest, int>(record, review);
  world.Step();
  EXPECT_EQ(review->_caption->text(), "Enjoying the story?");
  EXPECT_EQ(review->_submitText->text(), "Send");
  ASSERT_EQ(review->_stars.size(), 5u);
  // Draws the row as text, one sign per star from left to right, so a failed check shows the whole
  // row at once.
  auto lit = [&] {
    std::string out;
    for (const auto& star : review->_stars) out += star->isOn() ? '*' : '.';
    return out;
  };
  // Star numbers start at 0, so a tap on star 2 lights three. The order of taps matters: going
  // from 4 to 1 must put out the stars above, and the second tap on 1 must leave the row as it is
  // instead of switching that star off.
  struct Tap {
    int star;
    const char* lit;
  } taps[] = {{2, "***.."}, {4, "*****"}, {1, "**..."}, {1, "**..."}, {0, "*...."}};
  EXPECT_EQ(lit(), ".....");
  for (const Tap& tap : taps) {
    review->_stars[static_cast<size_t>(tap.star)]->Press();
    EXPECT_EQ(lit(), tap.lit) << "tap on star " << tap.star;
  }
  // Index 3 is the fourth star, so the answer is 4. The caller hears it after the entry has
  // closed, and hiding clears the stars, so the count has to be taken before the dialog is hidden.
  review->_stars[3]->Press();
  review->OnOK();
  EXPECT_EQ(lit(), ".....");  // hiding clears the stars

  // Submitting untouched, cancelling and the back key all answer 0.
  const std::vector<std::function<void()>> zeroes{[&] { review->OnOK(); }, [&] { review->OnClose(); },
                                                  [&] { EXPECT_TRUE(stack->BackTopmost()); }};
  // Each answer follows a fresh opening with no star tapped. A rating left from the earlier 4
  // would appear here as something other than 0.
  for (const auto& answer : zeroes) {
    Open<ReviewModalRequest, int>(record, review);
    answer();
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"4 closed", "0 closed", "0 closed", "0 closed"}));
}

TEST_F(AnswerDialogTest, ReviewCoveredByAnotherDialogComesBackUnrated) {
  auto* review = BuildReviewDialog(layer);
  Open<ReviewModalRequest, int>([](int) {}, review);
  review->_stars[3]->Press();
  // Covering the review hides it, which clears its stars as closing does. Its entry stays open,
  // though, so it is shown again afterwards, waiting for a new rating.
  stack->ShowMessage(std::nullopt, "Thanks", nullptr);
  stack->_messageDialog->OnOK();
  EXPECT_TRUE(Shown(review));
  EXPECT_EQ(review->LitCount(), 0);
}

}  // namespace
}  // namespace kestrova::player::ui
