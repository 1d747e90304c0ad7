// Every node type on the shared base: enabled, it is the factory of its own
// description and scene files can name that description; disabled, the
// factory entry goes. A type whose registration is wrong loads no scene.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "data/record_registry.h"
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
#include "platform/core/world.h"
#include "platform/reset.h"
#include "scene2d/anchor_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::test {
namespace {

namespace n = scene2dnodes;

// Gives each typed test clean statics and a world of its own. TearDown destroys the world before
// it resets the Scene2D statics, so whatever the dying components still write there is wiped too;
// the other order could leave entries for the next type.
template <typename T>
class NodeTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    Scene2D::ResetStatics();
    world = std::make_unique<platform::World>();
  }
  void TearDown() override {
    world.reset();
    Scene2D::ResetStatics();
  }
  std::unique_ptr<platform::World> world;
};

using AllTypes =
    ::testing::Types<n::AnchorNode, n::TransformNode, n::VariantsNode, n::SequenceNode, n::ImageNode,
                     n::ImageScrollNode, n::TextNode, n::VideoNode, n::ParticlesNode, n::SpineNode, n::SpineSkinNode,
                     n::AnimationNode, n::DragonbonesNode, n::DragonbonesAnchorNode, n::DragonbonesSkinNode,
                     n::DragonbonesVariantsNode, n::legacy::DragonbonesTagsNode, n::legacy::BreathNode,
                     n::legacy::CameraAlphaNode>;
// The suite runs once per type in AllTypes, so a new node type is covered by adding it there. It
// must have a nested, default-constructible Description and a static Cast.
TYPED_TEST_SUITE(NodeTypes, AllTypes);

TYPED_TEST(NodeTypes, EnabledTypeBuildsItsOwnDescriptionAndScenesCanNameIt) {
  using Description = typename TypeParam::Description;
  auto* object = platform::SceneObject::Create("node type");
  auto* type = object->AddComponent<TypeParam>();
  Description own;
  // A plain base description belongs to no node type, so it stands for foreign input: the factory
  // lookup and Cast must both answer null for it.
  scene2d::NodeDescription other;
  EXPECT_EQ(scene2d::NodeFactories::Find(&own), type);
  EXPECT_EQ(scene2d::NodeFactories::Find(&other), nullptr);
  EXPECT_NE(data::RecordRegistry::Global().Find(typeid(Description)), nullptr);
  // A matching Cast gives back the same address, not a copy.
  EXPECT_EQ(TypeParam::Cast(own), &own);
  EXPECT_EQ(TypeParam::Cast(other), nullptr);

  // Switching the object off must remove the entry and switching it on must bring the same
  // component back, so registration has to follow enabling and disabling and not just creation.
  object->SetActive(false);
  EXPECT_EQ(scene2d::NodeFactories::Find(&own), nullptr);
  object->SetActive(true);
  EXPECT_EQ(scene2d::NodeFactories::Find(&own), type);
}

}  // namespace
}  // namespace kestrova::player::test
