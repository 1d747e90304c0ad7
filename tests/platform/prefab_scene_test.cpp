/*
 * Checks that copying an object tree yields an independent tree, that a prefab function builds
 * separate subtrees, and that additive scene loads complete on a later world step. Each test keeps
 * a World on its stack while it creates objects. The scene registry is static, so the scene test
 * clears it on entry and again on exit.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Probe for the copy test: a plain value, two references and a wake counter let one copy show how
// each kind of field is treated.
struct Label : Behaviour {
  std::string text;
  Ref<SceneObject> target;  // points inside the copied tree
  Ref<SceneObject> outside;
  int awakes = 0;
  void Awake() override { ++awakes; }
  // Both references go through the same call, and the remap tells them apart: target moves to the
  // copied icon while outside still names the original object.
  void RemapReferences(const RefRemap& remap) override {
    remap.Remap(target);
    remap.Remap(outside);
  }
};

TEST(Instantiate, DeepCopyRemapsInsideReferencesAndKeepsLocalValues) {
  World world;
  SceneObject* other = SceneObject::Create("other");
  SceneObject* tmpl = SceneObject::Create("Row");
  tmpl->SetActive(false);
  SceneObject* icon = SceneObject::Create("Icon");
  icon->SetParent(tmpl, false);
  icon->SetLocalPosition({3, 4, 0});
  icon->SetLayer(5);
  auto* label = tmpl->AddComponent<Label>();
  label->text = "hello";
  label->target = icon;
  label->outside = other;
  label->SetEnabled(false);

  SceneObject* parent = SceneObject::Create("list");
  // The template is active only around the copy, so the copy can wake before the checks run.
  tmpl->SetActive(true);
  SceneObject* copy = Instantiate(*tmpl, parent);
  tmpl->SetActive(false);

  ASSERT_NE(copy, tmpl);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->name, "Row");
  SceneObject* copyIcon = copy->FindChild("Icon");
  ASSERT_NE(copyIcon, nullptr);
  EXPECT_NE(copyIcon, icon);
  EXPECT_EQ(copyIcon->localPosition(), glm::vec3(3, 4, 0));
  EXPECT_EQ(copyIcon->layer(), 5);
  auto* copied = copy->GetComponent<Label>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, label);
  EXPECT_EQ(copied->text, "hello");
  EXPECT_FALSE(copied->enabled());
  EXPECT_TRUE(copied->target == copyIcon);
  EXPECT_TRUE(copied->outside == other);
  EXPECT_EQ(copied->awakes, label->awakes + 1);  // copied count, then woke once when complete
  EXPECT_TRUE(label->target == icon);  // the template is untouched
}

TEST(Instantiate, PrefabBuilderMakesAFreshSubtreeEachTime) {
  World world;
  Prefab badge = [](SceneObject* parent) {
    SceneObject* o = SceneObject::Create("Badge");
    o->SetParent(parent, false);
    SceneObject::Create("Text")->SetParent(o, false);
    return o;
  };
  SceneObject* root = SceneObject::Create("root");
  SceneObject* a = Instantiate(badge, root);
  SceneObject* b = Instantiate(badge, root);
  EXPECT_NE(a, b);
  EXPECT_EQ(root->childCount(), 2);
  // Two missing children would both be null, compare equal and fail here too.
  EXPECT_NE(a->FindChild("Text"), b->FindChild("Text"));
}

TEST(SceneManager, AdditiveLoadsFinishOnALaterFrame) {
  SceneManager::ClearRegistry();
  World world;
  int built = 0;
  // The builder refers to the local counter, so it has to leave the registry before this test
  // returns.
  const int first = SceneManager::Register("Start", [&] {
    ++built;
    SceneObject::Create("from scene");
  });
  const int second = SceneManager::Register("Menu", nullptr);
  EXPECT_EQ(SceneManager::sceneCount(), 2);

  AsyncOp op = SceneManager::LoadAdditiveAsync(first);
  // A second request for a scene still loading shares that load: both operations finish, yet the
  // builder runs once.
  AsyncOp again = SceneManager::LoadAdditiveAsync(first);
  EXPECT_FALSE(op.isDone());
  EXPECT_FALSE(SceneManager::IsLoaded(first));
  EXPECT_FALSE(SceneManager::SetActive(first));
  world.Step();
  EXPECT_TRUE(op.isDone());
  EXPECT_TRUE(again.isDone());
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(SceneManager::IsLoaded(first));
  EXPECT_FALSE(SceneManager::IsLoaded(second));
  EXPECT_TRUE(SceneManager::SetActive(first));
  EXPECT_EQ(SceneManager::activeScene(), first);

  LogCapture capture;
  AsyncOp bad = SceneManager::LoadAdditiveAsync(9);
  EXPECT_TRUE(bad.isDone());  // nothing to wait for
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "no scene with build index 9"));
  SceneManager::ClearRegistry();
}

}  // namespace
}  // namespace platform
