/*
 * Turns markup into positioned glyphs and lines in three steps: the markup is flattened into one
 * item per code point, the items are broken greedily into lines, and the lines are cut and aligned
 * to the rect. The steps share the scratch and the output layout, which are refilled on each pass.
 * Best fit repeats the pass at trial sizes; the preferred-size functions run it once and read back
 * the width or height.
 */
#include "platform/text/text_layout.h"

#include <algorithm>

#include "platform/core/unicode.h"

namespace platform {

namespace {

// Slack for float sums compared against a rect edge.
constexpr float kEpsilon = 1e-3f;

using Item = TextLayoutScratch::Item;

// A space a line may break after; no-break spaces keep words together.
bool IsBreakingSpace(char32_t cp) {
  return cp != U'\n' && cp != 0x00A0 && cp != 0x2007 && cp != 0x202F && IsWhiteSpace(cp);
}

// An item's position and its index part ways after a carriage return: in "a\r\nb" the items have
// indices 0, 2 and 3, and codePoints becomes 4.
void CollectItems(const FontMetrics& metrics, std::string_view markup, const TextSettings& s, int size,
                  TextLayoutScratch& scratch, size_t& codePoints) {
  const size_t runCount = ParseRichTextInto(markup, size, s.fontStyle, s.color, s.richText, scratch.runs);
  std::vector<Item>& items = scratch.items;
  items.clear();
  size_t index = 0;
  for (size_t r = 0; r < runCount; ++r) {
    const TextRun& run = scratch.runs[r];
    if (run.text.empty()) continue;
    const FontStyle style = run.style();
    // Shaped as one run, so kerning across its code points counts.
    if (scratch.advances.size() < run.text.size()) scratch.advances.resize(run.text.size());
    metrics.RunAdvances(run.text, run.size, style, scratch.advances.data());
    for (size_t k = 0; k < run.text.size(); ++k) {
      const char32_t cp = run.text[k];
      const size_t at = index++;
      if (cp == U'\r') continue;  // "\r\n" is one break
      items.push_back({cp, at, run.size, style, run.color, run.tinted, cp == U'\n' ? 0.0f : scratch.advances[k]});
    }
  }
  codePoints = index;
}

// Stacks lines from top 0 downwards, so Emit needs consecutive ranges in text order. Positions are
// unaligned here; LayoutAtSize shifts them afterwards.
class LineBuilder {
 public:
  LineBuilder(const FontMetrics& metrics, const std::vector<Item>& items, int baseSize, float lineSpacing,
              TextLayout& out)
      : metrics_(metrics), items_(items), baseSize_(baseSize), lineSpacing_(lineSpacing), out_(out) {}

  // Items [from, to) become one line; a line break item in the range is left out.
  void Emit(size_t from, size_t to) {
    TextLine line;
    line.firstGlyph = out_.glyphs.size();
    line.top = top_;
    float x = 0, trailing = 0, height = 0, ascent = 0;
    for (size_t k = from; k < to; ++k) {
      const Item& it = items_[k];
      // Measured before the line feed is skipped, so a blank line takes its height from the size
      // of its own line feed.
      height = std::max(height, metrics_.LineHeight(it.size));
      ascent = std::max(ascent, metrics_.Ascent(it.size));
      if (it.codePoint == U'\n') continue;
      out_.glyphs.push_back(
          {it.codePoint, it.index, out_.lines.size(), x, it.advance, it.size, it.style, it.color, it.tinted});
      x += it.advance;
      // Two letters of 10 and two spaces of 5 end with x at 30 and trailing at 10, so the line
      // width is 20. A letter after them would set trailing back to 0.
      trailing = IsBreakingSpace(it.codePoint) ? trailing + it.advance : 0;
    }
    // An empty range has no item to measure, so the base size gives the line its height.
    if (height == 0) {
      height = metrics_.LineHeight(baseSize_);
      ascent = metrics_.Ascent(baseSize_);
    }
    line.glyphCount = out_.glyphs.size() - line.firstGlyph;
    line.width = x - trailing;
    line.height = height * lineSpacing_;
    line.baseline = top_ + ascent;
    top_ += line.height;
    out_.lines.push_back(line);
  }

