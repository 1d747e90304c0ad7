#pragma once
// The backlog view: the chapter's recorded text as a full-screen list of
// plain rows, formatting tags removed, cut into rows that fit the list's
// width, opened scrolled to its end, every visible row at one common font
// size at which each fits on one line.
//
//   BacklogUI              the panel with its close button
//   DynamicVScrollText     the vertical list: rows cut from the text, row
//                          objects made only for the visible range and rebound
//                          with their index as the list scrolls
//   DynamicScrollTextItem  one row object

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/event_system.h"
#include "platform/ref.h"
#include "platform/scene_object.h"
#include "platform/text.h"

namespace kestrova::player::ui {

class DynamicVScrollText;

class DynamicScrollTextItem : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> label;
  void UpdateItem(int index, const DynamicVScrollText& view);

 protected:
  void RemapReferences(const platform::RefRemap& remap) override;
};

class DynamicVScrollText : public platform::Behaviour, public platform::IDragHandler {
 public:
  // ---- scene fields
  platform::Ref<platform::SceneObject> viewport;  // clips the rows; its height is the visible span
  platform::Ref<platform::SceneObject> content;   // holds the row objects; scrolled by its anchored y
  platform::Ref<DynamicScrollTextItem> rowTemplate;

  std::string text;
  std::vector<std::string> lines;

  void Load(const std::string& text);
  // Rows are runs of 1 to n characters ending before white space or at the
  // end; white space before a row (line breaks, empty lines) is skipped and no
  // row crosses a line break. A run longer than n without white space is cut
  // into rows of n rather than losing its start.
  static std::vector<std::string> CutRows(const std::string& text, int charactersPerLine);

  int charactersPerLine();
  float rowHeight() const { return rowHeight_; }
  int totalCount() const { return static_cast<int>(lines.size()); }

  // Scroll position: 1 shows the top, 0 the end (as a bottom-to-top scrollbar).
  float normalizedPosition() const;
  void SetNormalizedPosition(float value);
  // Content position along the scroll axis (0 = top), in pixels.
  float contentPosition() const;
  void SetContentPosition(float position);
  float contentSize() const;
  float viewportSize() const;

  // Makes and binds the row objects of the visible range.
  void RefreshRows();
  // The row objects in use, with the row each shows.
  const std::vector<std::pair<int, platform::Ref<DynamicScrollTextItem>>>& boundRows() const { return bound_; }

  void OnDrag(platform::PointerEvent& e) override;

 protected:
  void Awake() override;

 private:
  float rowHeight_ = 40;
  int charWidth_ = -1;
  std::vector<std::pair<int, platform::Ref<DynamicScrollTextItem>>> bound_;
  std::vector<platform::Ref<DynamicScrollTextItem>> pool_;
};

class BacklogUI : public platform::Behaviour {
 public:
  platform::Ref<DynamicVScrollText> _scrollView;
  std::function<void()> onClose;
  bool started = false;
  std::optional<std::string> pendingText;

  void SetVisible(bool visible);
  void UpdateContent(const std::string& text);
  void OnClose() { SetVisible(false); }
  static std::string StripFormatting(const std::string& text);

  // The font size the last fit chose (0 before any).
  int fittedFontSize = 0;

 protected:
  void Start() override;

 private:
  void ScrollNextFrame();
  void FitFontSize();
};

}  // namespace kestrova::player::ui
