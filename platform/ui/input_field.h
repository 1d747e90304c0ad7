#pragma once
// InputField: one line of editable text shown by a Text label.
//
// A tap focuses the field (the caret goes to the tapped place); while
// focused, the text typed this frame (Input::inputString) is inserted at the
// caret and the editing keys act: Backspace, Delete, Left, Right, Home, End,
// Paste (the clipboard's first line, typed);
// Enter submits (onSubmit, then onEndEdit) and Escape or a press elsewhere
// ends editing (onEndEdit). Typed characters are counted in code points:
// control characters are dropped, nothing is inserted beyond characterLimit
// (0 = no limit), and onValidateInput sees each character with the text and
// the place it would go, returning the character to insert or 0 to refuse it.
// Setting the text (or a smaller limit) cuts it to the limit without
// validating it; onValueChanged fires only when the text changes.
//
// The label shows the text as plain text (rich text is switched off on it);
// the placeholder graphic is shown only while the text is empty; the caret
// rect (optional, a child of the label's object anchored at its left edge)
// is active while focused and moved to the caret.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/core/input.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"
#include "platform/core/ui_event.h"
#include "platform/ui/ui_rect.h"

namespace platform {

class InputField : public Behaviour, public IPointerClickHandler {
 public:
  using Validator = std::function<char32_t(const std::string& text, int charIndex, char32_t added)>;

  InputField() = default;
  InputField(const InputField& other);

  bool interactable = true;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  Ref<UiRect> caret;
  Validator onValidateInput;
  // Where Paste reads from; unset = the system clipboard (Clipboard::GetText).
  std::function<std::string()> readClipboard;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  UiEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(std::string_view value) { Set(value, true); }
  void SetTextWithoutNotify(std::string_view value) { Set(value, false); }
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int limit);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // In code points from the start of the text.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);

  // Inserts typed text at the caret as a keyboard would (also while not focused).
  void Type(std::string_view typed);
  // One editing key, as pressed while focused.
  void Edit(Key key);

  void OnPointerClick(PointerEvent& e) override;

 protected:
  void OnEnable() override { Show(); }
  void Start() override { Show(); }
  void OnDisable() override;
  void Update() override;
  // Moves only with input or calls, each in a frame of its own.
  WakeTime NextWake() const override { return WakeTime::Never(); }
  void RemapReferences(const RefRemap& remap) override;

 private:
  void Set(std::string_view value, bool notify);
  void Show();
  void PlaceCaret();
  int CaretAt(glm::vec2 screen);
  int length() const;

  std::string text_;
  int limit_ = 0;
  int caret_ = 0;
  bool focused_ = false;
  int focusFrame_ = -1;
};

}  // namespace platform
