#include "data/story_data_loader.h"

#include <set>
#include <string_view>
#include <typeindex>
#include <vector>

#include <fmt/format.h>

#include "platform/core/log.h"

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

StoryDataLoader::ChapterPtr StoryDataLoader::LoadChapter(const uint8_t* bytes, size_t size, const Report& onReport) {
  if (!bytes) return nullptr;
  // The class names the placeholders stand in for, in reading order.
  auto unknown = std::make_shared<std::vector<std::string>>();
  ReadOptions options;
  options.onError = [onReport](const std::string& text) {
    if (onReport) onReport(text);
  };
  // Asked only for names the registry lacks.
  options.typeFactory = [unknown](const std::string& storedName) {
    RecordInstance made = ChapterTypeFactory(storedName);
    if (StartsWith(storedName, "Kestrova.Player.Commands.")) unknown->push_back(storedName);
    return made;
  };
  ChapterPtr chapter =
      BinarySerializer::DeserializeRecord<player::Chapter>(std::span<const uint8_t>(bytes, size), options);
  if (!chapter || !onReport) return chapter;
  // Ids a jump may name: every state and every command.
  std::set<std::string> ids;
  for (const auto& state : chapter->states) {
    if (state.id) ids.insert(*state.id);
    for (const auto& command : state.commands) {
      if (command && command->id) ids.insert(*command->id);
    }
  }
  // Name each placeholder by its class, its id and where it sits, and each
  // jump member that names no state or command.
  static const char* const kJumpMembers[] = {"nextID", "elseID", "failID", "nextYesID", "nextNoID"};
  size_t next = 0;
  for (size_t s = 0; s < chapter->states.size(); ++s) {
    const auto& state = chapter->states[s];
    for (size_t c = 0; c < state.commands.size(); ++c) {
      const player::Command* command = state.commands[c].get();
      if (!command) continue;
      const std::string where = fmt::format("command \"{}\" (state \"{}\", command {})", command->id.value_or(""),
                                            state.id.value_or(""), c);
      if (dynamic_cast<const MissingCommand*>(command)) {
        const std::string name = next < unknown->size() ? (*unknown)[next++] : std::string("?");
        onReport(fmt::format("{}: unknown class {}; it does nothing", where, name));
        continue;
      }
      const records::RecordType* type = RecordRegistry::Global().Find(std::type_index(typeid(*command)));
      if (!type) continue;
      const void* object = dynamic_cast<const void*>(command);
      for (const char* member : kJumpMembers) {
        const records::MemberInfo* info = type->FindMember(member);
        if (!info || info->type->kind != records::TypeKind::Text) continue;
        const std::string* target = info->type->GetText(info->Slot(object));
        if (!target || target->empty() || ids.count(*target)) continue;
        onReport(fmt::format("{}, {}: {} \"{}\" names no state or command", where, type->name, member, *target));
      }
    }
  }
  return chapter;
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
                                  const std::function<void(ChapterPtr)>& onResult, const Report& onReport) {
  Fetch(source, path, [onResult, onReport, path](const uint8_t* bytes, size_t size) {
    auto findings = std::make_shared<std::vector<std::string>>();
    ChapterPtr chapter = LoadChapter(bytes, size, [findings](const std::string& text) { findings->push_back(text); });
    if (!bytes) findings->push_back("no such file");
    for (const std::string& text : *findings) {
      const std::string line = path + ": " + text;
      if (chapter) platform::Log::Warning("StoryDataLoader: " + line);
      else platform::Log::Error("StoryDataLoader: " + line);
    }
    return [onResult, onReport, chapter, findings, path] {
      if (onReport) {
        for (const std::string& text : *findings) onReport(path + ": " + text);
      }
      onResult(chapter);
    };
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
