// Input fields (limit, validation, editing keys, typing through Input) and
// dropdowns (options, value kept across option changes, picking from the list).
// The fixed font at size 10 advances 5 pixels per code point.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/clipboard.h"
#include "platform/ui/dropdown.h"
#include "platform/text/font.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/core/unicode.h"
#include "tests/platform/ui_widget_fixture.h"

namespace platform {
namespace {

// Letters and decimal digits of the Basic Multilingual Plane only.
char32_t LettersAndDigits(const std::string&, int, char32_t c) {
  // Returning 0 refuses the character. This test turns away emoji such as U+1F600 before their
  // category is looked up.
  if (c > 0xFFFF) return 0;
  switch (GeneralCategoryOf(c)) {
    case GeneralCategory::UppercaseLetter:
    case GeneralCategory::LowercaseLetter:
    case GeneralCategory::TitlecaseLetter:
    case GeneralCategory::ModifierLetter:
    case GeneralCategory::OtherLetter:
    // Decimal digits pass, but a superscript two has the category "other number" and falls through
    // to the refusal.
    case GeneralCategory::DecimalDigit: return c;
    default: return 0;
  }
}

// Builds a field with a label and a placeholder, and records its three events in vectors so that
// tests can check both their text and how often they fired.
class InputFieldTest : public UiWidgetFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, since root() and the frames used below come from it.
    UiWidgetFixture::SetUp();
    font_ = std::make_shared<FixedFont>();
    // The box reaches from (100, 100) to (300, 130); the taps in the tests rely on these numbers.
    UiRect* r = Box(root(), "InputField", {100, 100}, {200, 30});
    r->sceneObject()->AddComponent<UiImage>();
    field_ = r->sceneObject()->AddComponent<InputField>();
    label_ = Fill(r->sceneObject(), "Text")->sceneObject()->AddComponent<Text>();
    label_->SetFont(font_);
    label_->SetFontSize(10);
    // Rich text is switched on deliberately, so that a later test can see the field switch it off.
    label_->SetSupportRichText(true);
    field_->textComponent = label_;
    placeholder_ = Fill(r->sceneObject(), "Placeholder")->sceneObject()->AddComponent<UiImage>();
    field_->placeholder = placeholder_;
    field_->onValueChanged.AddListener([this](const std::string& t) { changes_.push_back(t); });
    field_->onSubmit.AddListener([this](const std::string& t) { submits_.push_back(t); });
    field_->onEndEdit.AddListener([this](const std::string& t) { ends_.push_back(t); });
    Frames(1);
  }

  void TearDown() override {
    // The clipboard outlives the fixture, so text put there by the paste test must not reach the
    // next one.
    Clipboard::Reset();
    UiWidgetFixture::TearDown();
  }

  std::shared_ptr<FixedFont> font_;
  InputField* field_ = nullptr;
  Text* label_ = nullptr;
  UiImage* placeholder_ = nullptr;
  std::vector<std::string> changes_, submits_, ends_;
};

