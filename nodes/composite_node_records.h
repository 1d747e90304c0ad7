#pragma once
// Registers the description records of the grouping, sequence, video,
// particles and legacy node types, so scene files can name them.

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::player::scene2dnodes {

// Adding twice is harmless.
void RegisterCompositeNodeRecords(data::RecordRegistry& registry);
void RegisterCompositeNodeRecords();  // into the global registry

}  // namespace kestrova::player::scene2dnodes
