// Request setters beyond the golden encodings: errors, repeated calls, and
// requests whose elements a decode left null.

#include <gtest/gtest.h>

#include "api/api_request.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

// A refused description must leave no "desc" key behind, so a caller that goes on after the error
// does not send half a value.
TEST(Setters, MetricsDescriptionMustNotBeNull) {
  MetricsApi::Request request;
  const auto status = ApiRequest::SetDesc(request, std::nullopt);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("description is null"), std::string::npos);
  EXPECT_FALSE(request.report->Contains("desc"));
  ApiRequest::AddCounters(request, std::nullopt);
  EXPECT_EQ(request.report->size(), 1u);
}

TEST(Setters, RecreateElementsMissingFromADecodedRequest) {
  // The byte 0x90 is an empty MessagePack array, so no member is on the wire and the request's
  // elements come back null.
  auto decoded = DecodeRecord<EndChapterApi::Request>(test::Bytes("90"));
  ASSERT_TRUE(decoded.ok());
  EndChapterApi::Request request = std::move(*decoded);
  ApiRequest::SetChapterId(request, 3);
  // Both are dereferenced below, so the test has to stop here if the setter did not make them.
  ASSERT_TRUE(request.params && request.save);
  EXPECT_EQ(request.params->id, "050017");
  EXPECT_EQ(request.save->point, "2");
  EXPECT_FALSE(request.status.has_value());  // untouched by the setter
}

// The drama and episode ids land in the list element, while the chapter id goes to the buy
// element.
TEST(Setters, ItemPurchaseSharesDramaAndEpisodeButNotChapter) {
  ItemPurchaseApi::Request request;
  ApiRequest::SetDramaId(request, 3);
  ApiRequest::SetEpisodeId(request, 12);
  ApiRequest::SetChapterId(request, 5);
  EXPECT_EQ(request.list->drama_id, "3");
  EXPECT_EQ(request.list->episode_id, "12");
  EXPECT_EQ(request.buy->chapter_id, "5");
}

// The text is the shortest that names the float: 0.1f gives "0.1", not the longer digits of its
// double value. Small numbers use a capital E and a two-digit exponent.
TEST(Setters, FloatsAsInvariantText) {
  EXPECT_EQ(InvariantFloatText(1.0f), "1");
  EXPECT_EQ(InvariantFloatText(0.5f), "0.5");
  EXPECT_EQ(InvariantFloatText(0.1f), "0.1");
  EXPECT_EQ(InvariantFloatText(-2.25f), "-2.25");
  EXPECT_EQ(InvariantFloatText(1e-7f), "1E-07");
}

}  // namespace
}  // namespace kestrova::api
