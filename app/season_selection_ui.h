#pragma once
// SeasonSelectionUI: the list of a story's seasons (episodes) as picture tiles
// made from one template. Up to three tiles sit in _content; four or more go
// into the scroll view, shown from its top. The season being read is marked
// and cannot be picked again; a tap on another runs its onSelect.
// SeasonItemUI is one tile.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/scroll_rect.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

class SeasonItemUI : public platform::Behaviour, public platform::IPointerClickHandler {
 public:
  SeasonItemUI() = default;
  SeasonItemUI(const SeasonItemUI& other);

  platform::Ref<platform::SceneObject> _titleRect;
  platform::Ref<platform::SceneObject> _selectionRect;
  platform::Ref<TextLabel> _title;
  platform::Ref<platform::UiImage> _image;
  std::function<void()> onClick;

  void SetTitle(const std::optional<std::string>& name);  // none or empty hides the title
  void SetImage(std::shared_ptr<platform::Texture> texture);  // none shows black, stretched
  void SetSelected(bool selected);
  bool selected() const { return selected_; }
  void OnClick();
  void OnPointerClick(platform::PointerEvent&) override { OnClick(); }

 protected:
  void RemapReferences(const platform::RefRemap& remap) override;

 private:
  bool selected_ = false;
};

class SeasonSelectionUI : public platform::Behaviour {
 public:
  struct Season {
    std::string id;
    std::optional<std::string> name;
    std::shared_ptr<platform::Texture> image;
    std::function<void()> onSelect;
  };
  using Seasons = std::optional<std::vector<Season>>;
  struct Entry {
    std::string id;
    platform::Ref<SeasonItemUI> item;
  };
  static constexpr size_t kScrollFrom = 4;

  platform::Ref<TextLabel> _title;
  platform::Ref<platform::SceneObject> _content;
  platform::Ref<platform::ScrollRect> _scroll;
  platform::Ref<SeasonItemUI> _item;
  platform::Ref<platform::SceneObject> _backBtn;
  platform::Ref<platform::SceneObject> _closeBtn;

  void SetSeasons(const Seasons& seasons);
  void SetCurrentEpisode(const std::optional<std::string>& id);
  void SetVisible(bool visible) { sceneObject()->SetActive(visible); }
  bool IsVisible() const { return sceneObject()->activeSelf(); }
  void SetBackVisible(bool visible);
  void SetClosable(bool closable);
  bool closable() const { return closable_; }
  // Scrolls to the top at the end of the frame, once the new tiles are laid out.
  void ScrollTo();

  const std::optional<std::vector<Entry>>& entries() const { return entries_; }
  platform::SceneObject* templateRoot() const { return templateRoot_.get(); }

 protected:
  void OnEnable() override { ScrollTo(); }
  void Start() override;

 private:
  void EnsureTemplateRoot();
  platform::SceneObject* ScrollContent() const;

  platform::Ref<platform::SceneObject> templateRoot_;
  std::optional<std::vector<Entry>> entries_;
  std::optional<std::string> currentEpisodeId_;
  bool closable_ = false;
};

}  // namespace kestrova::player::ui
