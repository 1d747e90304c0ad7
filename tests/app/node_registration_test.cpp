// A scene file read after the player's own stage has installed its node
// types, and nothing else: every description kind the stage can build comes
// back with its class, and the records nested inside descriptions (variant
// conditions, bone interactions and their areas) come back whole, not null.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeindex>

#include "app/story_stage.h"
#include "data/binary_serializer.h"
#include "data/story_data_loader.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "nodes/animation_node.h"
#include "nodes/breath_node.h"
#include "nodes/camera_alpha_node.h"
#include "nodes/dragonbones_anchor_node.h"
#include "nodes/dragonbones_node.h"
#include "nodes/dragonbones_skin_node.h"
#include "nodes/dragonbones_tags_node.h"
#include "nodes/dragonbones_variants_node.h"
#include "nodes/image_node.h"
#include "nodes/image_scroll_node.h"
#include "nodes/particles_node.h"
#include "nodes/sequence_node.h"
#include "nodes/spine_node.h"
#include "nodes/spine_skin_node.h"
#include "nodes/text_node.h"
#include "nodes/transform_node.h"
#include "nodes/variants_node.h"
#include "nodes/video_node.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "scene2d/anchor_node.h"
#include "scene2d/node.h"
#include "tests/platform/render_fixture.h"

namespace kestrova::player {
namespace {

using namespace scene2dnodes;

// Makes a description with only its id set; the other fields keep their defaults. It returns the
// concrete type, not the base, so the caller can still fill kind-specific fields such as slots or
// interaction before the pointer goes into the scene's list.
template <typename T>
std::shared_ptr<T> Named(const std::string& id) {
  auto d = std::make_shared<T>();
  d->id = id;
  return d;
}

// Builds the smallest condition tree: one Conditions holding one Condition with one accepted
// value. The negative flag turns the match round, so When("outfit", "red", true) holds while the
// outfit is blue.
std::shared_ptr<DragonbonesVariantsNode::Conditions> When(const std::string& name, const std::string& value,
                                                          bool negative = false) {
  auto condition = std::make_shared<DragonbonesVariantsNode::Condition>();
  condition->name = name;
  condition->values = std::vector<std::string>{value};
  condition->negative = negative;
  auto conditions = std::make_shared<DragonbonesVariantsNode::Conditions>();
  conditions->conditions = std::vector<std::shared_ptr<DragonbonesVariantsNode::Condition>>{condition};
  return conditions;
}

// Gives each test a world, a camera, an engine and a stage built by StoryStage::Build, so the node
// types under test come from the player's own start-up path and not from registrations written in
// the test.
class AppNodeRegistration : public platform::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A skip raised inside the base SetUp only returns from that function, so without this check
    // the stage would still be built on a machine where the render tests are skipped.
    if (IsSkipped()) return;
    // Cleared before the stage is built, so that registrations left by an earlier test cannot
    // stand in for ones that Build failed to make.
    Engine::ClearRegistry();
    platform::Screen::SetSize(kWidth, kHeight);
    world_ = std::make_unique<platform::World>();
    auto* camera = platform::SceneObject::Create("camera")->AddComponent<platform::Camera>();
    platform::SceneObject::Create("engine")->AddComponent<Engine>();
    stage_ = StoryStage::Build(camera, StoryStage::Options{}, [](const std::string&) {});
  }
  void TearDown() override {
    // A skipped test left SetUp before it touched the registry or made a world, so there is
    // nothing to undo here; the base TearDown runs in both cases.
    if (!IsSkipped()) {
      // The stage goes before the world it was built in, the reverse of the order in SetUp.
      stage_.reset();
      world_.reset();
      Engine::ClearRegistry();
    }
    RenderTest::TearDown();
  }

  // Declared ahead of stage_, so plain member destruction also ends the stage first.
  std::unique_ptr<platform::World> world_;
  std::unique_ptr<StoryStage> stage_;
};

