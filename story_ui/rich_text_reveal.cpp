/*
 * Splits a tagged text once into text runs, opening tags and closing tags, then builds each partly
 * shown text from byte ranges of the source. The constructor calls Parse and collects the plain
 * text and the node lists. GetText picks the run with RunFor, refreshes the closing tags with
 * CacheTail and joins the pieces in builder_. Reading therefore moves the cursor and the caches,
 * and the next call may overwrite the text returned before.
 */
#include "story_ui/rich_text_reveal.h"

#include <algorithm>
#include <exception>

#include "platform/core/unicode.h"

namespace kestrova::player {

namespace {

const std::string& Empty() {
  static const std::string empty;
  return empty;
}

bool IsTagBreaker(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Code points of `text` starting at byte `from`, at most `limit` of them.
std::vector<char32_t> Piece(std::string_view text, size_t from, int limit) {
  std::vector<char32_t> out;
  // substr throws for a start past the end, so that case returns early. A limit of 0 or less also
  // gives an empty result.
  if (from > text.size()) return out;
  for (char32_t c : platform::CodePoints(text.substr(from))) {
    if (static_cast<int>(out.size()) >= limit) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace

RichTextReveal::RichTextReveal(std::string text) : source_(std::move(text)) {
  if (source_.empty()) return;
  try {
    Parse();
    size_t closeBytes = 0;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      Node& node = nodes_[i];
      if (node.kind == Kind::TextRun) {
        node.plainStart = plain_.size();
        plain_.append(source_, node.byteStart, node.byteEnd - node.byteStart);
        runs_.push_back(i);
      } else if (node.kind == Kind::CloseTag) {
        closeTags_.push_back(i);
        closeBytes += node.byteEnd - node.byteStart;
      }
    }
    tail_.reserve(closeBytes);
    // The shown prefix and the hidden rest together never exceed the source, so this capacity
    // covers the longest result and GetText appends without reallocating.
    builder_.reserve(source_.size() + closeBytes + std::char_traits<char>::length(kHiddenOpen) +
                     std::char_traits<char>::length(kHiddenClose));
    parsed_ = true;
  } catch (const std::exception&) {
    // Nodes gathered before the exception are dropped. With parsed_ false, GetText returns the raw
    // source for a count of 1 or more and GetPlainText returns nothing.
    nodes_.clear();
    runs_.clear();
    closeTags_.clear();
    plain_.clear();
    parsed_ = false;
  }
}

void RichTextReveal::Parse() {
  const std::string& s = source_;
  auto addRun = [&](size_t from, size_t to) {
    Node run;
    run.kind = Kind::TextRun;
    run.position = visibleLength_;
    run.byteStart = from;
    run.byteEnd = to;
    // One offset per UTF-16 unit; both units of a pair start at the pair, so
    // a count between them shows neither half.
    platform::ForEachCodePoint(std::string_view(s).substr(from, to - from), [&](char32_t c, size_t offset, size_t) {
      run.offsets.push_back(static_cast<uint32_t>(offset));
      if (c > 0xFFFF) run.offsets.push_back(static_cast<uint32_t>(offset));
    });
    // The extra end offset lets a count that reaches the run's end index the table. For "a",
    // U+1F600, "b" the table is 0, 1, 1, 5, 6, which makes a length of 4.
    run.offsets.push_back(static_cast<uint32_t>(to - from));
    const int length = static_cast<int>(run.offsets.size()) - 1;
    run.end = run.position + length;
    visibleLength_ += length;
    nodes_.push_back(std::move(run));
  };

  size_t pos = 0;
  size_t searchFrom = 0;  // lt + 1
  while (pos < s.size()) {
    const size_t lt = s.find('<', searchFrom);
    const size_t gt = lt == std::string::npos ? std::string::npos : s.find('>', lt + 1);
    // A "<" that is never closed is plain text, along with everything after it.
    if (lt == std::string::npos || gt == std::string::npos) {
      addRun(pos, s.size());
      break;
    }
    searchFrom = lt + 1;
    // White space before the ">" means this "<" is text. In "a < b <i>" the first "<" is skipped
    // while pos stays at 0, so "a < b " becomes one run once "<i>" is found.
    if (std::any_of(s.begin() + static_cast<std::ptrdiff_t>(lt + 1), s.begin() + static_cast<std::ptrdiff_t>(gt),
                    IsTagBreaker)) {
      continue;
    }
    if (pos < lt) addRun(pos, lt);
    Node tag;
    tag.byteStart = lt;
    tag.byteEnd = gt + 1;
    pos = gt + 1;
    searchFrom = pos;
    if (gt > lt + 1 && s[lt + 1] == '/') {
      tag.kind = Kind::CloseTag;
      // -1 marks the tag as unclaimed for the pairing loop below. A tag left at -1 passes the
      // position test in CacheTail.
      tag.position = -1;
    } else {
      tag.kind = Kind::OpenTag;
      tag.position = visibleLength_;
      // Letters and digits after "<", stopping before the closing ">".
      for (char32_t c : platform::CodePoints(std::string_view(s).substr(lt + 1, gt - lt - 1))) {
        if (!platform::IsLetter(c) && !platform::IsDigit(c)) break;
        ++tag.nameLength;
      }
    }
    nodes_.push_back(std::move(tag));
  }

  // Innermost first: the last opening tag takes the first free closing tag after it.
  for (size_t i = nodes_.size(); i-- > 0;) {
    if (nodes_[i].kind != Kind::OpenTag) continue;
    for (size_t j = i + 1; j < nodes_.size(); ++j) {
      Node& close = nodes_[j];
      if (close.kind == Kind::CloseTag && close.position < 0 && Matches(nodes_[i], close)) {
        // The closing tag takes its opening tag's visible index, which CacheTail compares with the
        // run's start.
        close.position = nodes_[i].position;
        break;
      }
    }
  }
}

bool RichTextReveal::Matches(const Node& open, const Node& close) const {
  const std::string_view s(source_);
  const int closeLength = static_cast<int>(platform::Utf16Length(s.substr(close.byteStart, close.byteEnd - close.byteStart)));
  // Compares the longer of the two names, so a shared beginning is not enough. "<color=red>" and
  // "</color>" give max(5, 8 - 3) = 5 and match on "color"; "<big>" and "</b>" give 3, and "big"
  // differs from "b>".
  const int limit = std::max(open.nameLength, closeLength - 3);
  const std::string_view openText = s.substr(open.byteStart, open.byteEnd - open.byteStart);
  const std::string_view closeText = s.substr(close.byteStart, close.byteEnd - close.byteStart);
  return Piece(openText, 1, limit) == Piece(closeText, 2, limit);
}

// Needs at least one run, which GetText ensures by calling it only for 1 <= count <
// visibleLength_. For "<b>Hello</b> world" the runs end at 5 and 11: count 5 stays in "Hello" and
// count 6 moves on. The second loop walks back when the count drops.
const RichTextReveal::Node& RichTextReveal::RunFor(int count) {
  while (cursor_ + 1 < runs_.size() && nodes_[runs_[cursor_]].end < count) ++cursor_;
  while (cursor_ > 0 && nodes_[runs_[cursor_]].position >= count) --cursor_;
  return nodes_[runs_[cursor_]];
}

// Past the last shown character every text run is hidden and every opening
// tag unshown; a closing tag there shows when its opening tag lies at or
// before that run (or it has none). That set changes only with the run.
void RichTextReveal::CacheTail(size_t run) {
  if (tailRun_ == run) return;
  tailRun_ = run;
  tail_.clear();
  const int shownUpTo = nodes_[run].position;
  for (size_t index : closeTags_) {
    // Closing tags before the run are already in the source prefix that GetText copies.
    if (index < run) continue;
    const Node& close = nodes_[index];
    if (close.position <= shownUpTo) tail_.append(source_, close.byteStart, close.byteEnd - close.byteStart);
  }
}

const std::string& RichTextReveal::GetText(int count) {
  if (count < 1) return Empty();
  if (count >= visibleLength_ || !parsed_) return source_;
  const Node& run = RunFor(count);
  CacheTail(runs_[cursor_]);
  const size_t k = static_cast<size_t>(count - run.position);
  // With count 7 in "<b>Hello</b> world" the run starts at visible index 5 and byte 12, so k is 2
  // and the prefix is 14 bytes, "<b>Hello</b> w". The hidden part starts at plain byte 5 + 2 = 7,
  // "orld".
  builder_.assign(source_, 0, run.byteStart + run.offsets[k]);
  builder_ += tail_;
  builder_ += kHiddenOpen;
  builder_.append(plain_, run.plainStart + run.offsets[k], std::string::npos);
  builder_ += kHiddenClose;
  return builder_;
}

std::string RichTextReveal::GetPlainText() {
  if (visibleLength_ <= 0 || !parsed_) return std::string();
  return plain_;
}

}  // namespace kestrova::player
