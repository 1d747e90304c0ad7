#pragma once
// Registers the description records of every node type of this folder (and
// the records they hold), for tools that read and write scene files without
// enabling node types. Adding twice is harmless.

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::player::scene2dnodes {

void RegisterNodeRecords(data::RecordRegistry& registry);

}  // namespace kestrova::player::scene2dnodes
