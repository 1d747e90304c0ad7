#include "content/provider_data_source.h"

#include <gtest/gtest.h>

#include <map>

#include "data/binary_serializer.h"
#include "engine/current_provider.h"

namespace kestrova::player {
namespace {

// Hands sized loads out of a longer pooled array, as the web provider does.
class PooledTableProvider : public ResourceProvider {
 public:
  std::map<std::string, Bytes> files;
  int disposes = 0;

  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
  void LoadDataImplementation(const std::string& name, OnLoaded onLoaded) override {
    auto it = files.find(name);
    if (it == files.end()) return onLoaded(nullptr, 0, nullptr);
    auto pooled = std::make_shared<Bytes>(it->second.size() + 512, 0xEE);
    std::copy(it->second.begin(), it->second.end(), pooled->begin());
    onLoaded(pooled, static_cast<int>(it->second.size()), [this] { ++disposes; });
  }
};

class ProviderDataSourceTest : public ::testing::Test {
 protected:
  void TearDown() override { ResourceProvider::provider.reset(); }
};

TEST_F(ProviderDataSourceTest, ChapterLoadsThroughTheCurrentProviderAndHandsThePoolBack) {
  Chapter chapter;
  chapter.id = "chapter-1";
  chapter.states.emplace_back();
  chapter.states[0].id = "state-1";
  auto bytes = data::BinarySerializer::Serialize(chapter);
  ASSERT_TRUE(bytes.ok());

  auto provider = std::make_shared<PooledTableProvider>();
  provider->files["ep1/ch1.dat"] = *bytes;
  ResourceProvider::provider = provider;

  ProviderDataSource source;
  std::shared_ptr<Chapter> loaded;
  int calls = 0;
  data::StoryDataLoader::LoadChapter(&source, "ep1/ch1.dat", [&](std::shared_ptr<Chapter> c) {
    ++calls;
    loaded = std::move(c);
  });
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(loaded);  // the pool's surplus bytes were not read as part of the file
  EXPECT_EQ(loaded->id, "chapter-1");
  ASSERT_EQ(loaded->states.size(), 1u);
  EXPECT_EQ(loaded->states[0].id, "state-1");
  EXPECT_EQ(provider->disposes, 1);
}

TEST_F(ProviderDataSourceTest, MissingFileOrProviderGivesNothingOnce) {
  ProviderDataSource source;
  for (bool withProvider : {false, true}) {
    if (withProvider) ResourceProvider::provider = std::make_shared<PooledTableProvider>();
    int calls = 0;
    source.LoadData("nope.dat", [&](const uint8_t* data, size_t size, data::IDataSource::Dispose) {
      ++calls;
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0u);
    });
    EXPECT_EQ(calls, 1) << withProvider;
  }
}

TEST_F(ProviderDataSourceTest, EngineSeesTheCurrentProvidersIdentity) {
  EXPECT_EQ(CurrentProvider::Get(), nullptr);
  auto first = std::make_shared<PooledTableProvider>();
  ResourceProvider::provider = first;
  EXPECT_EQ(CurrentProvider::Get().get(), static_cast<const void*>(first.get()));
  ResourceProvider::provider = std::make_shared<PooledTableProvider>();
  EXPECT_NE(CurrentProvider::Get().get(), static_cast<const void*>(first.get()));
}

}  // namespace
}  // namespace kestrova::player
