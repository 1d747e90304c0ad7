/*
 * Watches the running player once per frame and, when asked, plays it by itself. AfterFrame is the
 * hub: it compares the current screen, dialog, text and choice list with what it remembered from
 * the frame before, writes the changes to the transcript, and takes at most one picture and one
 * screen check per frame. With autoplay on it then lets Play tap one widget, provided nothing is
 * still settling or loading. Progress lives in member counters and remembered strings, so the
 * order of the steps inside a frame matters. A run ends by setting the exit code: 0 once enough
 * chapters have ended, kStalled when play goes round in circles or cannot tap.
 */
#include "app/app_driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "app/app_root.h"
#include "app/loading_ui.h"
#include "app/menu_ui.h"
#include "app/screen_check.h"
#include "app/widget_tap.h"
#include "dialogs/modal_ad.h"
#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_list.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_prize.h"
#include "dialogs/modal_review.h"
#include "dialogs/modal_ui.h"
#include "engine/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "shop/game_modal_ui.h"
#include "shop/minigames.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/qte.h"
#include "story_ui/question_ui.h"

namespace kestrova::player {
namespace {

bool Shown(const platform::Behaviour* b) { return b && b->sceneObject()->activeInHierarchy(); }

// The dialog layers from the top down.
std::vector<ui::ModalUI*> Layers(AppRoot& root) {
  // Entries may be null, since the modal pointers are added unchecked; TopLayer tests each one
  // before using it.
  std::vector<ui::ModalUI*> layers;
  if (ui::LoadingUI* loading = ui::LoadingUI::instance()) layers.push_back(loading->_modal.get());
  if (ui::MenuUI* menu = ui::MenuUI::Instance()) layers.push_back(menu->Modal());
  layers.push_back(root.gameModal());
  return layers;
}

// Walks the layers from the top and returns the first one that is active and holds a modal, or
// null when no dialog is up. DialogLine, AfterFrame and NextWidget all ask here, so they agree on
// which dialog counts.
ui::ModalUI* TopLayer(AppRoot& root) {
  ui::MenuUI* menu = ui::MenuUI::Instance();
  for (ui::ModalUI* layer : Layers(root)) {
    // An open menu covers the dialogs over the story (an end dialog stays up below the season list).
    if (layer == root.gameModal() && menu && menu->IsOpen()) continue;
    if (layer && layer->HasModals() && layer->sceneObject()->activeInHierarchy()) return layer;
  }
  return nullptr;
}

// A few words of a text as a file-name part: "Your name" -> "your-name".
std::string Slug(const std::string& text, size_t words = 4) {
  // Letters and digits are lowered and kept, and a space, newline, bar or dash starts a new word.
  // Other characters vanish without splitting, so "Don't go" gives "dont-go". A text with no
  // usable characters gives an empty slug.
  std::string out;
  size_t count = 0;
  bool gap = false;
  for (char c : text) {
    // std::isalnum is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      if (gap && !out.empty()) {
        // Counts the gaps between words, not the words: with the default 4, the fifth word raises
        // the count to 4 and stops the loop, leaving four words.
        if (++count >= words) break;
        out += '-';
      }
      gap = false;
      out += static_cast<char>(std::tolower(u));
    } else if (c == ' ' || c == '\n' || c == '|' || c == '-') {
      gap = true;
    }
    if (out.size() >= 32) break;
  }
  return out;
}

// Keeps a text with line breaks on a single transcript line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

AppDriver::AppDriver(AppRoot& root, Options options) : root_(root), options_(std::move(options)) {
  // The callback merely raises a flag, which the next AfterFrame turns into a counted chapter and
  // a picture. It captures this, so the driver must outlive any call root makes to it.
  root_.onStoryEnd = [this] { storyEnded_ = true; };
  if (!options_.shotsDir.empty()) {
    std::error_code ec;
    // The error code overload does not throw. A folder that could not be made shows up later as a
    // failed save in Shot.
    std::filesystem::create_directories(options_.shotsDir, ec);
  }
}

