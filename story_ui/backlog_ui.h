#pragma once
// The backlog view: the chapter's recorded text as a full-screen list of
// plain rows, formatting tags removed, cut into rows that fit the list's
// width, opened scrolled to its end, every visible row at one common font
// size at which each fits on one line.
//
//   BacklogUI              the panel with its close button and scrollbar
//   DynamicVScrollText     the vertical virtualised list of rows cut from the text
//   DynamicScrollTextItem  one row object, bound to a row index

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/dynamic_scroll_view.h"
#include "platform/core/ref.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/text.h"

namespace kestrova::player::ui {

class DynamicScrollTextItem : public platform::Behaviour, public platform::DynamicScrollView::IItem {
 public:
  platform::Ref<platform::Text> label;
  void UpdateItem(int index, platform::DynamicScrollView& view) override;

 protected:
  void RemapReferences(const platform::RefRemap& remap) override;
};

class DynamicVScrollText : public platform::DynamicScrollView {
 public:
  std::string text;
  std::vector<std::string> lines;  // the base's row count always equals their number

  void Load(const std::string& text);
  // Rows are runs of 1 to n characters ending before white space or at the
  // end; white space before a row (line breaks, empty lines) is skipped and no
  // row crosses a line break. A run longer than n without white space is cut
  // into rows of n rather than losing its start.
  static std::vector<std::string> CutRows(const std::string& text, int charactersPerLine);

  // The list's width over the row font's width of 'T', measured once.
  int charactersPerLine();

 protected:
  void Awake() override;

 private:
  int charWidth_ = -1;
};

class BacklogUI : public platform::Behaviour {
 public:
  platform::Ref<DynamicVScrollText> _scrollView;
  platform::Ref<platform::Scrollbar> _scrollbar;  // bottom to top
  std::function<void()> onClose;
  bool started = false;
  std::optional<std::string> pendingText;

  void SetVisible(bool visible);
  void UpdateContent(const std::string& text);
  void OnClose() { SetVisible(false); }
  static std::string StripFormatting(const std::string& text);

  int fittedFontSize = 0;  // the size the last fit chose (0 before any)

 protected:
  void Start() override;

 private:
  void ScrollNextFrame();
  void FitFontSize();
};

}  // namespace kestrova::player::ui
