// A scene file as the player stores it, with every node type installed the way
// a scene installs them: each description kind, nested in transform groups,
// variants and sequences, reads back whole and writes back to the same bytes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <typeinfo>

#include "data/binary_serializer.h"
#include "data/story_data_loader.h"
#include "nodes/animation_node.h"
#include "nodes/breath_node.h"
#include "nodes/camera_alpha_node.h"
#include "nodes/dragonbones_anchor_node.h"
#include "nodes/dragonbones_node.h"
#include "nodes/dragonbones_skin_node.h"
#include "nodes/dragonbones_tags_node.h"
#include "nodes/dragonbones_variants_node.h"
#include "nodes/node_records.h"
#include "nodes/particles_node.h"
#include "nodes/spine_node.h"
#include "nodes/spine_skin_node.h"
#include "nodes/video_node.h"
#include "scene2d/anchor_node.h"
#include "tests/nodes/node_scene_fixture.h"
#include "tests/nodes/nodes_fixture.h"

namespace kestrova::player::test {
namespace {

using namespace scene2dnodes;

// Makes a description with an id and leaves its other fields at their defaults.
template <typename T>
std::shared_ptr<T> Named(const std::string& id) {
  auto d = std::make_shared<T>();
  d->id = id;
  return d;
}

// Every description below `d`, by id, with its class.
void Collect(const DescriptionPtr& d, std::map<std::string, std::string>& out) {
  if (!d) {
    // A null gets an entry of its own, so a description that did not read back shows up and is not
    // silently left out.
    out["<null>"] = "null";
    return;
  }
  // typeid needs the object, through a reference, to name the derived class; on the pointer it
  // would name the pointer's static type. Ids must be unique in the tree, since a second entry
  // with the same id replaces the first.
  const scene2d::NodeDescription& described = *d;
  out[d->id.value_or("")] = typeid(described).name();
  // Transform, variants and sequence are the containers followed here. A new kind that holds
  // descriptions needs a branch too, or what lies below it goes unchecked. Unset containers are
  // passed over.
  if (auto* t = dynamic_cast<TransformNode::Description*>(d.get()); t && t->children) {
    for (auto& c : *t->children) Collect(c, out);
  }
  if (auto* v = dynamic_cast<VariantsNode::Description*>(d.get()); v && v->values) {
    for (auto& [key, c] : *v->values) Collect(c, out);
  }
  if (auto* s = dynamic_cast<SequenceNode::Description*>(d.get()); s && s->frames) {
    for (auto& f : *s->frames) Collect(f.node, out);
  }
}

class SceneFile : public NodeScene {
 protected:
  void SetUp() override {
    NodeScene::SetUp();
    if (IsSkipped()) return;
    // Installed as a scene installs its node types; nothing registers records by hand.
    auto* types = platform::SceneObject::Create("every node type");
    // Switched off while the components are added, so they are enabled together by the last line
    // and not one at a time.
    types->SetActive(false);
    types->AddComponent<TransformNode>();
    types->AddComponent<VariantsNode>();
    types->AddComponent<SequenceNode>();
    types->AddComponent<VideoNode>();
    types->AddComponent<ParticlesNode>();
    types->AddComponent<legacy::BreathNode>();
    types->AddComponent<legacy::CameraAlphaNode>();
    types->AddComponent<AnimationNode>();
    types->AddComponent<DragonbonesNode>();
    types->AddComponent<DragonbonesAnchorNode>();
    types->AddComponent<DragonbonesSkinNode>();
    types->AddComponent<legacy::DragonbonesTagsNode>();
    types->AddComponent<DragonbonesVariantsNode>();
    types->AddComponent<SpineNode>();
    types->AddComponent<SpineSkinNode>();
    types->AddComponent<AnchorNode>();
    types->SetActive(true);
  }
};

TEST_F(SceneFile, EveryNodeDescriptionReadsBackWholeAndWritesTheSameBytes) {
  // The tree is five levels deep at its lowest point: outer, inner, var, cross, t. A reader that
  // loses its place in one nested list would disturb what follows it.
  auto sequence = Sequence("seq", true, {{Named<ImageNode::Description>("frame0"), 0.5f},
                                         {Named<TextNode::Description>("frame1"), 0.5f}});
  auto variants = Variants("var", "mood", {{"calm", Named<ImageNode::Description>("calm")},
                                           {"cross", Transform("cross", 1, 2, 1, {Named<TextNode::Description>("t")})}});
  auto inner = Transform("inner", 10, 20, 2,
                         {Named<ImageNode::Description>("img"), Named<ImageScrollNode::Description>("scroll"),
                          Named<TextNode::Description>("text"), variants, sequence});
  auto outer = Transform("outer", 0, 0, 1,
                         {inner, Named<VideoNode::Description>("video"), Named<ParticlesNode::Description>("fx"),
                          Named<legacy::BreathNode::Description>("breath"),
                          Named<legacy::CameraAlphaNode::Description>("fade"),
                          Named<AnimationNode::Description>("anim"), Named<DragonbonesNode::Description>("db"),
                          Named<DragonbonesAnchorNode::Description>("db.anchor"),
                          Named<DragonbonesSkinNode::Description>("db.skin"),
                          Named<legacy::DragonbonesTagsNode::Description>("db.tags"),
                          Named<DragonbonesVariantsNode::Description>("db.var"),
                          Named<SpineNode::Description>("spine"), Named<SpineSkinNode::Description>("spine.skin"),
                          Named<AnchorNode::Description>("anchor")});
  drama::Scene2DData scene;
  scene.width = 720;
  scene.height = 1280;
  scene2d::LayerDescription layer;
  layer.name = "front";
  scene.layers.push_back(layer);
  scene.descriptions = {outer, Named<ImageNode::Description>("top")};

  auto bytes = data::BinarySerializer::Serialize(scene);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto back = data::StoryDataLoader::LoadScene2DData(bytes.value().data(), bytes.value().size());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->descriptions.size(), 2u);

