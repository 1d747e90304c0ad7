/*
 * Checks the two JSON readers of the particle system, one for effect bundles and one for texture
 * atlases, by feeding them inline text. A parse yields either the data or an error string, so the
 * tests look at ok() before touching either. Together they pin down where the readers are lenient
 * (missing, null and unknown keys) and where they are strict (wrong types and ranges), and then
 * how the lookups choose among the parsed records.
 */
#include "particles/bundle_data.h"

#include <gtest/gtest.h>

namespace kestrova::player::particles {
namespace {

TEST(BundleData, ReadsNestedRecordsWithDefaultsAndIgnoresUnknownKeys) {
  const char* text = R"({
    "name": "rain", "maxParticles": 500, "somethingNew": {"deep": [1, 2]},
    "emitters": [{
      "id": 7, "name": "drops", "duration": 1.5, "infinite": true,
      "spawnCountMin": 2, "spawnCountMax": 4.0,
      "core": {"type": "circle", "params": {"radius": 10, "radial": true}},
      "particleSettings": {
        "componentType": 1, "componentID": "spark", "tintStart": 4294967295, "tintEnd": 16711680,
        "childs": [{"type": 1, "id": 3, "adoptRotation": true}],
        "spawn": {"onBounce": [{"type": 0, "id": 9}]}
      },
      "childs": [{"type": 0, "id": 8}]
    }]
  })";
  auto parsed = ParseBundleData(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const BundleData& b = *parsed;
  EXPECT_EQ(b.name, "rain");
  EXPECT_TRUE(b.sequences.empty());  // absent array reads as empty
  ASSERT_EQ(b.emitters.size(), 1u);
  const auto& e = b.emitters[0];
  EXPECT_EQ(e.id, 7);
  EXPECT_FLOAT_EQ(e.duration, 1.5f);
  // The text says 4.0: a number with a decimal point is accepted for an integer field as long as
  // its value is whole. The next test shows 2.5 being refused.
  EXPECT_EQ(e.spawnCountMax, 4);
  EXPECT_EQ(e.core.type, "circle");
  EXPECT_FLOAT_EQ(e.core.params.radius, 10);
  EXPECT_TRUE(e.core.params.radial);
  EXPECT_FLOAT_EQ(e.core.params.width, 0);  // absent number
  // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value. It would not survive a trip through
  // a signed int or a float, so this guards the path the tint takes.
  EXPECT_EQ(e.particleSettings.tintStart, 4294967295u);
  EXPECT_EQ(e.particleSettings.tintEnd, 16711680u);
  ASSERT_EQ(e.particleSettings.childs.size(), 1u);
  EXPECT_TRUE(e.particleSettings.childs[0].adoptRotation);
  EXPECT_EQ(e.particleSettings.spawn.onBounce.size(), 1u);
  EXPECT_TRUE(e.particleSettings.spawn.onStart.empty());
  EXPECT_TRUE(e.particleSettings.alphaEase.empty());  // absent string
  ASSERT_EQ(e.childs.size(), 1u);
  EXPECT_EQ(e.childs[0].id, 8);
}

// An error message gives the path to the bad value, with array positions counted from 0, so a
// fault in the second emitter reads emitters[1]. A change to the wording or to the path format has
// to be matched in this table.
TEST(BundleData, RejectsBadFilesWithThePlaceOfTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The numeric rows sit outside what the field can hold: 3000000000 is above the int limit of
  // 2147483647, 1e300 is a valid double but far above the float limit of about 3.4e38, and -1 and
  // 4294967296 lie one step beyond either end of the unsigned range.
  const Case cases[] = {
      {"{\"emitters\": [", "not valid JSON"},
      {"[1, 2]", "root: expected an object"},
      {R"({"emitters": {"id": 1}})", "emitters: expected an array"},
      {R"({"emitters": [{"spawnCountMin": "3"}]})", "emitters[0].spawnCountMin: expected a whole number"},
      {R"({"emitters": [{}, {"spawnCountMax": 2.5}]})", "emitters[1].spawnCountMax: expected a whole number"},
      {R"({"emitters": [{"spawnCountMax": 3000000000}]})", "emitters[0].spawnCountMax: expected a whole number"},
      {R"({"emitters": [{"duration": 1e300}]})", "emitters[0].duration: expected a number within float range"},
      {R"({"emitters": [{"infinite": 1}]})", "emitters[0].infinite: expected true or false"},
      {R"({"emitters": [{"particleSettings": {"tintStart": -1}}]})",
       "emitters[0].particleSettings.tintStart: expected a whole number from 0 to 4294967295"},
      {R"({"emitters": [{"particleSettings": {"tintEnd": 4294967296}}]})",
       "emitters[0].particleSettings.tintEnd: expected a whole number from 0 to 4294967295"},
      {R"({"sequences": [{"effects": [{"componentId": 12}]}]})",
       "sequences[0].effects[0].componentId: expected a string"},
      {R"({"emitters": [{"core": "box"}]})", "emitters[0].core: expected an object"},
  };
  for (const auto& c : cases) {
    auto parsed = ParseBundleData(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    // The message is searched for as a substring, so the parser may add text around it. The line
    // below is stricter: rfind with position 0 can match only at the very start, which makes it a
    // test for the prefix.
    EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
    EXPECT_EQ(parsed.error().rfind("particle bundle: ", 0), 0u) << parsed.error();
  }
}

TEST(BundleData, NullReadsAsAbsent) {
  auto parsed = ParseBundleData(R"({"emitters": [{"name": null, "duration": null, "childs": null}]})");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->emitters[0].name, "");
  EXPECT_TRUE(parsed->emitters[0].childs.empty());
}

// Ids and names repeat here on purpose, and the differing duration and delay values tell which
// record was returned. Emitters and sequences are looked up apart: id 1 belongs to two emitters,
// yet no sequence is found for it.
TEST(BundleData, LookupsTakeTheFirstMatchInFileOrder) {
  auto parsed = ParseBundleData(R"({
    "emitters": [{"id": 1, "name": "a", "duration": 1}, {"id": 2, "name": "a", "duration": 2},
                 {"id": 1, "name": "b", "duration": 3}],
    "sequences": [{"id": 5, "delay": 1}, {"id": 5, "delay": 2}]
  })");
  ASSERT_TRUE(parsed.ok());
  EXPECT_FLOAT_EQ(parsed->FindEmitterByName("a")->duration, 1);
  EXPECT_EQ(parsed->FindEmitterByName("A"), nullptr);  // case-sensitive
  EXPECT_FLOAT_EQ(parsed->FindEmitter(1)->duration, 1);
  EXPECT_FLOAT_EQ(parsed->FindSequence(5)->delay, 1);
  EXPECT_EQ(parsed->FindSequence(1), nullptr);
}