TEST_F(InputFieldTest, LimitAndValidatorDecideWhatTypingInserts) {
  struct Case {
    const char* what;
    int limit;
    bool lettersAndDigits;
    const char* initial;
    const char* typed;
    const char* want;
  };
  const Case cases[] = {
      {"the eleventh character has no effect", 10, false, "", "abcdefghijk", "abcdefghij"},
      {"a long initial text is cut to the limit", 10, false, "abcdefghijkl", "", "abcdefghij"},
      {"the limit counts code points", 3, false, "", "あいうえ", "あいう"},
      {"no limit", 0, false, "", "a longer line of text", "a longer line of text"},
      {"control characters are dropped", 0, false, "", "a\tb\x7f" "c", "abc"},
      {"spaces, punctuation, emoji and superscripts are refused", 0, true, "", "a b-c'd\xF0\x9F\x98\x80" "e\xC2\xB2" "f_",
       "abcdef"},
      {"letters of many scripts and digits pass", 0, true, "", "\xC3\xA9\xD0\x96\xCE\xBB\xE3\x81\x82\xE6\xBC\xA2" "09",
       "\xC3\xA9\xD0\x96\xCE\xBB\xE3\x81\x82\xE6\xBC\xA2" "09"},
      {"the initial text is not validated", 10, true, "a b", "c", "a bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    field_->onValidateInput = c.lettersAndDigits ? InputField::Validator(LettersAndDigits) : nullptr;
    // The limit is lifted and the text emptied before the case's own limit applies, so nothing
    // from the previous case is cut or kept. The initial text is set after the limit, because one
    // case expects it to be shortened.
    field_->SetCharacterLimit(0);
    field_->SetText("");
    field_->SetCharacterLimit(c.limit);
    field_->SetText(c.initial);
    // A position past the end is clamped to the end, so the typed text is appended.
    field_->SetCaretPosition(1000);
    field_->Type(c.typed);
    EXPECT_EQ(field_->text(), c.want);
    // The caret counts code points, not bytes: three hiragana give 3, although they take 9 bytes
    // in UTF-8.
    EXPECT_EQ(field_->caretPosition(), static_cast<int>(CodePointCount(c.want)));
  }
}

TEST_F(InputFieldTest, ValidatorSeesTheTextAndPlaceAndMayReplaceTheCharacter) {
  std::vector<std::string> seen;
  field_->onValidateInput = [&](const std::string& text, int at, char32_t c) -> char32_t {
    seen.push_back(text + "@" + std::to_string(at));
    // Lower-case ASCII letters lie 32 above their capitals, so 'a' (97) becomes 'A' (65).
    return c >= U'a' && c <= U'z' ? c - 32 : c;
  };
  field_->SetText("xy");
  field_->SetCaretPosition(1);
  field_->Type("ab");
  EXPECT_EQ(field_->text(), "xABy");
  // The second call already sees the replaced first character: 'a' is offered to "xy" at 1 and
  // goes in as 'A', then 'b' is offered to "xAy" at 2.
  EXPECT_EQ(seen, (std::vector<std::string>{"xy@1", "xAy@2"}));
  EXPECT_EQ(changes_, (std::vector<std::string>{"xy", "xABy"})) << "one change per typing, not per character";
}

TEST_F(InputFieldTest, EditingKeysMoveTheCaretAndDelete) {
  field_->SetText("hello");
  field_->SetCaretPosition(5);
  // SetText has just reported "hello"; clearing leaves the changes made by the keys.
  changes_.clear();
  struct Step {
    Key key;
    const char* typed;  // typed after the key when set
    const char* want;
    int wantCaret;
  };
  // The steps build on one another. From caret 3 in "hello", Backspace removes the l before it and
  // gives "helo" at 2, then Delete removes the l after it and leaves the caret in place.
  const Step steps[] = {
      {Key::Left, nullptr, "hello", 4},      {Key::Left, nullptr, "hello", 3},
      {Key::Backspace, nullptr, "helo", 2},  {Key::Delete, nullptr, "heo", 2},
      {Key::Home, "x", "xheo", 1},           {Key::Backspace, nullptr, "heo", 0},
      {Key::Backspace, nullptr, "heo", 0},   {Key::End, "!", "heo!", 4},
      {Key::Delete, nullptr, "heo!", 4},     {Key::Right, nullptr, "heo!", 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.want);
    field_->Edit(s.key);
    if (s.typed) field_->Type(s.typed);
    EXPECT_EQ(field_->text(), s.want);
    EXPECT_EQ(field_->caretPosition(), s.wantCaret);
  }
  // Five of the ten steps alter the text. Caret moves, Backspace at the start and Delete at the
  // end are not reported as changes.
  EXPECT_EQ(changes_, (std::vector<std::string>{"helo", "heo", "xheo", "heo", "heo!"}));
}

TEST_F(InputFieldTest, TypingThroughInputWhileFocusedAndSubmitting) {
  EXPECT_TRUE(placeholder_->enabled());
  // Text that arrives while nothing is focused is dropped, not saved for the field that gets the
  // focus later.
  input_->AddText(Time::frameCount() + 1, "lost");
  Frames(1);
  EXPECT_EQ(field_->text(), "") << "not focused";

  // Tap 12 px into the label: the caret goes to the nearest glyph edge, after 2 characters.
  field_->SetText("abcd");
  // The glyph edges near 12 px are at 10 and 15; 10 is closer, so the caret lands after two
  // characters.
  Tap({112, 115});
  ASSERT_TRUE(field_->isFocused());
  EXPECT_EQ(field_->caretPosition(), 2);
  EXPECT_FALSE(label_->supportRichText()) << "a field shows its text as typed";

  // Typing at caret 2 gives "ab<b>cd", and Backspace on the next frame takes away the ">", leaving
  // the caret at 4.
  input_->AddText(Time::frameCount() + 1, "<b>");
  input_->AddKey(Time::frameCount() + 2, Key::Backspace);
  Frames(2);
  EXPECT_EQ(field_->text(), "ab<bcd");
  EXPECT_EQ(label_->text(), "ab<bcd");
  EXPECT_FALSE(placeholder_->enabled());

  // The paste goes in at caret 4 and stops at the line break, so XY lands between "ab<b" and "cd".
  Clipboard::SetText("XY\nsecond line");
  input_->AddKey(Time::frameCount() + 1, Key::Paste);
  Frames(1);
  EXPECT_EQ(field_->text(), "ab<bXYcd") << "the first line of the clipboard";

  // Enter raises both submit and end-edit and gives up the focus, whereas the press elsewhere
  // further down raises end-edit alone.
  input_->AddKey(Time::frameCount() + 1, Key::Enter);
  Frames(1);
  EXPECT_FALSE(field_->isFocused());
  EXPECT_EQ(submits_, std::vector<std::string>{"ab<bXYcd"});
  EXPECT_EQ(ends_, std::vector<std::string>{"ab<bXYcd"});

  // A press elsewhere ends editing without submitting.
  Tap({150, 115});
  ASSERT_TRUE(field_->isFocused());
  Tap({20, 20});
  EXPECT_FALSE(field_->isFocused());
  EXPECT_EQ(submits_.size(), 1u);
  EXPECT_EQ(ends_.size(), 2u);

  field_->interactable = false;
  Tap({150, 115});
  EXPECT_FALSE(field_->isFocused());
}

// A 160x30 dropdown at (100, 300); its list template hangs below it, 30 px per item.
class DropdownTest : public UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    font_ = std::make_shared<FixedFont>();
    UiRect* r = Box(root(), "Dropdown", {100, 300}, {160, 30});
    r->sceneObject()->AddComponent<UiImage>();
    dropdown_ = r->sceneObject()->AddComponent<Dropdown>();
    // The caption shows the current option on the dropdown itself; the label built further down
    // belongs to the list's item.
    caption_ = Label(Fill(r->sceneObject(), "Label")->sceneObject());
    dropdown_->captionText = caption_;

    UiRect* tmpl = Fill(r->sceneObject(), "Template");
    // Anchored along the dropdown's bottom edge with its pivot at the top, the list hangs
    // downwards from y 300. A width delta of 0 keeps it 160 wide, and 90 high has room for three
    // items.
    tmpl->SetAnchors({0, 0}, {1, 0});
    tmpl->SetPivot({0.5f, 1});
    tmpl->SetSizeDelta({0, 90});
    UiRect* content = Fill(tmpl->sceneObject(), "Content");
    UiRect* item = Fill(content->sceneObject(), "Item");
    // The item is pinned to the top of the content in the same way, stretched in width and 30
    // high.
    item->SetAnchors({0, 1}, {1, 1});
    item->SetPivot({0.5f, 1});
    item->SetSizeDelta({0, 30});
    item->sceneObject()->AddComponent<UiImage>();
    item->sceneObject()->AddComponent<Toggle>();
    dropdown_->itemText = Label(Fill(item->sceneObject(), "Item Label")->sceneObject());
    dropdown_->templateRect = tmpl;
    // The template is hidden once it is wired up; opening the dropdown must show a list without
    // activating this object.
    tmpl->sceneObject()->SetActive(false);
    dropdown_->onValueChanged.AddListener([this](int v) { values_.push_back(v); });
    Frames(1);
  }
  Text* Label(SceneObject* o) {
    Text* t = o->AddComponent<Text>();
    t->SetFont(font_);
    t->SetFontSize(10);
    return t;
  }

  std::shared_ptr<FixedFont> font_;
  Dropdown* dropdown_ = nullptr;
  Text* caption_ = nullptr;
  std::vector<int> values_;
};

