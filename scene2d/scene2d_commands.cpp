// The scene commands: each becomes events and lerps on the segment's
// timeline at its start time; the steps find their object when they run.

#include <cfloat>
#include <cmath>

#include "engine/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "scene2d/anchor_node.h"
#include "scene2d/object_transition_shaders.h"
#include "scene2d/scene2d.h"
#include "scene2d/scene_imposter.h"

namespace kestrova::player {

namespace cmd = commands::scene2d;

namespace {

// Commands timed at or below this get a single event; longer ones get a lerp, often with a closing
// event that stores the end state.
constexpr float kInstant = 0.001f;

// Gives null when the command is of another type, which the if-chains below use to pick their
// branch. A base type matches its derived ones too: MoveObject takes both MoveObjectXY and
// MoveObjectID. The result shares ownership, so a closure that captures it keeps the command alive
// until the timeline drops the closure.
template <typename T>
std::shared_ptr<T> As(const CommandPtr& command) {
  return std::dynamic_pointer_cast<T>(command);
}

// Does not clamp t; the colour steps clamp it first so that an overshoot cannot push channels past
// the two end colours.
platform::Color Lerp(const platform::Color& a, const platform::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// One bad float from a story file would otherwise stick for good: the next
// timed move starts from it. Such a target is refused, once with a warning per
// command, and the last good value stays.
template <typename T>
bool Finite(const T& target, const char* what, const std::optional<std::string>& id, bool& warned) {
  // NaN and both infinities fail this test. T may be an object target or a camera view, as long as
  // it has x, y and scale.
  if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.scale)) return true;
  if (!warned) {
    warned = true;
    platform::Log::Warning(std::string("Scene2D: ") + what + " " + id.value_or("") +
                           " has a target that is not a finite number; it is ignored");
  }
  return false;
}

}  // namespace

// Returns false until both description tables are there, and also when neither group knows the
// command. The lookup is remembered before those checks, because LiveUpdateDescriptions later
// compares it with the engine's resource set.
bool Scene2D::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  currentLookup = &lookup;
  if (!layerDescriptions || !descriptions || !command) return false;
  return ApplyObjectCommand(timeline, command, lookup) || ApplyCameraCommand(timeline, command, lookup);
}

