/*
 * Edits one line of text held as UTF-8 in text_, with caret_ counting code points rather than
 * bytes. Update polls the input while the field is focused and passes it to Type and Edit, which
 * code may also call directly. Edits split the text into code points, change them, join them
 * again, refresh the visuals through Show and only then tell the listeners. Show ends in
 * PlaceCaret, so the label's text is current before the caret is measured against its layout.
 */
#include "platform/ui/input_field.h"

#include <algorithm>
#include <vector>

#include "platform/core/clipboard.h"
#include "platform/core/prefab.h"
#include "platform/core/time.h"
#include "platform/core/unicode.h"

namespace platform {

namespace {

std::string Join(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) AppendUtf8(out, c);
  return out;
}

// Covers the range below the space, then 0x7f to 0x9f.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}  // namespace

// Focus and caret index are not copied: the new field starts unfocused with its caret at 0.
InputField::InputField(const InputField& other)
    : Behaviour(other),
      IPointerClickHandler(other),
      interactable(other.interactable),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      caret(other.caret),
      onValidateInput(other.onValidateInput),
      onValueChanged(other.onValueChanged),
      onEndEdit(other.onEndEdit),
      onSubmit(other.onSubmit),
      text_(other.text_),
      limit_(other.limit_) {}

void InputField::RemapReferences(const RefRemap& remap) {
  remap.Remap(textComponent);
  remap.Remap(placeholder);
  remap.Remap(caret);
}

int InputField::length() const { return static_cast<int>(CodePointCount(text_)); }

void InputField::Set(std::string_view value, bool notify) {
  // Copied first, so value may even be a view of text_ itself.
  std::string cut(value);
  if (limit_ > 0 && CodePointCount(cut) > static_cast<size_t>(limit_)) {
    cut = SubstringByCodePoints(cut, 0, static_cast<size_t>(limit_));
  }
  // The caret is pulled back before the early return and before Show, so it cannot point past the
  // end of the shorter text.
  caret_ = std::min(caret_, static_cast<int>(CodePointCount(cut)));
  if (cut == text_) return;
  text_ = std::move(cut);
  Show();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetCharacterLimit(int limit) {
  // A negative limit becomes 0, which means no limit. Setting the present text again then cuts it
  // if needed and notifies only if something was cut.
  limit_ = std::max(limit, 0);
  Set(std::string(text_), true);
}

void InputField::SetCaretPosition(int position) {
  caret_ = std::clamp(position, 0, length());
  PlaceCaret();
}

void InputField::ActivateInputField() {
  if (!interactable || !isActiveAndEnabled() || focused_) return;
  focused_ = true;
  // Remembered so that Update can tell the press that gave focus from a later press elsewhere.
  focusFrame_ = static_cast<int>(Time::frameCount());
  caret_ = length();
  Show();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is dropped before listeners run, so one that calls DeactivateInputField again returns at
  // once and onEndEdit is not sent twice.
  focused_ = false;
  Show();
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  if (focused_) {
    focused_ = false;
    onEndEdit.Invoke(text_);
  }
}

void InputField::Type(std::string_view typed) {
  if (!interactable) return;
  std::vector<char32_t> cps = CodePoints(text_);
  bool changed = false;
  bool submit = false;
  for (char32_t c : CodePoints(typed)) {
    if (c == U'\n' || c == U'\r') {
      submit = true;
      break;
    }
    if (IsControl(c)) continue;
    if (limit_ > 0 && static_cast<int>(cps.size()) >= limit_) break;
    if (onValidateInput) {
      // The validator gets the text including characters already accepted from this same call,
      // since text_ is not updated until the loop ends.
      c = onValidateInput(Join(cps), caret_, c);
      if (c == 0) continue;
    }
    // The caret moves along with each insertion: typing "xy" into "ab" at caret 1 gives "axyb"
    // with the caret at 3.
    cps.insert(cps.begin() + caret_, c);
    ++caret_;
    changed = true;
  }
  if (changed) {
    text_ = Join(cps);
    Show();
    onValueChanged.Invoke(text_);
  }
  // Submitting comes last, so onSubmit receives the text with the characters typed before the line
  // break.
  if (submit) Edit(Key::Enter);
}

void InputField::Edit(Key key) {
  if (!interactable) return;
  std::vector<char32_t> cps = CodePoints(text_);
  const int n = static_cast<int>(cps.size());
  caret_ = std::clamp(caret_, 0, n);
  switch (key) {
    case Key::Backspace:
    case Key::Delete: {
      // In "abc" with the caret at 2, Backspace removes "b" and leaves the caret at 1, while
      // Delete removes "c" and leaves it at 2. At either end of the text nothing is removed and no
      // event is sent.
      const int at = key == Key::Backspace ? caret_ - 1 : caret_;
      if (at < 0 || at >= n) return;
      cps.erase(cps.begin() + at);
      caret_ = at;
      text_ = Join(cps);
      Show();
      onValueChanged.Invoke(text_);
      return;
    }
    case Key::Left: caret_ = std::max(caret_ - 1, 0); break;
    case Key::Right: caret_ = std::min(caret_ + 1, n); break;
    case Key::Home: caret_ = 0; break;
    case Key::End: caret_ = n; break;
    case Key::Enter:
      onSubmit.Invoke(text_);
      // DeactivateInputField does nothing without focus, so when code submits an unfocused field
      // onEndEdit is sent directly.
      if (focused_) {
        DeactivateInputField();
      } else {
        onEndEdit.Invoke(text_);
      }
      return;
    case Key::Escape: DeactivateInputField(); return;
    case Key::Space: return;  // arrives as typed text
    case Key::Paste: {
      // One line: a pasted line break neither submits nor enters the field.
      std::string pasted = readClipboard ? readClipboard() : Clipboard::GetText();
      if (auto br = pasted.find_first_of("\r\n"); br != std::string::npos) pasted.resize(br);
      Type(pasted);
      return;
    }
    case Key::FullScreen: return;  // the window's, not the field's
  }
  PlaceCaret();
}

void InputField::OnPointerClick(PointerEvent& e) {
  if (!interactable) return;
  // Gaining focus puts the caret at the end; the next line moves it to the tapped place. On a
  // field already focused only that second step has an effect.
  ActivateInputField();
  if (focused_) SetCaretPosition(CaretAt(e.position));
}

void InputField::Update() {
  if (!focused_) return;
  // The press that focused the field is not a press elsewhere.
  if (Input::PointerWentDown() && static_cast<int>(Time::frameCount()) != focusFrame_) {
    UiRect* own = sceneObject()->GetComponent<UiRect>();
    if (!own || !own->ContainsWorldPoint(Input::pointerPosition())) {
      DeactivateInputField();
      return;
    }
  }
  if (const std::string& typed = Input::inputString(); !typed.empty()) Type(typed);
  for (Key k : {Key::Backspace, Key::Delete, Key::Left, Key::Right, Key::Home, Key::End, Key::Paste, Key::Enter,
                Key::Escape}) {
    // Focus is checked again for each key because typed text or an earlier key, such as Enter, may
    // have ended the editing.
    if (focused_ && Input::GetKeyDown(k)) Edit(k);
  }
}

void InputField::Show() {
  if (Text* label = textComponent.get()) {
    if (label->supportRichText()) label->SetSupportRichText(false);
    if (label->text() != text_) label->SetText(text_);
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
  PlaceCaret();
}

// Caret index nearest to a screen point, from the label's glyph places.
int InputField::CaretAt(glm::vec2 screen) {
  Text* label = textComponent.get();
  UiRect* r = label ? label->rectTransform() : nullptr;
  if (!r) return length();
  const glm::vec3 local = label->sceneObject()->WorldToLocal(glm::vec3(screen, 0.0f));
  const float x = local.x - r->rect().x;
  const TextLayout& layout = label->layout();
  int best = length();
  float bestDistance = INFINITY;
  for (const LaidOutGlyph& g : layout.glyphs) {
    for (int side = 0; side < 2; ++side) {
      // Each glyph offers two caret places, before and after it. For index 2 at x 20 with advance
      // 10, a tap at 24 gives 2 and a tap at 27 gives 3.
      const float edge = g.x + (side ? g.advance : 0.0f);
      const int index = static_cast<int>(g.index) + side;
      if (std::fabs(edge - x) < bestDistance) {
        bestDistance = std::fabs(edge - x);
        best = index;
      }
    }
  }
  return std::clamp(best, 0, length());
}

void InputField::PlaceCaret() {
  UiRect* c = caret.get();
  if (!c) return;
  SceneObject* o = c->sceneObject();
  if (o->activeSelf() != focused_) o->SetActive(focused_);
  if (!focused_) return;
  float x = 0.0f;
  if (Text* label = textComponent.get()) {
    const TextLayout& layout = label->layout();
    if (!layout.lines.empty()) x = layout.lines.front().x;
    for (const LaidOutGlyph& g : layout.glyphs) {
      // The caret stands after the last glyph before it: at caret 3 that is the right edge of
      // index 2. At caret 0 no glyph matches and the start of the first line stays.
      if (static_cast<int>(g.index) < caret_) x = g.x + g.advance;
    }
  }
  // The caret's anchors sit at the label's left edge.
  glm::vec2 p = c->anchoredPosition();
  if (p.x != x) c->SetAnchoredPosition({x, p.y});
}

}  // namespace platform
