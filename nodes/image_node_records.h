#pragma once
// Registers the description records of the image, image scroll and text node
// types, so scene files can name them.

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::player::scene2dnodes {

// Adding twice is harmless.
void RegisterImageNodeRecords(data::RecordRegistry& registry);
void RegisterImageNodeRecords();  // into the global registry

}  // namespace kestrova::player::scene2dnodes
