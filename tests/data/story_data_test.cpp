// Story records, the loader and the recent cache; and the independent Python
// reader run over files this writer made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include <unistd.h>

#include "data/binary_serializer.h"
#include "platform/core/log.h"
#include "data/recent_cache.h"
#include "data/story_data_loader.h"
#include "data/story_records.h"
#include "tests/data/serializer_test_util.h"

namespace kestrova::data {
namespace {

using namespace player;
namespace scene2d = player::commands::scene2d;
namespace ui = player::commands::ui;
namespace qte = player::commands::qte;
namespace audio = player::commands::audio;
using player::commands::Condition;
using testing::Errors;
using testing::Pack;
using testing::Rec;

// Serializes and records a test failure if that does not work. EXPECT is used because gtest's
// ASSERT macros return without a value and so do not compile in a function that returns one; the
// empty vector then stands for the failed write.
std::vector<uint8_t> Write(const auto& value, Compression c = Compression::Deflate) {
  WriteOptions o;
  o.compression = c;
  auto bytes = BinarySerializer::Serialize(value, o);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error());
  return bytes.ok() ? bytes.value() : std::vector<uint8_t>{};
}

// Packs a hand-built value uncompressed and reads it back as a record, so the test decides which
// type name and members the file holds. T may be a base such as Command; the object that comes
// back is then of the stored type, which callers find out with a dynamic cast.
template <typename T> std::shared_ptr<T> ReadAs(const Value& stored) {
  return BinarySerializer::DeserializeRecord<T>(Pack(stored));
}

// A chapter holding one of many command kinds, with members away from their defaults.
Chapter SampleChapter() {
  Chapter chapter;
  chapter.id = "chapter-1";
  Chapter::CommandState state;
  state.id = "state-1";
  auto text = std::make_shared<ui::Text>();
  text->speaker = "Mia";
  text->text = "こんにちは <variable player/>";
  auto choice = std::make_shared<ui::PremiumChoice>();
  choice->text = "Stay";
  choice->nextID = "state-1";
  choice->purchaseID = "";
  auto move = std::make_shared<scene2d::MoveObjectXY>();
  move->objectID = "mia";
  move->x = 0.1f;
  move->easing = Ease::InOutBack;
  auto vars = std::make_shared<scene2d::SetObjectVars>();
  vars->variables["pose"] = "smile";
  // "pose" goes in before "outfit", the reverse of alphabetical order, so a map that sorted its
  // keys would fail the insertion order check in the round trip test.
  vars->variables["outfit"] = "coat";
  auto transition = std::make_shared<scene2d::ObjectTransition>();
  transition->type = scene2d::ObjectTransition::Type::WipeLeft;
  auto rythm = std::make_shared<qte::Rythm>();
  rythm->frames = {"a.png", "b.png"};
  rythm->framePassColor.g = 0.25f;
  auto shake = std::make_shared<scene2d::ShakeCamera>();
  shake->layers = {"bg", "fg"};
  auto cond = std::make_shared<Condition>();
  cond->condition = "love > 3";
  cond->nextID = "state-1";
  auto bgm = std::make_shared<audio::PlayBGM>();
  bgm->name = "theme";
  bgm->fadeTime = 1.5f;
  // Other tests pick commands by position: text is 0, choice 1, move 2, vars 3, transition 4,
  // rythm 5, shake 6, cond 7, bgm 8, EpisodeEnd 9 and the null 10, eleven in all. Inserting or
  // reordering here means changing those indices and counts.
  state.commands = {text, choice, move, vars, transition, rythm, shake, cond, bgm,
                    std::make_shared<ui::EpisodeEnd>(), nullptr};
  chapter.states.push_back(state);
  // A second state with nothing set covers an empty command list next to a full one.
  chapter.states.push_back(Chapter::CommandState{});
  return chapter;
}

TEST(StoryRecords, ChapterRoundTripsEveryCompression) {
  // One chapter object serves all three compressions, so its ids are the same in each pass and the
  // byte comparison below is meaningful.
  Chapter chapter = SampleChapter();
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Deflate}) {
    auto bytes = Write(chapter, c);
    Errors errors;
    auto back = BinarySerializer::DeserializeRecord<Chapter>(bytes, errors.Options());
    ASSERT_TRUE(back);
    EXPECT_TRUE(errors.texts.empty());
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(Write(*back, c), bytes);
    const auto& cmds = back->states.at(0).commands;
    ASSERT_EQ(cmds.size(), 11u);
    auto choice = std::dynamic_pointer_cast<ui::PremiumChoice>(cmds[1]);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->text, "Stay");
    auto move = std::dynamic_pointer_cast<scene2d::MoveObjectXY>(cmds[2]);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->easing, Ease::InOutBack);
    // The sample does not set scale, so 1.0 is the record's own default carried through the write
    // and the read.
    EXPECT_EQ(move->scale, 1.0f);
    auto vars = std::dynamic_pointer_cast<scene2d::SetObjectVars>(cmds[3]);
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->variables.begin()->first, "pose");  // insertion order kept
    auto rythm = std::dynamic_pointer_cast<qte::Rythm>(cmds[5]);
    ASSERT_TRUE(rythm);
    EXPECT_EQ(rythm->framePassColor.g, 0.25f);
    // The sample changed the green of framePassColor alone; frameColor still at 1.0 shows that the
    // two colours did not get mixed up.
    EXPECT_EQ(rythm->frameColor.g, 1.0f);
    // A null command keeps its slot instead of being skipped, which is also why the count above is
    // 11 and not 10.
    EXPECT_FALSE(cmds[10]);
    // The sample sets no id on the text command. Whatever id the object had when it was written
    // must come back, not a newly made one.
    EXPECT_EQ(cmds[0]->id, chapter.states[0].commands[0]->id);
  }
}