// Only schedules work: the bodies run later, so an object that does not exist yet at this point is
// no error. Each body looks its object up again by ID and does nothing if it is missing. Returns
// false for a command of another kind, so that Apply goes on to the camera commands.
bool Scene2D::ApplyObjectCommand(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  // The closures hold a raw `this` and may stay on the timeline after the module is gone. A weak
  // pointer does not keep alive_ going, so its expiry tells them that the module was destroyed.
  std::weak_ptr<bool> alive = alive_;
  // Kept as a raw pointer by the closures that create nodes, and not covered by the alive check:
  // the lookup has to outlive the events scheduled with it.
  IResourceLookup* look = &lookup;
  // Runs `body` only while the module lives.
  auto guarded = [alive](auto body) {
    return [alive, body](float t) {
      if (!alive.expired()) body(t);
    };
  };

  if (auto c = As<cmd::AddObject>(command)) {
    timeline.AddEvent(c->id, c->condition.value_or(""), c->startTime, guarded([this, c, look](float) {
      SceneObject* object = FindObject(c->objectID);
      if (!object) return;
      auto d = FindDescription(c->descriptionID);
      if (!d) {
        platform::Log::Warning("Scene2D: no description " + c->descriptionID.value_or("(null)") + " for object " +
                               c->objectID.value_or(""));
        // The object still gets a description, so the code below and later commands for it have
        // something to work with.
        d = std::make_shared<PlaceholderDescription>(c->descriptionID);
      }
      // Compares pointers, not contents. Adding an object again with the same description instance
      // keeps its nodes, while a replaced table entry counts as different and clears the old ones
      // first.
      if (d != object->description) {
        object->Destroy();
        object->description = d;
      }
      object->node->SetVisible(true);
      object->node->ResetTransform();
      // A later timed move starts from lastMove, so it has to be reset together with the
      // transform; otherwise that move would jump back to where the object stood before.
      object->lastMove = cmd::MoveObjectXY{};
      // The key is the current number of entries, for example 5 with five objects in the table.
      // PushObjectFront uses the same value. The new key has no effect until UpdateDrawOrder runs.
      object->orderKey = static_cast<int32_t>(objects->size());
      UpdateDrawOrder();
      // Cleared before the nodes are created, so that variables from an earlier appearance cannot
      // influence the new nodes.
      object->variables.clear();
      CreateNodes(*look, object->description, object->node, object->variables);
      UpdateZORder(object->node, _objectZSpacing);
      // Current and base values are set together. Timed colour changes start from the base, so a
      // stale base would bring the old tint back with the next one.
      object->color = object->baseColor = platform::Color::White();
      object->saturation = object->baseSaturation = 1.0f;
      // Has to follow CreateNodes, so that the newly made nodes receive the tint as well.
      ApplyLayerColorsToObject(*object);
      object->node->SetVariables(object->variables);
      object->clickNextID.reset();
    }));
    return true;
  }
  if (auto c = As<cmd::SetObjectVars>(command)) {
    timeline.AddEvent(c->id, c->startTime, guarded([this, c, look](float) {
      SceneObject* object = FindObject(c->objectID);
      if (!object) return;
      // Merges into the existing set: a variable not named here keeps its value. With pose=a and
      // hat=b stored, a command with pose=c leaves pose=c and hat=b.
      for (const auto& [k, v] : c->variables) object->variables[k] = v;
      object->node->SetVariables(object->variables);
      // New variable values can call for nodes that do not exist yet, so creation runs again,
      // followed by depth and colour for whatever was added.
      CreateNodes(*look, object->description, object->node, object->variables);
      UpdateZORder(object->node, _objectZSpacing);
      ApplyLayerColorsToObject(*object);
    }));
    return true;
  }
  // Hides the object but keeps its table entry, nodes and variables. A later AddObject with the
  // same description instance can therefore show it again without destroying the nodes.
  if (auto c = As<cmd::RemoveObject>(command)) {
    timeline.AddEvent(c->id, c->startTime, guarded([this, c](float) {
      if (SceneObject* object = FindObject(c->objectID)) object->node->SetVisible(false);
    }));
    return true;
  }
  if (auto c = As<cmd::MoveObject>(command)) {
    // Shared by the steps and the closing event of this command, so a bad target is reported once
    // and not on each frame.
    auto warned = std::make_shared<bool>(false);
    if (c->time <= kInstant) {
      timeline.AddEvent(c->id, c->startTime, guarded([this, c, warned](float) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        // Resolved when the event runs, so a target given by ID is read at its position of that
        // moment.
        const auto target = ResolveObjectTarget(*c);
        if (!Finite(target, "object move of", c->objectID, *warned)) return;
        object->node->SetPosition({target.x, target.y});
        object->node->SetScale(target.scale);
        object->lastMove = target;
      }));
    } else {
      // Each step blends from lastMove, which stays fixed during the move, to the freshly resolved
      // target. From x=100 to x=300, t=0.5 gives 200. If a step stored its own result in lastMove,
      // the next one would start from there and the easing curve would be lost. A moving target is
      // tracked, since it is resolved again on each step.
      timeline.AddLerp(c->id, c->startTime, c->time, c->easing, guarded([this, c, warned](float t) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        const auto target = ResolveObjectTarget(*c);
        if (!Finite(target, "object move of", c->objectID, *warned)) return;
        const auto from = object->lastMove.value_or(cmd::MoveObjectXY{});
        object->node->SetPosition({from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t});
        object->node->SetScale(from.scale + (target.scale - from.scale) * t);
      }));
      // Stores the end point as the start of the next move. It does not move the node itself; that
      // is the work of the steps above.
      timeline.AddEvent(std::nullopt, c->startTime + c->time, guarded([this, c, warned](float) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        const auto target = ResolveObjectTarget(*c);
        if (Finite(target, "object move of", c->objectID, *warned)) object->lastMove = target;
      }));
    }
    return true;
  }
  if (auto c = As<cmd::FollowObject>(command)) {
    // A MoveObjectID built just for ResolveObjectTarget, so that following and moving to an object
    // share the same anchor rules. It is not put on the timeline.
    auto target = std::make_shared<cmd::MoveObjectID>();
    target->objectID = c->objectID;
    target->targetID = c->targetID;
    target->anchor = c->anchor;
    auto warned = std::make_shared<bool>(false);
    // Ignores t and places the object straight on its target. lastMove is updated on each step, so
    // a timed move after the follow starts from where the object really is.
    timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c, target, warned](float) {
      SceneObject* object = FindObject(c->objectID);
      if (!object) return;
      const auto to = ResolveObjectTarget(*target);
      if (!Finite(to, "object follow of", c->objectID, *warned)) return;
      object->node->SetPosition({to.x, to.y});
      object->node->SetScale(to.scale);
      object->lastMove = to;
    }), 1);
    return true;
  }
  // A toggle relative to the current state: two flips bring the object back to its first
  // orientation.
  if (auto c = As<cmd::FlipObject>(command)) {
    timeline.AddEvent(c->id, c->startTime, guarded([this, c](float) {
      if (SceneObject* object = FindObject(c->objectID)) object->node->SetFlipped(!object->node->flipped);
    }));
    return true;
  }
  if (auto c = As<cmd::PushObjectFront>(command)) {
    timeline.AddEvent(c->id, c->startTime, guarded([this, c](float) {
      SceneObject* object = FindObject(c->objectID);
      if (!object) return;
      object->orderKey = static_cast<int32_t>(objects->size());
      UpdateDrawOrder();
    }));
    return true;
  }
  if (auto c = As<cmd::SetObjectColor>(command)) {
    const platform::Color target{c->r, c->g, c->b, 1.0f};
    const float sat = c->saturation;
    if (c->time <= kInstant) {
      timeline.AddEvent(c->id, c->startTime, guarded([this, c, target, sat](float) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        // The base has to move along with the current colour, or the next timed change would start
        // from the colour before this one.
        object->color = object->baseColor = target;
        object->saturation = object->baseSaturation = sat;
        ApplyLayerColorsToObject(*object);
      }));
    } else {
      // Blends from the base values, which stay unchanged until the closing event. With a base
      // saturation of 1 and a target of 0, t=0.25 gives 0.75. The layer colours are applied again
      // on each step because the object's own colour is only one part of the result.
      timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c, target, sat](float t) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        t = std::clamp(t, 0.0f, 1.0f);
        object->color = Lerp(object->baseColor, target, t);
        object->saturation = object->baseSaturation + (sat - object->baseSaturation) * t;
        ApplyLayerColorsToObject(*object);
      }));
      // Makes the target the new base for later changes. The visible colour is left to the steps.
      timeline.AddEvent(std::nullopt, c->startTime + c->time, guarded([this, c, target, sat](float) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        object->baseColor = target;
        object->baseSaturation = sat;
      }));
    }
    return true;
  }
  // Flip and the Pop types move or scale the node itself. The other types hide the node and show
  // an imposter drawn with a shader material in its place.
  if (auto c = As<cmd::ObjectTransition>(command)) {
    using Type = cmd::ObjectTransition::Type;
    const bool out = c->outTransition;
    if (c->time < kInstant) {
      timeline.AddEvent(c->id, c->startTime, guarded([this, c, out](float) {
        if (SceneObject* object = FindObject(c->objectID)) object->node->SetVisible(!out);
      }));
      return true;
    }
    // Progress 1 means fully shown. An out transition runs the same effect backwards: t=0.25
    // becomes 0.75.
    auto progress = [out](float t) { return out ? 1.0f - t : t; };
    const Type type = c->type;
    const bool transform = type == Type::Flip || type == Type::PopBottom || type == Type::PopLeft ||
                           type == Type::PopRight;
    if (transform) {
      // The node may be hidden before an in transition, so it has to be shown before the first
      // step changes it.
      timeline.AddEvent(c->id, c->startTime, guarded([this, c](float) {
        if (SceneObject* object = FindObject(c->objectID)) object->node->SetVisible(true);
      }));
      timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c, type, progress](float t) {
        SceneObject* object = FindObject(c->objectID);
        if (!object) return;
        const float p = progress(t);
        SceneObjectNode& node = *object->node;
        switch (type) {
          case Type::Flip:
            // Only x is scaled, along a quarter sine wave: p=0 gives 0, p=0.5 about 0.71 and p=1
            // the full width. The y part is read back so that it keeps its value.
            node.SetExtraScale({std::sin(std::fabs(p) * 3.14159265f / 2.0f), node.GetExtraScale().y});
            break;
          case Type::PopBottom:
            // At p=0 the object is shifted down by its own height; at p=1 the shift is zero and it
            // is at its normal place.
            PopObject(*object, {0.0f, p - 1.0f}, {0.0f, 0.0f});
            break;
          case Type::PopLeft:
            // The object's x is added to its width, so at p=0 it ends up one width to the left of
            // x=0, wherever it stands on the canvas.
            PopObject(*object, {p - 1.0f, 0.0f}, {node.position.x, 0.0f});
            break;
          default:
            // PopRight. The distance to the right edge plus the width puts the object one width
            // past that edge at p=0. On a 1920 canvas with the object at x=1500, that is 420 plus
            // its width.
            PopObject(*object, {1.0f - p, 0.0f}, {static_cast<float>(canvasWidth) - node.position.x, 0.0f});
            break;
        }
      }));
      if (out) {
        timeline.AddEvent(c->id, c->startTime + c->time, guarded([this, c](float) {
          if (SceneObject* object = FindObject(c->objectID)) object->node->SetVisible(true);
        }));
      }
      return true;
    }
    std::shared_ptr<platform::Material> material;
    // Must come before CreateMaterial, which also caches a failed lookup: a shader registered
    // after that would not be found while the cache lives.
    object_transition_shaders::Register();
    if (type == Type::Blur) {
      material = CreateMaterial(object_transition_shaders::kBlur);
    } else if (type == Type::WipeBottom || type == Type::WipeLeft || type == Type::WipeRight) {
      material = CreateMaterial(object_transition_shaders::kWipe);
      if (material) {
        // The built-in wipe shader serves three transitions; this vector tells them apart.
        const glm::vec4 direction = type == Type::WipeBottom ? glm::vec4(0, 1, 0, 0)
                                    : type == Type::WipeLeft ? glm::vec4(1, 0, 0, 0)
                                                             : glm::vec4(-1, 0, 0, 0);
        material->SetVector("_direction", direction);
      }
    }
    // Without a fade shader of the scene's own, the built-in one: a material
    // with no shader draws the fallback's solid magenta.
    if (!material && _objectFadeShader) material = platform::Material::Create(_objectFadeShader);
    if (!material) material = CreateMaterial(object_transition_shaders::kFade);
    // An imposter left from an earlier transition is dropped first. The node is visible while the
    // new imposter is built from it, then hidden so that the two are not shown together.
    timeline.AddEvent(c->id, c->startTime, guarded([this, c, material](float) {
      SceneObject* object = FindObject(c->objectID);
      if (!object) return;
      object->DestroyImposter();
      object->node->SetVisible(true);
      object->imposter = std::make_unique<SceneImposter>(c->objectID.value_or(""), *object, material,
                                                         _imposterRenderCamera.get());
      object->node->SetVisible(false);
    }));
    // Without an imposter, for example when it was dropped in the meantime, the step does nothing.
    timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c, progress](float t) {
      SceneObject* object = FindObject(c->objectID);
      if (object && object->imposter) object->imposter->SetProgress(progress(t));
    }));
    // Swaps the imposter back for the node. After an in transition the node is shown again; after
    // an out transition it stays hidden as the start event left it. If the imposter is already
    // gone, visibility is left alone.
    timeline.AddEvent(c->id, c->startTime + c->time, guarded([this, c, out](float) {
      SceneObject* object = FindObject(c->objectID);
      if (!object || !object->imposter) return;
      object->DestroyImposter();
      if (!out) object->node->SetVisible(true);
    }));
    return true;
  }
  // The timed form passes the progress of the lerp to the node; the instant form passes -1, which
  // lies outside the range of a normal progress value.
  if (auto c = As<cmd::AnimateObject>(command)) {
    if (c->time <= kInstant) {
      timeline.AddEvent(c->id, c->startTime, guarded([this, c](float) {
        if (SceneObject* object = FindObject(c->objectID)) object->node->Animate(c->animation.value_or(""), -1.0f);
      }));
    } else {
      timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c](float t) {
        if (SceneObject* object = FindObject(c->objectID)) object->node->Animate(c->animation.value_or(""), t);
      }));
    }
    return true;
  }
  // AddObject clears this ID, so the command has to run after the object was added, and again if
  // it is added anew.
  if (auto c = As<cmd::SetObjectClickable>(command)) {
    timeline.AddEvent(c->id, c->startTime, guarded([this, c](float) {
      if (SceneObject* object = FindObject(c->objectID)) object->clickNextID = c->nextID;
    }));
    return true;
  }
  return false;
}

