/*
 * Turns keys into texts through a process-wide table and keeps a registry of the widgets that show
 * them. SetI18N copies a new table in, prunes dead widgets and then pushes the new text into the
 * rest. GetText reads the same table, so the table has to be in place before the widgets are
 * refreshed.
 */
#include "services/localized_text.h"

#include <algorithm>
#include <vector>

namespace kestrova::player {
namespace {

struct State {
  std::optional<LocalizedText::Table> table;
};

State& state() {
  static State s;
  return s;
}

// Turns a backslash followed by n into one line break, so the four characters a\nb become three.
// Other backslashes, including one at the very end, stay as they are.
std::string ExpandLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<LocalizedText::RegisteredText>& LocalizedText::Registry() {
  static std::vector<LocalizedText::RegisteredText> registry;
  return registry;
}

std::string LocalizedText::GetText() const {
  if (!key_) return {};
  const auto& table = state().table;
  if (!table) return *key_;
  auto found = table->find(*key_);
  // A key present with a null text falls through to the key itself, although HasKey reports it as
  // present.
  if (found != table->end() && found->second) return *found->second;
  return *key_;
}

bool LocalizedText::HasKey(std::string_view key) {
  const auto& table = state().table;
  return table && table->find(std::string(key)) != table->end();
}

void LocalizedText::Register(RegisteredText entry) { Registry().push_back(std::move(entry)); }

void LocalizedText::SetI18N(const Table& source) {
  Table table;
  table.reserve(source.size());
  for (const auto& [key, text] : source) {
    table.emplace(key, text ? std::optional<std::string>(ExpandLineBreaks(*text)) : std::nullopt);
  }
  state().table = std::move(table);

  auto& registry = Registry();
  // Widgets of screens destroyed since are dropped here rather than touched.
  std::erase_if(registry, [](const RegisteredText& e) { return !e.text.alive(); });
  // Index loop: a widget's SetText must not invalidate the walk.
  for (size_t i = 0; i < registry.size(); ++i) {
    if (platform::Behaviour* widget = registry[i].text.get()) {
      // Copied before the call: if SetText registers another widget, the vector may grow and move
      // the entry whose function is running.
      auto setText = registry[i].setText;
      setText(*widget, registry[i].localized.GetText());
    }
  }
}

void LocalizedText::Unregister(platform::SceneObject* root) {
  if (!root) return;
  auto& registry = Registry();
  std::erase_if(registry, [root](const RegisteredText& e) {
    platform::Behaviour* widget = e.text.get();
    // Entries whose widget is already gone are dropped too, wherever they belonged.
    return !widget || widget->sceneObject() == root;
  });
  // The widgets sit on descendants as well, so the whole tree is walked depth first.
  for (int i = 0; i < root->childCount(); ++i) Unregister(root->child(i));
}

bool LocalizedText::hasTable() { return state().table.has_value(); }

size_t LocalizedText::registeredCount() {
  const auto& registry = Registry();
  return static_cast<size_t>(
      std::count_if(registry.begin(), registry.end(), [](const RegisteredText& e) { return e.text.alive(); }));
}

void LocalizedText::Reset() {
  state().table.reset();
  Registry().clear();
}

}  // namespace kestrova::player
