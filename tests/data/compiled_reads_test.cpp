// Records added with Add<T>() have their members read by code compiled for T
// (data/member_reader.h); records added by their description alone go the
// general way. Both must give the same records, the same reported errors and
// the same success for any input: each file below is read both ways whole,
// cut short at every length, and with every byte replaced by a tag or a
// length byte. Fresh ids differ between reads, so any two GUIDs count as equal.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/binary_serializer.h"
#include "data/story_records.h"
#include "engine/easing.h"
#include "tests/data/serializer_test_util.h"

namespace kestrova::data::compiledreads {

// Every member kind the compiled reads know, and some they leave to the general path.
struct CrMix {
  virtual ~CrMix() = default;
  int32_t count = 7;
  bool on = false;
  int16_t small = 0;
  uint8_t byte = 0;
  char16_t letter = 0;
  player::Ease ease = player::Ease::Linear;
  float f = 0.5f;
  records::RecordText label;
  std::optional<std::string> note;
  std::string plain;
  OrderedMap<std::string, std::string> vars;
  std::vector<int32_t> numbers;
};
KESTROVA_RECORD(CrMix, void, "Test.CrMix", KESTROVA_FIELD(count), KESTROVA_FIELD(on), KESTROVA_FIELD(small),
                KESTROVA_PROPERTY(byte), KESTROVA_FIELD(letter), KESTROVA_FIELD(ease), KESTROVA_FIELD(f),
                KESTROVA_FIELD(label), KESTROVA_PROPERTY(note), KESTROVA_FIELD(plain), KESTROVA_FIELD(vars),
                KESTROVA_FIELD(numbers))

// Inherited members and properties merge into one stored order.
struct CrMixMore : CrMix {
  float extra = 0;
  records::RecordText tail;
  records::RecordText Label;  // differs from the base's only in case
};
KESTROVA_RECORD(CrMixMore, CrMix, "Test.CrMixMore", KESTROVA_FIELD(extra), KESTROVA_PROPERTY(tail),
                KESTROVA_FIELD(Label))

struct CrBag {
  records::RecordText name;
  std::vector<std::shared_ptr<CrMix>> items;
  std::shared_ptr<CrMix> single;
};
KESTROVA_RECORD(CrBag, void, "Test.CrBag", KESTROVA_FIELD(name), KESTROVA_FIELD(items), KESTROVA_FIELD(single))

}  // namespace kestrova::data::compiledreads

namespace kestrova::data {
namespace {

using compiledreads::CrBag;
using compiledreads::CrMix;
using compiledreads::CrMixMore;
using player::Chapter;
namespace ui = player::commands::ui;
namespace s2d = player::commands::scene2d;

// The same record types, one registry with compiled reads and one without.
struct CrRegistries {
  RecordRegistry compiled;
  RecordRegistry general;
  template <typename... T>
  void Add() {
    (compiled.Add<T>(), ...);
    (general.Add(RecordOf<T>()), ...);
  }
  CrRegistries() {
    Add<player::Command, player::BlockingCommand, Chapter, Chapter::CommandState, ui::Text, ui::WaitInput,
        ui::Choice, s2d::MoveObject, s2d::MoveObjectXY, s2d::SetObjectVars, CrMix, CrMixMore, CrBag>();
  }
};

const CrRegistries& CrBoth() {
  static const CrRegistries r;
  return r;
}

std::vector<uint8_t> CrFile(const auto& root) {
  WriteOptions o;
  o.version = 1;  // no checksum: a changed byte reaches the reader
  o.compression = Compression::None;
  o.registry = &CrBoth().compiled;
  return BinarySerializer::Serialize(root, o).value();
}

std::shared_ptr<Chapter> CrChapter() {
  auto chapter = std::make_shared<Chapter>();
  chapter->id = "chapter";
  for (int s = 0; s < 2; ++s) {
    Chapter::CommandState state;
    state.id = "state " + std::to_string(s);
    auto text = std::make_shared<ui::Text>();
    text->id = "t" + std::to_string(s);
    text->speaker = "Mia";
    text->text = "A line long enough to be spent for, number " + std::to_string(s);
    text->disableTyping = s == 1;
    auto wait = std::make_shared<ui::WaitInput>();
    wait->id.reset();  // a null id stays null
    wait->startTime = 1.5f;
    auto move = std::make_shared<s2d::MoveObjectXY>();
    move->id = "m";
    move->objectID = "Mia";
    move->x = -3.25f;
    move->easing = player::Ease::OutQuad;
    auto vars = std::make_shared<s2d::SetObjectVars>();
    vars->id = "v" + std::to_string(s);
    vars->objectID = "Leo";
    for (int k = 0; k < 3 * s + 1; ++k) vars->variables["pose" + std::to_string(k)] = k % 2 ? "smile" : "";
    auto empty = std::make_shared<s2d::SetObjectVars>();
    empty->id = "";
    auto choice = std::make_shared<ui::Choice>();
    choice->id = "c";
    choice->text = "Go";
    choice->nextID = state.id;
    state.commands = {text, wait, move, vars, empty, choice};
    chapter->states.push_back(std::move(state));
  }
  return chapter;
}

std::shared_ptr<CrBag> CrBagOfMixes() {
  auto bag = std::make_shared<CrBag>();
  bag->name = "bag";
  for (int i = 0; i < 3; ++i) {
    auto mix = i == 1 ? std::make_shared<CrMixMore>() : std::make_shared<CrMix>();
    mix->count = -i;
    mix->on = i != 0;
    mix->small = static_cast<int16_t>(300 * i);
    mix->byte = static_cast<uint8_t>(250 + i);
    mix->letter = u'z';
    mix->ease = player::Ease::InQuad;
    mix->f = 2.5f * static_cast<float>(i);
    mix->label = i == 2 ? records::RecordText() : records::RecordText("label of the mix number " + std::to_string(i));
    if (i) mix->note = "note";
    mix->plain = "plain";
    for (int k = 0; k < i * 3; ++k) mix->vars["k" + std::to_string(k)] = "v";
    mix->numbers = {i, i + 1};
    if (auto* more = dynamic_cast<CrMixMore*>(mix.get())) {
      more->extra = 9.0f;
      more->tail = "label of the mix number 1";  // pooled: it occurs twice
      more->Label = "case";
    }
    bag->items.push_back(mix);
  }
  bag->single = bag->items[0];
  return bag;
}

bool CrGuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
  }
  return true;
}

