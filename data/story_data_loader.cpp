/*
 * Turns the bytes of chapters and scenes into records and refuses those in which it finds a NaN or
 * an infinity. The overloads taking a data source go through Fetch, which decodes inside the
 * source's callback, gives the buffer back and only then calls the receiver. They hand the bytes
 * to the overloads taking bytes, which read the records, walk them by their type descriptions and
 * pass each finding to a report function. A chapter is also searched for placeholder commands and
 * for jumps to ids it does not hold; these findings do not refuse it.
 */
#include "data/story_data_loader.h"

#include <cmath>
#include <functional>
#include <optional>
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

// Starts with errors ignored; a caller that wants them replaces onError afterwards.
ReadOptions QuietOptions(TypeFactory factory) {
  ReadOptions options;
  options.onError = [](const std::string&) {};
  options.typeFactory = std::move(factory);
  return options;
}

// Where under a slot a NaN or an infinity sits: "" for the slot itself, else a
// member path ("points[2].x"); none when every number is finite.
using NumberPath = std::optional<std::string>;
constexpr int kMaxNesting = 64;

// Builds the path from the inside out as the recursion returns. Join("[2]", "x") gives "[2].x",
// and Join("points", "[2].x") gives "points[2].x" with no dot before the bracket.
NumberPath Join(const std::string& head, const NumberPath& tail) {
  if (!tail) return tail;
  if (tail->empty()) return head;
  return tail->front() == '[' ? head + *tail : head + "." + *tail;
}

// Walks a dynamic value, which carries its own member names and needs no type description. A
// dictionary is searched as the list of its values, so its path shows the entry's position, not
// its key.
NumberPath NonFiniteIn(const records::Value& value, int depth) {
  if (depth > kMaxNesting) return std::nullopt;
  if (value.Is<float>()) return std::isfinite(value.As<float>()) ? NumberPath() : NumberPath("");
  const records::Value::List* list = nullptr;
  if (value.Is<records::Value::List>()) list = &value.As<records::Value::List>();
  if (value.Is<records::Value::Dict>()) list = &value.As<records::Value::Dict>().values;
  if (list) {
    for (size_t i = 0; i < list->size(); ++i)
      if (auto found = NonFiniteIn((*list)[i], depth + 1)) return Join(fmt::format("[{}]", i), found);
  }
  if (value.Is<records::Value::Record>()) {
    const auto& record = value.As<records::Value::Record>();
    for (size_t i = 0; i < record.values.size() && i < record.names.size(); ++i)
      if (auto found = NonFiniteIn(record.values[i], depth + 1)) return Join(record.names[i], found);
  }
  return std::nullopt;
}

NumberPath NonFiniteIn(const records::RecordType& type, const void* object, int depth);

