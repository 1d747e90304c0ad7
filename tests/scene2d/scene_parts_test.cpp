// The scene's pieces on their own: ids and factories, the camera node's
// influence, camera views, depths, quads, saturation, anchors, transitions.

#include <gtest/gtest.h>

#include <cmath>

#include "scene2d/scene_imposter.h"
#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SceneParts : public SceneFixture {};

TEST_F(SceneParts, NumericIdsCountFromZeroAndRestartWithFreshDescriptions) {
  EXPECT_EQ(scene2d::Node::ToNumericId(std::string(""), true), -1);
  EXPECT_EQ(scene2d::Node::ToNumericId(std::nullopt, true), -1);
  // The second argument allows a new number to be given out. With false, a known id still finds
  // its number and an unknown one yields -1.
  EXPECT_EQ(scene2d::Node::ToNumericId(std::string("a"), true), 0);
  EXPECT_EQ(scene2d::Node::ToNumericId(std::string("b"), true), 1);
  EXPECT_EQ(scene2d::Node::ToNumericId(std::string("a"), false), 0);
  EXPECT_EQ(scene2d::Node::ToNumericId(std::string("c"), false), -1);
  std::vector<DescriptionPtr> none;
  // Even an empty description list restarts the numbering, so "c" gets 0 although "a" held it
  // before.
  Scene2D::SetDescriptions(&none);
  EXPECT_EQ(scene2d::Node::ToNumericId(std::string("c"), true), 0);
}

TEST_F(SceneParts, FirstFactoryOfATypeStaysAndOnlyItCanLeave) {
  QuadFactory other;
  // The type already has a factory, so this registration has no effect, and neither does removing
  // a factory that never got in.
  Scene2D::RegisterNodeFactory<QuadDescription>(&other);
  QuadDescription d;
  EXPECT_EQ(scene2d::NodeFactories::Find(&d), &quads);
  Scene2D::UnregisterNodeFactory<QuadDescription>(&other);
  EXPECT_EQ(scene2d::NodeFactories::Find(&d), &quads);
  Scene2D::UnregisterNodeFactory<QuadDescription>(&quads);
  EXPECT_EQ(scene2d::NodeFactories::Find(&d), nullptr);
  struct Derived : QuadDescription {};
  // Registered again so that the null result below comes from the derived type and not from an
  // empty registry.
  Scene2D::RegisterNodeFactory<QuadDescription>(&quads);
  Derived derived;
  EXPECT_EQ(scene2d::NodeFactories::Find(&derived), nullptr) << "lookups use the exact run-time type";
}

TEST_F(SceneParts, LayerSetUpSkipsUnnamedLayersAndKeepsInfluencesNearOne) {
  // The unnamed layer is dropped, leaving three. An influence of 1.005 counts as exactly 1, while
  // 1.02 is far enough away to be kept.
  SetScene({{"", 3.0f}, {"a", 1.005f}, {"b", 1.02f}, {"c", 0.0f}}, {});
  ASSERT_EQ(scene->layers.size(), 3u);
  EXPECT_EQ(scene->layers[0]->root()->name, "layer<a>");
  EXPECT_EQ(scene->layers[0]->root()->parent(), scene->_root.get());
  EXPECT_FLOAT_EQ(scene->sceneCamera->GetInfluence("a"), 1.0f);
  EXPECT_FLOAT_EQ(scene->sceneCamera->GetInfluence("b"), 1.02f);
  EXPECT_FLOAT_EQ(scene->sceneCamera->GetInfluence("c"), 0.0f);
  // Only "b" and "c" are stored; "a" was taken as 1, which is also the answer for a layer without
  // an entry.
  EXPECT_EQ(scene->sceneCamera->anchorInfluences.size(), 2u);
  EXPECT_EQ(scene->sceneCamera->GetAnchor("b")->name, "camera");
  // The layer root fits the canvas to the view: k = 2 × 6.4 / 1280.
  EXPECT_FLOAT_EQ(scene->layers[0]->root()->localScale().x, 0.01f);
  // Half the canvas in world units, 720 × 0.01 / 2 and 1280 × 0.01 / 2, which puts canvas (0, 0)
  // in the corner of the view.
  EXPECT_FLOAT_EQ(scene->layers[0]->root()->localPosition().x, -3.6f);
  EXPECT_FLOAT_EQ(scene->layers[0]->root()->localPosition().y, -6.4f);
  // Null removes the layers, but the camera node survives for the next set-up.
  Scene2D::SetLayers(nullptr);
  EXPECT_TRUE(scene->layers.empty());
  EXPECT_NE(scene->sceneCamera, nullptr);
}