void AppDriver::Emit(const std::string& line) {
  if (options_.transcript) options_.transcript(line);
}

std::string AppDriver::ScreenName() const {
  // The tests run from what covers the most to what covers the least, and the first match wins:
  // the loading screen hides the menu, and the menu's panels are tried before the main menu
  // itself.
  if (Minigames::IsPlaying()) return "minigame";
  ui::LoadingUI* loading = ui::LoadingUI::instance();
  if (loading && Shown(loading->_modal.get()) && loading->_modal->HasModals() && Shown(loading->_modal->_list.get()))
    return "language list";
  if (loading && Shown(loading->_loadingScreen.get())) {
    // A chapter's download under way, once a part of it has arrived.
    const platform::Slider* bar = loading->_loadingScreen->_progressBar.get();
    return bar && bar->sceneObject()->activeInHierarchy() && bar->value() > 0 ? "download" : "loading";
  }
  if (ui::MenuUI* menu = ui::MenuUI::Instance()) {
    if (Shown(menu->_seasonSelection.get())) return "seasons";
    if (Shown(menu->_shop.get())) return "shop";
    if (Shown(menu->_gameSettings.get()) || Shown(menu->_userSettings.get()) || Shown(menu->_generalSettings.get()))
      return "settings";
    if (Shown(menu->_mainMenu.get())) return "main menu";
  }
  if (ui::GameUIView* view = root_.gameUI().view(); view && Engine::IsLive()) return "story";
  return "blank";
}

std::string AppDriver::DialogLine() const {
  // Builds one line from the top dialog: plain texts first, then the buttons in brackets, for
  // example "Your name|[OK]". AfterFrame compares these lines to tell one prompt from another, so
  // a changed label counts as a new prompt.
  ui::ModalUI* layer = TopLayer(root_);
  if (!layer) return "";
  std::string line;
  for (platform::Text* text : layer->sceneObject()->GetComponentsInChildren<platform::Text>()) {
    bool onButton = false;
    // Climbs from the text to the layer. A text with a button above it is left out here because it
    // appears as that button's label below.
    for (platform::SceneObject* o = text->sceneObject(); o && o != layer->sceneObject(); o = o->parent())
      if (o->GetComponent<platform::Button>()) onButton = true;
    if (onButton || text->text().empty()) continue;
    line += '|';
    line += OneLine(text->text());
  }
  for (platform::Button* button : layer->sceneObject()->GetComponentsInChildren<platform::Button>()) {
    platform::Text* label = button->sceneObject()->GetComponentInChildren<platform::Text>();
    // Appended piece by piece: `"literal" + std::string&&` trips g++ 12's -Wrestrict at -O3.
    line += "|[";
    // A button without a text is told by its object's name.
    line += label ? OneLine(label->text()) : button->sceneObject()->name;
    line += ']';
  }
  // Every piece was added with a bar in front, so the first character is dropped.
  return line.empty() ? "" : line.substr(1);
}

bool AppDriver::Shot(const std::string& what) {
  if (options_.shotsDir.empty()) return false;
  platform::GlDevice& device = root_.device();
  device.SetRenderTarget(nullptr);
  std::string kind = what;
  for (char& c : kind)
    if (c == ' ') c = '-';
  // The seventh picture, of "main menu", becomes "007-main-menu.png". The counter goes up before
  // saving, so a failed save leaves a gap in the numbers.
  const std::string name = fmt::format("{:03d}-{}.png", ++shots_, kind);
  const std::string path = (std::filesystem::path(options_.shotsDir) / name).string();
  if (platform::Status saved = platform::SavePng(path, device.ReadTarget()); !saved) {
    platform::Log::Error(saved.error());
    return false;
  }
  Emit("SHOT " + name);
  return true;
}

void AppDriver::Check(const std::string& what) {
  if (!options_.checkScreens) return;
  for (const std::string& problem : CheckScreen(what)) {
    ++problems_;
    platform::Log::Error("screen check: " + problem);
    Emit("CHECK " + problem);
  }
}

