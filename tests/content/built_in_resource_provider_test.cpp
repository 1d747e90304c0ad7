/*
 * Checks that a name without extension is resolved to a file under the application's data path and
 * that its bytes, or null for a missing name, arrive before LoadData returns. A minimal resource
 * class then checks which type TypedResource reports.
 */
#include "content/built_in_resource_provider.h"

#include <gtest/gtest.h>

#include "engine/resource.h"
#include "platform/core/application.h"
#include "tests/content/test_util.h"

namespace kestrova::player {
namespace {

TEST(BuiltInResourceProvider, FindsResourcesByPathWithoutExtension) {
  testing::ScratchDir dir("assets");
  dir.Write("images/logo.png", "PNG");
  platform::Application::SetDataPath(dir.str());
  auto p = std::make_shared<BuiltInResourceProvider>();
  int calls = 0;
  ResourceProvider::LoadData(p, "images/logo", ResourceProvider::OnLoaded([&](const BytesPtr& d, int size, const auto& dispose) {
    ++calls;
    ASSERT_TRUE(d);
    EXPECT_EQ(testing::ToString(*d), "PNG");
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(dispose);  // the bytes belong to the consumer
  }));
  ResourceProvider::LoadData(p, "images/none", ResourceProvider::OnBytes([&](BytesPtr d) {
    ++calls;
    EXPECT_FALSE(d);
  }));
  EXPECT_EQ(calls, 2);  // both before returning
  std::optional<std::string> url;
  // This provider hands out bytes only: it gives no path even for a file that exists on disk.
  EXPECT_FALSE(p->TryGetPathImplementation("images/logo", url));
  // The data path was set through a static call, so it must not stay pointed at this test's
  // scratch folder.
  platform::Application::Reset();
}

struct Picture {
  int width = 0;
};

// Load reports completion without filling value, which is enough here because the type can be
// asked before anything is loaded.
class PictureResource : public TypedResource<std::shared_ptr<Picture>> {
 public:
  void Load(const std::vector<std::string>&, std::function<void()> onDone) override { onDone(); }
  void Unload() override { value.reset(); }
};

TEST(TypedResource, ReportsTheValueTypeNotTheResourceClass) {
  PictureResource r;
  EXPECT_EQ(r.GetResourceType(), std::type_index(typeid(std::shared_ptr<Picture>)));
  EXPECT_NE(r.GetResourceType(), std::type_index(typeid(PictureResource)));
  EXPECT_FALSE(r.value);  // empty until loaded
}

}  // namespace
}  // namespace kestrova::player