bool Scene2D::ApplyCameraCommand(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  IResourceLookup* look = &lookup;
  std::weak_ptr<bool> alive = alive_;
  auto guarded = [alive](auto body) {
    return [alive, body](float t) {
      if (!alive.expired()) body(t);
    };
  };
  // Looks the layers up when a step runs, not when the command is applied. Unknown names are
  // skipped, and a name listed twice still yields its layer once, because the loop goes over the
  // layers and not over the names.
  auto namedLayers = [this](const std::vector<std::string>& names) {
    std::vector<SceneLayer*> out;
    for (auto& layer : layers) {
      if (std::find(names.begin(), names.end(), layer->Name) != names.end()) out.push_back(layer.get());
    }
    return out;
  };

  if (auto c = As<cmd::MoveCamera>(command)) {
    auto warned = std::make_shared<bool>(false);
    if (c->time <= kInstant) {
      timeline.AddEvent(c->id, c->startTime, guarded([this, c, warned](float) {
        const auto view = ResolveCameraTarget(*c);
        if (!Finite(view, "camera move", c->id, *warned)) return;
        // cameraView holds the camera's resting view and is where the next timed move begins, so
        // it is set along with the camera.
        SetCameraView({view.x, view.y}, view.scale);
        cameraView = view;
      }));
    } else {
      // A move towards an object uses the same order value as CameraFollow, since its view depends
      // on where that object is. A move to fixed coordinates depends on no object and gets 0.
      const int32_t order = dynamic_cast<cmd::MoveCameraID*>(c.get()) ? 16 : 0;
      // The start is read from cameraView, which no step of this move changes; the closing event
      // below stores the end view there.
      timeline.AddLerp(c->id, c->startTime, c->time, c->easing, guarded([this, c, warned](float t) {
        const auto view = ResolveCameraTarget(*c);
        if (!Finite(view, "camera move", c->id, *warned)) return;
        LerpCameraView({cameraView.x, cameraView.y}, cameraView.scale, {view.x, view.y}, view.scale, t);
      }), order);
      timeline.AddEvent(std::nullopt, c->startTime + c->time, guarded([this, c, warned](float) {
        const auto view = ResolveCameraTarget(*c);
        if (Finite(view, "camera move", c->id, *warned)) cameraView = view;
      }));
    }
    return true;
  }
  if (auto c = As<cmd::CameraFollow>(command)) {
    auto target = std::make_shared<cmd::MoveCameraID>();
    target->targetID = c->targetID;
    target->anchor = c->anchor;
    auto warned = std::make_shared<bool>(false);
    // No blending: the camera takes the target's view at once on each step. Writing cameraView
    // each time lets a later timed move start from the last followed view.
    timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c, target, warned](float) {
      const auto view = ResolveCameraTarget(*target);
      if (!Finite(view, "camera follow", c->id, *warned)) return;
      SetCameraView({view.x, view.y}, view.scale);
      cameraView = view;
    }), 16);
    return true;
  }
  if (auto c = As<cmd::ShakeCamera>(command)) {
    // Picks a new random offset on each step and lets it fade out linearly. With amountX 20, the
    // offset is at most 20 at t=0 and at most 5 at t=0.75. ShakeLayers adds to the applied camera
    // position, so the order value is above the 16 used for tracking an object.
    timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c](float t) {
      if (!sceneCamera) return;
      const float ax = platform::Random::Range(-c->amountX, c->amountX);
      const float ay = platform::Random::Range(-c->amountY, c->amountY);
      sceneCamera->ShakeLayers(c->layers, {(1.0f - t) * ax, (1.0f - t) * ay});
    }), 17);
    return true;
  }
  if (auto c = As<cmd::CameraColor>(command)) {
    const platform::Color target{c->r, c->g, c->b, 1.0f};
    const float sat = c->saturation;
    if (c->time <= kInstant) {
      // Works like SetObjectColor, but on whole layers; ApplyLayerColorToObjects then passes the
      // new tint on to the objects.
      timeline.AddEvent(c->id, c->startTime, guarded([this, c, target, sat, namedLayers](float) {
        for (SceneLayer* layer : namedLayers(c->layers)) {
          layer->color = layer->baseColor = target;
          layer->saturation = layer->baseSaturation = sat;
          ApplyLayerColorToObjects(*layer);
        }
      }));
    } else {
      timeline.AddLerp(c->id, c->startTime, c->time, guarded([this, c, target, sat, namedLayers](float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        for (SceneLayer* layer : namedLayers(c->layers)) {
          layer->color = Lerp(layer->baseColor, target, t);
          layer->saturation = layer->baseSaturation + (sat - layer->baseSaturation) * t;
          ApplyLayerColorToObjects(*layer);
        }
      }));
      // Until this runs the layers keep their old base, so that the steps above have a fixed start
      // to blend from.
      timeline.AddEvent(std::nullopt, c->startTime + c->time, guarded([c, target, sat, namedLayers](float) {
        for (SceneLayer* layer : namedLayers(c->layers)) {
          layer->baseColor = target;
          layer->baseSaturation = sat;
        }
      }));
    }
    return true;
  }
  if (auto c = As<cmd::Particles>(command)) {
    // Made once per applied command and captured, so if the event runs again it finds the existing
    // entry and adds no second object.
    const std::string id = "particle_" + Command::NewId();
    timeline.AddEvent(c->id, c->startTime, guarded([this, c, id, look](float) {
      if (!objects || objects->Find(id) || !effects_) return;
      // Checked before the object is added, so a missing bundle leaves no empty entry in the
      // table.
      if (!effects_->HasParticleBundle(*look, *c)) return;
      SceneObject* object = objects->Add(id, std::make_unique<SceneObject>(id, sceneCamera.get()));
      platform::SceneObject* anchor = object->node->GetOrAdd(c->layer.value_or(""));
      if (!anchor) return;
      if (!effects_->StartParticles(*look, *c, id, object->node, anchor)) return;
      object->orderKey = static_cast<int32_t>(objects->size());
      UpdateDrawOrder();
    }));
    return true;
  }
  if (auto c = As<cmd::Video>(command)) {
    const std::string id = "video_" + Command::NewId();
    timeline.AddEvent(c->id, c->startTime, guarded([this, c, id, look](float) {
      if (!objects || objects->Find(id)) return;
      SceneObject* object = objects->Add(id, std::make_unique<SceneObject>(id, sceneCamera.get()));
      if (!object->node->GetOrAdd(c->layer.value_or("")) || !effects_) return;
      auto description = effects_->VideoDescription(*c, static_cast<float>(canvasWidth / 2), 0.0f, 0.0f,
                                                    static_cast<float>(canvasHeight));
      // Videos have no story variables, so the nodes are created with an empty set.
      CreateNodes(*look, description, object->node, scene2d::Variables{});
      UpdateZORder(object->node, _objectZSpacing);
      object->orderKey = static_cast<int32_t>(objects->size());
      UpdateDrawOrder();
    }));
    return true;
  }
  return false;
}

