#pragma once
// GameUIView: the root of the in-game UI: text box, choice list, dialog
// layer and backlog on one canvas, drawn by the canvas's camera. The last
// view made is GameUIView::instance, which the game UI facade takes once.

#include <functional>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/core/ref.h"
#include "platform/gfx/render_texture.h"
#include "story_ui/backlog_ui.h"
#include "story_ui/experimental.h"
#include "story_ui/game_modal.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/question_ui.h"

namespace kestrova::player::ui {

// Where a capture puts a canvas placed in the world (not a screen root).
struct CanvasFit {
  glm::vec2 offsetMin{0.0f};
  glm::vec2 offsetMax{0.0f};
  glm::vec3 scale{1.0f};
};

class GameUIView : public platform::Behaviour {
 public:
  GameUIView();
  GameUIView(const GameUIView&) = delete;
  ~GameUIView() override;

  platform::Ref<GameTextUI> _textBox;
  platform::Ref<Experimental> _textBoxMargin;
  platform::Ref<QuestionUI> _questions;
  platform::Ref<platform::Behaviour> _modal;  // an IGameModal component
  platform::Ref<BacklogUI> _backlog;
  platform::Ref<platform::Canvas> _canvas;
  std::function<void(bool)> OnBacklogVisible;

  static inline GameUIView* instance = nullptr;

  IGameModal* modal() const;
  void ShowBacklog(const std::optional<std::string>& text);
  void HideBacklog();
  void OnBacklogBtn();
  void SetJapaneseLayout(bool on);
  int GetCaptureOrder() const;
  void SetCaptureMode(bool visible);
  void RenderTo(platform::RenderTexture& target);
  void FitCanvasToTexture(int width, int height);

  // The fit for a canvas rect (offsets, pivot, size) drawn by a camera of
  // that orthographic size; nullopt for a scaler mode a capture cannot fit
  // (logged).
  static std::optional<CanvasFit> ComputeCanvasFit(const platform::CanvasScaler* scaler, glm::vec2 offsetMin,
                                                   glm::vec2 offsetMax, glm::vec2 pivot, glm::vec2 size,
                                                   float orthographicSize, int width, int height);

 private:
  void RaiseBacklogVisible(bool visible);
};

}  // namespace kestrova::player::ui
