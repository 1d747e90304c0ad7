/*
 * Checks the scene tree: child order, inherited activity, transforms, layers, component queries
 * and destruction. Each test builds its own World and creates objects in it, which start as roots
 * until SetParent links them. The boolean passed to SetParent chooses whether world or local
 * values survive the move. Destruction takes effect at the end of a frame, so tests that watch it
 * must step the world. Refused operations leave the object as it was and log an error, which a
 * LogCapture made beforehand picks up.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Compares each component with a tolerance of 1e-4, since rotations in float leave small rounding
// errors, and prints the actual vector on failure.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z;
}

// The value tells instances apart, so a query's result can be checked for both content and order.
struct Tag : Behaviour {
  int value = 0;
};
struct OtherTag : Behaviour {};

TEST(SceneObject, ChildrenKeepOrderAndFindFirstMatch) {
  World world;
  SceneObject* root = SceneObject::Create("root");
  for (const char* n : {"Btn", "Text", "Btn"}) SceneObject::Create(n)->SetParent(root, false);
  ASSERT_EQ(root->childCount(), 3);
  // Two children share the name, and the lookup returns the one with the lower sibling index.
  EXPECT_EQ(root->FindChild("Btn"), root->child(0));
  EXPECT_EQ(root->FindChild("Badge"), nullptr);
  EXPECT_EQ(root->child(3), nullptr);
  // Moving the last child to the front shifts the others back by one: Btn, Text, Btn becomes the
  // old third, the old first, then Text.
  root->child(2)->SetSiblingIndex(0);
  EXPECT_EQ(root->child(1)->name, "Btn");
  EXPECT_EQ(root->child(2)->name, "Text");
}

TEST(SceneObject, InactiveAncestorSwitchesOffTheSubtree) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  b->SetParent(a, false);
  a->SetActive(false);
  // The object's own flag stays set while its parent is off, which is why detaching it below makes
  // it active again without another SetActive.
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(b->activeInHierarchy());
  b->SetParent(nullptr, false);
  EXPECT_TRUE(b->activeInHierarchy());
}

TEST(SceneObject, RefusesToParentUnderItsOwnSubtree) {
  World world;
  LogCapture capture;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  b->SetParent(a, false);
  // Accepting this would close a loop between a and b, and a walk up the parents would have no
  // end.
  a->SetParent(b, false);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "own subtree"));
}

TEST(SceneObject, TransformsThroughEveryAncestor) {
  World world;
  SceneObject* parent = SceneObject::Create("p");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalAngle(90);
  parent->SetLocalScale({2, 2, 1});
  SceneObject* child = SceneObject::Create("c");
  child->SetParent(parent, false);
  child->SetLocalPosition({1, 0, 0});
  // Scale, rotation and translation apply in that order: (1,0,0) doubles to (2,0,0), turns by 90
  // degrees to (0,2,0) and moves to (10,2,0).
  ExpectNear(child->position(), {10, 2, 0});
  // The point is (1,1,0) in the parent's space, doubled to (2,2,0), turned to (-2,2,0) and moved
  // to (8,2,0).
  ExpectNear(child->LocalToWorld({0, 1, 0}), {8, 2, 0});
  ExpectNear(child->WorldToLocal(child->LocalToWorld({0.5f, -3, 0})), {0.5f, -3, 0});
  EXPECT_NEAR(child->angle(), 90.0f, 1e-4);

  // A negative x scale flips.
  parent->SetLocalAngle(0);
  parent->SetLocalScale({-1, 1, 1});
  // The mirrored parent puts the child's x at 10 - 1 = 9.
  ExpectNear(child->position(), {9, 0, 0});
  EXPECT_LT(child->lossyScale().x, 0.0f);
}

TEST(SceneObject, SetParentKeepsWorldOrLocalValues) {
  World world;
  SceneObject* parent = SceneObject::Create("p");
  parent->SetLocalPosition({5, 5, 0});
  parent->SetLocalAngle(30);
  parent->SetLocalScale({2, 2, 1});
  SceneObject* kept = SceneObject::Create("world");
  kept->SetLocalPosition({1, 2, 0});
  // Keeping the world values means new local ones: the parent's 30 degrees and scale of 2 have to
  // be cancelled by the child.
  kept->SetParent(parent, true);
  ExpectNear(kept->position(), {1, 2, 0});
  EXPECT_NEAR(kept->angle(), 0.0f, 1e-3);
  ExpectNear(kept->lossyScale(), {1, 1, 1});

  SceneObject* local = SceneObject::Create("local");
  local->SetLocalPosition({1, 2, 0});
  local->SetParent(parent, false);
  ExpectNear(local->localPosition(), {1, 2, 0});
}

TEST(SceneObject, LayerRecursiveReachesTheWholeSubtree) {
  World world;
  LogCapture capture;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  SceneObject* c = SceneObject::Create("c");
  b->SetParent(a, false);
  c->SetParent(b, false);
  a->SetLayerRecursive(31);
  EXPECT_EQ(c->layer(), 31);
  a->SetLayer(32);
  EXPECT_EQ(a->layer(), 31);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "outside 0-31"));
}

TEST(SceneObject, RefTellsADestroyedObjectAtFrameEnd) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  Tag* tag = a->AddComponent<Tag>();
  Ref<SceneObject> ra(a);
  Ref<Tag> rt(tag);
  // A reference converted to the base type follows the same object and goes dead together with the
  // original.
  Ref<Behaviour> rb = rt;
  a->Destroy();
  EXPECT_TRUE(ra.alive());  // until the end of the frame
  EXPECT_TRUE(a->destroying());
  world.Step();
  EXPECT_FALSE(ra.alive());
  EXPECT_FALSE(rt.alive());
  EXPECT_FALSE(rb);
  EXPECT_EQ(ra.get(), nullptr);
  EXPECT_TRUE(ra == nullptr);
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST(SceneObject, ComponentQueries) {
  World world;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* on = SceneObject::Create("on");
  SceneObject* off = SceneObject::Create("off");
  on->SetParent(root, false);
  off->SetParent(root, false);
  off->SetActive(false);
  root->AddComponent<Tag>()->value = 1;
  on->AddComponent<Tag>()->value = 2;
  off->AddComponent<Tag>()->value = 3;
  on->AddComponent<OtherTag>();

  EXPECT_EQ(root->GetComponent<OtherTag>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<OtherTag>()->sceneObject(), on);
  auto values = [](const std::vector<Tag*>& tags) {
    std::vector<int> v;
    for (Tag* t : tags) v.push_back(t->value);
    return v;
  };
  // Results run parent first, then children in sibling order. The inactive child is left out
  // unless true is passed.
  EXPECT_EQ(values(root->GetComponentsInChildren<Tag>()), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(root->GetComponentsInChildren<Tag>(true)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(FindFirst<OtherTag>()->sceneObject(), on);
  EXPECT_EQ(FindFirst<Tag>()->value, 1);
  // Only the component is destroyed; its object stays, and queries ignore the component even
  // before the frame ends.
  root->GetComponent<Tag>()->Destroy();
  EXPECT_EQ(root->GetComponent<Tag>(), nullptr);  // pending destruction is already invisible
}

}  // namespace
}  // namespace platform
