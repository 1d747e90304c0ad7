#pragma once
// RichTextReveal: one story text with rich-text tags, shown n characters at a
// time. The first n visible characters show with their tags opened and closed;
// the rest stay in place, drawn transparent, so the layout does not move while
// the text types out. Counts are in UTF-16 units: a character outside the
// basic plane counts two and shows once both are reached.
//
//   RichTextReveal r("<b>Hello</b> world");
//   r.GetText(3)      "<b>Hel</b><color=#00000000>lo world</color>"
//   r.GetPlainText()  "Hello world"
//
// The text is parsed once. Every source byte before the last shown character
// is shown as it is (each tag there has opened or closed already), so GetText
// is that prefix, the closing tags after it that belong to shown tags, and the
// rest of the plain text hidden: three block copies into one buffer owned by
// the object, with a cursor over the text runs and the closing tags cached per
// run, so the text box's n, n+1, ... calls do no per-tag work and no
// allocation. Not for use from two places at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::player {

class RichTextReveal {
 public:
  enum class Kind : uint8_t { TextRun, OpenTag, CloseTag };

  struct Node {
    Kind kind = Kind::TextRun;
    int position = 0;   // visible index (see the kinds); -1 for an unmatched closing tag
    size_t byteStart = 0, byteEnd = 0;  // the node's characters in the source
    int end = 0;        // TextRun: position + length
    int nameLength = 0; // OpenTag: letters and digits after "<"
    size_t plainStart = 0;  // TextRun: where its characters start in the plain text
    std::vector<uint32_t> offsets;  // TextRun: byte offset of each UTF-16 unit from byteStart, and the end
  };

  explicit RichTextReveal(std::string text);

  // The text with its first `count` visible characters showing; the reference
  // stays valid until the next call.
  const std::string& GetText(int count);
  // The visible characters only, every tag removed.
  std::string GetPlainText();

  int visibleLength() const { return visibleLength_; }
  const std::string& source() const { return source_; }
  bool parsed() const { return parsed_; }
  const std::vector<Node>& nodes() const { return nodes_; }

  static constexpr const char* kHiddenOpen = "<color=#00000000>";
  static constexpr const char* kHiddenClose = "</color>";

 private:
  void Parse();
  bool Matches(const Node& open, const Node& close) const;
  // The text run holding visible character count - 1, moved from the last one.
  const Node& RunFor(int count);
  void CacheTail(size_t run);

  std::string source_;
  std::vector<Node> nodes_;
  bool parsed_ = false;
  int visibleLength_ = 0;
  std::string plain_;                // every text run, in order
  std::vector<size_t> runs_;         // node indexes of the text runs
  std::vector<size_t> closeTags_;    // node indexes of the closing tags
  size_t cursor_ = 0;                // into runs_
  size_t tailRun_ = SIZE_MAX;        // the node whose closing tags tail_ holds
  std::string tail_;
  std::string builder_;
};

}  // namespace kestrova::player