// Turns both kinds of move into plain coordinates. An XY move is returned as it is. An ID move
// takes the named anchor of the target object, or the object's own position and scale if there is
// no such anchor. If the target itself is missing, a default MoveObjectXY comes back.
cmd::MoveObjectXY Scene2D::ResolveObjectTarget(const cmd::MoveObject& command) {
  if (auto* xy = dynamic_cast<const cmd::MoveObjectXY*>(&command)) return *xy;
  cmd::MoveObjectXY result;
  auto* byId = dynamic_cast<const cmd::MoveObjectID*>(&command);
  if (!byId) return result;
  SceneObject* target = FindObject(byId->targetID);
  if (!target || !target->node) return result;
  SceneObjectNode* root = target->node;
  auto* anchor = dynamic_cast<AnchorNodeInstance*>(root->FindNode(byId->anchor));
  if (anchor && root->parent) {
    if (auto* t = root->parent->GetAnchor(anchor->GetLayer())) {
      const glm::vec2 world = anchor->GetAnchorPosition();
      // The anchor's world position is brought into the space of its layer's anchor under the
      // parent. This takes the camera's current offset and zoom out of the result, which would
      // otherwise shift the moved object.
      const glm::vec3 local = t->WorldToLocal({world.x, world.y, 0.0f});
      result.x = local.x;
      result.y = local.y;
      result.scale = root->GetScale() * anchor->GetScale();
      return result;
    }
  }
  result.x = root->position.x;
  result.y = root->position.y;
  result.scale = root->GetScale();
  return result;
}