void AppDriver::AfterFrame() {
  if (done()) return;
  // Options already tried belong to one showing of the choice list. Once the list is gone they are
  // forgotten, so the next list starts from its first option again.
  if (ui::GameUIView* v = root_.gameUI().view(); !v || !v->_questions || !Shown(v->_questions.get())) {
    tried_.clear();
    listUpFrames_ = 0;
  }
  const std::string screen = ScreenName();
  std::string shot;
  if (screen != screen_) {
    screen_ = screen;
    Emit("SCREEN " + screen);
    // The story comes back after each blank frame between its segments: its
    // texts and choices have pictures of their own.
    if (screen != "blank" && !(screen == "story" && shownScreen_ == "story")) shot = screen;
    // Blank is not remembered here, so story, blank, story takes no second story picture, while
    // story, main menu, story does.
    if (screen != "blank") shownScreen_ = screen;
    settle_ = 2;
  }
  // A dialog is told once its texts held for a frame (labels localise on their first one).
  const std::string dialog = DialogLine();
  // A line must be the same for two frames in a row before it is reported. Taking the maximum
  // keeps the longer wait that a screen change has just set.
  if (dialog != pendingDialog_) {
    pendingDialog_ = dialog;
    settle_ = std::max(settle_, 1);
  } else if (dialog != dialog_) {
    // An empty line passes through here too when a dialog closes. That resets dialog_, so the same
    // prompt opening again later is reported and counted as a new showing.
    dialog_ = dialog;
    actedOn_.clear();
    sameSince_ = 0;
    if (!dialog.empty()) {
      Emit("DIALOG " + dialog);
      shot = "dialog-" + Slug(dialog.substr(0, dialog.find('|')));
      settle_ = 1;
      // Counts showings of the exact same line over the whole run. The third one means that
      // answering it leads nowhere, so the run stops, before a picture is taken.
      if (options_.autoplay > 0 && ++promptsSeen_[dialog] >= 3) {
        platform::Log::Error("the same prompt a third time: " + dialog);
        exitCode_ = kStalled;
        return;
      }
    }
  }
  ui::GameUIView* view = root_.gameUI().view();
  const bool ready = view && view->_textBox && Shown(view->_textBox.get()) && view->_textBox->_readyIcon &&
                     view->_textBox->_readyIcon->activeInHierarchy();
  // Takes the picture on the frame where the ready icon appears, not while it stays. If another
  // picture is already due on that frame, the text gets none.
  if (ready && !textReady_ && shot.empty()) {
    platform::Text* text = view->_textBox->activeText();
    shot = "text-" + Slug(text ? text->text() : "");
  }
  textReady_ = ready;
  // A picture of each choice list, once its options are laid out.
  ui::QuestionUI* questions = view ? view->_questions.get() : nullptr;
  // The address of the first option stands for the list and is used for comparison. It is null
  // while the text is still revealing, which restarts the two-frame wait below.
  const void* choice = questions && Shown(questions) && !questions->options.empty() && view->_textBox &&
                               !view->_textBox->reveal
                           ? static_cast<const void*>(questions->options.front().get())
                           : nullptr;
  if (choice && choice != choiceShot_ && shot.empty()) {
    if (++choiceSettle_ >= 2) {
      choiceShot_ = choice;
      const ui::QuestionChoiceUI* first = questions->options.front().get();
      shot = "choice-" + Slug(first && first->_choiceText ? first->_choiceText->text() : "");
    }
  } else if (!choice) {
    choiceSettle_ = 0;
  }

  const bool chapterEnd = platform::FindFirst<ui::ModalChapterEnd>() != nullptr;
  // Its picture a frame later, once its labels are localised.
  if (chapterEnd && chapterEndShot_) shot = "chapter-end";
  // True for just the first frame of the chapter end dialog. The chapter is counted on that frame,
  // and the test above takes the picture on the next one.
  chapterEndShot_ = chapterEnd && !chapterEndShown_;
  if (chapterEndShot_) ++chaptersEnded_;
  if (storyEnded_) {
    storyEnded_ = false;
    ++chaptersEnded_;
    shot = "episode-end";
  }
  chapterEndShown_ = chapterEnd;
  if (!shot.empty()) {
    Shot(shot);
    // The check is labelled with the screen and, if the picture shows something else, its name
    // too, as in "story chapter-end". It runs even when no pictures are being saved.
    Check(shot == screen ? screen : screen + " " + shot);
  }

  if (options_.autoplay > 0) {
    // Waits out the frame on which the chapter end dialog first shows. With autoplay 1 the count
    // reaches 1 on that frame, the picture follows on the next, and then the run ends with 0.
    if (chaptersEnded_ >= options_.autoplay && !chapterEndShot_) {
      exitCode_ = 0;
      return;
    }
    // Each unit is one frame without play, giving a new screen or the result of a tap time to
    // show.
    if (settle_ > 0) {
      --settle_;
      return;
    }
    // A request in flight (busy indicator): what is on screen waits for its answer.
    if (ui::LoadingUI::hudWanted()) return;
    if (TopLayer(root_)) {
      if (dialog_.empty() || dialog_ != dialog) return;  // still settling
      if (actedOn_ == dialog_) {
        // The press left the same prompt up: take it as shown again after a while.
        if (++sameSince_ < kRepress) return;
        // A prompt that ignores its taps is counted 1 when shown, 2 after kRepress frames, when it
        // is tapped again, and 3 after as many more, which ends the run.
        sameSince_ = 0;
        if (++promptsSeen_[dialog_] >= 3) {
          platform::Log::Error("the same prompt a third time: " + dialog_);
          exitCode_ = kStalled;
          return;
        }
      }
      if (Play()) {
        // Set only after a tap went out. If Play did nothing, the dialog is tried again on the
        // next frame without the long wait.
        actedOn_ = dialog_;
        settle_ = 1;
      }
      return;
    }
    if (Play()) settle_ = 1;
  }
}

