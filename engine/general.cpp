/*
 * Turns jump, expression and condition records into timeline events, and logs faulty expressions
 * and conditions while scheduling them. Apply only checks and schedules; the lambdas it adds run
 * later, when the timeline fires them, and call back into Engine's static operations. Each lambda
 * holds its command by shared pointer and nothing of the module, so it does not depend on this
 * component still existing.
 */
#include "engine/general.h"

#include "engine/engine.h"
#include <fmt/format.h>

#include "engine/general_commands.h"
#include "engine/story_syntax.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace kestrova::player {

void General::SetEnabled(bool enabled) {
  if (auto* object = sceneObject()) object->SetActive(enabled);
}

// T is deduced as General, so the registry files the module under that exact class.
void General::OnEnable() { Engine::RegisterModule(this, false, 0); }

void General::OnDisable() { Engine::UnregisterModule(this); }

namespace {

std::string Named(const char* type, const Command& command) {
  return command.id ? fmt::format("{} id \"{}\"", type, *command.id) : std::string(type);
}

}  // namespace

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
    // The slip read_chapter --check reports, told where the story meets it.
    if (auto fault = StorySyntax::CheckStatement(expression->expression.value_or(""))) {
      // The fault is only logged; the event below is still scheduled.
      platform::Log::Error(fmt::format("{}: {}", Named("Kestrova.Player.Commands.Expression", *expression),
                                       StorySyntax::Describe("expression", expression->expression.value_or(""), *fault)));
    }
    // The raw pointer handed on stays valid during the call because the lambda shares ownership of
    // the command.
    timeline.AddEvent(expression->id, expression->startTime, [expression](float) {
      // Before a resumed command the saved variables already hold its effect.
      if (Engine::IsLive() && !Engine::IsCatchingUp())
        Engine::ExecuteExpression(expression.get(), expression->expression.value_or(""));
    });
    return true;
  }
  if (auto condition = std::dynamic_pointer_cast<commands::Condition>(command)) {
    if (auto fault = StorySyntax::CheckCondition(condition->condition.value_or(""))) {
      platform::Log::Error(fmt::format("{}: {}", Named("Kestrova.Player.Commands.Condition", *condition),
                                       StorySyntax::Describe("condition", condition->condition.value_or(""), *fault)));
    }
    timeline.AddEvent(condition->id, condition->startTime, [condition](float) {
      if (!Engine::IsLive() || Engine::IsCatchingUp()) return;
      // A missing condition is evaluated as empty text. With nextID "a" and elseID "b", a false
      // result picks "b".
      const bool holds = Engine::EvalCondition(condition->condition.value_or(""));
      const auto& next = holds ? condition->nextID : condition->elseID;
      // A null target would restart the chapter (it names the first state): say why.
      if (!next || next->empty()) {
        platform::Log::Error(fmt::format("{}: {}", Named("Kestrova.Player.Commands.Condition", *condition),
                                         holds ? StorySyntax::kNoNext : StorySyntax::kNoElse));
      }
      // Also runs after the error above: a false condition without an elseID logs kNoElse, then
      // jumps with no id.
      Engine::Jump(next, true);
    });
    timeline.AddBreak();
    return true;
  }
  return false;
}

}  // namespace kestrova::player