TEST(AtlasData, ReadsFramesAndFindsAnimationFramesByPrefixInCharacterOrder) {
  auto parsed = ParseAtlasData(R"({
    "frames": {
      "mc_spark_2": {"frame": {"x": 2}}, "mc_spark_10": {"frame": {"x": 10}},
      "mc_spark_1": {"frame": {"x": 1, "y": 20, "w": 30, "h": 40}, "rotated": true,
                     "spriteSourceSize": {"x": 5, "y": 6, "w": 100, "h": 50}, "pivot": {"x": 0.5, "y": 0.5}},
      "mc_sparkle_1": {}, "mc_spark": {}, "dot.png": {"frame": {"w": 8, "h": 8}}
    },
    "meta": {"image": "fx.png", "size": {"w": 256, "h": 128}, "scale": "1"}
  })");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->meta.image, "fx.png");
  const auto* one = parsed->FindFrame("mc_spark_1");
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->rotated);
  EXPECT_FLOAT_EQ(one->frame.h, 40);
  EXPECT_FLOAT_EQ(one->spriteSourceSize.w, 100);
  // A frame is found by its whole key, extension included, so "dot" does not reach "dot.png".
  EXPECT_EQ(parsed->FindFrame("dot"), nullptr);

  // The closing underscore matters: it keeps out both "mc_spark" and "mc_sparkle_1", leaving three
  // frames. The text lists them as 2, 10, 1, but they come back as 1, 10, 2, because names are
  // compared character by character and "10" sorts before "2". Animations with ten or more frames
  // therefore need zero-padded numbers to play in numeric order.
  auto frames = parsed->FramesWithPrefix("mc_spark_");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FLOAT_EQ(frames[0]->frame.x, 1);
  EXPECT_FLOAT_EQ(frames[1]->frame.x, 10);
  EXPECT_FLOAT_EQ(frames[2]->frame.x, 2);
  EXPECT_TRUE(parsed->FramesWithPrefix("mc_nothing_").empty());
}

TEST(AtlasData, RejectsAFrameOfTheWrongShape) {
  auto parsed = ParseAtlasData(R"({"frames": {"a": {"frame": [1, 2, 3, 4]}}})");
  ASSERT_FALSE(parsed.ok());
  // Frames are keyed by name, so the path quotes the key where an array would show a position.
  EXPECT_NE(parsed.error().find("frames[\"a\"].frame: expected an object"), std::string::npos) << parsed.error();
}

}  // namespace
}  // namespace kestrova::player::particles