// Records of one read share one block of memory: each still lives as long as
// its own holders, whichever of them goes first (ASan sees a record used
// after its block went, or a block never freed).
TEST(StoryRecords, RecordsOfOneReadOutliveTheirChapterInAnyOrder) {
  auto bytes = Write(SampleChapter());
  // The first pass drops the chapter while two of its commands are still held; the second drops
  // those holders while the chapter still owns the commands.
  for (bool chapterFirst : {true, false}) {
    auto chapter = BinarySerializer::DeserializeRecord<Chapter>(bytes);
    ASSERT_TRUE(chapter);
    // These are further owners taken while the chapter is alive. After the chapter is reset in the
    // first pass they are what keeps the two records alive.
    CommandPtr text = chapter->states.at(0).commands.at(0);
    auto transition = std::dynamic_pointer_cast<scene2d::ObjectTransition>(chapter->states[0].commands.at(4));
    ASSERT_TRUE(transition);
    // Records that hand out pointers to themselves keep doing so.
    EXPECT_EQ(transition->LegacyFix().get(), transition.get());
    if (chapterFirst) chapter.reset();
    auto typed = std::dynamic_pointer_cast<ui::Text>(text);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text, "こんにちは <variable player/>");
    // text and typed own the same record, so both have to go before that record can be destroyed.
    text.reset();
    typed.reset();
    // Reads a record after its neighbour from the same read was released. Memory freed along with
    // the first record would show up here.
    EXPECT_EQ(transition->type, scene2d::ObjectTransition::Type::WipeLeft);
    transition.reset();
    // In the second pass the chapter still has all eleven commands, because resetting outside
    // holders takes nothing out of its list.
    if (chapter) {
      EXPECT_EQ(chapter->states.at(0).commands.size(), 11u);
    }
  }
  // Many reads of a large chapter: blocks grow past the first and are all reused or freed.
  Chapter big;
  // 50 states with 200 commands each make 10,000 text records per read, and the three rounds
  // repeat that with the previous copy already released.
  big.states.resize(50);
  for (auto& st : big.states) {
    for (int i = 0; i < 200; ++i) st.commands.push_back(std::make_shared<ui::Text>());
  }
  auto bigBytes = Write(big);
  for (int round = 0; round < 3; ++round) {
    auto back = BinarySerializer::DeserializeRecord<Chapter>(bigBytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->states.back().commands.size(), 200u);
  }
}

// The engine's own text members keep a stored null apart from "": both read
// back as stored and are written back byte for byte.
TEST(StoryRecords, NullTextMembersStayNullAndEmptyStaysEmpty) {
  // One pass with no value and one with an empty text, put through the same records, so that
  // folding either into the other fails in one of the passes.
  for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(value ? "empty" : "null");
    auto text = std::make_shared<ui::Text>();
    text->speaker = value;
    text->text = value;
    auto choice = std::make_shared<ui::Choice>();
    choice->condition = value;
    choice->text = value;
    auto expression = std::make_shared<commands::Expression>();
    expression->expression = value;
    auto cond = std::make_shared<Condition>();
    cond->condition = value;
    auto content = std::make_shared<commands::Content>();
    content->speaker = value;
    content->text = value;
    Chapter chapter;
    Chapter::CommandState state;
    state.commands = {text, choice, expression, cond, content};
    chapter.states.push_back(state);
    // Uncompressed, so the comparison at the end of the pass is made on the stored payload itself.
    const auto bytes = Write(chapter, Compression::None);
    Errors errors;
    auto back = BinarySerializer::DeserializeRecord<Chapter>(bytes, errors.Options());
    ASSERT_TRUE(back);
    const auto& cmds = back->states.at(0).commands;
    ASSERT_EQ(cmds.size(), 5u);
    auto t = std::dynamic_pointer_cast<ui::Text>(cmds[0]);
    auto c = std::dynamic_pointer_cast<ui::Choice>(cmds[1]);
    auto e = std::dynamic_pointer_cast<commands::Expression>(cmds[2]);
    auto k = std::dynamic_pointer_cast<Condition>(cmds[3]);
    auto m = std::dynamic_pointer_cast<commands::Content>(cmds[4]);
    // Checked together before the loop below takes addresses inside these records; a failed cast
    // would leave a null pointer there.
    ASSERT_TRUE(t && c && e && k && m);
    // Goes over the eight text members by address, so one comparison serves them all. An optional
    // without a value is not equal to one that holds "", which makes the check tell null from
    // empty.
    for (const auto* member : {&t->speaker, &t->text, &c->condition, &c->text, &e->expression, &k->condition,
                               &m->speaker, &m->text}) {
      EXPECT_EQ(*member, value);
    }
    EXPECT_EQ(Write(*back, Compression::None), bytes);
  }
}