// Values equal, floats by their bits, any two GUIDs alike.
bool CrSame(const Value& a, const Value& b) {
  if (a.data.index() != b.data.index()) return false;
  if (const auto* f = std::get_if<float>(&a.data)) return std::memcmp(f, &b.As<float>(), 4) == 0;
  if (const auto* s = std::get_if<std::string>(&a.data)) {
    return *s == b.As<std::string>() || (CrGuid(*s) && CrGuid(b.As<std::string>()));
  }
  auto sameAll = [](const std::vector<Value>& x, const std::vector<Value>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
      if (!CrSame(x[i], y[i])) return false;
    }
    return true;
  };
  if (const auto* l = std::get_if<Value::List>(&a.data)) return sameAll(*l, b.As<Value::List>());
  if (const auto* d = std::get_if<Value::Dict>(&a.data)) {
    return sameAll(d->keys, b.As<Value::Dict>().keys) && sameAll(d->values, b.As<Value::Dict>().values);
  }
  if (const auto* r = std::get_if<Value::Record>(&a.data)) {
    const auto& o = b.As<Value::Record>();
    return r->type == o.type && r->names == o.names && sameAll(r->values, o.values);
  }
  return a == b;
}

struct CrOutcome {
  bool ok = false;
  std::vector<std::string> errors;
  std::optional<Value> shape;  // what was read (even by a failed read), written and read back untyped
};

template <typename Root>
CrOutcome CrRead(const std::vector<uint8_t>& bytes, const RecordRegistry& registry) {
  testing::Errors errors;
  std::shared_ptr<Root> root;
  CrOutcome out;
  out.ok = BinarySerializer::DeserializeInto(bytes, TypeOf<std::shared_ptr<Root>>(), &root, errors.Options(&registry));
  out.errors = errors.texts;
  WriteOptions w;
  w.compression = Compression::None;
  w.registry = &registry;
  if (auto written = BinarySerializer::Serialize(root, w)) out.shape = BinarySerializer::DeserializeUntyped(written.value());
  return out;
}

template <typename Root>
void CrExpectSame(const std::vector<uint8_t>& bytes, const std::string& what) {
  const CrOutcome compiled = CrRead<Root>(bytes, CrBoth().compiled);
  const CrOutcome general = CrRead<Root>(bytes, CrBoth().general);
  EXPECT_EQ(compiled.ok, general.ok) << what;
  EXPECT_EQ(compiled.errors, general.errors) << what;
  ASSERT_EQ(compiled.shape.has_value(), general.shape.has_value()) << what;
  if (compiled.shape) {
    EXPECT_TRUE(CrSame(*compiled.shape, *general.shape)) << what;
  }
}

