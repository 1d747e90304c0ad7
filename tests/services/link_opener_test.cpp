// Which links the opener hands to the platform: web links and the configured
// deep-link schemes, compared without case; everything else is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "services/link_opener.h"

namespace kestrova::player {
namespace {

TEST(LinkOpener, OpensWebAndConfiguredSchemesOnly) {
  std::vector<std::string> opened;
  platform::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  LinkOpener::SetDeepLinkSchemes({"FB:", "twitter", ""});
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.test/a", true}, {"http://example.test/a", true}, {"HtTpS://example.test/a", true},
      {"fb://profile/1", true},         {"Twitter://user?x=1", true},    {"instagram://user", false},
      {"file:///etc/passwd", false},    {"javascript:alert(1)", false},  {"intent://x#Intent;end", false},
      {"example.test/page", false},     {"://nothing", false},           {"", false},
      {"1http://x", false},             {"ht tp://x", false},
  };
  platform::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    EXPECT_EQ(LinkOpener::Open(c.url), c.opens);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
  }
  EXPECT_EQ(log.Count("LinkOpener: refused"), 9u);
  LinkOpener::Reset();
  EXPECT_FALSE(LinkOpener::IsAllowed("fb://profile/1"));
  platform::Application::Reset();
}

}  // namespace
}  // namespace kestrova::player
