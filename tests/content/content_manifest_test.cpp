/*
 * Feeds XML text to ContentManifest::Parse and checks the resulting tree, the flat list GetAssets
 * draws from it, and what is logged when the text cannot be read. Absent attributes have to stay
 * distinct from empty ones, and a failed parse gives an empty result.
 */
#include "content/content_manifest.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace kestrova::player {
namespace {

// Shows a missing path or hash as "?", so it appears in the comparison instead of being read from
// an empty optional.
std::vector<std::string> Pairs(const std::vector<ContentManifest::Asset>& assets) {
  std::vector<std::string> out;
  for (const auto& a : assets) out.push_back(a.path.value_or("?") + "=" + a.hash.value_or("?"));
  return out;
}

TEST(ContentManifest, ReadsTheDocumentAndOrdersAssets) {
  // bg/sky.png appears twice with different hashes, ch1.dat and ch1.scene are both assets and
  // chapter files, and one asset sits under an element the reader does not know.
  const char* xml = R"(<?xml version="1.0" encoding="utf-8"?>
<manifest data="drama.dat" extra="ignored">
  <episodes>
    <episode>
      <assets>
        <asset hash="h1" path="bg/sky.png"/>
        <asset hash="hc" path="ch1.dat"/>
        <asset hash="hx" path=""/>
        <asset hash="nopath"/>
      </assets>
      <chapters>
        <chapter path="ch1.dat" canvas="ch1.scene">
          <assets>
            <asset hash="h2" path="voice/a.ogg"/>
            <asset hash="hs" path="ch1.scene"/>
          </assets>
          <metrics><m k="words" v="120"/><m k="t"/></metrics>
          <unknown><asset hash="no" path="never.png"/></unknown>
        </chapter>
        <chapter path="ch2.dat">
          <assets>
            <asset hash="h1-new" path="bg/sky.png"/>
            <asset hash="h3" path="bgm.ogg"/>
          </assets>
        </chapter>
      </chapters>
    </episode>
    <episode/>
  </episodes>
</manifest>)";
  auto m = ContentManifest::Parse(xml);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data, "drama.dat");
  ASSERT_EQ(m->episodes.size(), 2u);
  ASSERT_EQ(m->episodes[0].chapters.size(), 2u);
  const auto& ch1 = m->episodes[0].chapters[0];
  EXPECT_EQ(ch1.canvas, "ch1.scene");
  ASSERT_EQ(ch1.metrics.size(), 2u);
  EXPECT_EQ(ch1.metrics[0].v, "120");
  // The second metric has no v attribute, so it reads as absent, not as an empty string.
  EXPECT_FALSE(ch1.metrics[1].v);
  EXPECT_FALSE(m->episodes[0].chapters[1].canvas);
  EXPECT_TRUE(m->episodes[1].chapters.empty());
  // The later hash of a path keeps the first position; chapter and scene files
  // and empty or missing paths are never assets.
  EXPECT_EQ(Pairs(m->GetAssets()), (std::vector<std::string>{"bg/sky.png=h1-new", "voice/a.ogg=h2", "bgm.ogg=h3"}));
}

TEST(ContentManifest, EmptyEpisodesAndMissingData) {
  auto m = ContentManifest::Parse("<manifest><episodes/></manifest>");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->data);
  EXPECT_TRUE(m->GetAssets().empty());
  auto bare = ContentManifest::Parse("<manifest data=''/>");
  ASSERT_TRUE(bare);
  // Here data is present but empty, unlike in the document above, where it is missing.
  EXPECT_EQ(bare->data, "");
  EXPECT_TRUE(bare->GetAssets().empty());
}

TEST(ContentManifest, UnreadableDocumentsLogTheReadersMessage) {
  platform::LogCapture capture;
  EXPECT_FALSE(ContentManifest::Parse(""));
  EXPECT_TRUE(capture.entries().empty());  // empty text: nothing logged
  // An unclosed element, plain text, and well-formed XML with the wrong root: each must log
  // exactly one error.
  for (const char* bad : {"<manifest><episodes>", "not xml at all", "<other data='x'/>"}) {
    capture.Clear();
    EXPECT_FALSE(ContentManifest::Parse(bad)) << bad;
    ASSERT_EQ(capture.entries().size(), 1u) << bad;
    EXPECT_EQ(capture.entries()[0].level, platform::LogLevel::Error);
    EXPECT_TRUE(capture.Contains("error in the XML document")) << capture.entries()[0].text;
  }
  // The loop clears the capture before each parse, so this sees only the message for the last
  // document, the one with the wrong root.
  EXPECT_TRUE(capture.Contains("<other> was not expected."));
}

}  // namespace
}  // namespace kestrova::player
