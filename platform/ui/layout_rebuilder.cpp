/*
 * Walks a subtree of scene objects depth first and runs the enabled layout controllers among each
 * object's components. An immediate rebuild marks them dirty first, so that none skips its work as
 * unchanged, and ends by having the rect place itself.
 */
#include "platform/ui/layout_rebuilder.h"

#include "platform/ui/layout_element.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

namespace {

void RunOwn(SceneObject* object, bool ownSize) {
  for (int i = 0; i < object->componentCount(); ++i) {
    Behaviour* b = object->component(i);
    auto* c = dynamic_cast<LayoutController*>(b);
    if (c && b->isActiveAndEnabled() && c->controlsOwnSize() == ownSize) c->SetLayout();
  }
}

void MarkDirty(SceneObject* object) {
  for (int i = 0; i < object->componentCount(); ++i) {
    if (auto* c = dynamic_cast<LayoutController*>(object->component(i))) c->SetLayoutDirty();
  }
  for (int i = 0; i < object->childCount(); ++i) MarkDirty(object->child(i));
}

}  // namespace

void RunLayoutControllers(SceneObject* object) {
  // An inactive object ends the walk for its whole subtree, though MarkDirty still goes through
  // it.
  if (!object || !object->activeInHierarchy()) return;
  for (int i = 0; i < object->childCount(); ++i) RunLayoutControllers(object->child(i));
  // Own size first, so the controllers that arrange children work with the settled size.
  RunOwn(object, true);
  RunOwn(object, false);
}

Status RebuildLayoutNow(UiRect* rect) {
  if (!rect || !rect->sceneObject()) return Status::Fail("layout rebuild: no rect to rebuild");
  SceneObject* object = rect->sceneObject();
  MarkDirty(object);
  RunLayoutControllers(object);
  rect->RebuildLayoutNow();
  return Status::Ok();
}

}  // namespace platform
