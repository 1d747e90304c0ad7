/*
 * Joins the parts of the in-game UI behind one root and draws them into a texture on request.
 * Calls are passed on to whichever parts are attached. Backlog changes leave through the
 * OnBacklogVisible handler, which lets the owner react to opening and closing. A capture completes
 * the text, points the canvas at the target, fits it if it stands in the world, renders, and then
 * puts the old target back.
 */
#include "story_ui/game_ui_view.h"

#include <cmath>
#include <memory>

#include "platform/gfx/camera.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::ui {

GameUIView::GameUIView() { instance = this; }

GameUIView::~GameUIView() {
  // A newer view may have taken over the instance already; clearing it without this test would
  // lose that one.
  if (instance == this) instance = nullptr;
}

// Null when no component is attached or when the attached one is not an IGameModal, so callers
// must check.
IGameModal* GameUIView::modal() const { return dynamic_cast<IGameModal*>(_modal.get()); }

void GameUIView::RaiseBacklogVisible(bool visible) {
  // Calls a copy, so the handler may replace or clear OnBacklogVisible while it runs.
  auto handler = OnBacklogVisible;
  if (handler) handler(visible);
}

void GameUIView::ShowBacklog(const std::optional<std::string>& text) {
  BacklogUI* backlog = _backlog.get();
  if (!backlog) {
    platform::Log::Error("GameUIView: no backlog view");
    return;
  }
  // Shown before it is filled, because the list wakes on its first show. This does not raise
  // OnBacklogVisible(true); the button does. A missing text shows as empty.
  backlog->SetVisible(true);
  backlog->UpdateContent(text.value_or(""));
  platform::Ref<GameUIView> self(this);
  backlog->onClose = [self] {
    if (GameUIView* view = self.get()) view->RaiseBacklogVisible(false);
  };
}

// Raises false even if the backlog was hidden already or is not attached, so the handler must
// accept repeats.
void GameUIView::HideBacklog() {
  if (BacklogUI* backlog = _backlog.get()) backlog->SetVisible(false);
  RaiseBacklogVisible(false);
}

void GameUIView::OnBacklogBtn() { RaiseBacklogVisible(true); }

void GameUIView::SetJapaneseLayout(bool on) {
  if (GameTextUI* box = _textBox.get()) box->SetJapaneseLayout(on);
  if (QuestionUI* questions = _questions.get()) questions->japanese = on;
}

int GameUIView::GetCaptureOrder() const {
  platform::Canvas* canvas = _canvas.get();
  platform::Camera* camera = canvas ? canvas->camera() : nullptr;
  // Truncates toward zero: depths 1.9 and 1.2 both give 1, and -0.5 gives 0, the same as having no
  // camera.
  return camera ? static_cast<int>(std::trunc(camera->depth)) : 0;
}

void GameUIView::SetCaptureMode(bool visible) {
  if (platform::SceneObject* object = sceneObject(); object && object->activeSelf() != visible) object->SetActive(visible);
}

std::optional<CanvasFit> GameUIView::ComputeCanvasFit(const platform::CanvasScaler* scaler, glm::vec2 offsetMin,
                                                      glm::vec2 offsetMax, glm::vec2 pivot, glm::vec2 size,
                                                      float orthographicSize, int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  CanvasFit fit;
  if (scaler && scaler->uiScaleMode == platform::ScaleMode::ScaleWithScreenSize) {
    const float refH = scaler->referenceResolution.y;
    // Grows the rect to the reference height and the texture's aspect, splitting the change by the
    // pivot so that point stays put. For a 1080x1920 texture, reference height 1280 and a 600x1000
    // rect with a centred pivot, dx is 120 and dy 280; the corners move out by 60 and 140, and
    // size 5 gives a scale of 10 / 1280.
    const float dx = (w / h) * refH - size.x;
    const float dy = refH - size.y;
    fit.offsetMin = offsetMin + glm::vec2(-dx * pivot.x, -dy * pivot.y);
    fit.offsetMax = offsetMax + glm::vec2(dx * (1 - pivot.x), dy * (1 - pivot.y));
    const float s = 2 * orthographicSize / (size.y + dy);
    fit.scale = glm::vec3(s);
    return fit;
  }
  if (scaler && scaler->uiScaleMode != platform::ScaleMode::ConstantPixelSize) {
    platform::Log::Error("Canvas Scaler mode not supported.");
    return std::nullopt;
  }
  // Here the rect becomes the texture's size divided by the scale factor. A 1080x1920 texture at
  // factor 2 gives 540x960, scaled by 10 / 960 to stand 10 units high.
  const float k = scaler ? 1.0f / scaler->scaleFactor : 1.0f;
  fit.offsetMin = {-w / 2 * k, -h / 2 * k};
  fit.offsetMax = {w / 2 * k, h / 2 * k};
  fit.scale = {10 / (k * h), 10 / (k * h), 0};
  return fit;
}

void GameUIView::FitCanvasToTexture(int width, int height) {
  platform::Canvas* canvas = _canvas.get();
  // The fit divides by the height, so empty sizes stop here.
  if (!canvas || width <= 0 || height <= 0) return;
  platform::SceneObject* object = canvas->sceneObject();
  platform::UiRect* rect = platform::RectOf(object);
  platform::Camera* camera = canvas->camera();
  const auto fit = ComputeCanvasFit(object->GetComponent<platform::CanvasScaler>(), rect->offsetMin(),
                                    rect->offsetMax(), rect->pivot(), rect->size(),
                                    camera ? camera->orthographicSize : 5.0f, width, height);
  if (!fit) return;
  rect->SetOffsetMin(fit->offsetMin);
  rect->SetOffsetMax(fit->offsetMax);
  object->SetLocalScale(fit->scale);
}

void GameUIView::RenderTo(platform::RenderTexture& target) {
  // A capture should hold the whole line, not a half-typed one.
  if (GameTextUI* box = _textBox.get()) box->FinishTyping();
  platform::Canvas* canvas = _canvas.get();
  if (!canvas || !canvas->isActiveAndEnabled()) return;
  // A screen canvas sizes itself to its target on rebuild; one placed in the
  // world is fitted here.
  const std::shared_ptr<platform::RenderTexture> previous = canvas->targetTexture;
  // This pointer shares no ownership of the caller's target, so it must be replaced before the
  // target goes away; the restore below does that.
  canvas->targetTexture = std::shared_ptr<platform::RenderTexture>(std::shared_ptr<void>(), &target);
  if (canvas->sceneObject()->parent()) FitCanvasToTexture(target.width(), target.height());
  canvas->Rebuild();
  if (platform::Camera* camera = canvas->camera()) camera->Render();
  canvas->targetTexture = previous;
  // Lays the canvas out again for its own target, since the capture may have sized it for another.
  canvas->Rebuild();
}

}  // namespace kestrova::player::ui
