#pragma once
// Layout outside the canvas's own once-per-frame pass.
//
//   RunLayoutControllers(object)  the layout controllers of a subtree, children
//                                 first; on each object those sizing the object
//                                 itself come first (the canvas's pass uses it)
//   RebuildLayoutNow(rect)        marks every controller under the rect dirty,
//                                 runs them and places the rects at once

#include "platform/core/result.h"

namespace platform {

class SceneObject;
class UiRect;

void RunLayoutControllers(SceneObject* object);
Status RebuildLayoutNow(UiRect* rect);

}  // namespace platform
