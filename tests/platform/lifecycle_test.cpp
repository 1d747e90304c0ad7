// Lifecycle order of components: each case drives a small scene and compares
// the exact sequence of callbacks against the documented order.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Shared by all the cases and kept outside the World, so callbacks that run while the World is
// being destroyed can still be recorded.
std::vector<std::string> g_calls;

class Probe : public Behaviour {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  // Called after "Update" is logged, so whatever it triggers appears behind that entry.
  std::function<void(Probe&)> onUpdate;  // runs inside Update, once per frame

 protected:
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override {
    Log("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Log(paused ? "Pause(true)" : "Pause(false)"); }

 private:
  void Log(const char* what) { g_calls.push_back(tag_ + "." + what); }
  std::string tag_;
};

// `expected` must also list the callbacks caused by destroying the World, because the comparison
// comes after that.
struct LifecycleCase {
  const char* name;
  std::function<void(World&)> run;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, MatchesTheDocumentedSequence) {
  g_calls.clear();
  {
    // The inner scope destroys the World before the comparison, which puts the teardown callbacks
    // in the log.
    World world;
    GetParam().run(world);
  }
  EXPECT_EQ(g_calls, GetParam().expected);
}

// The leading dashes keep markers apart from Probe entries, which read "tag.callback".
void Mark(const char* what) { g_calls.push_back(std::string("-- ") + what); }

// Teardown takes one root object at a time, in creation order. Within a root and its children
// every OnDisable comes before the first OnDestroy, as in P, C, P, C; separate roots finish one by
// one, as in A, A, B, B.
const LifecycleCase kCases[] = {
    {"AddToActiveObjectStartsNextFrame",
     [](World& w) {
       // Awake and OnEnable run inside AddComponent because the object is active, so they are
       // logged before the step; Start waits for the frame.
       SceneObject::Create("a")->AddComponent<Probe>("A");
       Mark("step");
       w.Step();
       Mark("end");
     },
     {"A.Awake", "A.OnEnable", "-- step", "A.Start", "A.Update", "A.LateUpdate", "-- end", "A.OnDisable",
      "A.OnDestroy"}},

    {"CreateInactiveThenActivateParent",
     [](World& w) {
       SceneObject* parent = SceneObject::Create("parent");
       parent->SetActive(false);
       SceneObject* child = SceneObject::Create("child");
       child->SetParent(parent, false);
       parent->AddComponent<Probe>("P");
       // The child is active itself but sits under an inactive parent, so adding its component
       // calls nothing yet. Activating the parent then runs Awake and OnEnable for P before it
       // moves on to C.
       child->AddComponent<Probe>("C");
       Mark("step while inactive");
       w.Step();
       Mark("activate");
       parent->SetActive(true);
       Mark("step");
       w.Step();
     },
     {"-- step while inactive", "-- activate", "P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "-- step",
      "P.Start", "C.Start", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "P.OnDisable",
      "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}},

    {"DisabledComponentAwakesButDoesNotEnable",
     [](World& w) {
       SceneObject* o = SceneObject::Create("o");
       o->SetActive(false);
       Probe* p = o->AddComponent<Probe>("A");
       // The object is inactive so that the component can be disabled before it wakes. Activation
       // then runs Awake alone, and the step logs nothing.
       p->SetEnabled(false);
       o->SetActive(true);
       w.Step();
       Mark("enable");
       p->SetEnabled(true);
       w.Step();
     },
     {"A.Awake", "-- enable", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable",
      "A.OnDestroy"}},

    {"DeactivateMidFrameSkipsLaterUpdate",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       SceneObject* b = SceneObject::Create("b");
       Probe* pa = a->AddComponent<Probe>("A");
       b->AddComponent<Probe>("B");
       w.Step();
       g_calls.clear();
       // A updates before B, so B is switched off before its turn and loses both Update and
       // LateUpdate in this frame. OnDisable runs at once, inside SetActive.
       pa->onUpdate = [b](Probe&) { b->SetActive(false); };
       w.Step();
       Mark("reactivate");
       pa->onUpdate = nullptr;
       // Switching back on repeats OnEnable, but not Awake or Start, which ran the first time.
       b->SetActive(true);
       w.Step();
       g_calls.push_back("-- teardown");
     },
     {"A.Update", "B.OnDisable", "A.LateUpdate", "-- reactivate", "B.OnEnable", "A.Update", "B.Update",
      "A.LateUpdate", "B.LateUpdate", "-- teardown", "A.OnDisable", "A.OnDestroy", "B.OnDisable",
      "B.OnDestroy"}},

    {"DestroyDuringUpdateCompletesAtFrameEnd",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       SceneObject* b = SceneObject::Create("b");
       SceneObject* bChild = SceneObject::Create("bc");
       bChild->SetParent(b, false);
       Probe* pa = a->AddComponent<Probe>("A");
       b->AddComponent<Probe>("B");
       bChild->AddComponent<Probe>("BC");
       w.Step();
       g_calls.clear();
       // The raw pointer can't be used to ask whether the object survived the step; the Ref can.
       Ref<SceneObject> rb(b);
       pa->onUpdate = [b](Probe&) {
         // Destroying takes effect in two stages: B and BC get no Update in this frame, but their
         // OnDisable and OnDestroy wait until A's LateUpdate is over.
         b->Destroy();
         b->Destroy();  // harmless
       };
       w.Step();
       g_calls.push_back(rb.alive() ? "-- b alive" : "-- b gone");
       // The callback still holds the raw pointer to b, which is gone, so it must be dropped
       // before the next step.
       pa->onUpdate = nullptr;
       w.Step();
       g_calls.push_back("-- teardown");
     },
     {"A.Update", "A.LateUpdate", "B.OnDisable", "BC.OnDisable", "B.OnDestroy", "BC.OnDestroy", "-- b gone",
      "A.Update", "A.LateUpdate", "-- teardown", "A.OnDisable", "A.OnDestroy"}},

    {"AddComponentDuringUpdateWaitsForNextFrame",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       Probe* pa = a->AddComponent<Probe>("A");
       w.Step();
       g_calls.clear();
       pa->onUpdate = [a](Probe& self) {
         // N wakes and is enabled at once, between A's Update and LateUpdate, but sits out the
         // rest of this frame. Its Start comes at the beginning of the next one.
         a->AddComponent<Probe>("N");
         self.onUpdate = nullptr;
       };
       w.Step();
       Mark("next frame");
       w.Step();
       g_calls.push_back("-- teardown");
     },
     {"A.Update", "N.Awake", "N.OnEnable", "A.LateUpdate", "-- next frame", "N.Start", "A.Update", "N.Update",
      "A.LateUpdate", "N.LateUpdate", "-- teardown", "A.OnDisable", "N.OnDisable", "A.OnDestroy",
      "N.OnDestroy"}},

    {"DestroyComponentOnlyKeepsObject",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       Probe* p = a->AddComponent<Probe>("A");
       a->AddComponent<Probe>("B");
       w.Step();
       g_calls.clear();
       // Removes this component alone. A skips the coming Update, and its OnDisable and OnDestroy
       // follow B's LateUpdate.
       p->Destroy();
       w.Step();
       g_calls.push_back(a->GetComponent<Probe>() ? "-- one left" : "-- none");
     },
     {"B.Update", "B.LateUpdate", "A.OnDisable", "A.OnDestroy", "-- one left",
      "B.OnDisable", "B.OnDestroy"}},

