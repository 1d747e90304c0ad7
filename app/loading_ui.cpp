/*
 * Runs the loading screen, its small busy HUD and its message dialogs behind static calls that can
 * be made from anywhere. What callers want shown is kept in one process-wide state, and Refresh
 * applies it to the registered LoadingUI once that has started, so requests made earlier are not
 * lost. Version, progress and size texts go directly to the screen instead and are dropped when
 * there is none. The busy indicator runs on its own, moving a lit spoke round with the frame time.
 */
#include "app/loading_ui.h"

#include <algorithm>
#include <clocale>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace kestrova::player::ui {

namespace {

struct LoadingState {
  platform::Ref<LoadingUI> instance;
  bool screenWanted = false;
  bool hudWanted = false;
};

// Created on first use, so the static calls work before any LoadingUI exists.
LoadingState& State() {
  static LoadingState state;
  return state;
}

void SetObjectActive(platform::Behaviour* widget, bool active) {
  if (widget && widget->sceneObject()) widget->sceneObject()->SetActive(active);
}

// Shortest round-trip form, no grouping, the locale's decimal separator.
std::string Megabytes(int kb) {
  const double mb = static_cast<double>(static_cast<float>(kb)) * (1.0 / 1024.0);
  // Rounds to two decimals: 1234 KB is 1.205 MB, which becomes 120.5 hundredths, then 121, and
  // prints as 1.21.
  const double rounded = std::nearbyint(mb * 100.0) / 100.0;  // ties to even in the default mode
  std::string text = fmt::format("{}", rounded);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  const std::lconv* conv = std::localeconv();
  const char* separator = conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
  // The separator is swapped last because the trimming above looks for a dot.
  if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

}  // namespace

void LoadingScreenUI::SetVisible(bool visible) {
  // Showing a screen that is already active changes nothing. Refresh repeats the request whenever
  // the HUD flag changes, and without this check the progress bar and size text would vanish in
  // mid-load.
  if (!visible || !sceneObject()->activeSelf()) {
    sceneObject()->SetActive(visible);
    SetObjectActive(_dataSize.get(), false);
    SetObjectActive(_progressBar.get(), false);
  }
}

void LoadingScreenUI::SetVersion(const std::optional<std::string>& text) {
  TextLabel* version = _version.get();
  if (!version) return;
  const bool shown = text && !text->empty();
  version->sceneObject()->SetActive(shown);
  if (shown) version->SetText(*text);
}

// Reveals the bar as well, so progress has to be set after the screen is shown: a fresh showing
// hides the bar again.
void LoadingScreenUI::SetProgress(float fraction) {
  platform::Slider* bar = _progressBar.get();
  if (!bar) return;
  bar->sceneObject()->SetActive(true);
  bar->SetValue(fraction);
}

void LoadingScreenUI::SetDataSize(int loadedKb, int totalKb) {
  TextLabel* size = _dataSize.get();
  if (!size) return;
  size->sceneObject()->SetActive(true);
  size->SetText(FormatDataSize(loadedKb, totalKb));
}

std::string LoadingScreenUI::FormatDataSize(int loadedKb, int totalKb) {
  return Megabytes(loadedKb) + "MB / " + Megabytes(totalKb) + "MB";
}

void BusyIndicatorUI::OnEnable() {
  // Each showing starts at the top.
  time_ = 0;
  lit_ = 0;
  Paint();
}

void BusyIndicatorUI::Update() { Advance(platform::Time::deltaTime()); }

void BusyIndicatorUI::Advance(float dt) {
  const int count = static_cast<int>(_spokes.size());
  // Guards the division by _step and the modulo by count below.
  if (count == 0 || _step <= 0) return;
  time_ += dt;
  // Several steps can pass in one frame: with a step of 0.1, a time of 0.25 moves the light by 2
  // and keeps 0.05. The small addition counts a step that float rounding left just short.
  const int steps = static_cast<int>(std::floor(time_ / _step + 1e-4f));
  if (steps == 0) return;
  time_ -= static_cast<float>(steps) * _step;
  lit_ = (lit_ + steps) % count;
  Paint();
}

void BusyIndicatorUI::Paint() {
  const int count = static_cast<int>(_spokes.size());
  // At least 1, so a single spoke does not divide by zero.
  const float trail = static_cast<float>(std::max(count - 1, 1));
  for (int i = 0; i < count; ++i) {
    platform::UiImage* spoke = _spokes[static_cast<size_t>(i)].get();
    if (!spoke) continue;
    // Counts how many steps ago the spoke was lit: with 8 spokes and spoke 2 lit, spoke 1 is 1
    // behind and spoke 3 is 7 behind, which gives it the full _dimmest factor.
    const int behind = (lit_ - i + count) % count;
    platform::Color c = _color;
    c.a = _color.a * (1.0f - (1.0f - _dimmest) * static_cast<float>(behind) / trail);
    spoke->SetColor(c);
  }
}

void LoadingUI::Awake() {
  // The first one stays the facade's, whatever loads later.
  if (!State().instance) State().instance = platform::Ref<LoadingUI>(this);
}

void LoadingUI::Start() {
  if (State().instance.get() != this) return;
  started_ = true;
  SetVersion(platform::Application::version());
  // Asks for the screen itself, overriding an earlier request to hide it; an earlier HUD request
  // takes effect here too.
  SetVisible(true);
}

void LoadingUI::Refresh() {
  LoadingUI* self = instance();
  if (!self || !self->started_) return;  // the flags take effect on the first frame
  const LoadingState& s = State();
  if (LoadingScreenUI* screen = self->_loadingScreen.get()) screen->SetVisible(s.screenWanted);
  // The full screen takes precedence over the HUD, whose flag is kept, so the HUD appears once the
  // screen goes if it is still wanted.
  if (platform::SceneObject* hud = self->_loadingHUD.get()) hud->SetActive(s.hudWanted && !s.screenWanted);
}

void LoadingUI::SetVisible(bool visible) {
  State().screenWanted = visible;
  Refresh();
}

void LoadingUI::SetHudVisible(bool visible) {
  State().hudWanted = visible;
  Refresh();
}

void LoadingUI::SetVersion(const std::optional<std::string>& text) {
  if (LoadingUI* self = instance(); self && self->_loadingScreen) self->_loadingScreen->SetVersion(text);
}

void LoadingUI::SetProgress(float fraction) {
  if (LoadingUI* self = instance(); self && self->_loadingScreen) self->_loadingScreen->SetProgress(fraction);
}

void LoadingUI::SetDataSize(int loadedKb, int totalKb) {
  if (LoadingUI* self = instance(); self && self->_loadingScreen)
    self->_loadingScreen->SetDataSize(loadedKb, totalKb);
}

void LoadingUI::ShowMessage(std::optional<std::string> caption, std::optional<std::string> message,
                            std::function<void()> onOK) {
  LoadingUI* self = instance();
  // Without a dialog to show, the text is only logged and onOK is never called.
  if (!self || !self->_modal) {
    platform::Log::Error("LoadingUI: no loading screen, message not shown: " + message.value_or(""));
    return;
  }
  self->_modal->ShowMessage(std::move(caption), std::move(message), std::move(onOK));
}

void LoadingUI::ShowList(std::optional<std::string> message, std::vector<std::string> options,
                         std::function<void(std::optional<std::string>)> onResult) {
  LoadingUI* self = instance();
  if (!self || !self->_modal) {
    platform::Log::Error("LoadingUI: no loading screen, list not shown: " + message.value_or(""));
    return;
  }
  self->_modal->ShowList(std::move(message), std::move(options), std::move(onResult));
}

LoadingUI* LoadingUI::instance() { return State().instance.get(); }
bool LoadingUI::screenWanted() { return State().screenWanted; }
bool LoadingUI::hudWanted() { return State().hudWanted; }
// Forgets the registered instance and both flags but leaves the widgets as they are.
void LoadingUI::Reset() { State() = LoadingState{}; }

}  // namespace kestrova::player::ui