namespace {

// The button a dialog's label sits on.
platform::SceneObject* ButtonOf(const platform::Text* label) {
  // Starts at the label's own object and climbs. A null label or one outside any button gives
  // null, which Play takes as nothing to tap.
  for (platform::SceneObject* o = label ? label->sceneObject() : nullptr; o; o = o->parent())
    if (o->GetComponent<platform::Button>()) return o;
  return nullptr;
}

platform::SceneObject* Named(platform::SceneObject* under, const std::string& name) {
  for (platform::Button* b : under->GetComponentsInChildren<platform::Button>())
    if (b->sceneObject()->name == name) return b->sceneObject();
  return nullptr;
}

}  // namespace

// A tap at the widget through the platform's input, as the reader's; false
// (with the reason kept) when the widget is not where a tap reaches it.
bool AppDriver::TapOn(platform::SceneObject* widget) {
  const TapAim aim = AimAt(widget);
  if (!aim.reached) {
    blockedBy_ = aim.why;
    return false;
  }
  blockedBy_.clear();
  // A tap that gets through clears the count, so kBlocked is reached only by failures with no
  // successful tap in between.
  blocked_ = 0;
  QueueTap(aim.point);
  return true;
}

// The widget one step of play taps; null when there is none.
platform::SceneObject* AppDriver::NextWidget() {
  // A dialog comes before the season list, and that before the story. Asking has side effects: it
  // advances the retry counter, records the picked option and can end the run, so call it once per
  // step.
  if (ui::ModalUI* layer = TopLayer(root_)) {
    platform::SceneObject* top = layer->sceneObject();
    if (auto* list = top->GetComponentInChildren<ui::ModalList>()) return ButtonOf(list->_buttonText.get());
    if (auto* input = top->GetComponentInChildren<ui::ModalInput>()) return ButtonOf(input->_buttonText.get());
    if (auto* end = top->GetComponentInChildren<ui::ModalChapterEnd>())
      return end->_continue && end->_continue->activeInHierarchy() ? end->_continue.get() : end->_dramaList.get();
    if (auto* end = top->GetComponentInChildren<ui::ModalGameEnd>()) return end->_dramaList.get();
    if (auto* confirm = top->GetComponentInChildren<ui::ModalConfirm>()) return ButtonOf(confirm->_confirmText.get());
    if (auto* short_ = top->GetComponentInChildren<ui::ModalNotEnoughRuby>()) return ButtonOf(short_->_buttonText.get());
    if (auto* review = top->GetComponentInChildren<ui::ModalReview>()) return ButtonOf(review->_cancelText.get());
    if (auto* ad = top->GetComponentInChildren<ui::ModalAd>()) return Named(ad->sceneObject(), "CloseButton");
    if (auto* message = top->GetComponentInChildren<ui::ModalMessage>()) return ButtonOf(message->_buttonText.get());
    return nullptr;
  }
  if (ui::MenuUI* menu = ui::MenuUI::Instance(); menu && Shown(menu->_seasonSelection.get())) {
    for (auto* item : menu->_seasonSelection->sceneObject()->GetComponentsInChildren<ui::SeasonItemUI>())
      if (item != menu->_seasonSelection->_item.get()) return item->sceneObject();
    return nullptr;
  }
  ui::GameUIView* view = root_.gameUI().view();
  if (!view || !Engine::IsLive()) return nullptr;
  if (ui::QuestionUI* questions = view->_questions.get();
      questions && Shown(questions) && !questions->options.empty() && !view->_textBox->reveal) {
    // The first option not taken yet from this list: one that was refused (a
    // purchase that failed) leaves the list up, and after a while the next is tried.
    if (!tried_.empty() && ++listUpFrames_ < kRetryOption) return nullptr;
    listUpFrames_ = 0;
    const size_t count = questions->options.size();
    for (size_t n = 0; n < count; ++n) {
      // With three options and lastOptionFirst the order is 2, 1, 0; otherwise it is 0, 1, 2.
      const size_t i = options_.lastOptionFirst ? count - 1 - n : n;
      ui::QuestionChoiceUI* option = questions->options[i].get();
      if (!option || std::find(tried_.begin(), tried_.end(), i) != tried_.end()) continue;
      pickNext_ = option;
      pickIndex_ = i;
      return option->sceneObject();
    }
    // Reached when no option is left to try. The flag keeps the error from being logged again.
    if (!stalledOnChoice_) {
      stalledOnChoice_ = true;
      platform::Log::Error("every option of the choice was taken and the choice is still up");
      exitCode_ = kStalled;
    }
    return nullptr;
  }
  // A reader taps the text box to read on.
  if (textReady_) return view->_textBox->sceneObject();
  return nullptr;
}

// One step of play; true when it did something.
bool AppDriver::Play() {
  // Cleared first so that a pick from an earlier step is not recorded against a tap on a dialog or
  // the text box.
  pickNext_ = nullptr;
  platform::SceneObject* widget = NextWidget();
  if (!widget) {
    // A running QTE has no widget for NextWidget to return, so the tap goes straight to the
    // engine, unless a dialog is on top.
    if (auto* qte = platform::FindFirst<QTE>(); qte && qte->running() && !TopLayer(root_)) {
      Engine::RequestTap();
      return true;
    }
    return false;
  }
  if (!TapOn(widget)) {
    if (++blocked_ >= kBlocked) {
      platform::Log::Error("autoplay cannot tap: " + blockedBy_);
      exitCode_ = kStalled;
    }
    return false;
  }
  if (pickNext_) {
    // Recorded only once the tap is queued, so an option that could not be reached stays next in
    // line. The transcript counts from 1: index 0 is written as "CHOSE 1".
    tried_.push_back(pickIndex_);
    Emit("CHOSE " + std::to_string(pickIndex_ + 1));
  }
  return true;
}

}  // namespace kestrova::player