TEST(StoryRecords, MissingMembersKeepTheirDefaults) {
  // Reads a record that stores nothing but an id and returns its scale, which must then come from
  // the default. A failed read or a type not in the list gives -1, which cannot pass for the
  // expected 1.0.
  auto scaleOf = [](const char* type) -> float {
    auto back = ReadAs<Command>(Rec(type, {{"id", Value("x")}}));
    EXPECT_TRUE(back) << type;
    if (auto m = std::dynamic_pointer_cast<scene2d::MoveObjectXY>(back)) return m->scale;
    if (auto m = std::dynamic_pointer_cast<scene2d::MoveCameraXY>(back)) return m->scale;
    if (auto m = std::dynamic_pointer_cast<scene2d::MoveCameraIDS>(back)) return m->scale;
    if (auto m = std::dynamic_pointer_cast<scene2d::Particles>(back)) return m->scale;
    return -1;
  };
  for (const char* type : {"Kestrova.Player.Commands.Scene2D.MoveObjectXY", "Kestrova.Player.Commands.Scene2D.MoveCameraXY",
                           "Kestrova.Player.Commands.Scene2D.MoveCameraIDS", "Kestrova.Player.Commands.Scene2D.Particles"}) {
    EXPECT_EQ(scaleOf(type), 1.0f) << type;
  }
  auto color = ReadAs<scene2d::SetObjectColor>(Rec("Kestrova.Player.Commands.Scene2D.SetObjectColor", {}));
  ASSERT_TRUE(color);
  // Comparing four floats as one vector checks red, green, blue and saturation at once and prints
  // them all on a failure.
  EXPECT_EQ(std::vector<float>({color->r, color->g, color->b, color->saturation}), std::vector<float>(4, 1.0f));
  auto camera = ReadAs<scene2d::CameraColor>(Rec("Kestrova.Player.Commands.Scene2D.CameraColor", {}));
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->saturation, 1.0f);

  auto rythm = ReadAs<qte::Rythm>(Rec("Kestrova.Player.Commands.QTE.Rythm", {}));
  ASSERT_TRUE(rythm);
  for (const auto* c : {&rythm->frameColor, &rythm->framePassColor, &rythm->frameFailColor}) {
    EXPECT_EQ(std::vector<float>({c->r, c->g, c->b, c->a}), std::vector<float>(4, 1.0f));
  }
  // Equal values do not show whether two members lead to one shared colour; different addresses
  // do.
  EXPECT_NE(&rythm->frameColor, &rythm->framePassColor);

  // Catalogue records without a stored id get a fresh GUID each time.
  auto a = ReadAs<drama::DramaData>(Rec("Kestrova.Player.Drama.DramaData", {}));
  auto b = ReadAs<drama::DramaData>(Rec("Kestrova.Player.Drama.DramaData", {}));
  ASSERT_TRUE(a && b && a->id && b->id);
  // A GUID in its usual text form has 32 hex digits and 4 hyphens, 36 characters in all.
  EXPECT_EQ(a->id->size(), 36u);
  EXPECT_NE(a->id, b->id);

  // The same for commands in one file, and for an id of the wrong type; a
  // stored null or text id is kept.
  const char* wait = "Kestrova.Player.Commands.UI.WaitInput";
  std::vector<CommandPtr> list;
  // By index: 0 has no members, 1 has a startTime but no id, 2 has an id stored as a number, 3 a
  // null id and 4 the text "w". The first three must get a new id, the last two keep what was
  // stored. Each value is packed and read on its own.
  for (const Value& v : {Rec(wait, {}), Rec(wait, {{"startTime", Value(1.0f)}}), Rec(wait, {{"id", Value(int32_t{7})}}),
                         Rec(wait, {{"id", Value()}}), Rec(wait, {{"id", Value("w")}})}) {
    list.push_back(ReadAs<Command>(v));
    ASSERT_TRUE(list.back());
  }
  // A set drops duplicates, so three inserts leave three entries only if the generated ids all
  // differ.
  std::set<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(list[i] && list[i]->id) << i;
    EXPECT_EQ(list[i]->id->size(), 36u) << i;
    ids.insert(list[i]->id.str());
  }
  EXPECT_EQ(ids.size(), 3u);
  // A stored null is a value of its own: it must not be replaced by a new id as a missing member
  // is.
  EXPECT_EQ(list[3]->id, std::nullopt);
  EXPECT_EQ(list[4]->id, "w");
}