    {"NeverActiveGetsNoOnDestroy",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       a->SetActive(false);
       // On an inactive object Awake does not run, and a component that has not been awake gets no
       // OnDestroy either.
       a->AddComponent<Probe>("A");
       a->Destroy();
       w.Step();
       Mark("done");
     },
     {"-- done"}},

    {"PauseReachesAwokenActiveComponents",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       a->AddComponent<Probe>("A");
       SceneObject* off = SceneObject::Create("off");
       off->AddComponent<Probe>("Off");
       // Off has already been awake, so it misses the pause events while inactive but still gets
       // OnDestroy at teardown, without a second OnDisable.
       off->SetActive(false);
       g_calls.clear();
       w.SetApplicationPaused(true);
       w.SetApplicationPaused(true);  // no change, no event
       w.SetApplicationPaused(false);
       g_calls.push_back("-- teardown");
     },
     {"A.Pause(true)", "A.Pause(false)", "-- teardown", "A.OnDisable", "A.OnDestroy", "Off.OnDestroy"}},

    {"StartSkippedWhenDisabledBeforeFirstFrame",
     [](World& w) {
       SceneObject* a = SceneObject::Create("a");
       Probe* p = a->AddComponent<Probe>("A");
       // OnDisable runs at once, and Start stays owed: the first step logs nothing, and Start
       // follows the second OnEnable.
       p->SetEnabled(false);
       w.Step();
       Mark("enable");
       p->SetEnabled(true);
       w.Step();
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "-- enable", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
      "A.OnDisable", "A.OnDestroy"}},

    {"ParentDeactivatedInsideChildOnEnable",
     [](World&) {
       SceneObject* parent = SceneObject::Create("parent");
       parent->SetActive(false);
       SceneObject* child = SceneObject::Create("child");
       child->SetParent(parent, false);
       // Switches its own parent off from inside OnEnable, while the parent's activation is still
       // working through its children.
       struct Switcher : Behaviour {
         SceneObject* target = nullptr;
         void OnEnable() override {
           g_calls.push_back("S.OnEnable");
           target->SetActive(false);
         }
         void OnDisable() override { g_calls.push_back("S.OnDisable"); }
       };
       // The target can be set after adding because the parent is inactive, so OnEnable has not
       // run yet.
       child->AddComponent<Switcher>()->target = parent;
       SceneObject* sibling = SceneObject::Create("sibling");
       sibling->SetParent(parent, false);
       sibling->AddComponent<Probe>("Sib");
       parent->SetActive(true);
       g_calls.push_back(sibling->activeInHierarchy() ? "-- sibling on" : "-- sibling off");
     },
     // The sibling never switches on: the parent went off again before reaching it.
     {"S.OnEnable", "S.OnDisable", "-- sibling off"}},

    {"ChildHungOnADyingParentStillGetsItsCallbacks",
     [](World& w) {
       SceneObject* parent = SceneObject::Create("parent");
       struct Hanger : Behaviour {
         // Late is created active and without a parent, so it wakes right away. Hanging it on the
         // dying object then pulls it into the same removal.
         void OnDestroy() override {
           g_calls.push_back("H.OnDestroy");
           SceneObject* late = SceneObject::Create("late");
           late->AddComponent<Probe>("Late");
           late->SetParent(sceneObject(), false);
         }
       };
       parent->AddComponent<Hanger>();
       parent->Destroy();
       w.Step();
       // A count of zero shows that the late child did not outlive its parent.
       g_calls.push_back(w.objectCount() == 0 ? "-- all gone" : "-- left over");
     },
     {"H.OnDestroy", "Late.Awake", "Late.OnEnable", "Late.OnDisable", "Late.OnDestroy", "-- all gone"}},
};