NumberPath NonFiniteIn(const records::TypeInfo* type, const void* slot, int depth) {
  // The depth limit bounds the recursion: a slot more than 64 levels down ends the walk with no
  // finding.
  if (!type || !slot || depth > kMaxNesting || type->IsNull(slot)) return std::nullopt;
  switch (type->kind) {
    case records::TypeKind::Float:
      return std::isfinite(type->GetFloat(slot)) ? NumberPath() : NumberPath("");
    case records::TypeKind::Sequence:
      for (size_t i = 0, n = type->Size(slot); i < n; ++i)
        if (auto found = NonFiniteIn(type->element, type->At(slot, i), depth + 1)) return Join(fmt::format("[{}]", i), found);
      return std::nullopt;
    case records::TypeKind::Dictionary: {
      NumberPath found;
      // The callback has no way to stop ForEach, so once something is found the remaining entries
      // are passed over. The key is not named: a bad x in an entry gives "[].x".
      type->ForEach(slot, [&](const void*, const void* value) {
        if (!found) found = Join("[]", NonFiniteIn(type->mapped, value, depth + 1));
      });
      return found;
    }
    case records::TypeKind::Record: {
      // std::type_index has no default constructor; typeid(void) is only a starting value for
      // GetObject to replace.
      std::type_index dynamicType = typeid(void);
      const void* object = type->GetObject(slot, &dynamicType);
      if (!object) return std::nullopt;
      // A slot may hold a type derived from the declared one, whose extra members only its own
      // description lists. The declared type serves when the registry does not know the actual
      // one.
      const records::RecordType* actual = RecordRegistry::Global().Find(dynamicType);
      return NonFiniteIn(actual ? *actual : type->Record(), object, depth + 1);
    }
    case records::TypeKind::Dynamic:
      if (const records::Value* value = type->GetValue(slot)) return NonFiniteIn(*value, depth + 1);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Members are walked at the depth they are given, since the Record case has already counted the
// level. The first finding ends the walk, so a record yields at most one path.
NumberPath NonFiniteIn(const records::RecordType& type, const void* object, int depth) {
  for (const records::MemberInfo& member : type.members)
    if (auto found = NonFiniteIn(member.type, member.Slot(object), depth)) return Join(member.name, found);
  return std::nullopt;
}

}  // namespace

// The name is not kept in the placeholder; LoadChapter notes it separately.
RecordInstance StoryDataLoader::CommandNotFound(const std::string&) {
  return RecordInstance::Make<MissingCommand>();
}

RecordInstance StoryDataLoader::ChapterTypeFactory(const std::string& storedName) {
  using player::drama::DramaData;
  if (storedName == "Kestrova.Player.Lisquet.Drama") return RecordInstance::Make<DramaData>();
  if (storedName == "Kestrova.Player.Lisquet.Drama+Episode") return RecordInstance::Make<DramaData::Episode>();
  if (storedName == "Kestrova.Player.Lisquet.Drama+Chapter") return RecordInstance::Make<DramaData::Chapter>();
  // Any other class under the commands prefix becomes a MissingCommand, which LoadChapter later
  // recognises by its type.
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
  // Returns without a report; the overload that takes a source adds "no such file" itself.
  if (!bytes) return nullptr;
  // The class names the placeholders stand in for, in reading order.
  auto unknown = std::make_shared<std::vector<std::string>>();
  ReadOptions options;
  options.onError = [onReport](const std::string& text) {
    // Calling an empty std::function throws, and onReport may be empty.
    if (onReport) onReport(text);
  };
  // Asked only for names the registry lacks.
  options.typeFactory = [unknown](const std::string& storedName) {
    RecordInstance made = ChapterTypeFactory(storedName);
    // This must test the same prefix as ChapterTypeFactory does for its placeholders. The names
    // are later matched to the placeholders by position, so a name noted without one would shift
    // all that follow.
    if (StartsWith(storedName, "Kestrova.Player.Commands.")) unknown->push_back(storedName);
    return made;
  };
  ChapterPtr chapter =
      BinarySerializer::DeserializeRecord<player::Chapter>(std::span<const uint8_t>(bytes, size), options);
  if (!chapter) return chapter;
  // A NaN or an infinity would reach the camera and the GPU: such a chapter is refused.
  bool nonFinite = false;
  // Comes before the early return for a missing onReport, so a chapter is refused whether or not
  // anyone listens. The loop goes on after a finding, so that every affected command it can check
  // is reported.
  for (const auto& state : chapter->states) {
    for (size_t c = 0; c < state.commands.size(); ++c) {
      const player::Command* command = state.commands[c].get();
      if (!command) continue;
      const records::RecordType* type = RecordRegistry::Global().Find(std::type_index(typeid(*command)));
      if (!type) continue;
      // The cast to const void* gives the address of the whole object, which the slots of the
      // derived type's description are counted from. A Command pointer may point to a base part
      // inside it.
      if (auto member = NonFiniteIn(*type, dynamic_cast<const void*>(command), 0)) {
        nonFinite = true;
        if (onReport)
          onReport(fmt::format("command \"{}\" (state \"{}\", command {}), {}: {} is not a finite number",
                               command->id.value_or(""), state.id.value_or(""), c, type->name, *member));
      }
    }
  }
  if (nonFinite) return nullptr;
  // What follows only produces messages and cannot change the result.
  if (!onReport) return chapter;
  // Ids a jump may name: every state and every command.
  std::set<std::string, std::less<>> ids;
  // All ids are gathered before any jump is checked, because a jump may lead forward. Placeholders
  // are commands too, so their ids count as targets.
  for (const auto& state : chapter->states) {
    if (state.id) ids.emplace(*state.id);
    for (const auto& command : state.commands) {
      if (command && command->id) ids.emplace(*command->id);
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
        // The n-th placeholder takes the n-th noted name; "?" stands in if the names run out.
        const std::string name = next < unknown->size() ? (*unknown)[next++] : std::string("?");
        onReport(fmt::format("{}: unknown class {}; it does nothing", where, name));
        continue;
      }
      const records::RecordType* type = RecordRegistry::Global().Find(std::type_index(typeid(*command)));
      if (!type) continue;
      const void* object = dynamic_cast<const void*>(command);
      for (const char* member : kJumpMembers) {
        const records::MemberInfo* info = type->FindMember(member);
        // Not every command has each of these members, and GetText is meant for text slots only.
        if (!info || info->type->kind != records::TypeKind::Text) continue;
        const std::optional<std::string_view> target = info->type->GetText(info->Slot(object));
        // A null or empty target names no jump. The set's std::less<> lets it be searched by
        // string_view without building a string.
        if (!target || target->empty() || ids.count(*target)) continue;
        onReport(fmt::format("{}, {}: {} \"{}\" names no state or command", where, type->name, member, *target));
      }
    }
  }
  return chapter;
}

