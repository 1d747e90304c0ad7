#include "content/resource_provider.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrova::player {
namespace {

// Serves a fixed table; sized loads come in a longer "pooled" array with a
// release action, as the web content provider does for cached files.
class TableProvider : public ResourceProvider {
 public:
  std::map<std::string, std::string> files;
  int loads = 0;
  int disposes = 0;
  bool pooled = false;

  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    ++loads;
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second.begin(), it->second.end()));
  }
  void LoadDataImplementation(const std::string& name, OnLoaded onLoaded) override {
    if (!pooled) return ResourceProvider::LoadDataImplementation(name, std::move(onLoaded));
    ++loads;
    auto it = files.find(name);
    if (it == files.end()) return onLoaded(nullptr, 0, nullptr);
    auto buffer = std::make_shared<Bytes>(1024, 0xAB);
    std::copy(it->second.begin(), it->second.end(), buffer->begin());
    onLoaded(buffer, static_cast<int>(it->second.size()), [this] { ++disposes; });
  }
  bool ListImplementation(const std::string& subPath, OnListed onReady) override {
    if (subPath == "missing") {
      onReady(std::nullopt);
      return false;
    }
    onReady(std::vector<std::string>{"a.png", "/abs/b.png"});
    return true;
  }
};

class ResourceProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = std::make_shared<TableProvider>();
    table->files = {{"a.txt", "hello"}, {"empty", ""}};
  }
  void TearDown() override { ResourceProvider::provider.reset(); }
  std::shared_ptr<TableProvider> table;
};

TEST_F(ResourceProviderTest, MissingProviderOrNameCallsBackOnceWithNothing) {
  int calls = 0;
  ResourceProvider::LoadData("a.txt", ResourceProvider::OnLoaded([&](const BytesPtr& d, int size, const auto& dispose) {
    ++calls;
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(dispose);
  }));
  ResourceProvider::LoadText("a.txt", [&](std::optional<std::string> t) {
    ++calls;
    EXPECT_FALSE(t);
  });
  ResourceProvider::provider = table;
  ResourceProvider::LoadData("", ResourceProvider::OnBytes([&](BytesPtr d) {
    ++calls;
    EXPECT_EQ(d, nullptr);
  }));
  std::optional<std::string> url = "x";
  EXPECT_FALSE(ResourceProvider::TryGetPath("a.txt", url));  // default slot
  EXPECT_FALSE(url);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(table->loads, 0);
}

TEST_F(ResourceProviderTest, DefaultSizedSlotPassesWholeArray) {
  ResourceProvider::provider = table;
  int calls = 0;
  ResourceProvider::LoadData("a.txt", ResourceProvider::OnLoaded([&](const BytesPtr& d, int size, const auto& dispose) {
    ++calls;
    ASSERT_TRUE(d);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(d->size(), 5u);
    EXPECT_FALSE(dispose);
  }));
  ResourceProvider::LoadData("empty", ResourceProvider::OnLoaded([&](const BytesPtr& d, int size, const auto&) {
    ++calls;
    ASSERT_TRUE(d);  // an empty file is not a failure
    EXPECT_EQ(size, 0);
  }));
  EXPECT_EQ(calls, 2);
}

TEST_F(ResourceProviderTest, OneArgumentLoadGivesExactlyTheFileBytesOfAPooledBuffer) {
  table->pooled = true;
  ResourceProvider::provider = table;
  BytesPtr got;
  ResourceProvider::LoadData("a.txt", ResourceProvider::OnBytes([&](BytesPtr d) { got = std::move(d); }));
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(got->begin(), got->end()), "hello");
  EXPECT_EQ(table->disposes, 1);

  std::optional<std::string> text;
  ResourceProvider::LoadText("a.txt", [&](std::optional<std::string> t) { text = std::move(t); });
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(table->disposes, 2);
}

TEST_F(ResourceProviderTest, ListPrefixesSubPathByThePathJoinRule) {
  ResourceProvider::Names names;
  EXPECT_FALSE(ResourceProvider::List("images", [&](auto n) { names = std::move(n); }, true));
  EXPECT_FALSE(names);  // no provider

  ResourceProvider::provider = table;
  EXPECT_TRUE(ResourceProvider::List("images", [&](auto n) { names = std::move(n); }, true));
  EXPECT_EQ(*names, (std::vector<std::string>{"images/a.png", "/abs/b.png"}));
  EXPECT_TRUE(ResourceProvider::List("images/", [&](auto n) { names = std::move(n); }, true));
  EXPECT_EQ(*names, (std::vector<std::string>{"images/a.png", "/abs/b.png"}));
  EXPECT_TRUE(ResourceProvider::List("images", [&](auto n) { names = std::move(n); }, false));
  EXPECT_EQ(*names, (std::vector<std::string>{"a.png", "/abs/b.png"}));
  EXPECT_FALSE(ResourceProvider::List("missing", [&](auto n) { names = std::move(n); }, true));
  EXPECT_FALSE(names);
}

struct DecodeCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  int size;
  std::string expected;
};

TEST(DecodeText, HandlesMarksPaddingAndBadBytes) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<DecodeCase> cases = {
      {"plain utf-8", {'h', 'i'}, 2, "hi"},
      {"only zero bytes", {0, 0, 0}, 3, ""},
      {"padding zeros dropped", {'a', 'b', 0, 0, 0}, 5, "ab"},
      {"size below length", {'a', 'b', 'c'}, 2, "ab"},
      {"size above length uses all", {'a', 'b'}, 99, "ab"},
      {"utf-8 mark skipped", {0xEF, 0xBB, 0xBF, 'x'}, 4, "x"},
      {"EF BB alone is no mark", {0xEF, 0xBB}, 2, fffd},
      {"FE FF alone is empty", {0xFE, 0xFF}, 2, ""},
      {"utf-16 BE", {0xFE, 0xFF, 0x00, 'A', 0x30, 0x42}, 6, "A\xE3\x81\x82"},
      {"utf-16 LE", {0xFF, 0xFE, 'A', 0x00, 'B', 0x00}, 6, "A" + fffd},
      // The last unit's high zero bytes are trimmed as padding, so it decodes as U+FFFD.
      {"utf-32 LE", {0xFF, 0xFE, 0x00, 0x00, 0x3B, 0x30, 0x00, 0x00, 'A', 0, 0, 0}, 12, "\xE3\x80\xBB" + fffd},
      {"invalid utf-8", {'a', 0xC0, 'b', 0xFF}, 4, "a" + fffd + "b" + fffd},
      {"surrogate in utf-8", {0xED, 0xA0, 0x80}, 3, fffd + fffd + fffd},
      {"lone FF", {0xFF, 'a'}, 2, fffd + "a"},
  };
  for (const auto& c : cases) {
    Bytes b = c.bytes;
    EXPECT_EQ(ResourceProvider::DecodeText(&b, c.size), c.expected) << c.label;
  }
  EXPECT_FALSE(ResourceProvider::DecodeText(nullptr, 0));
}

}  // namespace
}  // namespace kestrova::player
