/*
 * Shows recorded text as a scrolling list of plain rows. UpdateContent holds text that arrives
 * before Start, then strips its tags, has the list cut it into rows, scrolls to the end and fits
 * one font size to the active labels. The list keeps the row strings, and its row objects fetch
 * theirs by index when the view binds them.
 */
#include "story_ui/backlog_ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/core/prefab.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/unicode.h"

namespace kestrova::player::ui {

namespace {

void SetActive(platform::SceneObject* object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}

// The reference is resolved after the wait, as the scrollbar may be destroyed during that frame.
platform::Routine ScrollToEnd(platform::Ref<platform::Scrollbar> bar) {
  co_await platform::NextFrame{};
  if (platform::Scrollbar* b = bar.get()) b->SetValue(0);
}

}  // namespace

// ---- rows

void DynamicScrollTextItem::UpdateItem(int index, platform::DynamicScrollView& view) {
  platform::Text* l = label.get();
  auto* list = dynamic_cast<DynamicVScrollText*>(&view);
  // A row bound outside the list's range, or by another kind of view, keeps its old text.
  if (!l || !list || index < 0 || index >= static_cast<int>(list->lines.size())) return;
  const std::string& row = list->lines[static_cast<size_t>(index)];
  if (l->text() != row) l->SetText(row);
}

void DynamicScrollTextItem::RemapReferences(const platform::RefRemap& remap) { remap.Remap(label); }

std::vector<std::string> DynamicVScrollText::CutRows(const std::string& text, int n) {
  std::vector<std::string> rows;
  if (n < 1) n = 1;
  // Works on code points, so a cut cannot fall inside a multi-byte character.
  const std::vector<char32_t> cps = platform::CodePoints(text);
  const size_t size = cps.size();
  size_t i = 0;
  while (i < size) {
    while (i < size && platform::IsWhiteSpace(cps[i])) ++i;
    if (i >= size) break;
    size_t limit = 0;  // characters before the next line break, at most n
    while (i + limit < size && limit < static_cast<size_t>(n) && cps[i + limit] != U'\n') ++limit;
    size_t take = 0;
    // Tries the longest row first and shortens it until white space or the end follows. With n =
    // 7, "hello world" starts from "hello w", fails at 7 and 6 and takes "hello"; the next pass
    // skips the space and takes "world". The first character is not white space and n is at least
    // 1, so limit is at least 1 and the outer loop advances.
    for (size_t k = limit; k >= 1; --k) {
      if (i + k == size || platform::IsWhiteSpace(cps[i + k])) {
        take = k;
        break;
      }
    }
    if (take == 0) take = limit;  // a run longer than a row: cut it
    std::string row;
    for (size_t k = 0; k < take; ++k) platform::AppendUtf8(row, cps[i + k]);
    rows.push_back(std::move(row));
    i += take;
  }
  return rows;
}

void DynamicVScrollText::Awake() {
  DynamicScrollView::Awake();
  direction = Direction::Vertical;
  if (platform::SceneObject* row = itemPrototype.get()) itemSize = platform::RectOf(row)->rect().height;
}

int DynamicVScrollText::charactersPerLine() {
  // Set to 0 before measuring, so a missing prototype or label is not looked up again. A width of
  // 0 is divided as 1: a list 600 wide then gets 600 characters to a row. With a width of 22 it
  // gets 27.
  if (charWidth_ < 0) {
    charWidth_ = 0;
    if (platform::SceneObject* row = itemPrototype.get()) {
      if (auto* label = row->GetComponentInChildren<platform::Text>(true)) {
        label->SetText("TEST");
        charWidth_ = static_cast<int>(label->GetCharacterAdvance(U'T', label->fontSize(), label->fontStyle()));
      }
    }
  }
  // Rows as wide as the list; the font fit shrinks the few that come out wider.
  const int width = static_cast<int>(std::trunc(platform::RectOf(sceneObject())->rect().width));
  // A font without a width for 'T' would divide by zero: one row per character then.
  return std::max(1, width / std::max(1, charWidth_));
}

void DynamicVScrollText::Load(const std::string& loaded) {
  text = loaded;
  // The rows must be in place before the count changes and the view rebuilds, since binding a row
  // reads them.
  lines = CutRows(loaded, charactersPerLine());
  SetTotalItemCount(static_cast<int>(lines.size()));
  Rebuild();
}

// ---- the panel

void BacklogUI::Start() {
  // Set first, or UpdateContent would store the text again instead of showing it.
  started = true;
  if (pendingText) {
    std::string text = std::move(*pendingText);
    pendingText.reset();
    UpdateContent(text);
  }
}

void BacklogUI::SetVisible(bool visible) {
  SetActive(sceneObject(), visible);
  if (visible) {
    ScrollNextFrame();
  } else if (onClose) {
    // Calls a copy, because the callback may replace onClose or destroy the panel while it runs.
    auto close = onClose;
    close();
  }
}

void BacklogUI::UpdateContent(const std::string& text) {
  if (!started) {
    pendingText = text;
    return;
  }
  DynamicVScrollText* list = _scrollView.get();
  if (!list) return;
  list->Load(StripFormatting(text));
  ScrollNextFrame();
  FitFontSize();
}

void BacklogUI::ScrollNextFrame() {
  platform::Scrollbar* bar = _scrollbar.get();
  // Routines need an active object, which is why SetVisible activates the panel before it calls
  // this.
  if (!bar || !isActiveAndEnabled()) return;
  bar->SetValue(1);
  StartRoutine(ScrollToEnd(platform::Ref<platform::Scrollbar>(bar)));
}

void BacklogUI::FitFontSize() {
  DynamicVScrollText* list = _scrollView.get();
  if (!list) return;
  std::vector<platform::Text*> labels = list->sceneObject()->GetComponentsInChildren<platform::Text>(false);
  if (labels.empty()) return;
  platform::Canvas::UpdateCanvasesNow();
  // The first label's largest size is the starting point for all rows.
  int size = labels.front()->resizeTextMaxSize();
  for (platform::Text* label : labels) {
    if (label->text().empty()) continue;
    platform::UiRect* rect = platform::RectOf(label->sceneObject());
    rect->RebuildLayoutNow();
    const float width = rect->rect().width;
    const int least = label->resizeTextMinSize();
    label->SetResizeTextForBestFit(false);
    label->SetFontSize(least);
    // Starts at the smallest size found so far, since a larger one could not become the common
    // size. If the rows before fit at 30 and then 26, the next starts at 26. A text exactly as
    // wide as its row does not count as fitting.
    for (int j = size; j >= least; --j) {
      label->SetFontSize(j);
      if (label->preferredWidth() < width) break;
    }
    if (label->fontSize() < least) label->SetFontSize(least);
    size = std::min(size, label->fontSize());
  }
  // Empty rows were not measured but get the common size too.
  for (platform::Text* label : labels) label->SetFontSize(size);
  fittedFontSize = size;
}

std::string BacklogUI::StripFormatting(const std::string& text) {
  if (text.empty()) return text;
  std::string out = text;
  size_t p = 0;
  while (true) {
    p = out.find('<', p);
    if (p == std::string::npos) break;
    const size_t close = out.find('>', p + 1);
    // A '<' with no '>' after it ends the search, and the rest stays as text.
    if (close == std::string::npos) break;
    size_t nameStart = p + 1;
    if (nameStart < close && out[nameStart] == '/') ++nameStart;
    std::string name = out.substr(nameStart, close - nameStart);
    const auto notSpace = [](unsigned char ch) { return !std::isspace(ch); };
    name.erase(name.begin(), std::find_if(name.begin(), name.end(), notSpace));
    name.erase(std::find_if(name.rbegin(), name.rend(), notSpace).base(), name.end());
    // Size and color are matched by their start, so "color=#f00" counts. "<b>Hi</b> <x>" becomes
    // "Hi <x>".
    if (name == "i" || name == "b" || name.rfind("size", 0) == 0 || name.rfind("color", 0) == 0) {
      out.erase(p, close - p + 1);
    } else {
      // Moves one character, not past the whole tag, so in "<<b>" the inner tag is still found and
      // "<" remains.
      ++p;
    }
  }
  return out;
}

}  // namespace kestrova::player::ui
