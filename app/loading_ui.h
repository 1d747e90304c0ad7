#pragma once
// The loading scene and its app-wide facade.
//
//   LoadingScreenUI   the full-screen loading view: progress bar, size text, version
//   BusyIndicatorUI   the turning spokes of the busy indicator
//   LoadingUI         static facade: the view, the busy indicator (HUD) shown over
//                     other screens during server requests, and the loading
//                     screen's dialogs (messages, the language list)
//   LoadingUIFacade   the facade as the play session's ILoadingUI
//
// The first LoadingUI component created is the one the facade talks to. Until
// its first frame SetVisible/SetHudVisible only record their flags; from then on
// the view is shown and the busy indicator shows only while the view is hidden.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "shop/loading_modal_ui.h"
#include "dialogs/text_label.h"
#include "story_ui/play_session_services.h"

namespace kestrova::player::ui {

class LoadingScreenUI : public platform::Behaviour {
 public:
  platform::Ref<platform::Slider> _progressBar;
  platform::Ref<TextLabel> _dataSize;
  platform::Ref<TextLabel> _version;

  // Showing a view that is already shown keeps its bar and size text as they are.
  void SetVisible(bool visible);
  void SetVersion(const std::optional<std::string>& text);  // none or empty hides the text
  void SetProgress(float fraction);
  void SetDataSize(int loadedKb, int totalKb);

  // "1.5MB / 10MB": kilobytes as megabytes, two decimals rounded half to even.
  static std::string FormatDataSize(int loadedKb, int totalKb);
};

// The busy indicator: spokes round a centre, one lit at a time with a fading
// trail behind it, the lit one moving on by one spoke each `_step` seconds of
// frame time.
class BusyIndicatorUI : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::UiImage>> _spokes;  // clockwise from the top
  platform::Color _color = platform::Color::White();
  float _step = 0.1f;
  float _dimmest = 0.2f;  // alpha of the spokes furthest behind the lit one

  int lit() const { return lit_; }
  // Moves on by dt seconds (Update does so with the frame time).
  void Advance(float dt);

 protected:
  void OnEnable() override;
  void Update() override;
  // The lit spoke moves on once a step.
  platform::WakeTime NextWake() const override {
    if (_spokes.empty() || _step <= 0) return platform::WakeTime::Never();
    return platform::WakeTime::At(platform::Time::time() + std::max(0.0f, _step - time_));
  }

 private:
  void Paint();
  float time_ = 0;
  int lit_ = 0;
};

class LoadingUI : public platform::Behaviour {
 public:
  platform::Ref<LoadingScreenUI> _loadingScreen;
  platform::Ref<LoadingModalUI> _modal;
  platform::Ref<platform::SceneObject> _loadingHUD;

  static void SetVisible(bool visible);
  static void SetHudVisible(bool visible);
  static void SetVersion(const std::optional<std::string>& text);
  static void SetProgress(float fraction);
  static void SetDataSize(int loadedKb, int totalKb);
  static void ShowMessage(std::optional<std::string> caption, std::optional<std::string> message,
                          std::function<void()> onOK);
  static void ShowList(std::optional<std::string> message, std::vector<std::string> options,
                       std::function<void(std::optional<std::string>)> onResult);

  static LoadingUI* instance();
  static bool screenWanted();
  static bool hudWanted();
  static void Reset();  // forgets the instance and both flags (tests)

  bool started() const { return started_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  static void Refresh();
  bool started_ = false;
};

class LoadingUIFacade : public ILoadingUI {
 public:
  void SetHudVisible(bool visible) override { LoadingUI::SetHudVisible(visible); }
};

}  // namespace kestrova::player::ui
