/*
 * Checks a tree of records against the registry's class descriptions and gathers located messages.
 * Walk goes through the tree first: it compares members with their declared types, turns whole
 * numbers into floats where a float is declared, and compares the member lists of records of the
 * same class. If the top record is a chapter, a second stage collects the ids of its states and
 * commands, then tests the commands' jumps, conditions and option members. Both stages add to one
 * list of errors and warnings, and HasError tells whether it holds an error.
 */
#include "tools/tbsd/record_check.h"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "data/record_registry.h"
#include "engine/story_syntax.h"

namespace kestrova::tools {

namespace {

using records::TypeInfo;
using records::TypeKind;
using records::Value;

constexpr const char* kChapter = "Kestrova.Player.Chapter";
// A prefix, used to recognise command classes by the start of their name.
constexpr const char* kCommands = "Kestrova.Player.Commands.";
constexpr const char* kChoice = "Kestrova.Player.Commands.UI.Choice";
constexpr const char* kPremiumChoice = "Kestrova.Player.Commands.UI.PremiumChoice";
constexpr const char* kCondition = "Kestrova.Player.Commands.Condition";
constexpr const char* kExpression = "Kestrova.Player.Commands.Expression";
// Members that name the state or command the story goes on at.
constexpr const char* kJumps[] = {"nextID", "elseID", "failID", "nextYesID", "nextNoID"};

// Long strings are cut for the message: one of 61 characters shows its first 60 and then "...".
std::string Quoted(const std::string& s) {
  constexpr size_t kShown = 60;
  return "\"" + (s.size() > kShown ? s.substr(0, kShown) + "..." : s) + "\"";
}

// The record case comes last and is not tested, so a new kind of value needs its own line above
// it.
std::string Described(const Value& v) {
  if (v.IsNull()) return "null";
  if (v.Is<int32_t>()) return "the whole number " + std::to_string(v.As<int32_t>());
  if (v.Is<float>()) return "the number " + FloatText(v.As<float>());
  if (v.Is<std::string>()) return "the string " + Quoted(v.As<std::string>());
  if (v.Is<Value::List>()) return "a list";
  if (v.Is<Value::Dict>()) return "a dictionary";
  return "a " + v.As<Value::Record>().type + " record";
}

// Names the kind of value expected, not its range; CheckValue words a range error itself.
std::string Wanted(const TypeInfo& t) {
  switch (t.kind) {
    case TypeKind::Int32: case TypeKind::Bool: case TypeKind::Int8: case TypeKind::UInt8:
    case TypeKind::Int16: case TypeKind::UInt16: case TypeKind::Char16:
      return "a whole number";
    case TypeKind::Float: return "a number";
    case TypeKind::Text: return "a text or null";
    case TypeKind::Enum: return "a whole number or a name of " + t.ShortName();
    case TypeKind::Sequence: return "a list (or null)";
    case TypeKind::Dictionary: return "a {\"$dict\": [...]} dictionary (or null)";
    case TypeKind::Record: return "a " + t.Record().name + " record (or null)";
    default: return "a value of type " + t.ShortName();
  }
}

// Int32 falls to the default, because the argument's own type already bounds it. For example, 200
// fits UInt8 but not Int8.
bool Fits(int32_t v, TypeKind k) {
  switch (k) {
    case TypeKind::Bool: return v == 0 || v == 1;
    case TypeKind::Int8: return v >= -128 && v <= 127;
    case TypeKind::UInt8: return v >= 0 && v <= 255;
    case TypeKind::Int16: return v >= -32768 && v <= 32767;
    case TypeKind::UInt16: case TypeKind::Char16: return v >= 0 && v <= 65535;
    default: return true;
  }
}

// What a chapter's jumps can name.
struct Targets {
  std::set<std::string> states;
  std::map<std::string, std::string> commands;  // command id -> its state's id
};

// Holds one run: the findings and the first record of each class build up in it, and Run moves the
// findings out. It keeps references to the registry and the options, so both must outlive it.
class Checker {
 public:
  Checker(const data::RecordRegistry& registry, const CheckOptions& options) : registry_(registry), options_(options) {}