// The camera counterpart of ResolveObjectTarget. A view of 0,0 is centred on the canvas, so half
// the canvas size is subtracted: on a 1920 canvas, a target at x=1200 gives a view x of 240.
Scene2D::MoveCameraXY Scene2D::ResolveCameraTarget(const cmd::MoveCamera& command) {
  if (auto* xy = dynamic_cast<const cmd::MoveCameraXY*>(&command)) return *xy;
  MoveCameraXY view;
  auto* byId = dynamic_cast<const cmd::MoveCameraID*>(&command);
  if (!byId) return view;
  SceneObject* target = FindObject(byId->targetID);
  if (!target || !target->node) return view;
  SceneObjectNode* root = target->node;
  const float w = static_cast<float>(canvasWidth), h = static_cast<float>(canvasHeight);
  auto* anchor = dynamic_cast<AnchorNodeInstance*>(root->FindNode(byId->anchor));
  if (anchor && root->parent) {
    if (auto* t = root->parent->GetAnchor(anchor->GetLayer())) {
      const glm::vec2 world = anchor->GetAnchorPosition();
      const glm::vec3 p = t->WorldToLocal({world.x, world.y, 0.0f});
      view.x = p.x - w / 2.0f;
      view.y = p.y - h / 2.0f;
      // Dividing by the layer's total scale removes the zoom already in effect, so that a follow
      // does not feed its own zoom back into the next step. The absolute value drops a mirrored
      // sign, which SetCameraView would refuse as a negative scale. A division by zero gives a
      // value that Finite rejects.
      view.scale = std::fabs(anchor->GetAnchorScale() / t->lossyScale().x);
      return view;
    }
  }
  view.x = root->position.x - w / 2.0f;
  view.y = root->position.y - h / 2.0f;
  view.scale = root->GetScale();
  return view;
}

