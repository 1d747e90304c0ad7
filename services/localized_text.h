#pragma once
// LocalizedText: the app's UI texts in the current language, looked up by
// upper-case keys ("BUTTON_OK"). Until a table is installed every lookup
// yields its key, so the first prompts can show built-in texts.
//
// Widgets localised in place (Localize) are remembered, so installing a new
// table (a language switch) re-texts every screen that is already built.
// One table and one registry for the whole run; Reset() clears both for tests.
//
// Localize takes any text widget component with `std::string text() const`
// and `void SetText(std::string)`; the registry holds it weakly, so widgets
// destroyed later are skipped and pruned.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace kestrova::player {

class LocalizedText {
 public:
  using Table = std::unordered_map<std::string, std::optional<std::string>>;

  LocalizedText() = default;
  explicit LocalizedText(std::optional<std::string> key) : key_(std::move(key)) {}
  explicit LocalizedText(const char* key) : key_(key ? std::optional<std::string>(key) : std::nullopt) {}

  const std::optional<std::string>& key() const { return key_; }

  // The text for this key: the table's text, else the key; "" for a null key.
  std::string GetText() const;
  operator std::string() const { return GetText(); }
  static std::string GetText(const LocalizedText* text) { return text ? text->GetText() : std::string(); }

  static bool HasKey(std::string_view key);

  // Registers the widget with its current text as key and shows the translation.
  template <typename Widget>
  static void Localize(Widget* widget);

  // Installs the table ("\n" typed as two characters becomes a line break) and
  // re-texts every registered widget in registration order.
  static void SetI18N(const Table& table);

  // Forgets the registrations of the text widgets in the tree under root.
  static void Unregister(platform::SceneObject* root);

  static bool hasTable();
  static size_t registeredCount();  // live registrations
  static void Reset();

 private:
  struct RegisteredText;
  static void Register(RegisteredText entry);
  static std::vector<RegisteredText>& Registry();

  std::optional<std::string> key_;
};

struct LocalizedText::RegisteredText {
  platform::Ref<platform::Behaviour> text;  // weak: the screens own their widgets
  std::function<void(platform::Behaviour&, const std::string&)> setText;
  LocalizedText localized;
};

template <typename Widget>
void LocalizedText::Localize(Widget* widget) {
  static_assert(std::is_base_of_v<platform::Behaviour, Widget>, "text widgets are components");
  if (!widget) return;
  RegisteredText entry{platform::Ref<platform::Behaviour>(widget),
                       [](platform::Behaviour& target, const std::string& text) {
                         static_cast<Widget&>(target).SetText(text);
                       },
                       LocalizedText(std::optional<std::string>(std::string(widget->text())))};
  std::string shown = entry.localized.GetText();
  Register(std::move(entry));
  widget->SetText(shown);
}

}  // namespace kestrova::player