  // The root is not const because Walk may change numbers in it.
  std::vector<Finding> Run(Value& root) {
    Walk(root, "");
    // The chapter's own rules apply only when the top record has exactly this class; a chapter
    // nested deeper gets just the general checks.
    if (root.Is<Value::Record>() && root.As<Value::Record>().type == kChapter) CheckChapter(root.As<Value::Record>());
    return std::move(findings_);
  }

 private:
  // "FILE:LINE:COLUMN" of a path, or "FILE: PATH" with no JSON places.
  std::string Where(const std::string& path) const {
    if (options_.places) {
      // A value with no place of its own (a list item's member) takes its nearest parent's.
      std::string p = path;
      // Cuts the last step off until a place is found. With no place of its own,
      // "states[2].commands[0].nextID" tries "states[2].commands[0]", then "states[2].commands",
      // "states[2]", "states" and at last the empty path of the top record.
      while (true) {
        if (auto it = options_.places->find(p); it != options_.places->end()) {
          return fmt::format("{}:{}:{}", options_.file, it->second.line, it->second.column);
        }
        // The empty path is looked up once before the loop ends; without this exit it would repeat
        // forever. The file name alone is then the answer.
        if (p.empty()) break;
        const size_t cut = p.find_last_of(".[{");
        p = cut == std::string::npos ? std::string() : p.substr(0, cut);
      }
      return options_.file;
    }
    return options_.file + ": " + (path.empty() ? std::string("the top record") : path);
  }
  // Adds the record's id to its class name when the id is a string, so a message can be matched to
  // one command among many of its class.
  static std::string Named(const Value::Record& r) {
    for (size_t i = 0; i < r.names.size(); ++i) {
      if (r.names[i] == "id" && r.values[i].Is<std::string>()) return r.type + " id \"" + r.values[i].As<std::string>() + "\"";
    }
    return r.type;
  }
  // Builds the message as place, then "warning: " unless it is an error, then the owning record if
  // given, then the text.
  void Report(bool error, const std::string& path, const Value::Record* owner, const std::string& what) {
    std::string text = Where(path) + ": " + (error ? "" : "warning: ");
    if (owner) text += Named(*owner) + ": ";
    findings_.push_back({error, text + what});
  }
  static std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  }
  // Leaves out the dot at the top, so members of the root are "states" and not ".states", the form
  // the other paths build on.
  static std::string Member(const std::string& path, const std::string& name) {
    return path + (path.empty() ? "" : ".") + name;
  }