TEST_F(DropdownTest, ValueIsKeptAcrossOptionChangesAndClampedWhenSet) {
  // The value starts at 0, so adding options to the empty dropdown fills in the first caption at
  // once.
  dropdown_->AddOptions(std::vector<std::string>{"English", "Deutsch", "Nihongo"});
  EXPECT_EQ(caption_->text(), "English");
  struct Step {
    const char* what;
    std::function<void()> act;
    int wantValue;
    const char* wantCaption;
    std::vector<int> wantHeard;
  };
  // The steps share one dropdown and depend on their order: setting 1 twice is silent the second
  // time, and 7 clamps to 2, the last of three options.
  const Step steps[] = {
      {"pick the second", [&] { dropdown_->SetValue(1); }, 1, "Deutsch", {1}},
      {"the same again", [&] { dropdown_->SetValue(1); }, 1, "Deutsch", {}},
      {"past the end clamps", [&] { dropdown_->SetValue(7); }, 2, "Nihongo", {2}},
      {"silently", [&] { dropdown_->SetValueWithoutNotify(0); }, 0, "English", {}},
      {"new options keep the value", [&] {
         // The single event heard comes from this call, because the value was 0 before. Clearing
         // and refilling the options report nothing, and value 2 now names "C".
         dropdown_->SetValue(2);
         dropdown_->ClearOptions();
         dropdown_->AddOptions(std::vector<std::string>{"A", "B", "C", "D"});
       }, 2, "C", {2}},
      {"a shorter list leaves the value past its end", [&] {
         // Clamping happens when a value is set, not when the options change, so 2 stays although
         // one option is left, and the caption is empty.
         dropdown_->ClearOptions();
         dropdown_->AddOptions(std::vector<std::string>{"only"});
       }, 2, "", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Cleared for each step, so wantHeard lists the events of that step alone.
    values_.clear();
    s.act();
    EXPECT_EQ(dropdown_->value(), s.wantValue);
    EXPECT_EQ(caption_->text(), s.wantCaption);
    EXPECT_EQ(values_, s.wantHeard);
  }
}

TEST_F(DropdownTest, TappingOpensTheListAndTappingAnItemPicksIt) {
  dropdown_->AddOptions(std::vector<std::string>{"English", "Deutsch", "Nihongo"});
  // The point lies in the middle of the dropdown, which covers 100..260 by 300..330.
  Tap({180, 315});
  ASSERT_TRUE(dropdown_->isExpanded());
  const std::vector<Toggle*> items = dropdown_->items();
  ASSERT_EQ(items.size(), 3u);
  // The toggles mirror the current value, so the first one is on before anything has been picked.
  EXPECT_TRUE(items[0]->isOn());
  EXPECT_FALSE(items[1]->isOn());
  EXPECT_EQ(items[2]->sceneObject()->GetComponentInChildren<Text>()->text(), "Nihongo");
  EXPECT_FALSE(dropdown_->templateRect->sceneObject()->activeSelf()) << "the template stays hidden";

  // The list starts at y 300 and runs down, so the second item covers 270 to 240 and 255 is its
  // middle.
  Tap({180, 255});  // the second item: 30..60 px below the dropdown
  EXPECT_FALSE(dropdown_->isExpanded());
  EXPECT_EQ(dropdown_->value(), 1);
  EXPECT_EQ(caption_->text(), "Deutsch");
  EXPECT_EQ(values_, std::vector<int>{1});

  // Open, then tap beside the list: it closes and nothing is picked.
  Tap({180, 315});
  ASSERT_TRUE(dropdown_->isExpanded());
  EXPECT_TRUE(dropdown_->items()[1]->isOn());
  // The point is outside both the dropdown and its list, so the tap closes the list and the
  // recorded values stay as they were.
  Tap({380, 50});
  EXPECT_FALSE(dropdown_->isExpanded());
  EXPECT_EQ(values_, std::vector<int>{1});
  // One more frame runs before the lookup, so the blocker's removal need not be complete at the
  // moment the list closes.
  Frames(1);
  EXPECT_EQ(root()->FindChild("Blocker"), nullptr) << "the blocker is gone";

  dropdown_->interactable = false;
  Tap({180, 315});
  EXPECT_FALSE(dropdown_->isExpanded());
}

}  // namespace
}  // namespace platform
