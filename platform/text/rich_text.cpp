/*
 * Turns markup into runs of equal style in one pass from left to right. The scanner remembers
 * where the pending literal text starts; when it recognises a tag it first hands that text to
 * append, under the tags open so far, and only then changes the stack of open tags. append folds
 * the stack over the base style and either extends the last run or starts another, so a tag that
 * changes nothing does not split the text.
 */
#include "platform/text/rich_text.h"

#include <charconv>

#include "platform/core/unicode.h"

namespace platform {

namespace {

enum class Tag { Bold, Italic, Size, Color };

// size and color carry a value just for their own kind of tag; bold and italic entries leave both
// unused.
struct OpenTag {
  Tag tag;
  int size = 0;
  Color color;
};

// Largest size a tag may ask for; anything above is treated as malformed.
constexpr int kMaxTagSize = 10000;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseColor(std::string_view v, Color& out) {
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 1; i + 1 < v.size(); i += 2) {
    const int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // i runs over 1, 3, 5 and, with alpha, 7, so i / 2 picks slots 0 to 3; "#ff8000" gives 1, 128
    // / 255 and 0, with alpha left at 1.
    parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

bool ParseSize(std::string_view v, int& out) {
  int n = 0;
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The number must fill the whole value: "12px" stops early and fails, as do 0, negatives and
  // 10001.
  if (v.empty() || ec != std::errc() || ptr != v.data() + v.size() || n <= 0 || n > kMaxTagSize) return false;
  out = n;
  return true;
}

bool TagNamed(std::string_view name, Tag& out) {
  if (name == "b") out = Tag::Bold;
  else if (name == "i") out = Tag::Italic;
  else if (name == "size") out = Tag::Size;
  else if (name == "color") out = Tag::Color;
  else return false;
  return true;
}

// Reads an opening tag body ("b", "size=12", "color=#ff0000"); false when malformed or unknown.
bool ParseOpener(std::string_view body, OpenTag& out) {
  if (body == "b") {
    out.tag = Tag::Bold;
    return true;
  }
  if (body == "i") {
    out.tag = Tag::Italic;
    return true;
  }
  if (body.substr(0, 5) == "size=") {
    out.tag = Tag::Size;
    return ParseSize(body.substr(5), out.size);
  }
  if (body.substr(0, 6) == "color=") {
    out.tag = Tag::Color;
    return ParseColor(body.substr(6), out.color);
  }
  return false;
}

}  // namespace

size_t ParseRichTextInto(std::string_view markup, int baseSize, FontStyle baseStyle, Color baseColor,
                         bool richText, std::vector<TextRun>& pool) {
  size_t used = 0;
  const bool baseBold = (static_cast<int>(baseStyle) & 1) != 0;
  const bool baseItalic = (static_cast<int>(baseStyle) & 2) != 0;
  // Tags rarely nest deeper than this; past it the vector grows.
  OpenTag inline_[8] = {};
  size_t depth = 0;
  std::vector<OpenTag> deep;
  auto tagAt = [&](size_t k) -> OpenTag& { return k < 8 ? inline_[k] : deep[k - 8]; };
  auto push = [&](const OpenTag& t) {
    if (depth < 8) inline_[depth] = t;
    else deep.push_back(t);
    ++depth;
  };
  // Removes an entry at any depth by shifting the later ones down. depth drops first, so a count
  // still at 8 or more means the freed last slot lies in deep.
  auto erase = [&](size_t k) {
    for (size_t j = k; j + 1 < depth; ++j) tagAt(j) = tagAt(j + 1);
    --depth;
    if (depth >= 8) deep.pop_back();
  };

  // The style in force is the base folded over the open tags, innermost last.
  auto append = [&](std::string_view utf8) {
    if (utf8.empty()) return;
    bool b = baseBold, it = baseItalic, tinted = false;
    int size = baseSize;
    Color color = baseColor;
    for (size_t k = 0; k < depth; ++k) {
      const OpenTag& t = tagAt(k);
      if (t.tag == Tag::Bold) b = true;
      if (t.tag == Tag::Italic) it = true;
      if (t.tag == Tag::Size) size = t.size;
      if (t.tag == Tag::Color) {
        color = t.color;
        tinted = true;
      }
    }
    // tinted takes part in the comparison, so a color tag that repeats the base colour still
    // starts a new run.
    if (used == 0 || pool[used - 1].bold != b || pool[used - 1].italic != it || pool[used - 1].size != size ||
        !(pool[used - 1].color == color) || pool[used - 1].tinted != tinted) {
      if (used == pool.size()) pool.emplace_back();
      TextRun& run = pool[used++];
      // The entry may hold text from an earlier call; clear empties it but keeps its storage.
      run.text.clear();
      run.bold = b;
      run.italic = it;
      run.size = size;
      run.color = color;
      run.tinted = tinted;
    }
    std::u32string& text = pool[used - 1].text;
    for (size_t pos = 0; pos < utf8.size();) text.push_back(NextCodePoint(utf8, pos));
  };

  size_t i = 0, literalStart = 0;
  while (richText && i < markup.size()) {
    if (markup[i] != '<') {
      ++i;
      continue;
    }
    const size_t close = markup.find('>', i + 1);
    // No '>' is left, so no further tag can be completed; the rest goes out as literal text after
    // the loop.
    if (close == std::string_view::npos) break;
    const std::string_view body = markup.substr(i + 1, close - i - 1);
    bool handled = false;
    Tag closing;
    OpenTag opener;
    if (!body.empty() && body[0] == '/') {
      if (TagNamed(body.substr(1), closing)) {
        // Searches from the innermost tag outwards. With b and then i open, closing b removes the
        // entry below i, and the text that follows keeps the italic.
        for (size_t k = depth; k-- > 0;) {
          if (tagAt(k).tag != closing) continue;
          append(markup.substr(literalStart, i - literalStart));
          erase(k);
          handled = true;
          break;
        }
      }
    } else if (ParseOpener(body, opener)) {
      append(markup.substr(literalStart, i - literalStart));
      push(opener);
      handled = true;
    }
    if (handled) {
      i = close + 1;
      literalStart = i;
    } else {
      ++i;  // the '<' stays literal; a later '<' inside this span may still open a tag
    }
  }
  append(markup.substr(literalStart));
  return used;
}

void ParseRichText(std::string_view markup, int baseSize, FontStyle baseStyle, Color baseColor, bool richText,
                   std::vector<TextRun>& out) {
  // The call fills out's existing entries first; resize then cuts stale runs past the returned
  // count.
  out.resize(ParseRichTextInto(markup, baseSize, baseStyle, baseColor, richText, out));
}

}  // namespace platform