  // A value against its declared type; `owner` is the record it is a member of.
  void CheckValue(Value& v, const TypeInfo& t, const std::string& path, const std::string& label,
                  const Value::Record* owner) {
    // Reads the value when it is called, and is used as the return expression to report and leave
    // in one step.
    auto wrong = [&] { Report(true, path, owner, label + " must be " + Wanted(t) + ", got " + Described(v)); };
    switch (t.kind) {
      case TypeKind::Int32: case TypeKind::Bool: case TypeKind::Int8: case TypeKind::UInt8:
      case TypeKind::Int16: case TypeKind::UInt16: case TypeKind::Char16:
        // A wrong kind leaves before As<int32_t> is reached; the range is tested only for a real
        // whole number.
        if (!v.Is<int32_t>()) return wrong();
        if (!Fits(v.As<int32_t>(), t.kind)) {
          Report(true, path, owner,
                 fmt::format("{} must be {}, got {}", label,
                             t.kind == TypeKind::Bool ? "0 or 1" : "a whole number that fits " + t.ShortName(),
                             v.As<int32_t>()));
        }
        return;
      case TypeKind::Float:
        // Changes the value in the tree: a 3 in a Float member becomes 3.0f, so the value then has
        // the kind its member declares.
        if (v.Is<int32_t>()) v = Value(static_cast<float>(v.As<int32_t>()));
        else if (!v.Is<float>()) wrong();
        return;
      case TypeKind::Text:
        if (!v.IsNull() && !v.Is<std::string>()) wrong();
        return;
      case TypeKind::Enum:
        // A name must be one the enum knows, while a number is taken without comparing it to the
        // members. Null is refused here, unlike for texts, lists, dictionaries and records.
        if (v.Is<std::string>() && t.enumInfo && !t.enumInfo->Parse(v.As<std::string>())) {
          std::vector<std::string> names;
          for (const auto& m : t.enumInfo->members) names.push_back(m.first);
          Report(true, path, owner, label + " must be one of " + Join(names) + " (or its number), got " + Described(v));
        } else if (!v.Is<int32_t>() && !v.Is<std::string>()) {
          wrong();
        }
        return;
      case TypeKind::Sequence:
        if (v.IsNull()) return;
        if (!v.Is<Value::List>()) return wrong();
        // Items are checked when the element type is known. They keep the owner of the list, and
        // their label grows to forms such as "items[2]", so the message still names the record
        // that holds the list.
        if (t.element) {
          auto& list = v.As<Value::List>();
          for (size_t i = 0; i < list.size(); ++i) {
            CheckValue(list[i], *t.element, path + "[" + std::to_string(i) + "]", label + "[" + std::to_string(i) + "]", owner);
          }
        }
        return;
      case TypeKind::Dictionary:
        if (v.IsNull()) return;
        if (!v.Is<Value::Dict>()) return wrong();
        // A key and its value share one path, such as "names{0}"; the words "key" and "value" in
        // the label tell them apart.
        if (t.element && t.mapped) {
          auto& d = v.As<Value::Dict>();
          for (size_t i = 0; i < d.keys.size(); ++i) {
            const std::string at = path + "{" + std::to_string(i) + "}";
            CheckValue(d.keys[i], *t.element, at, label + " key", owner);
            CheckValue(d.values[i], *t.mapped, at, label + " value", owner);
          }
        }
        return;
      case TypeKind::Record: {
        if (v.IsNull()) return;
        if (!v.Is<Value::Record>()) return wrong();
        const auto* actual = registry_.Find(v.As<Value::Record>().type);
        // A class no description has is reported on the record itself.
        if (actual && !actual->DerivesFrom(&t.Record())) {
          Report(true, path, owner, label + " must be " + Wanted(t) + ", got " + Described(v));
        }
        return;
      }
      default:
        return;
    }
  }

  // Goes down the tree and builds the path on the way: "[i]" for a list item, "{i}" for a
  // dictionary entry, ".name" for a member. Plain values end the descent, as their record has
  // already checked them.
  void Walk(Value& v, const std::string& path) {
    if (v.Is<Value::List>()) {
      auto& list = v.As<Value::List>();
      for (size_t i = 0; i < list.size(); ++i) Walk(list[i], path + "[" + std::to_string(i) + "]");
      return;
    }
    if (v.Is<Value::Dict>()) {
      auto& d = v.As<Value::Dict>();
      for (size_t i = 0; i < d.values.size(); ++i) Walk(d.values[i], path + "{" + std::to_string(i) + "}");
      return;
    }
    if (!v.Is<Value::Record>()) return;
    auto& r = v.As<Value::Record>();
    const data::RecordType* type = registry_.Find(r.type);
    if (!type) {
      // rfind from position 0 can match only at the start, so this tests for the prefix without
      // searching the rest.
      const bool command = r.type.rfind(kCommands, 0) == 0;
      // With allowUnknown the finding becomes a warning. The record's members have no types to be
      // checked against, but the walk still goes into them.
      Report(!options_.allowUnknown, path, &r,
             std::string("no class has this $type") +
                 (command ? "; the player would read it as a command that does nothing" : "") +
                 (options_.allowUnknown ? "" : " (--allow-unknown packs it anyway)"));
    } else {
      for (size_t i = 0; i < r.names.size(); ++i) {
        const data::MemberInfo* m = type->FindMember(r.names[i]);
        const std::string at = Member(path, r.names[i]);
        if (!m) {
          // Lists the members in the order they are written, as a help against misspelt names.
          std::vector<std::string> known;
          for (uint32_t k : type->writeOrder) known.push_back(type->members[k].name);
          Report(true, at, &r, "no member \"" + r.names[i] + "\" in this class (it has " + Join(known) + ")");
        } else if (m->type) {
          // May turn a whole number into a float in place, so the record must be open to change
          // here.
          CheckValue(r.values[i], *m->type, at, r.names[i], &r);
        }
      }
    }
    // The file keeps one member list per class: every record of a class has the same members.
    auto [first, fresh] = seen_.emplace(r.type, First{path, r.names});
    // The first record of a class sets the list for the later ones. If it has id and text, a later
    // one with id and nextID is missing text and has nextID as extra. A mere difference in order
    // is not reported.
    if (!fresh) {
      std::vector<std::string> missing, extra;
      for (const auto& n : first->second.names) {
        if (std::find(r.names.begin(), r.names.end(), n) == r.names.end()) missing.push_back(n);
      }
      for (const auto& n : r.names) {
        if (std::find(first->second.names.begin(), first->second.names.end(), n) == first->second.names.end()) extra.push_back(n);
      }
      if (!missing.empty() || !extra.empty()) {
        std::string text = "members differ from the first " + r.type + " at " + Where(first->second.path);
        if (!missing.empty()) text += "; missing " + Join(missing);
        if (!extra.empty()) text += "; extra " + Join(extra);
        Report(true, path, &r, text);
      }
    }
    // Children come after the checks of their parent, so findings on a record stand before those
    // on the records inside it.
    for (size_t i = 0; i < r.values.size(); ++i) Walk(r.values[i], Member(path, r.names[i]));
  }

