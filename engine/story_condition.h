#pragma once
// The engine's condition evaluation over the live story variables, for the
// timeline's conditional events (false while no engine exists).

#include <string>

namespace kestrova::player {

bool EvalStoryCondition(const std::string& condition);

}  // namespace kestrova::player
