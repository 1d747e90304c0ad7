#pragma once
// StoryDataLoader: reads a chapter's story file and its scene data file into
// records, mapping the class names old files carry to today's records and
// turning command classes this program lacks into a harmless placeholder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "data/binary_serializer.h"
#include "data/story_records.h"

namespace kestrova::data {

// Where the loader gets file bytes: the content layer's current provider.
// LoadData calls `done` once, maybe in a later frame, with the bytes (null when
// there are none), their size and a dispose callback (may be empty) that the
// receiver calls when it is finished with the bytes.
class IDataSource {
 public:
  using Dispose = std::function<void()>;
  using Done = std::function<void(const uint8_t* bytes, size_t size, Dispose dispose)>;
  virtual ~IDataSource() = default;
  virtual void LoadData(const std::string& path, Done done) = 0;
};

class StoryDataLoader {
 public:
  // Stands in for a stored command whose class this program does not have;
  // it keeps the stored id and startTime and nothing handles it.
  struct MissingCommand : player::Command {};

  using ChapterPtr = std::shared_ptr<player::Chapter>;
  using Scene2DDataPtr = std::shared_ptr<player::drama::Scene2DData>;

  // What a read found wrong: why a file did not read (the serializer's
  // message), and each command whose class is unknown (read as a placeholder).
  using Report = std::function<void(const std::string&)>;

  // By path through the source (null source: no bytes); onResult gets the
  // record or null, after the bytes were disposed of. Every finding is logged
  // with the path (and, for chapters, also given to onReport).
  static void LoadChapter(IDataSource* source, const std::string& path,
                          const std::function<void(ChapterPtr)>& onResult, const Report& onReport = {});
  static void LoadScene2DData(IDataSource* source, const std::string& path,
                              const std::function<void(Scene2DDataPtr)>& onResult);
  // From bytes; absent bytes give null. Findings go to onReport only. A
  // command or scene record holding a NaN or an infinity refuses the file,
  // naming the command and the member.
  static ChapterPtr LoadChapter(const uint8_t* bytes, size_t size, const Report& onReport = {});
  static Scene2DDataPtr LoadScene2DData(const uint8_t* bytes, size_t size, const Report& onReport = {});

  // Any record type T read by path with the caller's type factory (may be empty).
  template <typename T>
  static void ReadBin(IDataSource* source, const std::string& path, const std::function<void(T)>& onResult,
                      TypeFactory typeFactory) {
    Fetch(source, path, [onResult, typeFactory](const uint8_t* bytes, size_t size) {
      if (!bytes) return std::function<void()>([onResult] { onResult(T{}); });
      ReadOptions options;
      options.onError = [](const std::string&) {};
      options.typeFactory = typeFactory;
      auto value = BinarySerializer::Deserialize<T>(std::span<const uint8_t>(bytes, size), options);
      return std::function<void()>([onResult, v = value ? std::move(*value) : T{}]() { onResult(v); });
    });
  }

  // The type factories the chapter and scene readers use.
  static RecordInstance CommandNotFound(const std::string& storedName);
  static RecordInstance ChapterTypeFactory(const std::string& storedName);
  static RecordInstance SceneTypeFactory(const std::string& storedName);

 private:
  // Loads the bytes, decodes them with `decode` (which returns what to call
  // once the bytes are disposed of), disposes, then calls the result.
  static void Fetch(IDataSource* source, const std::string& path,
                    std::function<std::function<void()>(const uint8_t*, size_t)> decode);
};

KESTROVA_RECORD(StoryDataLoader::MissingCommand, player::Command, "Kestrova.Player.StoryDataLoader+MissingCommand")

}  // namespace kestrova::data