StoryDataLoader::Scene2DDataPtr StoryDataLoader::LoadScene2DData(const uint8_t* bytes, size_t size,
                                                                 const Report& onReport) {
  if (!bytes) return nullptr;
  ReadOptions options = QuietOptions(&SceneTypeFactory);
  bool said = false;
  // Replaces the quiet handler. Capturing said by reference is fine because options does not
  // outlive this call.
  options.onError = [onReport, &said](const std::string& text) {
    said = true;
    if (onReport) onReport(text);
  };
  Scene2DDataPtr scene = BinarySerializer::DeserializeRecord<player::drama::Scene2DData>(
      std::span<const uint8_t>(bytes, size), options);
  if (!scene) {
    // The general message is given only when the reader has not already named a cause.
    if (!said && onReport) onReport("not scene data");
    return nullptr;
  }
  bool nonFinite = false;
  for (size_t i = 0; i < scene->layers.size(); ++i) {
    // Layers are stored by value, so their type is known here; the descriptions below are held by
    // pointer and may be of derived types, which the registry has to look up.
    if (auto member = NonFiniteIn(records::RecordOf<player::scene2d::LayerDescription>(), &scene->layers[i], 0)) {
      nonFinite = true;
      if (onReport) onReport(fmt::format("layer {} \"{}\": {} is not a finite number", i,
                                         scene->layers[i].name.value_or(""), *member));
    }
  }
  for (const auto& description : scene->descriptions) {
    if (!description) continue;
    const player::scene2d::NodeDescription& record = *description;
    const records::RecordType* type = RecordRegistry::Global().Find(std::type_index(typeid(record)));
    if (!type) continue;
    if (auto member = NonFiniteIn(*type, dynamic_cast<const void*>(&record), 0)) {
      nonFinite = true;
      if (onReport) onReport(fmt::format("record \"{}\", {}: {} is not a finite number",
                                         description->id.value_or(""), type->name, *member));
    }
  }
  // Decided after both loops, so one refused scene can report several layers and records.
  return nonFinite ? nullptr : scene;
}

void StoryDataLoader::Fetch(IDataSource* source, const std::string& path,
                            std::function<std::function<void()>(const uint8_t*, size_t)> decode) {
  // With nothing to load, decode still runs, on null bytes, and its result is called at once: the
  // receiver gets its answer before Fetch returns.
  if (!source || path.empty()) {
    decode(nullptr, 0)();
    return;
  }
  // Works in two steps: decode reads the bytes and returns a function that delivers the result.
  // That function must hold no pointer into bytes, since it runs after the buffer is given back.
  source->LoadData(path, [decode = std::move(decode)](const uint8_t* bytes, size_t size, IDataSource::Dispose dispose) {
    // Decode before the provider may reuse its buffer.
    std::function<void()> deliver = decode(bytes, size);
    // Comes before deliver, so a receiver that starts another load does so with this buffer
    // already released.
    if (dispose) dispose();
    deliver();
  });
}

void StoryDataLoader::LoadChapter(IDataSource* source, const std::string& path,
                                  const std::function<void(ChapterPtr)>& onResult, const Report& onReport) {
  Fetch(source, path, [onResult, onReport, path](const uint8_t* bytes, size_t size) {
    // Shared because the returned function outlives this call and reports the same findings again.
    auto findings = std::make_shared<std::vector<std::string>>();
    // A report function is always passed here, so placeholders and jumps are checked and logged
    // even when the caller gave no onReport.
    ChapterPtr chapter = LoadChapter(bytes, size, [findings](const std::string& text) { findings->push_back(text); });
    if (!bytes) findings->push_back("no such file");
    for (const std::string& text : *findings) {
      const std::string line = path + ": " + text;
      // The findings are logged only after the load, because their severity depends on its
      // outcome: warnings when there is a chapter, errors when there is none.
      if (chapter) platform::Log::Warning("StoryDataLoader: " + line);
      else platform::Log::Error("StoryDataLoader: " + line);
    }
    return [onResult, onReport, chapter, findings, path] {
      if (onReport) {
        for (const std::string& text : *findings) onReport(path + ": " + text);
      }
      // Called after the reports, and with null when the load failed; onResult must therefore be
      // set.
      onResult(chapter);
    };
  });
}

void StoryDataLoader::LoadScene2DData(IDataSource* source, const std::string& path,
                                      const std::function<void(Scene2DDataPtr)>& onResult) {
  Fetch(source, path, [onResult, path](const uint8_t* bytes, size_t size) {
    // A plain local is enough: the findings go only to the log, before the delivery function is
    // returned. The receiver learns of a failure by getting null.
    std::vector<std::string> findings;
    Scene2DDataPtr data = LoadScene2DData(bytes, size, [&findings](const std::string& text) { findings.push_back(text); });
    if (!bytes) findings.push_back("no such file");
    for (const std::string& text : findings) platform::Log::Error("StoryDataLoader: " + path + ": " + text);
    return [onResult, data] { onResult(data); };
  });
}

}  // namespace kestrova::data