TEST(StoryRecords, ObjectTransitionLegacyFix) {
  using OT = scene2d::ObjectTransition;
  // With no stored type the transition falls back to Fade, the same type the two old fade kinds
  // are turned into below.
  auto read = ReadAs<OT>(Rec("Kestrova.Player.Commands.Scene2D.ObjectTransition", {}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, OT::Type::Fade);

  // Each case gives the type before the fix, and the type and outTransition expected after it.
  // FadeOut becomes Fade with outTransition set, FadeIn becomes Fade without it, and Blur stays as
  // it is.
  struct Case {
    OT::Type before;
    OT::Type after;
    bool out;
  } cases[] = {{OT::Type::FadeOut, OT::Type::Fade, true},
               {OT::Type::FadeIn, OT::Type::Fade, false},
               {OT::Type::Blur, OT::Type::Blur, false}};
  for (const Case& c : cases) {
    auto t = std::make_shared<OT>();
    t->type = c.before;
    CommandPtr fixed = t->LegacyFix();
    // The fix works in place and returns the same object, so a caller may put the result where the
    // command was without losing other holders.
    EXPECT_EQ(fixed.get(), t.get());
    EXPECT_EQ(t->type, c.after);
    EXPECT_EQ(t->outTransition, c.out);
    t->LegacyFix();  // a second fix changes nothing
    EXPECT_EQ(t->type, c.after);
    // FadeOut is the telling case: after the first fix its type is already Fade, and the second
    // call must not take that as a reason to clear outTransition.
    EXPECT_EQ(t->outTransition, c.out);
  }
}

TEST(StoryDataLoader, UnknownCommandsBecomePlaceholdersAndOldNamesMap) {
  // Four commands: one known, one unknown inside the commands namespace, one outside it, and a
  // known one at the end, which shows that reading goes on correctly past the two that could not
  // be resolved.
  Value stored = Rec(
      "Kestrova.Player.Chapter",
      {{"id", Value("ch")},
       {"states",
        Value(Value::List{Rec("Kestrova.Player.Chapter+CommandState",
                              {{"commands",
                                Value(Value::List{
                                    Rec("Kestrova.Player.Commands.UI.Text", {{"id", Value("t1")}}),
                                    Rec("Kestrova.Player.Commands.Future.Sparkle",
                                        {{"id", Value("s1")}, {"startTime", Value(2.5f)}, {"glow", Value(3)}}),
                                    Rec("Some.Other.Thing", {{"id", Value("o1")}}),
                                    Rec("Kestrova.Player.Commands.UI.WaitInput", {{"id", Value("w1")}}),
                                })},
                               {"id", Value("st")}})})}});
  auto bytes = Pack(stored, Compression::Deflate);
  auto chapter = StoryDataLoader::LoadChapter(bytes.data(), bytes.size());
  ASSERT_TRUE(chapter);
  const auto& cmds = chapter->states.at(0).commands;
  // Each stored command keeps its position, resolved or not, so the indices of later commands do
  // not shift.
  ASSERT_EQ(cmds.size(), 4u);
  // The placeholder keeps id and startTime from the unknown command. The extra "glow" member does
  // not stop the read.
  auto missing = std::dynamic_pointer_cast<StoryDataLoader::MissingCommand>(cmds[1]);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->id, "s1");
  EXPECT_EQ(missing->startTime, 2.5f);
  EXPECT_FALSE(cmds[2]);  // outside the commands namespace: null in place
  EXPECT_TRUE(std::dynamic_pointer_cast<ui::WaitInput>(cmds[3]));

  // The old drama names give today's catalogue records.
  Value drama = Rec("Kestrova.Player.Lisquet.Drama",
                    {{"id", Value("d")},
                     {"episodes", Value(Value::List{Rec("Kestrova.Player.Lisquet.Drama+Episode",
                                                        {{"chapters", Value(Value::List{Rec(
                                                                          "Kestrova.Player.Lisquet.Drama+Chapter",
                                                                          {{"path", Value("c1.dat")}})})}})})}});
  ReadOptions o;
  // This read goes straight to BinarySerializer, so the factory that maps the old type names has
  // to be passed in the options.
  o.typeFactory = &StoryDataLoader::ChapterTypeFactory;
  auto d = BinarySerializer::DeserializeRecord<drama::DramaData>(Pack(drama), o);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->episodes.at(0).chapters.at(0).path, "c1.dat");

  // Here the old name is resolved by the loader's own entry point, with no options from the
  // caller.
  auto scene = Pack(Rec("Kestrova.Player.Lisquet.Scene2DData", {{"width", Value(1080)}}));
  auto s = StoryDataLoader::LoadScene2DData(scene.data(), scene.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 1080);

  // No data and three bytes of junk both give a null result rather than an exception.
  EXPECT_FALSE(StoryDataLoader::LoadChapter(nullptr, 0));
  std::vector<uint8_t> junk{1, 2, 3};
  EXPECT_FALSE(StoryDataLoader::LoadChapter(junk.data(), junk.size()));
}