  // Returns the first member of that name, or null when there is none. The pointer leads into the
  // record and is valid as long as its values are not changed.
  static const Value* Get(const Value::Record& r, const std::string& name) {
    for (size_t i = 0; i < r.names.size(); ++i) {
      if (r.names[i] == name) return &r.values[i];
    }
    return nullptr;
  }
  // A missing member, a null and a value of another kind all become an empty string, so the checks
  // below need one test for "not given".
  static std::string Text(const Value* v) { return v && v->Is<std::string>() ? v->As<std::string>() : std::string(); }
  // An exact name counts even if the registry does not know the class; derivation can be tested
  // only when it knows both.
  bool Is(const Value::Record& r, const char* className) const {
    if (r.type == className) return true;
    const auto* type = registry_.Find(r.type);
    const auto* base = registry_.Find(className);
    return type && base && type->DerivesFrom(base);
  }

  void CheckChapter(const Value::Record& chapter) {
    const Value* states = Get(chapter, "states");
    // Without a list of states there is nothing to follow, so the chapter's checks end without a
    // finding.
    if (!states || !states->Is<Value::List>()) return;
    // State ids, and each command id with the id of its state.
    Targets targets;
    // A first pass over the whole chapter, because a jump may name a state or command that comes
    // later.
    for (const Value& s : states->As<Value::List>()) {
      if (!s.Is<Value::Record>()) continue;
      const std::string state = Text(Get(s.As<Value::Record>(), "id"));
      // Only a string id is entered. Otherwise a state without one would add an empty name to the
      // targets.
      if (const Value* id = Get(s.As<Value::Record>(), "id"); id && id->Is<std::string>()) targets.states.insert(state);
      const Value* commands = Get(s.As<Value::Record>(), "commands");
      if (!commands || !commands->Is<Value::List>()) continue;
      for (const Value& c : commands->As<Value::List>()) {
        if (!c.Is<Value::Record>()) continue;
        if (const Value* id = Get(c.As<Value::Record>(), "id"); id && id->Is<std::string>()) {
          // For an id that occurs twice, emplace keeps the state where it was met first.
          targets.commands.emplace(id->As<std::string>(), state);
        }
      }
    }
    const auto& list = states->As<Value::List>();
    for (size_t s = 0; s < list.size(); ++s) {
      if (!list[s].Is<Value::Record>()) continue;
      const Value* commands = Get(list[s].As<Value::Record>(), "commands");
      if (!commands || !commands->Is<Value::List>()) continue;
      const std::string state = Text(Get(list[s].As<Value::Record>(), "id"));
      const auto& cs = commands->As<Value::List>();
      for (size_t k = 0; k < cs.size(); ++k) {
        if (cs[k].Is<Value::Record>()) {
          // The path has the same form as the ones Walk builds, such as "states[2].commands[0]",
          // which the lookup of places depends on.
          CheckCommand(cs[k].As<Value::Record>(), fmt::format("states[{}].commands[{}]", s, k), state, targets);
        }
      }
    }
  }