TEST_F(SceneParts, CameraInfluenceWeightsPositionAndClampsZoom) {
  struct Case {
    float influence;
    float x, scale;  // anchor local x and scale for camera (100, 0) at zoom 2
  };
  // Position is multiplied by the influence without limit, so 2 gives 200 and -0.5 gives -50. Zoom
  // moves from 1 towards 2 by the influence clamped to 0..1, so 2 still gives 2, -0.5 gives 1 and
  // 0.5 gives 1.5.
  const Case cases[] = {{1.0f, 100, 2}, {0.0f, 0, 1}, {2.0f, 200, 2}, {-0.5f, -50, 1}, {0.5f, 50, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.influence);
    SetScene({{"l", c.influence}}, {});
    auto* anchor = scene->sceneCamera->GetOrAdd("l");
    scene->sceneCamera->SetPosition({100, 0});
    scene->sceneCamera->SetScale(2);
    EXPECT_FLOAT_EQ(anchor->localPosition().x, c.x);
    EXPECT_FLOAT_EQ(anchor->localScale().x, c.scale);
  }
  EXPECT_EQ(scene->sceneCamera->GetOrAdd("nowhere"), nullptr);
  // Setting an influence on an unknown layer is ignored, so reading it back returns the default of
  // 1.
  scene->sceneCamera->SetInfluence("nowhere", 3);
  EXPECT_FLOAT_EQ(scene->sceneCamera->GetInfluence("nowhere"), 1.0f);
}

TEST_F(SceneParts, CameraViewsPlaceTheCameraNode) {
  SetScene({{"l", 1.0f}}, {});
  auto& cam = *scene->sceneCamera;
  scene->SetCameraView({100, 50}, 2);
  // The view point is scaled and taken from minus half the canvas: -360 - 100 × 2 = -560 and -640
  // - 50 × 2 = -740.
  EXPECT_EQ(cam.GetPosition(), glm::vec2(-560, -740));
  EXPECT_FLOAT_EQ(cam.GetScale(), 2);
  scene->SetCameraView({7, 7}, 0);
  EXPECT_EQ(cam.GetPosition(), glm::vec2(-560, -740)) << "a zoom of zero leaves the camera";
  scene->LerpCameraView({0, 0}, 1, {300, 0}, 4, 0.5f);
  // Zoom is interpolated by ratio: halfway from 1 to 4 is 2, where a linear blend would give 2.5.
  EXPECT_NEAR(cam.GetScale(), 2.0f, 1e-5f);
  // u = (4 - 2) / (4 - 1): x = 200, placed as c × W − x × s with c = −0.5.
  EXPECT_NEAR(cam.GetPosition().x, -0.5f * 720 - 200 * 2, 1e-3f);
  scene->LerpCameraView({0, 0}, 1, {100, 0}, 1.005f, 0.5f);
  // The tolerance is tight on purpose: blending by ratio would give about 1.002497, some 0.000003
  // away, and would fail here.
  EXPECT_NEAR(cam.GetScale(), 1.0025f, 1e-6f) << "close zooms interpolate linearly";
}