// A data source under the test's control. LoadData notes the request and queues the answer, and
// Pump delivers what is queued, so a test can look at the state before and after delivery. The
// events list records loads and disposals in order, and tests add their own entries to it.
class RecordingSource : public IDataSource {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> events;
  std::vector<std::function<void()>> pending;  // delivered on a later "frame"

  void LoadData(const std::string& path, Done done) override {
    events.push_back("load " + path);
    // path and done are copied because the call has returned by the time this runs; the source is
    // held by pointer and must still exist then. The file is looked up on delivery, not on
    // request.
    pending.push_back([this, path, done] {
      auto it = files.find(path);
      if (it == files.end()) {
        // A file that is not there is answered with null data, size 0 and a null dispose callback,
        // so the receiver has to check the callback before calling it.
        done(nullptr, 0, nullptr);
        return;
      }
      // A shared buffer longer than the file: only the first size bytes count.
      buffer = it->second;
      // A 100 byte file sits in a 116 byte buffer but is delivered with size 100. A reader that
      // went by anything other than the size would run into the 0xEE filler.
      buffer.resize(buffer.size() + 16, 0xEE);
      // Disposing clears the whole buffer, so a result that still pointed into it instead of
      // owning its data would turn into zeros.
      done(buffer.data(), it->second.size(), [this] {
        events.push_back("dispose");
        std::fill(buffer.begin(), buffer.end(), 0);
      });
    });
  }
  void Pump() {
    // The queue is taken out before the callbacks run. A callback that asks for another load then
    // adds to pending for the next Pump and does not change the vector being walked; clear makes
    // the moved-from vector certainly empty.
    auto now = std::move(pending);
    pending.clear();
    for (auto& f : now) f();
  }
  // One buffer serves all deliveries, so the next delivery overwrites the data of the one before.
  std::vector<uint8_t> buffer;
};

TEST(StoryDataLoader, LoadsThroughTheSourceAndDisposesBeforeTheResult) {
  RecordingSource source;
  source.files["ch.dat"] = Write(SampleChapter());
  std::vector<StoryDataLoader::ChapterPtr> results;
  StoryDataLoader::LoadChapter(&source, "ch.dat", [&](StoryDataLoader::ChapterPtr c) {
    source.events.push_back("result");
    results.push_back(c);
  });
  // Nothing may arrive before Pump, since the source has not delivered the bytes yet.
  EXPECT_TRUE(results.empty());
  source.Pump();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0]);
  EXPECT_EQ(results[0]->id, "chapter-1");
  // The buffer is given back before the caller sees the chapter. The id checked above was
  // therefore read after the buffer had been zeroed, so the chapter holds its own copy.
  EXPECT_EQ(source.events, (std::vector<std::string>{"load ch.dat", "dispose", "result"}));

  // Counts the callbacks, because a loader that never answered would otherwise pass: the
  // expectations inside the lambdas would simply not run.
  int calls = 0;
  StoryDataLoader::LoadScene2DData(&source, "missing.dat", [&](StoryDataLoader::Scene2DDataPtr s) {
    EXPECT_FALSE(s);
    ++calls;
  });
  source.Pump();
  StoryDataLoader::LoadChapter(&source, "", [&](StoryDataLoader::ChapterPtr c) {
    EXPECT_FALSE(c);
    ++calls;
  });
  StoryDataLoader::LoadChapter(nullptr, "ch.dat", [&](StoryDataLoader::ChapterPtr c) {
    EXPECT_FALSE(c);
    ++calls;
  });
  // The missing file answers during Pump. The empty path and the null source get no Pump before
  // this line, so they must answer within the call itself: 1 + 2 = 3.
  EXPECT_EQ(calls, 3);

  using Vars = OrderedMap<std::string, std::string>;
  source.files["const.dat"] = Write(Vars{{"constants_version", "3"}});
  // The optional tells a callback that never came from one that brought an empty map.
  std::optional<Vars> got;
  StoryDataLoader::ReadBin<Vars>(&source, "const.dat", [&](Vars v) { got = v; }, nullptr);
  source.Pump();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->find("constants_version")->second, "3");
}