 private:
  const FontMetrics& metrics_;
  const std::vector<Item>& items_;
  int baseSize_;
  float lineSpacing_;
  TextLayout& out_;
  float top_ = 0;
};

// Greedy breaking: spaces hang past the edge, a line breaks after its last
// space, and a word with no space before it on the line breaks between code points.
void BreakLines(const FontMetrics& metrics, const std::vector<Item>& items, int baseSize, float lineSpacing,
                bool wrap, float maxWidth, TextLayout& out) {
  LineBuilder builder(metrics, items, baseSize, lineSpacing, out);
  size_t from = 0, breakAt = 0;
  float x = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    const Item& it = items[k];
    if (it.codePoint == U'\n') {
      builder.Emit(from, k + 1);
      from = breakAt = k + 1;
      x = 0;
      continue;
    }
    if (IsBreakingSpace(it.codePoint)) {
      x += it.advance;
      breakAt = k + 1;
      continue;
    }
    // With a limit of 30 and advances of 10, "ab cdef" overflows at c and breaks after the space,
    // then overflows at f with no space left to use and breaks right before it: "ab ", "cde", "f".
    // It is a loop because the part of a word carried over may still be too wide with the next
    // code point. The k > from test keeps at least one item on a line, so a code point wider than
    // the limit cannot stall it.
    while (wrap && k > from && x + it.advance > maxWidth + kEpsilon) {
      const size_t end = breakAt > from ? breakAt : k;
      builder.Emit(from, end);
      from = breakAt = end;
      x = 0;
      for (size_t j = from; j < k; ++j) x += items[j].advance;
    }
    x += it.advance;
  }
  // Runs even with no items left: empty text gets one line, and "a\n" gets two.
  builder.Emit(from, items.size());
}

void LayoutAtSize(const FontMetrics& metrics, std::string_view markup, const TextSettings& s, int size,
                  float rectWidth, float rectHeight, bool truncate, TextLayoutScratch& scratch, TextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.fontSize = size;
  out.truncated = false;
  CollectItems(metrics, markup, s, size, scratch, out.codePointCount);
  BreakLines(metrics, scratch.items, size, s.lineSpacing, s.horizontalOverflow == HorizontalWrapMode::Wrap, rectWidth, out);

  // Done before alignment, while tops still count from 0. Whole lines are kept or cut, so a rect
  // shorter than the first line leaves none.
  if (truncate) {
    size_t keep = 0;
    while (keep < out.lines.size() && out.lines[keep].top + out.lines[keep].height <= rectHeight + kEpsilon) ++keep;
    if (keep < out.lines.size()) {
      out.truncated = true;
      out.glyphs.resize(keep == 0 ? 0 : out.lines[keep - 1].firstGlyph + out.lines[keep - 1].glyphCount);
      out.lines.resize(keep);
    }
  }
  out.width = 0;
  out.height = 0;
  for (const TextLine& line : out.lines) {
    out.width = std::max(out.width, line.width);
    out.height += line.height;
  }

  // Share of the spare room before the text for an anchor column or row;
  // the leading edge stays at exactly 0 even when the text overflows.
  auto offset = [](float room, int place) { return place == 0 ? 0.0f : place == 1 ? room * 0.5f : room; };
  // Relies on the enum listing the anchors row by row: MiddleRight is 5, which gives row 1 and
  // column 2.
  const int anchor = static_cast<int>(s.alignment);
  const float dy = offset(rectHeight - out.height, anchor / 3);
  for (TextLine& line : out.lines) {
    // Each line is aligned by its own width: 60 in a rect of 100 starts at 20 when centred.
    // Negative room makes a centred line stick out equally on both sides.
    line.x = offset(rectWidth - line.width, anchor % 3);
    line.top += dy;
    line.baseline += dy;
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) out.glyphs[g].x += line.x;
  }
}

}  // namespace

void LayoutText(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                float rectWidth, float rectHeight, TextLayout& out) {
  TextLayoutScratch scratch;
  LayoutText(metrics, markup, settings, rectWidth, rectHeight, out, scratch);
}

void LayoutText(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                float rectWidth, float rectHeight, TextLayout& out, TextLayoutScratch& scratch) {
  const bool truncate = settings.verticalOverflow == VerticalWrapMode::Truncate;
  int size = settings.fontSize;
  if (settings.resizeTextForBestFit) {
    // Larger text never takes less room, so the largest fitting size is found by halving.
    int lo = std::max(1, settings.resizeTextMinSize);
    int hi = std::max(lo, settings.resizeTextMaxSize);
    size = lo;
    // Trials run without truncation, since a cut layout could pass the height test at too large a
    // size. For 10 to 40 the first trial is 25, then 33 if it fits or 17 if not.
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      LayoutAtSize(metrics, markup, settings, mid, rectWidth, rectHeight, false, scratch, out);
      if (out.width <= rectWidth + kEpsilon && out.height <= rectHeight + kEpsilon) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  // Needed after best fit too: the last trial may have been another size, and truncation has not
  // been applied yet.
  LayoutAtSize(metrics, markup, settings, size, rectWidth, rectHeight, truncate, scratch, out);
}

float PreferredWidth(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings) {
  TextLayout work;
  TextLayoutScratch scratch;
  return PreferredWidth(metrics, markup, settings, work, scratch);
}

float PreferredWidth(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                     TextLayout& work, TextLayoutScratch& scratch) {
  TextSettings oneLine = settings;
  oneLine.horizontalOverflow = HorizontalWrapMode::Overflow;
  oneLine.resizeTextForBestFit = false;
  // Only the width is of use afterwards, as the glyphs in work are aligned to an empty rect.
  LayoutAtSize(metrics, markup, oneLine, settings.fontSize, 0, 0, false, scratch, work);
  return work.width;
}

float PreferredHeight(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                      float width) {
  TextLayout work;
  TextLayoutScratch scratch;
  return PreferredHeight(metrics, markup, settings, width, work, scratch);
}

float PreferredHeight(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                      float width, TextLayout& work, TextLayoutScratch& scratch) {
  TextSettings wrapped = settings;
  wrapped.resizeTextForBestFit = false;
  // Truncation stays off whatever the settings say, because cutting to a rect height of 0 would
  // drop the lines being measured.
  LayoutAtSize(metrics, markup, wrapped, settings.fontSize, width, 0, false, scratch, work);
  return work.height;
}

}  // namespace platform