TEST_F(SceneParts, DepthsSeparateLayersThenObjectsThenLeaves) {
  // Three layers, two objects and nested leaves, so that each level of the depth order shows up in
  // its own step size.
  SetScene({{"a", 1.0f}, {"b", 1.0f}, {"c", 1.0f}},
           {Group("four", {Quad("q1", "a", Color(1, 1, 1)), Quad("q2", "a", Color(1, 1, 1)),
                           Group("inner", {Quad("q3", "b", Color(1, 1, 1))}), Quad("q4", "c", Color(1, 1, 1))}),
            Quad("one", "a", Color(1, 1, 1))});
  Play({{"s", {Add(0.0f, "x", "four"), Add(0.0f, "y", "one")}}});
  Frames(1);
  // Layers lie 2 apart, with the last one nearest to the camera at z -100. The two objects are 1
  // apart, which keeps them inside the gap between layers.
  EXPECT_FLOAT_EQ(scene->layers[0]->root()->localPosition().z, 6);
  EXPECT_FLOAT_EQ(scene->layers[1]->root()->localPosition().z, 4);
  EXPECT_FLOAT_EQ(scene->layers[2]->root()->localPosition().z, 2);
  EXPECT_FLOAT_EQ(Object("x")->node->position.z, 0);
  EXPECT_FLOAT_EQ(Object("y")->node->position.z, -1);
  // Four leaves share one unit, so each step is 1/4. Counting runs through the inner group and
  // across layers, which is why q3 gets -0.5 and q4 gets -0.75.
  EXPECT_FLOAT_EQ(QuadOf("x", "q1")->depth, 0);
  EXPECT_FLOAT_EQ(QuadOf("x", "q2")->depth, -0.25f);
  EXPECT_FLOAT_EQ(QuadOf("x", "q3")->depth, -0.5f);
  EXPECT_FLOAT_EQ(QuadOf("x", "q4")->depth, -0.75f);
  EXPECT_FLOAT_EQ(QuadOf("y", "one")->depth, 0);
}

