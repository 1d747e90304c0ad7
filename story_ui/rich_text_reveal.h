#pragma once
// RichTextReveal: one story text with rich-text tags, shown n characters at a
// time. The first n visible characters show with their tags opened and closed;
// the rest stay in place, drawn transparent, so the layout does not move while
// the text types out. Characters are code points.
//
//   RichTextReveal r("<b>Hello</b> world");
//   r.GetText(3)      "<b>Hel</b><color=#00000000>lo world</color>"
//   r.GetPlainText()  "Hello world"
//
// The text is parsed once; GetText writes into one buffer owned by the object
// and returns a reference to it, so calling it every frame does not allocate
// once the buffer has grown. Not for use from two places at once.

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
    std::vector<uint32_t> offsets;  // TextRun: byte offset of each code point from byteStart, and the end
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
  void AppendRun(std::string& out, const Node& node, int from, int to) const;
  bool Matches(const Node& open, const Node& close) const;

  std::string source_;
  std::vector<Node> nodes_;
  bool parsed_ = false;
  int visibleLength_ = 0;
  std::string builder_;
};

}  // namespace kestrova::player
