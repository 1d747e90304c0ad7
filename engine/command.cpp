#include "engine/command.h"

#include "platform/guid.h"

namespace kestrova::player {

std::string Command::NewId() { return platform::NewGuidString(); }

}  // namespace kestrova::player
