/*
 * Builds a list of picture tiles by copying one template tile, and keeps the selection marker in
 * step with the current episode id. SetSeasons empties both containers, picks one by the number of
 * seasons, fills it and records each tile in entries_; SetCurrentEpisode then walks those entries.
 * The id is stored apart from the entries, so the two calls may come in either order. A click
 * travels from the tile's OnClick to the season's onSelect, unless that tile is selected.
 */
#include "app/season_selection_ui.h"

#include "platform/core/prefab.h"
#include "platform/core/routine.h"
#include "platform/gfx/sprite.h"
#include "platform/ui/ui_rect.h"
#include "services/localized_text.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player::ui {

// Copies the same four references that RemapReferences hands to the remap, so a new reference
// member has to be added in both places.
SeasonItemUI::SeasonItemUI(const SeasonItemUI& other)
    : Behaviour(other),
      _titleRect(other._titleRect),
      _selectionRect(other._selectionRect),
      _title(other._title),
      _image(other._image),
      onClick(other.onClick),
      selected_(other.selected_) {}

void SeasonItemUI::RemapReferences(const platform::RefRemap& remap) {
  remap.Remap(_titleRect);
  remap.Remap(_selectionRect);
  remap.Remap(_title);
  remap.Remap(_image);
}

void SeasonItemUI::SetTitle(const std::optional<std::string>& name) {
  // An absent or empty name only hides the title's object; the label keeps its previous text.
  const bool shown = name && !name->empty();
  if (platform::SceneObject* rect = _titleRect.get()) rect->SetActive(shown);
  if (shown && _title) _title->SetText(NoBreakSpaces::Replace(*name));  // wraps only where the layout breaks
}

void SeasonItemUI::SetImage(std::shared_ptr<platform::Texture> texture) {
  // Noted before the black texture is put in, because afterwards the pointer is no longer null and
  // a real picture could not be told from the filler.
  const bool given = texture != nullptr;
  if (!texture) texture = platform::Texture2D::Black();
  platform::UiImage* image = _image.get();
  if (!image) return;
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  // The sprite covers the whole texture: one of 640 by 360 gives the rect {0, 0, 640, 360}.
  image->SetSprite(platform::Sprite::Create(texture, platform::Rect{0, 0, w, h}, {0.5f, 0.5f}, 1.0f));
  image->SetPreserveAspect(given);
}

void SeasonItemUI::SetSelected(bool selected) {
  if (platform::SceneObject* marker = _selectionRect.get()) marker->SetActive(selected);
  selected_ = selected;
}

void SeasonItemUI::OnClick() {
  if (selected_ || !onClick) return;  // the season being read cannot be picked again
  // The local copy keeps the callable alive while it runs, even if the action rebuilds the list or
  // assigns onClick anew.
  auto action = onClick;
  action();
}

void SeasonSelectionUI::Start() {
  EnsureTemplateRoot();
  LocalizedText::Localize(_title.get());
}

// Runs its body once; Start and SetSeasons both call it, so the template is moved away whichever
// comes first.
void SeasonSelectionUI::EnsureTemplateRoot() {
  if (templateRoot_) return;
  platform::SceneObject* root = platform::SceneObject::Create("prototype root");
  root->SetParent(sceneObject()->parent(), false);
  root->SetActive(false);
  templateRoot_ = platform::Ref<platform::SceneObject>(root);
  if (SeasonItemUI* item = _item.get()) {
    item->sceneObject()->SetParent(root, false);
    item->sceneObject()->SetActive(true);  // every copy starts active; the holder hides the template
  }
}

platform::SceneObject* SeasonSelectionUI::ScrollContent() const {
  platform::ScrollRect* scroll = _scroll.get();
  return scroll && scroll->content ? scroll->content->sceneObject() : nullptr;
}

namespace {

void DestroyChildren(platform::SceneObject* parent) {
  if (!parent) return;
  // Deactivated first: destruction completes at the frame's end.
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    platform::SceneObject* child = parent->child(i);
    child->SetActive(false);
    child->Destroy();
  }
}

}  // namespace

// Both containers are emptied because the previous list may have used the other one: going from
// five seasons to three moves the tiles from the scroll view to _content. An absent list leaves
// entries_ present but empty.
void SeasonSelectionUI::SetSeasons(const Seasons& seasons) {
  entries_.emplace();
  EnsureTemplateRoot();
  DestroyChildren(_content.get());
  DestroyChildren(ScrollContent());
  if (!seasons) return;
  platform::SceneObject* parent = nullptr;
  if (seasons->size() >= kScrollFrom) {
    parent = ScrollContent();
    if (_scroll) _scroll->sceneObject()->SetActive(true);
    ScrollTo();
  } else {
    parent = _content.get();
    if (_scroll) _scroll->sceneObject()->SetActive(false);
  }
  SeasonItemUI* item = _item.get();
  if (item && parent) {
    for (const Season& season : *seasons) {
      platform::SceneObject* copy = platform::Instantiate(*item->sceneObject(), parent);
      auto* tile = copy->GetComponent<SeasonItemUI>();
      tile->SetTitle(season.name);
      tile->SetImage(season.image);
      tile->onClick = season.onSelect;
      entries_->push_back(Entry{season.id, platform::Ref<SeasonItemUI>(tile)});
    }
  }
  // This passes the member to a function that assigns it to itself, which std::optional allows.
  SetCurrentEpisode(currentEpisodeId_);  // the marker survives a rebuild
}

// Entries "a" and "b" with the id "b" leave the first unmarked and the second marked; no id, or
// one that matches nothing, clears every marker.
void SeasonSelectionUI::SetCurrentEpisode(const std::optional<std::string>& id) {
  currentEpisodeId_ = id;
  if (!entries_) return;
  for (Entry& entry : *entries_) {
    if (SeasonItemUI* item = entry.item.get()) item->SetSelected(id && entry.id == *id);
  }
}

void SeasonSelectionUI::SetBackVisible(bool visible) {
  if (platform::SceneObject* back = _backBtn.get()) back->SetActive(visible);
}

void SeasonSelectionUI::SetClosable(bool closable) {
  if (platform::SceneObject* close = _closeBtn.get()) close->SetActive(closable);
  closable_ = closable;
}

void SeasonSelectionUI::ScrollTo() {
  // Nothing is lost by returning here, since OnEnable asks for the scroll again when the panel is
  // enabled.
  if (!sceneObject()->activeInHierarchy()) return;
  platform::Ref<platform::ScrollRect> scroll = _scroll;
  // The reference is a parameter and not a capture: parameters are copied into the coroutine's
  // frame, while captures would die with this temporary lambda at the first wait.
  StartRoutine([](platform::Ref<platform::ScrollRect> scroll) -> platform::Routine {
    co_await platform::EndOfFrame{};
    if (platform::ScrollRect* s = scroll.get()) s->SetVerticalNormalizedPosition(1.0f);
  }(scroll));
}

}  // namespace kestrova::player::ui
