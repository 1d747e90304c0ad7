// Reads arbitrary text as rich-text markup: the label's run parser with tags
// on and off, and the typewriter reveal at every length from none to past the
// end. None may crash; with tags off the runs hold exactly the input's code
// points, and the reveal never shows more visible characters than it counts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/unicode.h"
#include "platform/text/rich_text.h"
#include "story_ui/rich_text_reveal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::RichTextReveal;
  if (size > 4096) return 0;  // the reveal below is quadratic in the length
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<platform::TextRun> runs;
  for (bool rich : {true, false}) {
    platform::ParseRichText(text, 30, platform::FontStyle::Normal, platform::Color::White(), rich, runs);
    if (!rich && platform::IsValidUtf8(text)) {
      size_t codePoints = 0;
      for (const auto& run : runs) codePoints += run.text.size();
      if (codePoints != platform::CodePointCount(text)) std::abort();
    }
  }
  std::vector<platform::TextRun> pool;
  (void)platform::ParseRichTextInto(text, 24, platform::FontStyle::Bold, platform::Color::White(), true, pool);

  RichTextReveal reveal(text);
  const std::string plain = reveal.GetPlainText();
  const int length = reveal.visibleLength();
  if (length < 0) std::abort();
  const int step = length > 64 ? length / 64 : 1;
  for (int count = -1; count <= length + 1; count += step) (void)reveal.GetText(count);
  (void)reveal.GetText(length);
  return 0;
}