TEST_F(SceneParts, QuadMeshFollowsPivotAndTextureRectangle) {
  struct Case {
    glm::vec2 size, pivot, uvMin, uvMax;
    glm::vec3 v0, v3;
    glm::vec2 uv0, uv3;
  };
  // The first corner is minus pivot times size: 100 x 40 with pivot (0.5, 0.25) runs from (-50,
  // -10) to (50, 30). The last case swaps the horizontal texture range, which mirrors the image
  // without moving a vertex.
  const Case cases[] = {
      {{100, 50}, {0, 0}, {0, 0}, {1, 1}, {0, 0, 0}, {100, 50, 0}, {0, 0}, {1, 1}},
      {{100, 40}, {0.5f, 0.25f}, {0, 0}, {1, 1}, {-50, -10, 0}, {50, 30, 0}, {0, 0}, {1, 1}},
      {{10, 10}, {0, 0}, {1, 0}, {0, 1}, {0, 0, 0}, {10, 10, 0}, {1, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    auto mesh = QuadMesh::Create(c.size.x, c.size.y, c.pivot, c.uvMin, c.uvMax);
    ASSERT_EQ(mesh->vertices.size(), 4u);
    EXPECT_EQ(mesh->vertices[0], c.v0);
    EXPECT_EQ(mesh->vertices[3], c.v3);
    EXPECT_EQ(mesh->vertices[1], glm::vec3(c.v3.x, c.v0.y, 0));
    EXPECT_EQ(mesh->uv[0], c.uv0);
    EXPECT_EQ(mesh->uv[3], c.uv3);
    // Vertices go bottom-left, bottom-right, top-left, top-right. Both triangles wind clockwise
    // with y up; changing the order of only one would make the two halves face opposite ways.
    EXPECT_EQ(mesh->indices(), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
  }
}

TEST_F(SceneParts, SaturationMovesTowardsGreyAndOpaque) {
  // Pure red becomes its luma weight of 0.299 in all three channels, and alpha rises from 0.5 to
  // 1. At saturation 1 both colour and alpha stay untouched.
  EXPECT_EQ(Scene2D::ApplySaturation(Color(1, 0, 0, 0.5f), 0), Color(0.299f, 0.299f, 0.299f, 1));
  EXPECT_EQ(Scene2D::ApplySaturation(Color(0.2f, 0.4f, 0.6f, 0.5f), 1), Color(0.2f, 0.4f, 0.6f, 0.5f));
}

TEST_F(SceneParts, AnchorNodesMarkAPointOnTheirLayer) {
  SetScene({{"l", 1.0f}}, {});
  // Built by hand on the camera node, so the factory can be tested without a story or timeline.
  SceneObject object("o", scene->sceneCamera.get());
  scene2dnodes::AnchorNode factory;
  ResourceCache lookup;
  auto* plain = dynamic_cast<AnchorNodeInstance*>(factory.Create(lookup, *AnchorAt("p", "l", 0, 0), object.node));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetAnchor("l")->localPosition(), glm::vec3(0));
  auto* big = dynamic_cast<AnchorNodeInstance*>(factory.Create(lookup, *AnchorAt("b", "l", 5, 6, 2), object.node));
  EXPECT_EQ(big->GetAnchor("l")->localScale(), glm::vec3(2, 2, 1));
  // An empty layer name and an unknown one both give null rather than an exception, so callers of
  // Create must check the result.
  EXPECT_EQ(factory.Create(lookup, *AnchorAt("none", "", 0, 0), object.node), nullptr);
  EXPECT_EQ(factory.Create(lookup, *AnchorAt("lost", "no such layer", 0, 0), object.node), nullptr);
  object.node->SetFlipped(true);
  EXPECT_GT(big->GetAnchorScale(), 0.0f) << "a flipped parent still reports a positive scale";
  // The node's own scale of 2 times the layer root's 0.01 world units per canvas pixel.
  EXPECT_FLOAT_EQ(big->GetAnchorScale(), 2 * 0.01f);
  // Destroying empties the node but leaves it readable, which the next two checks rely on.
  object.Destroy();
  EXPECT_TRUE(object.node->Children().empty());
  EXPECT_TRUE(object.node->anchors().empty());
}

TEST_F(SceneParts, PopAndFlipTransitionsDriveTheExtrasAndEndInPlace) {
  SetScene({{"l", 1.0f}}, {Quad("q", "l", Color(1, 1, 1), 0, 0, 200, 100)});
  auto pop = Cmd<cmd::ObjectTransition>(0.1f);
  pop->objectID = "a";
  pop->type = cmd::ObjectTransition::Type::PopRight;
  pop->time = 1.0f;
  auto flipOut = Cmd<cmd::ObjectTransition>(0.1f);
  flipOut->objectID = "b";
  flipOut->type = cmd::ObjectTransition::Type::Flip;
  flipOut->outTransition = true;
  flipOut->time = 1.0f;
  auto instantOut = Cmd<cmd::ObjectTransition>(0.1f);
  instantOut->objectID = "c";
  instantOut->outTransition = true;
  // Just under the 0.001 s limit, so no animation is played at all.
  instantOut->time = 0.0009f;
  auto place = Cmd<cmd::MoveObjectXY>(0.0f);
  place->objectID = "a";
  // Moves "a" off the origin, so that the pop distance has to take the object's own position into
  // account.
  place->x = 100;
  Play({{"s", {Add(0.0f, "a", "q"), Add(0.0f, "b", "q"), Add(0.0f, "c", "q"), place, pop, flipOut, instantOut}}});
  Until(0.1f);
  Frames(1);
  // Bounds 2 world units wide are 200 canvas pixels: the object starts just past the right edge.
  const float p = Time() - 0.1f;
  // The full distance is 720 - 100 + 200 = 820 canvas pixels and shrinks linearly: at p = 0.25 the
  // offset would be 615.
  EXPECT_NEAR(Object("a")->node->extraOffset.x, (1 - p) * (720 - 100 + 200), 3.0f);
  EXPECT_FALSE(Object("c")->IsVisible()) << "below 0.001 s the transition only hides";
  Until(1.2f);
  EXPECT_FLOAT_EQ(Object("a")->node->extraOffset.x, 0.0f);
  EXPECT_NEAR(Object("b")->node->extraScale.x, 0.0f, 0.01f) << "an out flip ends at zero width";
  // A finished flip leaves the object visible at zero width, unlike the instant transition above,
  // which hides it.
  EXPECT_TRUE(Object("b")->IsVisible());
}

TEST_F(SceneParts, AnObjectShownAgainAfterAFlipOutHasItsFullSize) {
  SetScene({{"l", 1.0f}}, {Quad("q", "l", Color(1, 1, 1), 0, 0, 200, 100)});
  auto flip = [](float t, bool out) {
    auto c = Cmd<cmd::ObjectTransition>(t);
    c->objectID = "a";
    c->type = cmd::ObjectTransition::Type::Flip;
    c->outTransition = out;
    c->time = 0.5f;
    return c;
  };
  struct Step {
    float until;
    float width;  // the anchor's x scale
    bool lit;     // the quad's pixels are drawn
  };
  // Shown, flipped out to zero width, shown again (no transition), then flipped out and in again.
  Play({{"s", {Add(0.0f, "a", "q"), flip(0.1f, true), Add(1.0f, "a", "q"), flip(1.5f, true), flip(2.1f, false)}}});
  // Samples fall after each change has ended: the flips run over 0.1-0.6, 1.5-2.0 and 2.1-2.6 s,
  // and the plain show happens at 1.0 s.
  const Step steps[] = {{0.05f, 1.0f, true}, {0.9f, 0.0f, false}, {1.1f, 1.0f, true}, {2.0f, 0.0f, false},
                        {2.8f, 1.0f, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.until);
    Until(s.until);
    // One frame beyond the sample time, which matters at 2.0 s, where the second flip is only just
    // ending.
    Frames(1);
    ASSERT_FALSE(Object("a")->node->anchors().empty());
    EXPECT_NEAR(Object("a")->node->anchors().front().second->localScale().x, s.width, 0.01f);
    // The quad covers 20 x 10 screen pixels from the corner, so (10, 5) is its centre: white when
    // shown, black background when flat.
    EXPECT_EQ(Pixel(10, 5).r > 128, s.lit);
  }
}

TEST_F(SceneParts, MaterialTransitionsShowAnImposterAndHideTheObjectAfterAnOutTransition) {
  auto* impObject = platform::SceneObject::Create("imposter camera");
  impObject->SetLocalPosition({0, 0, -100});
  auto* impCam = impObject->AddComponent<platform::Camera>();
  // Same size and position as the main camera, so that captures line up with the normal picture.
  impCam->orthographicSize = 6.4f;
  // Disabled so that it does not draw by itself as an ordinary camera.
  impCam->SetEnabled(false);
  scene->_imposterRenderCamera = impCam;
  SetScene({{"l", 1.0f}, {"m", 1.0f}}, {Group("two", {Quad("q1", "l", Color(1, 0, 0), 0, 0, 200, 200),
                                                      Quad("q2", "m", Color(0, 1, 0), 100, 100, 200, 200)})});
  auto wipe = Cmd<cmd::ObjectTransition>(0.1f, "wipe");
  wipe->objectID = "a";
  wipe->type = cmd::ObjectTransition::Type::WipeLeft;
  wipe->outTransition = true;
  wipe->time = 1.0f;
  Play({{"s", {Add(0.0f, "a", "two"), wipe}}});
  Until(0.5f);
  Frames(1);
  // Asserted rather than expected, because the reference taken next would otherwise dereference
  // null.
  ASSERT_NE(Object("a")->imposter, nullptr);
  auto& imposter = *Object("a")->imposter;
  EXPECT_FALSE(Object("a")->IsVisible());
  EXPECT_EQ(imposter.materials.size(), 2u) << "one capture per layer";
  EXPECT_EQ(imposter.renderTextures.size(), 2u);
  // The wipe is about 0.4 through at this point. The wide range allows for frame steps and does
  // not depend on whether the value rises or falls.
  const float k = imposter.materials[0]->GetFloat("_k");
  EXPECT_GT(k, 0.3f);
  EXPECT_LT(k, 0.7f);
  // Progress is clamped to 0..1 and reaches the second material too, so the layers wipe together.
  imposter.SetProgress(2);
  EXPECT_FLOAT_EQ(imposter.materials[1]->GetFloat("_k"), 1.0f);
  imposter.SetProgress(-0.5f);
  EXPECT_FLOAT_EQ(imposter.materials[1]->GetFloat("_k"), 0.0f);
  // The wipe ends at 1.1 s and the imposter is then released, so the reference above must not be
  // used after this.
  Until(1.2f);
  EXPECT_EQ(Object("a")->imposter, nullptr);
  EXPECT_FALSE(Object("a")->IsVisible()) << "an out transition leaves the object hidden";
}

}  // namespace
}  // namespace kestrova::player::test