  std::map<std::string, std::string> written, read;
  // The maps compare ids and classes but not field values; those are covered by serializing again
  // below.
  for (auto& d : scene.descriptions) Collect(d, written);
  for (auto& d : back->descriptions) Collect(d, read);
  EXPECT_EQ(read, written) << "every description, nested ones too, with its own class";
  // Needed on its own: a null on both sides would pass the map comparison.
  EXPECT_EQ(read.count("<null>"), 0u);

  // A value that was written but not read back into its field would be written differently now, so
  // comparing the bytes checks fields without naming them.
  auto again = data::BinarySerializer::Serialize(*back);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), bytes.value()) << "no field was lost on the way";
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes unchanged, and a file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written by the player, dumped to JSON, every object's keys reversed (the
// type name last), packed back: the same bytes, because packing follows each
// type's own member order and not the JSON's.
TEST(SceneFileJson, APlayerWrittenSceneWithShuffledKeysPacksBackByteForByte) {
  const std::string tbsd = KESTROVA_BINARY_DIR "/tools/tbsd/tbsd";
  if (!std::filesystem::exists(tbsd)) GTEST_SKIP() << "tbsd is not built";
  auto image = Named<ImageNode::Description>("face");
  image->path = "chars/mia/face.png";
  image->layer = "front";
  image->x = 12;
  image->w = 128;
  image->h = 256;
  image->blendMode = ImageNode::BlendMode::Multiply;
  auto text = Named<TextNode::Description>("name");
  text->text = "Mia";
  text->fontSize = 24;
  auto inner = Transform("head", 5, 6, 0.5f, {image, text});
  auto scene = std::make_shared<drama::Scene2DData>();
  scene->width = 720;
  scene->height = 1280;
  scene2d::LayerDescription layer;
  layer.name = "front";
  layer.influence = 0.75f;
  scene->layers.push_back(layer);
  // The group without children makes an empty list go through the JSON too.
  scene->descriptions = {Transform("mia", 100, 200, 1.5f, {inner, Transform("empty", 0, 0, 1, {})})};

  // The process id keeps test processes running at the same time out of each other's folder; a
  // leftover folder of the same name is cleared first.
  const auto dir = std::filesystem::temp_directory_path() / ("kestrova-scene-json-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // This test has no scene fixture that would add node components, so the records are registered
    // directly before the first serialization.
    scene2dnodes::RegisterNodeRecords(data::RecordRegistry::Global());
    auto bytes = data::BinarySerializer::Serialize(*scene);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the tool reads it.
    std::ofstream(dir / "scene.tbsd", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
  }
  const std::string d = dir.string();
  ASSERT_EQ(std::system((tbsd + " dump '" + d + "/scene.tbsd' > '" + d + "/scene.json'").c_str()), 0);
  // Reverses the keys of objects at any depth and leaves lists in order, since their order is
  // content: {a: 1, b: [2, 3]} becomes {b: [2, 3], a: 1}. Python dicts keep insertion order, so
  // the keys are written out as reversed.
  const std::string reverse =
      "import json,sys\n"
      "def rev(v):\n"
      "  if isinstance(v, dict):\n"
      "    return {k: rev(v[k]) for k in reversed(list(v.keys()))}\n"
      "  if isinstance(v, list):\n"
      "    return [rev(e) for e in v]\n"
      "  return v\n"
      "json.dump(rev(json.load(open(sys.argv[1]))), open(sys.argv[2], 'w'), indent=1)\n";
  std::ofstream(dir / "reverse.py") << reverse;
  ASSERT_EQ(std::system(("python3 '" + d + "/reverse.py' '" + d + "/scene.json' '" + d + "/shuffled.json'").c_str()), 0);
  const std::string dumped = ReadFile(dir / "scene.json"), shuffled = ReadFile(dir / "shuffled.json");
  // The match is exact, down to the single space after the colon, so a change in how the tool
  // prints JSON fails here.
  ASSERT_NE(dumped.find("\"$type\": \"Kestrova.Player.Scene2DNodes.TransformNode+Description\""), std::string::npos)
      << dumped;
  // In the dump descriptions comes before width; if reversing had done nothing, the byte
  // comparison below would prove little.
  ASSERT_LT(shuffled.find("\"width\""), shuffled.find("\"descriptions\"")) << "the keys really moved";
  ASSERT_EQ(std::system((tbsd + " pack '" + d + "/shuffled.json' '" + d + "/packed.tbsd'").c_str()), 0);
  // EXPECT_TRUE on the comparison keeps the raw bytes out of the failure message.
  EXPECT_TRUE(ReadFile(dir / "packed.tbsd") == ReadFile(dir / "scene.tbsd")) << "byte-identical to the player's file";
  if (!HasFailure()) std::filesystem::remove_all(dir);  // kept for a look otherwise
}

}  // namespace
}  // namespace kestrova::player::test
