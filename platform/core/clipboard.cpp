/*
 * Keeps copied text in process memory and also hands it to SDL's clipboard when that is in use.
 * The choice is made afresh on each call, so starting SDL video changes where GetText and HasText
 * look.
 */
#include "platform/core/clipboard.h"

#include <SDL.h>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace platform {

namespace {

struct State {
  std::string text;
  std::vector<std::string> history;
  bool systemEnabled = true;
};

State& Current() {
  static State state;
  return state;
}

bool UseSystem() { return Current().systemEnabled && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

void Clipboard::SetText(std::string_view text) {
  State& s = Current();
  s.history.emplace_back(text);
  // SDL needs a null-terminated string, which a string_view need not be, so this copy is what gets
  // passed on.
  s.text.assign(text.data(), text.size());
  if (UseSystem() && SDL_SetClipboardText(s.text.c_str()) != 0) {
    Log::Warning(fmt::format("Clipboard: {}", SDL_GetError()));
  }
}

std::string Clipboard::GetText() {
  if (UseSystem()) {
    // SDL allocates this text, so it is copied before SDL_free releases it.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  return Current().text;
}

bool Clipboard::HasText() { return UseSystem() ? SDL_HasClipboardText() == SDL_TRUE : !Current().text.empty(); }

const std::vector<std::string>& Clipboard::history() { return Current().history; }

void Clipboard::Reset() { Current() = State{}; }

void Clipboard::SetSystemEnabled(bool enabled) { Current().systemEnabled = enabled; }

}  // namespace platform