// Why a chapter did not read reaches the log and the caller; a command of an
// unknown class, and a jump to an id nothing has, are named by id and place.
TEST(StoryDataLoader, FindingsReachTheLogAndTheCallerWithThePath) {
  RecordingSource source;
  source.files["bad.dat"] = Write(SampleChapter(), Compression::None);
  // XOR with a nonzero value always changes the byte, so the file is sure to be damaged. It is
  // written uncompressed, so no decompression step can be what reports the damage.
  source.files["bad.dat"].back() ^= 0x5A;
  // t1 is in order, t2 has a class name nobody knows, w1 points to an id that does not exist, and
  // j1 points to the state "st", which does. Only t2 and w1 should be reported.
  source.files["odd.dat"] = Pack(Rec(
      "Kestrova.Player.Chapter",
      {{"states", Value(Value::List{Rec("Kestrova.Player.Chapter+CommandState",
                                        {{"id", Value("st")},
                                         {"commands", Value(Value::List{
                                                          Rec("Kestrova.Player.Commands.UI.Text", {{"id", Value("t1")}}),
                                                          Rec("Kestrova.Player.Commands.UI.Txet", {{"id", Value("t2")}}),
                                                          Rec("Kestrova.Player.Commands.UI.WaitInput",
                                                              {{"id", Value("w1")}, {"nextID", Value("nowhere")}}),
                                                          Rec("Kestrova.Player.Commands.Jump",
                                                              {{"id", Value("j1")}, {"nextID", Value("st")}}),
                                                      })}})})}}));
  // Set up before the loads and Pump, so that messages logged during delivery are captured.
  platform::LogCapture log;
  std::vector<std::string> reports;
  std::vector<StoryDataLoader::ChapterPtr> results;
  // Both loads are queued and then answered by one Pump in the order they were asked for, so index
  // 0 below belongs to bad.dat and the later reports to odd.dat.
  for (const char* path : {"bad.dat", "odd.dat"}) {
    StoryDataLoader::LoadChapter(&source, path, [&](StoryDataLoader::ChapterPtr c) { results.push_back(c); },
                                 [&](const std::string& text) { reports.push_back(text); });
  }
  source.Pump();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0]);
  // Unlike the damaged file, a chapter with an unknown class and a dangling jump still loads; its
  // findings come beside the result.
  ASSERT_TRUE(results[1]);
  // One report for the damaged file and two for the odd one. A fourth would mean that t1 or j1 was
  // wrongly reported.
  ASSERT_EQ(reports.size(), 3u);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the message free.
  EXPECT_EQ(reports[0].rfind("bad.dat: payload checksum mismatch", 0), 0u) << reports[0];
  // Positions count from zero: t2 is the second command of its state and is reported as command 1.
  EXPECT_EQ(reports[1], "odd.dat: command \"t2\" (state \"st\", command 1): unknown class "
                        "Kestrova.Player.Commands.UI.Txet; it does nothing");
  // A jump to nowhere is named with its member and target; one to the state is fine.
  EXPECT_EQ(reports[2], "odd.dat: command \"w1\" (state \"st\", command 2), Kestrova.Player.Commands.UI.WaitInput: "
                        "nextID \"nowhere\" names no state or command");
  // The level follows the outcome: a file that is refused is an error, a command that merely does
  // nothing is a warning.
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "bad.dat: payload checksum mismatch"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Kestrova.Player.Commands.UI.Txet"));
}

// A NaN or an infinity in a command or a scene record refuses the file at
// load, naming the command or record and the member.
TEST(StoryDataLoader, NonFiniteNumbersRefuseTheFileNamingWhereTheySit) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool chapter;
    const char* says;
  };
  // Builds a chapter whose shake command comes second, after a HideText, so the expected messages
  // say command 1. Strength and time are passed in so that one of them at a time can be made bad.
  auto shaking = [](float x, float time) {
    Chapter chapter;
    Chapter::CommandState state;
    state.id = "st";
    auto shake = std::make_shared<scene2d::ShakeCamera>();
    shake->id = "shake-1";
    shake->amountX = x;
    shake->time = time;
    state.commands = {std::make_shared<ui::HideText>(), shake};
    chapter.states.push_back(state);
    return chapter;
  };
  drama::Scene2DData layered;
  layered.layers.push_back({std::string("front"), inf});
  drama::Scene2DData fine;
  fine.layers.push_back({std::string("front"), 0.5f});
  // The writer has to accept these numbers, since Write fails the test otherwise; it is the load
  // that must refuse them. The last column is text that the log must contain, and the first case
  // also checks the path in front of it.
  Case cases[] = {
      {"NaN strength", Write(shaking(nan, 1)), true,
       "nan.dat: command \"shake-1\" (state \"st\", command 1), Kestrova.Player.Commands.Scene2D.ShakeCamera: "
       "amountX is not a finite number"},
      {"infinite time", Write(shaking(2, -inf)), true, "command \"shake-1\" (state \"st\", command 1), "
                                                       "Kestrova.Player.Commands.Scene2D.ShakeCamera: time is not a finite number"},
      {"infinite layer influence", Write(layered), false, "layer 0 \"front\": influence is not a finite number"},
  };
  // Source and log are new for each case, so a message from an earlier case cannot satisfy a later
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSource source;
    source.files["nan.dat"] = c.file;
    platform::LogCapture log;
    // Starts as true, so a callback that never runs fails the check below just as a loaded file
    // does.
    bool loaded = true;
    // Chapters and scenes have separate entry points, and each must make the check itself or
    // through shared code.
    if (c.chapter) {
      StoryDataLoader::LoadChapter(&source, "nan.dat", [&](StoryDataLoader::ChapterPtr ch) { loaded = ch != nullptr; });
    } else {
      StoryDataLoader::LoadScene2DData(&source, "nan.dat",
                                       [&](StoryDataLoader::Scene2DDataPtr sc) { loaded = sc != nullptr; });
    }
    source.Pump();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.says));
  }
  // The same files with finite numbers read.
  const auto finite = Write(shaking(2, 1));
  EXPECT_TRUE(StoryDataLoader::LoadChapter(finite.data(), finite.size()));
  const auto fineBytes = Write(fine);
  EXPECT_TRUE(StoryDataLoader::LoadScene2DData(fineBytes.data(), fineBytes.size()));
  // A scene file that is no scene says so with its path.
  RecordingSource source;
  // These bytes are a valid chapter, so the file itself reads well and the type of its record is
  // what does not fit a scene.
  source.files["odd.dat"] = finite;
  platform::LogCapture log;
  StoryDataLoader::LoadScene2DData(&source, "odd.dat", [](StoryDataLoader::Scene2DDataPtr) {});
  source.Pump();
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "StoryDataLoader: odd.dat: "));
}

