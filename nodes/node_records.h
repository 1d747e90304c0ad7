#pragma once
// Registers the description records of every node type of this folder and
// the records they hold. The one path the program's node types (as they are
// enabled), the tools and the tests take, so a scene file reads the same in
// each. Adding twice is harmless.

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::player::scene2dnodes {

void RegisterNodeRecords(data::RecordRegistry& registry);
void RegisterNodeRecords();  // into the global registry, with the scene's own records

}  // namespace kestrova::player::scene2dnodes
