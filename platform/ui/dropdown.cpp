/*
 * Opens a list by cloning the template and its item, ties each cloned toggle to an option index,
 * and removes the clones again on a pick, a tap on the blocker or a disable. The reference to the
 * cloned list doubles as the open flag, so no separate state has to be kept in step with it. Value
 * changes pass through one setter, which clamps, updates the caption and then tells the listeners.
 * The template itself is only read; the work is done on its copy.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/core/prefab.h"
#include "platform/core/scene_object.h"

namespace platform {

namespace {

// The root canvas above an object (the outermost one).
Canvas* RootCanvas(SceneObject* o) {
  Canvas* found = nullptr;
  for (; o; o = o->parent()) {
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

// Makes an object draw and take taps above its canvas.
void Raise(SceneObject* o, int sortingOrder) {
  Canvas* c = o->GetComponent<Canvas>();
  if (!c) c = o->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  // EventSystem collects hits from the raycasters sitting on canvas objects, so an object given
  // its own canvas gets its own raycaster too.
  if (!o->GetComponent<GraphicRaycaster>()) o->AddComponent<GraphicRaycaster>();
}

// The object among `from` and its descendants whose path leads to `target`,
// mapped into the copy `to` of `from`.
SceneObject* Counterpart(SceneObject* from, SceneObject* to, SceneObject* target) {
  if (!from || !to || !target) return nullptr;
  // Sibling indices are collected from the target upwards and replayed backwards from the copy. A
  // target that is child 1 of child 0 gives {1, 0}, replayed as child(0), then child(1). The copy
  // must therefore still have the original's child order when this runs. A target outside `from`
  // gives null, and `from` itself maps to `to`.
  std::vector<int> path;
  for (SceneObject* o = target; o && o != from; o = o->parent()) {
    if (!o->parent()) return nullptr;
    path.push_back(o->siblingIndex());
  }
  SceneObject* at = to;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (*it >= at->childCount()) return nullptr;
    at = at->child(*it);
  }
  return at;
}

}  // namespace

// The open list, blocker and items are deliberately not copied: they belong to the original, so a
// copy starts closed.
Dropdown::Dropdown(const Dropdown& other)
    : Behaviour(other),
      IPointerClickHandler(other),
      interactable(other.interactable),
      captionText(other.captionText),
      captionImage(other.captionImage),
      templateRect(other.templateRect),
      itemText(other.itemText),
      itemImage(other.itemImage),
      onValueChanged(other.onValueChanged),
      options_(other.options_),
      value_(other.value_) {}

void Dropdown::RemapReferences(const RefRemap& remap) {
  remap.Remap(captionText);
  remap.Remap(captionImage);
  remap.Remap(templateRect);
  remap.Remap(itemText);
  remap.Remap(itemImage);
}

void Dropdown::ClearOptions() {
  options_.clear();
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options_.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
  // With three options a request for 7 becomes 2. Without options the number is stored as given,
  // so a value can be set before the options are added.
  if (!options_.empty()) v = std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
  if (v == value_) return;
  value_ = v;
  // The caption is refreshed before the event, so listeners already see the new option shown.
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options_.size());
  const OptionData none;
  const OptionData& shown = valid ? options_[static_cast<size_t>(value_)] : none;
  if (Text* t = captionText.get(); t && t->text() != shown.text) t->SetText(shown.text);
  if (UiImage* image = captionImage.get()) {
    image->SetSprite(shown.image);
    // The image is switched off when the option has no sprite, which also covers an index outside
    // the options.
    image->SetEnabled(shown.image != nullptr);
  }
}

void Dropdown::OnPointerClick(PointerEvent& /*e*/) {
  if (isExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::Show() {
  if (!interactable || !isActiveAndEnabled() || isExpanded()) return;
  UiRect* tmpl = templateRect.get();
  Text* label = itemText.get();
  if (!tmpl || !label) return;
  SceneObject* tmplObject = tmpl->sceneObject();
  Toggle* itemToggle = nullptr;
  // The item is the nearest object with a Toggle, from the label upwards and strictly below the
  // template's root; a Toggle on the root itself does not count.
  for (SceneObject* o = label->sceneObject(); o && o != tmplObject; o = o->parent()) {
    if ((itemToggle = o->GetComponent<Toggle>())) break;
  }
  if (!itemToggle || !itemToggle->sceneObject()->parent()) return;
  Canvas* root = RootCanvas(sceneObject());
  const int order = root ? root->sortingOrder : 0;

  // A clear full-canvas layer under the list closes it when tapped.
  if (root) {
    SceneObject* blocker = SceneObject::Create("Blocker");
    blocker->SetParent(root->sceneObject(), false);
    UiRect* br = blocker->AddComponent<UiRect>();
    br->SetAnchors({0, 0}, {1, 1});
    br->SetSizeDelta({0, 0});
    Raise(blocker, order + 1);
    blocker->AddComponent<UiImage>()->SetColor(Color::Clear());
    blocker->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });
    blocker_ = Ref<SceneObject>(blocker);
  }

  SceneObject* list = Instantiate(*tmplObject, tmplObject->parent());
  list->name = "Dropdown List";
  // From here on isExpanded() is true, and Hide() can find the list to destroy it.
  list_ = Ref<SceneObject>(list);
  // The list sits one step above the blocker: on a root canvas with order 0 the blocker gets 1 and
  // the list 2, so a tap on an item reaches the item first and a tap beside the list reaches the
  // blocker.
  Raise(list, order + 2);
  // itemText and itemImage point into the template, so their twins in the copy are looked up by
  // position in the tree.
  SceneObject* item = Counterpart(tmplObject, list, itemToggle->sceneObject());
  SceneObject* itemLabel = Counterpart(tmplObject, list, label->sceneObject());
  SceneObject* itemPicture = itemImage.alive() ? Counterpart(tmplObject, list, itemImage->sceneObject()) : nullptr;
  if (!item || !itemLabel) return;
  SceneObject* content = item->parent();
  UiRect* itemRect = RectOf(item);
  const float height = itemRect->rect().height;

  items_.clear();
  for (size_t i = 0; i < options_.size(); ++i) {
    SceneObject* copy = Instantiate(*item, content);
    copy->name = "Item " + std::to_string(i) + ": " + options_[i].text;
    copy->SetActive(true);
    UiRect* r = RectOf(copy);
    // Pinning anchors and pivot to the parent's top edge lets the offset alone place the row: at
    // height 30, item 2 sits at y -60. The horizontal layout stays as the template has it.
    r->SetAnchors({r->anchorMin().x, 1}, {r->anchorMax().x, 1});
    r->SetPivot({r->pivot().x, 1});
    r->SetAnchoredPosition({r->anchoredPosition().x, -height * static_cast<float>(i)});
    if (Text* t = Counterpart(item, copy, itemLabel)->GetComponent<Text>()) t->SetText(options_[i].text);
    if (itemPicture) {
      if (SceneObject* p = Counterpart(item, copy, itemPicture); p && p->GetComponent<UiImage>()) {
        p->GetComponent<UiImage>()->SetSprite(options_[i].image);
        p->GetComponent<UiImage>()->SetEnabled(options_[i].image != nullptr);
      }
    }
    Toggle* t = copy->GetComponent<Toggle>();
    t->SetGroup(nullptr);
    // The state is set before Pick is attached, so marking the current option cannot pick it.
    t->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    const int index = static_cast<int>(i);
    // The new toggle state is ignored, so a change that switches the current option off counts as
    // a pick as well: the value stays the same, no event fires, and the list closes.
    t->onValueChanged.AddListener([this, index](bool) { Pick(index); });
    items_.emplace_back(t);
  }
  // The item served as the pattern for the copies; left active, it would show as an extra row.
  item->SetActive(false);
  // The content holds all the items (a scroll rect in the template scrolls it).
  if (UiRect* cr = content->GetComponent<UiRect>()) {
    cr->SetSizeWithCurrentAnchors(1, height * static_cast<float>(options_.size()));
  }
  list->SetActive(true);
}

void Dropdown::Pick(int index) {
  // Listeners of onValueChanged run while the list is still open; it closes once they return.
  SetValue(index);
  Hide();
}

// May be called while closed, as OnDisable does. Resetting the references makes isExpanded() false
// at once, whenever the destroyed objects actually go.
void Dropdown::Hide() {
  items_.clear();
  if (list_.alive()) list_->Destroy();
  if (blocker_.alive()) blocker_->Destroy();
  list_.reset();
  blocker_.reset();
}

std::vector<Toggle*> Dropdown::items() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& t : items_) {
    if (t.alive() && isExpanded()) out.push_back(t.get());
  }
  return out;
}

}  // namespace platform