TEST(RecentCache, KeepsTheMostRecentlyUsed) {
  // The limit is two entries. After a and b are added, reading a makes b the oldest, so adding c
  // pushes b out and leaves c, a. Without that read, a would have gone instead.
  RecentCache<std::shared_ptr<int>> cache(2);
  auto v = [](int i) { return std::make_shared<int>(i); };
  cache.Add("a", v(1));
  cache.Add("b", v(2));
  EXPECT_EQ(*cache.Get("a"), 1);
  cache.Add("c", v(3));
  ASSERT_EQ(cache.entries().size(), 2u);
  // entries lists the most recently used first.
  EXPECT_EQ(cache.entries()[0].first, "c");
  EXPECT_EQ(cache.entries()[1].first, "a");
  EXPECT_FALSE(cache.Get("b"));

  cache.Add("a", v(4));  // replaces and moves to the front without growing
  EXPECT_EQ(cache.entries().size(), 2u);
  EXPECT_EQ(cache.entries()[0].first, "a");
  EXPECT_EQ(*cache.Get("a"), 4);

  // Get gives null for a null value as well as for a key that was never added, so its result alone
  // does not tell the two apart.
  cache.Add("n", nullptr);
  EXPECT_FALSE(cache.Get("n"));
  // A missing key is allowed in both Get and Add: the first gives null, the second leaves the
  // cache within its limit.
  EXPECT_FALSE(cache.Get(std::nullopt));
  cache.Add(std::nullopt, v(5));
  EXPECT_EQ(cache.entries().size(), 2u);
  cache.Clear();
  EXPECT_TRUE(cache.entries().empty());

  // A capacity of 0 means no limit, not an empty cache: all 100 entries stay.
  RecentCache<std::shared_ptr<int>> unbounded(0);
  for (int i = 0; i < 100; ++i) unbounded.Add(std::to_string(i), v(i));
  EXPECT_EQ(unbounded.entries().size(), 100u);
}

// The independent reader decodes files of every version and compression, and
// its JSON equals `tbsd dump` of the same file.
TEST(IndependentReader, AgreesWithTbsdDump) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(KESTROVA_BINARY_DIR) / "tests" / "data" / "oracle";
  // Files of an earlier run are cleared away, the old check.log among them, so the result below
  // can come only from this run.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<fs::path> files;
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before the Python process opens it. Each path is also kept for the command line and for the
  // final count.
  auto save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
    files.push_back(p);
  };
  Value::List many;
  for (int i = 0; i < 300; ++i) {
    // The remainder gives 280 distinct texts, more than a single byte can number, and then t0 to
    // t19 again for i from 280 to 299, so repeated texts are covered too.
    many.emplace_back("t" + std::to_string(i % 280));
    many.emplace_back(static_cast<float>(i) / 7.0f);
  }
  Value::Dict dict;
  // Keys and values pair up by position: "k" goes with -5 and the number 3 with null, so one
  // dictionary mixes key types.
  dict.keys = {Value("k"), Value(3)};
  dict.values = {Value(-5), Value()};
  Value::List parts(5);
  parts[0] = Value(std::move(many));
  parts[1] = Value(std::move(dict));
  // An empty text, a very small float and a negative zero are values whose text form is easy to
  // get wrong, and the two dumps must agree on them.
  parts[2] = Value("");
  parts[3] = Value(1e-30f);
  parts[4] = Value(-0.0f);
  Value mixed(std::move(parts));
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Deflate}) {
    std::string n = std::to_string(static_cast<int>(c));
    save("chapter_c" + n + ".tbsd", Write(SampleChapter(), c));
    save("mixed_c" + n + ".tbsd", Write(mixed, c));
  }
  // Write has no parameter for the version, so the version 1 file is serialized directly with its
  // own options.
  WriteOptions v1;
  v1.version = 1;
  v1.compression = Compression::None;
  save("chapter_v1.tbsd", BinarySerializer::Serialize(SampleChapter(), v1).value());
  // A file whose root is null, with no record or list around it.
  save("null.tbsd", Write(nullptr, Compression::None));

  std::string cmd = "/usr/bin/python3 " + std::string(KESTROVA_SOURCE_DIR) + "/tests/data/tbsd_decode.py --check " +
                    std::string(KESTROVA_BINARY_DIR) + "/tools/tbsd/tbsd";
  for (const auto& f : files) cmd += " " + f.string();
  // Error output is sent to the same log, so whatever the script prints on a failure ends up in
  // the test message.
  cmd += " > " + (dir / "check.log").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream log(dir / "check.log");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rc, 0) << text;
  // Three compressions with two files each, plus the version 1 and null files, make 8, so the log
  // must say "8 passed, 0 failed". The exit code alone would not show that a file was left out.
  EXPECT_NE(text.find(std::to_string(files.size()) + " passed, 0 failed"), std::string::npos) << text;
}

}  // namespace
}  // namespace kestrova::data

