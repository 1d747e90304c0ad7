// LocalizedText: lookups before and after a table, line breaks, and the
// registry of widgets re-texted on a language switch.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "services/localized_text.h"

namespace kestrova::player {
namespace {

class Label : public platform::Behaviour {
 public:
  explicit Label(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  void SetText(std::string text) {
    text_ = std::move(text);
    ++sets;
  }
  int sets = 0;

 private:
  std::string text_;
};

class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override { LocalizedText::Reset(); }
  void TearDown() override { LocalizedText::Reset(); }

  Label* MakeLabel(const std::string& text, platform::SceneObject* parent = nullptr) {
    auto* object = platform::SceneObject::Create("label");
    if (parent) object->SetParent(parent, false);
    return object->AddComponent<Label>(text);
  }

  platform::World world;
};

TEST_F(LocalizedTextTest, LookupsWithoutTableYieldTheKey) {
  EXPECT_EQ(LocalizedText("BUTTON_OK").GetText(), "BUTTON_OK");
  EXPECT_FALSE(LocalizedText::HasKey("BUTTON_OK"));
  EXPECT_EQ(LocalizedText().GetText(), "");
  EXPECT_EQ(LocalizedText::GetText(nullptr), "");
  EXPECT_EQ(LocalizedText(static_cast<const char*>(nullptr)).GetText(), "");
}

TEST_F(LocalizedTextTest, LookupRules) {
  LocalizedText::SetI18N({{"TWO_LINES", "first\\nsecond"},
                          {"REAL_BREAK", "a\nb"},
                          {"NULL_TEXT", std::nullopt},
                          {"BACKSLASH_END", "path\\"},
                          {"EMPTY", ""}});
  struct Case {
    const char* key;
    const char* expected;
    bool hasKey;
  } cases[] = {
      {"TWO_LINES", "first\nsecond", true},
      {"REAL_BREAK", "a\nb", true},
      {"NULL_TEXT", "NULL_TEXT", true},
      {"BACKSLASH_END", "path\\", true},
      {"EMPTY", "", true},
      {"MISSING", "MISSING", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(static_cast<std::string>(LocalizedText(c.key)), c.expected);
    EXPECT_EQ(LocalizedText::HasKey(c.key), c.hasKey);
  }
}

TEST_F(LocalizedTextTest, RegisteredWidgetsFollowEachTable) {
  Label* early = MakeLabel("BUTTON_OK");
  LocalizedText::Localize(early);
  EXPECT_EQ(early->text(), "BUTTON_OK");

  LocalizedText::SetI18N({{"BUTTON_OK", "OK"}, {"BUTTON_CANCEL", "Cancel"}});
  EXPECT_EQ(early->text(), "OK");
  Label* late = MakeLabel("BUTTON_CANCEL");
  LocalizedText::Localize(late);
  EXPECT_EQ(late->text(), "Cancel");

  // The second table replaces the first whole: a key it lacks shows the key.
  LocalizedText::SetI18N({{"BUTTON_OK", "Bien"}});
  EXPECT_EQ(early->text(), "Bien");
  EXPECT_EQ(late->text(), "BUTTON_CANCEL");
  EXPECT_FALSE(LocalizedText::HasKey("BUTTON_CANCEL"));
}

TEST_F(LocalizedTextTest, TwiceRegisteredWidgetEndsWithItsEarlierText) {
  LocalizedText::SetI18N({{"BUTTON_OK", "OK"}});
  Label* label = MakeLabel("BUTTON_OK");
  LocalizedText::Localize(label);
  LocalizedText::Localize(label);  // now keyed by "OK" as well
  LocalizedText::SetI18N({{"BUTTON_OK", "Bien"}});
  EXPECT_EQ(label->text(), "OK");
}

TEST_F(LocalizedTextTest, NullWidgetIsIgnored) {
  LocalizedText::Localize(static_cast<Label*>(nullptr));
  EXPECT_EQ(LocalizedText::registeredCount(), 0u);
}

TEST_F(LocalizedTextTest, DestroyedWidgetsAreNotTouched) {
  Label* kept = MakeLabel("BUTTON_OK");
  Label* gone = MakeLabel("BUTTON_CANCEL");
  LocalizedText::Localize(kept);
  LocalizedText::Localize(gone);
  gone->sceneObject()->Destroy();
  world.Step();  // frees the object
  LocalizedText::SetI18N({{"BUTTON_OK", "OK"}, {"BUTTON_CANCEL", "Cancel"}});
  EXPECT_EQ(kept->text(), "OK");
  EXPECT_EQ(LocalizedText::registeredCount(), 1u);
}

TEST_F(LocalizedTextTest, UnregisterRemovesTheWholeTree) {
  auto* root = platform::SceneObject::Create("root");
  Label* onRoot = root->AddComponent<Label>("A");
  Label* child = MakeLabel("B", root);
  Label* grandChild = MakeLabel("C", child->sceneObject());
  Label* outside = MakeLabel("D");
  for (Label* l : {onRoot, child, grandChild, outside}) LocalizedText::Localize(l);
  LocalizedText::Localize(child);

  LocalizedText::Unregister(root);
  EXPECT_EQ(LocalizedText::registeredCount(), 1u);
  LocalizedText::SetI18N({{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}});
  EXPECT_EQ(onRoot->text(), "A");
  EXPECT_EQ(child->text(), "B");
  EXPECT_EQ(grandChild->text(), "C");
  EXPECT_EQ(outside->text(), "d");
  LocalizedText::Unregister(nullptr);
}

}  // namespace
}  // namespace kestrova::player