  void CheckCommand(const Value::Record& c, const std::string& path, const std::string& state, const Targets& targets) {
    for (const char* jump : kJumps) {
      const Value* v = Get(c, jump);
      // An empty jump means that none is set; the commands that cannot do without one are tested
      // further down.
      if (!v || !v->Is<std::string>() || v->As<std::string>().empty()) continue;
      const std::string& to = v->As<std::string>();
      // State ids are looked up first, so a name that is both a state and a command passes as a
      // state.
      if (targets.states.count(to)) continue;
      const auto command = targets.commands.find(to);
      if (command == targets.commands.end()) {
        Report(true, Member(path, jump), &c, std::string(jump) + " " + Quoted(to) + " names no state or command of this chapter");
      } else if (command->second != state) {
        // The engine looks for a command id only on the timeline of the state being played.
        Report(true, Member(path, jump), &c,
               std::string(jump) + " " + Quoted(to) + " names a command of state " + Quoted(command->second) +
                   ": a jump reaches a command only within its own state; name that state instead");
      }
    }
    // Every "condition" member of a command is read the same way; empty means none.
    if (const Value* v = Get(c, "condition"); v && v->Is<std::string>() && !v->As<std::string>().empty()) {
      // The check returns a fault when there is one, and nothing when the condition is well
      // formed.
      if (auto fault = player::StorySyntax::CheckCondition(v->As<std::string>())) {
        Report(true, Member(path, "condition"), &c, player::StorySyntax::Describe("condition", v->As<std::string>(), *fault));
      }
    }
    // Compared by exact class name, as for Expression below, whereas the options further down
    // accept derived classes too.
    if (c.type == kCondition) {
      const Value* cond = Get(c, "condition");
      // An empty condition is fine on other commands but not on this one, whose purpose is the
      // test. Two branches are needed as well, so one bare Condition can give three findings.
      if (Text(cond).empty()) Report(true, Member(path, "condition"), &c, "condition is missing: a Condition tests one");
      if (Text(Get(c, "nextID")).empty()) Report(true, path, &c, player::StorySyntax::kNoNext);
      if (Text(Get(c, "elseID")).empty()) Report(true, path, &c, player::StorySyntax::kNoElse);
    }
    if (c.type == kExpression) {
      // A missing expression is checked as an empty text, so the syntax check decides on that case
      // too.
      const std::string text = Text(Get(c, "expression"));
      if (auto fault = player::StorySyntax::CheckStatement(text)) {
        Report(true, Member(path, "expression"), &c, player::StorySyntax::Describe("expression", text, *fault));
      }
    }
    if (Is(c, kChoice)) {
      if (Text(Get(c, "text")).empty()) Report(true, path, &c, "text is missing: the option would show no words");
      if (Text(Get(c, "nextID")).empty()) Report(true, path, &c, "nextID is missing: taking the option would do nothing");
      // Nested in the option test, so a priced option must also meet the rules for text and nextID
      // above.
      if (Is(c, kPremiumChoice) && Text(Get(c, "purchaseID")).empty()) {
        Report(true, path, &c, "purchaseID is missing: a priced option takes its price from its purchase");
      }
    }
  }

  // Where a class was first met and with which members; the path lets a later message point back
  // to it.
  struct First {
    std::string path;
    std::vector<std::string> names;
  };
  const data::RecordRegistry& registry_;
  const CheckOptions& options_;
  // Keyed by class name and filled for unknown classes too, so their records are compared with one
  // another as well.
  std::map<std::string, First> seen_;
  std::vector<Finding> findings_;
};

}  // namespace

// Each call uses a new Checker, so nothing carries over between files. The root may come back
// changed, with floats where whole numbers stood.
std::vector<Finding> CheckRecords(Value& root, const data::RecordRegistry& registry, const CheckOptions& options) {
  return Checker(registry, options).Run(root);
}

// Warnings alone give false, and so does an empty list.
bool HasError(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
}

}  // namespace kestrova::tools