namespace kestrova::data {
namespace {

// Runs the tool and returns its normal and error output as one text. rc must point to an int and
// receives the raw status from std::system, so callers compare it with zero and read nothing more
// from it.
std::string RunTbsd(const std::string& args, int* rc) {
  // One output file per process: CTest runs the tool tests side by side.
  std::string out = std::string(KESTROVA_BINARY_DIR) + "/tests/data/tbsd_cli." + std::to_string(getpid()) + ".out";
  std::string cmd = std::string(KESTROVA_BINARY_DIR) + "/tools/tbsd/tbsd " + args + " > " + out + " 2>&1";
  *rc = std::system(cmd.c_str());
  std::string said;
  {
    // The inner block closes the stream before the file is removed.
    std::ifstream in(out);
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(out);
  return said;
}

// pack writes what the record writer writes; dump gives the fixed JSON shape.
TEST(TbsdTool, PackAndDump) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(KESTROVA_BINARY_DIR) / "tests" / "data" / "tbsd_cli";
  fs::create_directories(dir);
  {
    // Each stream is a temporary, closed at the end of its statement, so the tool finds complete
    // files.
    std::ofstream(dir / "example.json")
        << R"({"$type": "Kestrova.Player.Chapter", "id": "c1", "states": [)"
        << R"({"$type": "Kestrova.Player.Chapter+CommandState", "commands": [], "id": "c1"}]})";
    std::ofstream(dir / "values.json") << R"({"$dict": [["a", 1.0], ["b", [2, null, 0.5, 1e30]]]})";
    std::ofstream(dir / "bad.json") << R"({"no": "type"})";
  }
  int rc = 0;
  RunTbsd("pack " + (dir / "example.json").string() + " " + (dir / "example.tbsd").string() + " --compression 0", &rc);
  ASSERT_EQ(rc, 0);
  std::ifstream in(dir / "example.tbsd", std::ios::binary);
  std::vector<uint8_t> packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  player::Chapter chapter;
  chapter.id = "c1";
  // The empty command list of the JSON needs no line here, since a new state starts without
  // commands.
  chapter.states.emplace_back();
  chapter.states[0].id = "c1";
  WriteOptions o;
  o.compression = Compression::None;
  // Comparing whole files means that type names and member order must match the record writer as
  // well, not just the values.
  EXPECT_EQ(packed, BinarySerializer::Serialize(chapter, o).value());

  RunTbsd("pack " + (dir / "values.json").string() + " " + (dir / "values.tbsd").string() + " --version 1", &rc);
  ASSERT_EQ(rc, 0);
  // dump is given no version, so it must recognise the version 1 file from its contents.
  std::string dumped = RunTbsd("dump " + (dir / "values.tbsd").string(), &rc);
  ASSERT_EQ(rc, 0);
  // The decimal point carries the type: 1.0 stays a float and 2 an integer through pack and dump,
  // and 1e30 comes out as 1e+30. Each pair starts on its own line, and list items are indented by
  // four spaces.
  EXPECT_EQ(dumped, "{\"$dict\": [\n  [\"a\", 1.0],\n  [\"b\", [\n    2,\n    null,\n    0.5,\n    1e+30\n  ]]\n]}\n");

  std::string err = RunTbsd("pack " + (dir / "bad.json").string() + " " + (dir / "bad.tbsd").string(), &rc);
  EXPECT_NE(rc, 0);
  // The object in bad.json has neither a type nor a dictionary marker, and the message must name
  // the key that was expected.
  EXPECT_NE(err.find("$type"), std::string::npos) << err;
  // A refused pack must not leave an output file behind.
  EXPECT_FALSE(fs::exists(dir / "bad.tbsd"));
  // The same JSON text now serves as input that is not a packed file at all, which dump must
  // report as a format it does not know.
  err = RunTbsd("dump " + (dir / "bad.json").string(), &rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(err.find("unsupported format"), std::string::npos) << err;
}

}  // namespace
}  // namespace kestrova::data
