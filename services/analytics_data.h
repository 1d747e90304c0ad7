#pragma once
// The app's own analytics events, queued in "anl.dat" and uploaded inside API
// requests. Their stored class names and fields are part of the queue file's
// format; `type` is read-only: it is part of the upload JSON, never stored.

#include <cstdint>
#include <optional>
#include <string>

#include "data/record_registry.h"
#include "records/record_type.h"

namespace kestrova::data {

struct AnalyticsData {
  virtual ~AnalyticsData() = default;
  virtual std::string type() const = 0;

  std::optional<std::string> id;  // set by whoever creates an event (GenerateId)

  // length characters drawn from a-z and 0-9 with the shared random generator.
  static std::string GenerateId(int length = 8);
  // One JSON object: a member per field, named as the field, then "type";
  // integers as numbers, texts as strings, a missing text as null.
  std::string ToJson() const;

 protected:
  AnalyticsData() = default;
  AnalyticsData(const AnalyticsData&) = default;
  AnalyticsData& operator=(const AnalyticsData&) = default;
};

struct MetricsAnalyticsData : AnalyticsData {
  std::string type() const override { return "metrics"; }
  int32_t episode_id = 0;
  int32_t chapter_id = 0;
  std::optional<std::string> key;
  std::optional<std::string> value;
};

struct AssetDownloadAnalyticsData : AnalyticsData {
  std::string type() const override { return "asset_download"; }
  int32_t episode_id = 0;
  int32_t chapter_id = 0;
  int32_t asset_num = 0;
  int32_t ms = 0;
};

struct ReviewAnalyticsData : AnalyticsData {
  std::string type() const override { return "review"; }
  int32_t star = 0;
};

KESTROVA_RECORD(AnalyticsData, void, "Data.AnalyticsData", KESTROVA_FIELD(id))
KESTROVA_RECORD(MetricsAnalyticsData, AnalyticsData, "Data.MetricsAnalyticsData", KESTROVA_FIELD(episode_id),
                KESTROVA_FIELD(chapter_id), KESTROVA_FIELD(key), KESTROVA_FIELD(value))
KESTROVA_RECORD(AssetDownloadAnalyticsData, AnalyticsData, "Data.AssetDownloadAnalyticsData",
                KESTROVA_FIELD(episode_id), KESTROVA_FIELD(chapter_id), KESTROVA_FIELD(asset_num),
                KESTROVA_FIELD(ms))
KESTROVA_RECORD(ReviewAnalyticsData, AnalyticsData, "Data.ReviewAnalyticsData", KESTROVA_FIELD(star))

// Adds the event records to the global registry (once).
void EnsureAnalyticsRecords();

}  // namespace kestrova::data