template <typename Root>
void CrExpectSameForEveryDamage(const std::vector<uint8_t>& file) {
  CrExpectSame<Root>(file, "whole file");
  for (size_t n = 5; n < file.size(); ++n) {
    CrExpectSame<Root>(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(n)),
                       "cut to " + std::to_string(n));
  }
  // Tags of every kind, a length that goes on, a count byte.
  const uint8_t replacements[] = {0x00, 0x01, 0x7F, 0x80, 0xF8, 0xF9, 0xFA, 0xFB, 0xFD, 0xFF};
  for (size_t at = 5; at < file.size(); ++at) {
    for (uint8_t b : replacements) {
      if (file[at] == b) continue;
      std::vector<uint8_t> damaged = file;
      damaged[at] = b;
      CrExpectSame<Root>(damaged, "byte " + std::to_string(at) + " set to " + std::to_string(b));
      if (::testing::Test::HasFailure()) return;  // one input tells; thousands would drown it
    }
  }
}

TEST(CompiledReadsTest, EveryRecordTypeAddedWithItsTypeHasItsCompiledReads) {
  for (const RecordType* t : {&RecordOf<CrMix>(), &RecordOf<CrMixMore>(), &RecordOf<CrBag>(), &RecordOf<ui::Text>(),
                              &RecordOf<s2d::MoveObjectXY>(), &RecordOf<s2d::SetObjectVars>()}) {
    EXPECT_NE(CrBoth().compiled.CompiledReadsOf(t), nullptr) << t->name;
    EXPECT_EQ(CrBoth().general.CompiledReadsOf(t), nullptr) << t->name;
  }
  // The story records every reader uses.
  EXPECT_NE(RecordRegistry::Global().CompiledReadsOf(&RecordOf<ui::Choice>()), nullptr);
}

TEST(CompiledReadsTest, ARecordReadsBackAsItWasWritten) {
  const auto bag = CrBagOfMixes();
  auto back = BinarySerializer::DeserializeRecord<CrBag>(CrFile(bag), [] {
    ReadOptions o;
    o.registry = &CrBoth().compiled;
    return o;
  }());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->items.size(), 3u);
  const auto* more = dynamic_cast<const CrMixMore*>(back->items[1].get());
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->count, -1);
  EXPECT_TRUE(more->on);
  EXPECT_EQ(more->small, 300);
  EXPECT_EQ(more->byte, 251);
  EXPECT_EQ(more->letter, u'z');
  EXPECT_EQ(more->ease, player::Ease::InQuad);
  EXPECT_EQ(more->f, 2.5f);
  EXPECT_EQ(more->label, "label of the mix number 1");
  EXPECT_EQ(more->tail, "label of the mix number 1");
  EXPECT_EQ(more->Label, "case");
  EXPECT_EQ(more->note, "note");
  EXPECT_EQ(more->vars.size(), 3u);
  EXPECT_EQ(*more->vars.Find("k2"), "v");
  EXPECT_EQ(more->numbers, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(back->items[2]->label.has_value());
  ASSERT_TRUE(back->single);
  EXPECT_EQ(back->single->count, 0);
  EXPECT_EQ(CrFile(back), CrFile(bag));
}

TEST(CompiledReadsTest, AChapterReadsTheSameBothWaysWhateverIsDamaged) {
  CrExpectSameForEveryDamage<Chapter>(CrFile(CrChapter()));
}

TEST(CompiledReadsTest, MixedMembersReadTheSameBothWaysWhateverIsDamaged) {
  CrExpectSameForEveryDamage<CrBag>(CrFile(CrBagOfMixes()));
}

TEST(CompiledReadsTest, StoredMembersInAnotherOrderOrMissingReadTheGeneralWay) {
  // A file whose Text entry lists its members in another order, one too few
  // and one it does not know: the same as the general path gives.
  using testing::Rec;
  const Value text = Rec("Kestrova.Player.Commands.UI.Text",
                         {{"text", "hello"}, {"id", "x"}, {"unknown", int32_t{3}}, {"speaker", "Ava"}});
  const Value state = Rec("Kestrova.Player.Chapter+CommandState", {{"id", "s"}, {"commands", Value::List{text, text}}});
  const Value chapter = Rec("Kestrova.Player.Chapter", {{"id", "c"}, {"states", Value::List{state}}});
  WriteOptions o;
  o.version = 1;
  o.compression = Compression::None;
  const auto file = BinarySerializer::Serialize(chapter, o).value();
  CrExpectSame<Chapter>(file, "reordered members");
  auto back = BinarySerializer::DeserializeRecord<Chapter>(file, [] {
    ReadOptions r;
    r.registry = &CrBoth().compiled;
    return r;
  }());
  ASSERT_TRUE(back);
  const auto* read = dynamic_cast<const ui::Text*>(back->states.at(0).commands.at(1).get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->text, "hello");
  EXPECT_EQ(read->speaker, "Ava");
  EXPECT_EQ(read->id, "x");
}

}  // namespace
}  // namespace kestrova::data