// Writes one scene to bytes and loads it again, then checks the result in three passes: the
// concrete class of each description against the factory table, the variant conditions, and the
// bone interaction with its area.
TEST_F(AppNodeRegistration, EveryDescriptionKindAndItsNestedRecordsReadBack) {
  auto variants = Named<DragonbonesVariantsNode::Description>("mia.dress");
  variants->dragonbonesID = "mia";
  DragonbonesVariantsNode::VariantMap dress;
  dress.insert({"dress_red", When("outfit", "red")});
  // Both entries name red, and only the flag tells them apart: with outfit blue, dress_red fails
  // and dress_blue holds.
  dress.insert({"dress_blue", When("outfit", "red", true)});
  variants->slots = records::OrderedMap<std::string, DragonbonesVariantsNode::VariantMap>{{"dress", dress}};
  variants->animations = DragonbonesVariantsNode::VariantMap{{"wave", When("mood", "happy")}};

  auto armature = Named<DragonbonesNode::Description>("mia");
  auto hair = std::make_shared<DragonbonesNode::Description::Interaction>();
  hair->bone = "hair";
  // This limit and the area's width are compared after the read, so a record that came back
  // present but zeroed fails as well.
  hair->limitR = 30;
  hair->interactArea = std::make_shared<DragonbonesNode::Description::Interaction::Area>();
  hair->interactArea->w = 40;
  hair->interactArea->h = 20;
  armature->interaction = std::vector<std::shared_ptr<DragonbonesNode::Description::Interaction>>{hair};

  auto variantsNode = Named<VariantsNode::Description>("mood");
  // A description nested inside another one. It is not an entry of the top-level list, so the
  // ImageNode kind is covered by "room" below and not by this one.
  variantsNode->values = records::OrderedMap<std::string, scene2d::DescriptionPtr>{
      {"calm", Named<ImageNode::Description>("calm")}};
  drama::Scene2DData scene;
  scene.width = 720;
  scene.height = 1280;
  // The order is free, since the checks below collect types into a set and look up the two filled
  // descriptions by cast.
  scene.descriptions = {Named<TransformNode::Description>("group"),
                        variantsNode,
                        Named<SequenceNode::Description>("frames"),
                        Named<ImageNode::Description>("room"),
                        Named<ImageScrollNode::Description>("sky"),
                        Named<TextNode::Description>("sign"),
                        Named<VideoNode::Description>("tv"),
                        Named<ParticlesNode::Description>("dust"),
                        Named<legacy::BreathNode::Description>("breath"),
                        Named<legacy::CameraAlphaNode::Description>("fade"),
                        Named<AnimationNode::Description>("spine.anim"),
                        armature,
                        Named<DragonbonesAnchorNode::Description>("mia.hand"),
                        Named<DragonbonesSkinNode::Description>("mia.skin"),
                        Named<legacy::DragonbonesTagsNode::Description>("mia.tags"),
                        variants,
                        Named<SpineNode::Description>("spine"),
                        Named<SpineSkinNode::Description>("spine.skin"),
                        Named<AnchorNode::Description>("anchor")};

  auto bytes = data::BinarySerializer::Serialize(scene);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto back = data::StoryDataLoader::LoadScene2DData(bytes.value().data(), bytes.value().size());
  ASSERT_NE(back, nullptr);

  // Every kind the stage builds is in the file and reads back as itself; a
  // node type added to the stage without a line above fails here.
  std::set<std::type_index> read;
  for (const auto& d : back->descriptions) {
    ASSERT_NE(d, nullptr);
    // typeid on a reference to the base gives the class of the object itself; typeid of the
    // pointer d would give the same pointer type for every entry.
    const scene2d::NodeDescription& described = *d;
    read.insert(std::type_index(typeid(described)));
  }
  // With an empty table the loop below would run zero times and the test would pass without
  // checking a single kind.
  ASSERT_FALSE(scene2d::NodeFactories::table().empty());
  // Checked one way only: each type in the table must have been read, while a type read but absent
  // from the table is not reported. EXPECT lets one run list all the missing kinds.
  for (const auto& [type, factory] : scene2d::NodeFactories::table())
    EXPECT_TRUE(read.count(type)) << "no description of " << type.name() << " read back";

  const DragonbonesVariantsNode::Description* dressed = nullptr;
  const DragonbonesNode::Description* rigged = nullptr;
  for (const auto& d : back->descriptions) {
    // The first match is kept and later entries are not cast again. Both pointers borrow from
    // back, which must outlive them.
    if (!dressed) dressed = DragonbonesVariantsNode::Cast(*d);
    if (!rigged) rigged = DragonbonesNode::Cast(*d);
  }
  ASSERT_NE(dressed, nullptr);
  // Checks the map and the key first, because the next line dereferences both.
  ASSERT_TRUE(dressed->slots && dressed->slots->Find("dress"));
  const auto& slot = *dressed->slots->Find("dress");
  ASSERT_EQ(slot.size(), 2u);
  for (const auto& [name, conditions] : slot) {
    // Checked for both names here, so the Check calls below can follow the pointers without a test
    // of their own.
    ASSERT_NE(conditions, nullptr) << name;
    ASSERT_TRUE(conditions->conditions && conditions->conditions->size() == 1u) << name;
    ASSERT_NE(conditions->conditions->front(), nullptr) << name;
  }
  // The reader's choice decides the dress: a null condition would hold for any.
  const scene2d::Variables blue{{"outfit", "blue"}}, red{{"outfit", "red"}};
  EXPECT_FALSE(slot.Find("dress_red")->get()->Check(blue));
  EXPECT_TRUE(slot.Find("dress_red")->get()->Check(red));
  // Holds only if the negative flag survived the round trip; without it this condition would ask
  // for red and refuse blue.
  EXPECT_TRUE(slot.Find("dress_blue")->get()->Check(blue));
  // Tests the map, then the key, then the stored pointer; the && stops at the first one missing,
  // so nothing null is dereferenced.
  ASSERT_TRUE(dressed->animations && dressed->animations->Find("wave") && *dressed->animations->Find("wave"));

  ASSERT_NE(rigged, nullptr);
  ASSERT_TRUE(rigged->interaction && rigged->interaction->size() == 1u);
  const auto& bone = rigged->interaction->front();
  // The list can have the right size and still hold a null record, which is why the size check
  // above is not enough.
  ASSERT_NE(bone, nullptr) << "the draggable bone came out null";
  EXPECT_EQ(bone->bone, "hair");
  EXPECT_FLOAT_EQ(bone->limitR, 30);
  ASSERT_NE(bone->interactArea, nullptr);
  EXPECT_FLOAT_EQ(bone->interactArea->w, 40);
}

}  // namespace
}  // namespace kestrova::player
