/*
 * Turns events into upload JSON through the record registry, so the field list that describes the
 * stored form also drives the upload. ToJson registers the records itself before looking up the
 * object's actual type.
 */
#include "services/analytics_data.h"

#include <nlohmann/json.hpp>

#include <typeindex>

#include "platform/core/random.h"

namespace kestrova::data {

std::string AnalyticsData::GenerateId(int length) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  id.reserve(static_cast<size_t>(length > 0 ? length : 0));
  // The bound 36 is the number of characters in kChars and has to change with it. A length of zero
  // or less gives an empty id.
  for (int i = 0; i < length; ++i) id.push_back(kChars[platform::Random::Range(0, 36)]);
  return id;
}

std::string AnalyticsData::ToJson() const {
  EnsureAnalyticsRecords();
  const RecordType* record = RecordRegistry::Global().Find(std::type_index(typeid(*this)));
  // An unregistered type gives an empty text, which GetEventsJson passes over.
  if (!record) return {};
  // Yields the start of the complete object, whichever base this points to, for the member slots
  // to be located from.
  const void* object = dynamic_cast<const void*>(this);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const MemberInfo& member : record->members) {
    const void* slot = member.Slot(object);
    switch (member.type->kind) {
      case TypeKind::Int32:
        out[member.name] = member.type->GetInt(slot);
        break;
      case TypeKind::Text:
        if (const std::optional<std::string_view> text = member.type->GetText(slot)) {
          out[member.name] = std::string(*text);
        } else {
          out[member.name] = nullptr;
        }
        break;
      default:
        break;  // the event records hold numbers and texts only
    }
  }
  out["type"] = type();
  // Texts that are not UTF-8 are written with replacement characters, not refused.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void EnsureAnalyticsRecords() {
  // The static initialiser runs once, so calling this before every use costs little and adds no
  // record twice.
  static const bool added = [] {
    auto& registry = RecordRegistry::Global();
    registry.Add<AnalyticsData>();
    registry.Add<MetricsAnalyticsData>();
    registry.Add<AssetDownloadAnalyticsData>();
    registry.Add<ReviewAnalyticsData>();
    return true;
  }();
  (void)added;
}

}  // namespace kestrova::data