// Turns a view into the camera node's transform so that the view's centre lands in the middle of
// the canvas. With w=1920, s=2 and p.x=240, c is -0.5 and the position is -960-480=-1440; canvas
// x=1200 then lands at 1200*2-1440=960.
void Scene2D::SetCameraView(glm::vec2 p, float s) {
  // Written as a negated comparison so that a NaN scale is refused too, along with zero and
  // negative ones.
  if (!(s >= FLT_MIN) || !std::isfinite(s) || !std::isfinite(p.x) || !std::isfinite(p.y) || !sceneCamera) return;
  const float c = (1.0f - s) / 2.0f;
  const float w = static_cast<float>(canvasWidth), h = static_cast<float>(canvasHeight);
  sceneCamera->SetPosition({c * w - p.x * s, c * h - p.y * s});
  sceneCamera->SetScale(s);
}

void Scene2D::LerpCameraView(glm::vec2 p0, float s0, glm::vec2 p1, float s1, float t) {
  // The logarithms below need positive scales; the negated form also catches NaN.
  if (!(s0 >= FLT_MIN) || !(s1 >= FLT_MIN) || !sceneCamera) return;
  float s;
  glm::vec2 p;
  // For nearly equal scales the other branch would divide by a difference close to zero, so both
  // values are blended linearly.
  if (std::fabs(s0 - s1) < 0.01f) {
    s = s0 + (s1 - s0) * t;
    p = p0 + (p1 - p0) * t;
  } else {
    // Blends the logarithm of the scale, so the zoom changes by equal factors in equal times. From
    // 1 to 4, t=0.5 gives 2 and not 2.5.
    const float l0 = std::log10(s0), l1 = std::log10(s1);
    s = std::pow(10.0f, l0 + (l1 - l0) * t);
    // d runs from s1 back to s0, which takes u from 0 to 1. From scale 1 to 4 at t=0.5, d is 2 and
    // u is 2/3. This makes p*s linear in s, so the picture zooms around one fixed point; a plain
    // blend of p would let it drift.
    const float d = std::pow(10.0f, l1 + (l0 - l1) * t);
    const float u = (s1 - d) / (s1 - s0);
    p = p0 + (p1 - p0) * u;
  }
  // Same conversion as in SetCameraView; the two must stay in step or the camera would jump when a
  // move starts or ends.
  const float c = (1.0f - s) / 2.0f;
  const float w = static_cast<float>(canvasWidth), h = static_cast<float>(canvasHeight);
  sceneCamera->SetPosition({c * w - p.x * s, c * h - p.y * s});
  sceneCamera->SetScale(s);
}