// GoogleTest accepts letters, digits and underscores in these names and needs them unique, so the
// name of a new case must follow that.
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bridge pattern: deactivate, add, configure, activate, so OnEnable sees the settings.
TEST(Lifecycle, AwakeWaitsForActivationSoSettingsArriveFirst) {
  struct Configured : Behaviour {
    int setting = 0;
    // Starting at -1 tells "not called" apart from "called with the default setting of 0".
    int seenInAwake = -1, seenInEnable = -1;
    void Awake() override { seenInAwake = setting; }
    void OnEnable() override { seenInEnable = setting; }
  };
  World world;
  SceneObject* o = SceneObject::Create();
  // On an active object AddComponent would run Awake and OnEnable immediately, and both would see
  // 0 instead of 7.
  o->SetActive(false);
  auto* c = o->AddComponent<Configured>();
  c->setting = 7;
  o->SetActive(true);
  EXPECT_EQ(c->seenInAwake, 7);
  EXPECT_EQ(c->seenInEnable, 7);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Components whose type has no Update/LateUpdate are left out of those loops;
// every way of overriding must still be called.
int g_updates = 0;
struct PublicOverride : Behaviour {
  void Update() override { ++g_updates; }
};
class ProtectedOverride : public Behaviour {
 protected:
  void LateUpdate() override { ++g_updates; }
};
// Access control doesn't stop a virtual call, but code that names T::Update from outside the class
// can't reach this one.
class PrivateOverride : public Behaviour {
  void Update() override { ++g_updates; }
};
// Declares no override itself; the one it inherits must still count.
struct Inherited : ProtectedOverride {};
struct NoOverride : Behaviour {};

TEST(Lifecycle, EveryKindOfOverrideIsCalled) {
  World world;
  SceneObject* o = SceneObject::Create();
  o->AddComponent<PublicOverride>();
  o->AddComponent<ProtectedOverride>();
  o->AddComponent<PrivateOverride>();
  o->AddComponent<Inherited>();
  o->AddComponent<NoOverride>();
  g_updates = 0;
  world.Step();
  world.Step();
  // Four types with one override each, over two steps, make 8; NoOverride adds nothing.
  EXPECT_EQ(g_updates, 8);
}

}  // namespace
}  // namespace platform
