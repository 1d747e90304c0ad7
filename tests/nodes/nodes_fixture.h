/*
 * Sets up a scene test in which transform, variants and sequence nodes can be created and content
 * requests are answered from memory. SetUp runs the base fixture, puts the three node types on one
 * object and then swaps the global resource provider for the in-memory one; TearDown lets the base
 * finish and swaps the old provider back. Tests fill the provider before they set a scene, build
 * description trees with the free builder functions and can check the read counts afterwards.
 */
#pragma once
// The scene fixture with this folder's grouping node types enabled, and
// builders for their descriptions.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/resource_provider.h"
#include "engine/resource_cache.h"
#include "nodes/sequence_node.h"
#include "nodes/transform_node.h"
#include "nodes/variants_node.h"
#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test {

using scene2dnodes::SequenceNode;
using scene2dnodes::TransformNode;
using scene2dnodes::VariantsNode;

// Compares red, green and blue and ignores alpha. The limit is inclusive: with the default of 3, a
// channel of 252 passes against 255 and 251 fails.
inline ::testing::AssertionResult Near(platform::Color32 a, platform::Color32 e, int tolerance = 3) {
  auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
  if (d(a.r, e.r) <= tolerance && d(a.g, e.g) <= tolerance && d(a.b, e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") expected ("
                                       << int(e.r) << "," << int(e.g) << "," << int(e.b) << ")";
}

inline const platform::Color32 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255};

inline std::shared_ptr<TransformNode::Description> Transform(std::string id, float x, float y, float scale,
                                                             std::vector<DescriptionPtr> children) {
  auto d = std::make_shared<TransformNode::Description>();
  d->id = std::move(id);
  d->x = x;
  d->y = y;
  d->scale = scale;
  // Assigned even when the vector is empty, so a group without children has an empty list and not
  // an unset one.
  d->children = std::move(children);
  return d;
}

inline std::shared_ptr<VariantsNode::Description> Variants(std::string id, std::string name,
                                                           std::vector<std::pair<std::string, DescriptionPtr>> values) {
  auto d = std::make_shared<VariantsNode::Description>();
  d->id = std::move(id);
  d->name = std::move(name);
  // Writes through values without creating it, which relies on a new description already holding a
  // map.
  for (auto& [key, value] : values) d->values->emplace(key, value);
  return d;
}

inline std::shared_ptr<SequenceNode::Description> Sequence(std::string id, bool loop,
                                                           std::vector<std::pair<DescriptionPtr, float>> frames) {
  auto d = std::make_shared<SequenceNode::Description>();
  d->id = std::move(id);
  d->loop = loop;
  for (auto& [node, delay] : frames) d->AddFrame(node, delay);
  return d;
}

// Content files held in memory; a file listed in `locations` also has a local path.
class MemoryProvider : public ResourceProvider {
 public:
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    // Counted before the lookup, so requests for missing names show up too. The callback runs
    // before this method returns and gets null for a missing name, otherwise a fresh copy of the
    // stored bytes.
    ++reads[name];
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
  bool TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) override {
    auto it = locations.find(name);
    url = it == locations.end() ? std::nullopt : std::optional<std::string>(it->second);
    return url.has_value();
  }
  void Put(const std::string& name, const std::string& text) { files[name] = Bytes(text.begin(), text.end()); }

  std::map<std::string, Bytes> files;
  std::map<std::string, std::string> locations;
  std::map<std::string, int> reads;
};

class NodesFixture : public SceneFixture {
 public:
  void SetUp() override {
    SceneFixture::SetUp();
    // A skipped base setup leaves the node type pointers null; the test body does not run then.
    if (IsSkipped()) return;
    auto* types = platform::SceneObject::Create("node types");
    transforms = types->AddComponent<TransformNode>();
    variants = types->AddComponent<VariantsNode>();
    sequences = types->AddComponent<SequenceNode>();
    previousProvider_ = ResourceProvider::provider;
    ResourceProvider::provider = files;
  }

  void TearDown() override {
    // The base goes first, so its teardown still sees the in-memory provider.
    SceneFixture::TearDown();
    ResourceProvider::provider = previousProvider_;
  }

  std::shared_ptr<cmd::SetObjectVars> Vars(float t, const std::string& object,
                                           std::vector<std::pair<std::string, std::string>> pairs) {
    auto c = Cmd<cmd::SetObjectVars>(t);
    c->objectID = object;
    // A repeated name keeps the value of its last pair.
    for (auto& [k, v] : pairs) c->variables[k] = v;
    return c;
  }

  std::shared_ptr<MemoryProvider> files = std::make_shared<MemoryProvider>();
  ResourceCache cache;  // an empty resource set, for factories that look nothing up
  TransformNode* transforms = nullptr;
  VariantsNode* variants = nullptr;
  SequenceNode* sequences = nullptr;

 private:
  std::shared_ptr<ResourceProvider> previousProvider_;
};

}  // namespace kestrova::player::test
