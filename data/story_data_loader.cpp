#include "data/story_data_loader.h"

#include <string_view>

namespace kestrova::data {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

ReadOptions QuietOptions(TypeFactory factory) {
  ReadOptions options;
  options.onError = [](const std::string&) {};
  options.typeFactory = std::move(factory);
  return options;
}

}  // namespace

RecordInstance StoryDataLoader::CommandNotFound(const std::string&) {
  return RecordInstance::Make<MissingCommand>();
}

RecordInstance StoryDataLoader::ChapterTypeFactory(const std::string& storedName) {
  using player::drama::DramaData;
  if (storedName == "Kestrova.Player.Lisquet.Drama") return RecordInstance::Make<DramaData>();
  if (storedName == "Kestrova.Player.Lisquet.Drama+Episode") return RecordInstance::Make<DramaData::Episode>();
  if (storedName == "Kestrova.Player.Lisquet.Drama+Chapter") return RecordInstance::Make<DramaData::Chapter>();
  if (StartsWith(storedName, "Kestrova.Player.Commands.")) return CommandNotFound(storedName);
  return {};
}

RecordInstance StoryDataLoader::SceneTypeFactory(const std::string& storedName) {
  if (storedName == "Kestrova.Player.Lisquet.Scene2DData") {
    return RecordInstance::Make<player::drama::Scene2DData>();
  }
  return {};
}

StoryDataLoader::ChapterPtr StoryDataLoader::LoadChapter(const uint8_t* bytes, size_t size) {
  if (!bytes) return nullptr;
  return BinarySerializer::DeserializeRecord<player::Chapter>(std::span<const uint8_t>(bytes, size),
                                                              QuietOptions(&ChapterTypeFactory));
}

StoryDataLoader::Scene2DDataPtr StoryDataLoader::LoadScene2DData(const uint8_t* bytes, size_t size) {
  if (!bytes) return nullptr;
  return BinarySerializer::DeserializeRecord<player::drama::Scene2DData>(std::span<const uint8_t>(bytes, size),
                                                                         QuietOptions(&SceneTypeFactory));
}

void StoryDataLoader::Fetch(IDataSource* source, const std::string& path,
                            std::function<std::function<void()>(const uint8_t*, size_t)> decode) {
  if (!source || path.empty()) {
    decode(nullptr, 0)();
    return;
  }
  source->LoadData(path, [decode = std::move(decode)](const uint8_t* bytes, size_t size, IDataSource::Dispose dispose) {
    // Decode before the provider may reuse its buffer.
    std::function<void()> deliver = decode(bytes, size);
    if (dispose) dispose();
    deliver();
  });
}

void StoryDataLoader::LoadChapter(IDataSource* source, const std::string& path,
                                  const std::function<void(ChapterPtr)>& onResult) {
  Fetch(source, path, [onResult](const uint8_t* bytes, size_t size) {
    ChapterPtr chapter = LoadChapter(bytes, size);
    return [onResult, chapter] { onResult(chapter); };
  });
}

void StoryDataLoader::LoadScene2DData(IDataSource* source, const std::string& path,
                                      const std::function<void(Scene2DDataPtr)>& onResult) {
  Fetch(source, path, [onResult](const uint8_t* bytes, size_t size) {
    Scene2DDataPtr data = LoadScene2DData(bytes, size);
    return [onResult, data] { onResult(data); };
  });
}

}  // namespace kestrova::data
