#include "engine/general.h"

#include "engine/engine.h"
#include "engine/general_commands.h"
#include "platform/core/scene_object.h"

namespace kestrova::player {

void General::SetEnabled(bool enabled) {
  if (auto* object = sceneObject()) object->SetActive(enabled);
}

void General::OnEnable() { Engine::RegisterModule(this, false, 0); }

void General::OnDisable() { Engine::UnregisterModule(this); }

bool General::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  if (auto jump = std::dynamic_pointer_cast<commands::Jump>(command)) {
    timeline.AddEvent(jump->id, jump->startTime, [jump](float) {
      // A jump already taken before a resumed command is not taken again.
      if (Engine::IsLive() && !Engine::IsCatchingUp()) Engine::Jump(jump->nextID, true);
    });
    timeline.AddBreak();
    return true;
  }
  if (auto expression = std::dynamic_pointer_cast<commands::Expression>(command)) {
    timeline.AddEvent(expression->id, expression->startTime, [expression](float) {
      // Before a resumed command the saved variables already hold its effect.
      if (Engine::IsLive() && !Engine::IsCatchingUp())
        Engine::ExecuteExpression(expression.get(), expression->expression.value_or(""));
    });
    return true;
  }
  if (auto condition = std::dynamic_pointer_cast<commands::Condition>(command)) {
    timeline.AddEvent(condition->id, condition->startTime, [condition](float) {
      if (!Engine::IsLive() || Engine::IsCatchingUp()) return;
      Engine::Jump(Engine::EvalCondition(condition->condition.value_or("")) ? condition->nextID : condition->elseID, true);
    });
    timeline.AddBreak();
    return true;
  }
  return false;
}

}  // namespace kestrova::player
