#pragma once
// The scene fixture of the 2D scene's tests with the image, image scroll and
// text node types installed, and a folder provider for image files written by
// the test. Screen 72 x 128 pixels over a 720 x 1280 canvas: one canvas pixel
// is 0.1 screen pixels, canvas (0, 0) is the bottom-left screen pixel.

#include <filesystem>
#include <memory>
#include <string>

#include "content/local_directory_provider.h"
#include "content/resource_provider.h"
#include "nodes/image_node.h"
#include "nodes/image_node_instance.h"
#include "nodes/image_scroll_node.h"
#include "nodes/text_node.h"
#include "platform/text/font.h"
#include "platform/gfx/image.h"
#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test {

using scene2dnodes::ImageNode;
using scene2dnodes::ImageScrollNode;
using scene2dnodes::TextNode;

inline ::testing::AssertionResult Close(platform::Color32 a, platform::Color32 e, int tolerance = 3) {
  auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
  if (d(a.r, e.r) <= tolerance && d(a.g, e.g) <= tolerance && d(a.b, e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") expected ("
                                       << int(e.r) << "," << int(e.g) << "," << int(e.b) << ")";
}

inline platform::Color32 To32(float r, float g, float b) {
  auto u = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {u(r), u(g), u(b), 255};
}

template <typename T = ImageNode::Description>
std::shared_ptr<T> Image(std::string id, std::string layer, float x, float y, float w, float h,
                         std::optional<std::string> path = std::nullopt) {
  auto d = std::make_shared<T>();
  d->id = std::move(id);
  d->layer = std::move(layer);
  d->x = x;
  d->y = y;
  d->w = w;
  d->h = h;
  d->path = std::move(path);
  return d;
}

class NodeScene : public SceneFixture {
 public:
  void SetUp() override {
    SceneFixture::SetUp();
    if (IsSkipped()) return;
    folder_ = std::filesystem::temp_directory_path() /
              ("kestrova-nodes-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ResourceProvider::provider = std::make_shared<LocalDirectoryProvider>(folder_.string());
    auto* types = platform::SceneObject::Create("node types");
    types->SetActive(false);
    images = types->AddComponent<ImageNode>();
    scrolls = types->AddComponent<ImageScrollNode>();
    scrolls->_imageNode = images;
    texts = types->AddComponent<TextNode>();
    types->SetActive(true);
  }

  void TearDown() override {
    ResourceProvider::provider.reset();
    SceneFixture::TearDown();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Writes a PNG of w x h pixels, each coloured by fill(x, y) (y from the bottom).
  template <typename F>
  void WritePng(const std::string& name, int w, int h, F fill) {
    platform::Image image(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.Set(x, y, fill(x, y));
    }
    ASSERT_TRUE(platform::SavePng((folder_ / name).string(), image).ok());
  }

  template <typename T>
  T* NodeOf(const std::string& objectId, const std::string& nodeId) {
    auto* o = Object(objectId);
    return o ? dynamic_cast<T*>(o->node->FindNode(nodeId)) : nullptr;
  }

  ImageNode* images = nullptr;
  ImageScrollNode* scrolls = nullptr;
  TextNode* texts = nullptr;

 private:
  std::filesystem::path folder_;
};

}  // namespace kestrova::player::test