// Caches the shader by name, failed lookups included, but creates a new material on each call, so
// transitions running at the same time do not share their parameters. Returns null if the shader
// is not found.
std::shared_ptr<platform::Material> Scene2D::CreateMaterial(const std::string& shaderName) {
  if (!shaderCache) shaderCache.emplace();
  auto it = shaderCache->find(shaderName);
  if (it == shaderCache->end()) it = shaderCache->emplace(shaderName, platform::Shader::Find(shaderName)).first;
  if (!it->second) return nullptr;
  return platform::Material::Create(it->second);
}

void Scene2D::PopObject(SceneObject& object, glm::vec2 direction, glm::vec2 offset) {
  platform::Bounds bounds;
  object.node->GetBounds(bounds);
  auto* cam = _mainCamera.get();
  // Canvas units per world unit, as an orthographic camera shows twice its orthographicSize in
  // height: 1080 / (2 * 5) = 108. Without a usable camera the bounds are taken as they are.
  const float k = cam && cam->orthographicSize != 0.0f
                      ? static_cast<float>(canvasHeight) / (2.0f * cam->orthographicSize)
                      : 1.0f;
  // Kept apart from the node's position, so a transition leaves the position and lastMove
  // untouched and a move can run at the same time. It takes effect with ApplyPosition.
  object.node->extraOffset = {direction.x * (offset.x + k * bounds.size.x), direction.y * (offset.y + k * bounds.size.y),
                              0.0f};
  object.node->ApplyPosition();
}

}  // namespace kestrova::player
