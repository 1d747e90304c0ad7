/*
 * Builds the whole set of menus for a test on fixed ground: a test clock, a fixed font and a small
 * text table. The constructor sets the process-wide pieces first and builds the menus last, so the
 * menus find the clock and the texts in place. A test then moves time with Step or Back and looks
 * at the menus through the pointers kept here. The destructor undoes the process-wide settings so
 * the next test does not inherit them.
 */
#pragma once
// The menus as the layout builds them, in a world stepped with a fixed frame
// and a test clock, with the fixed test font and a small text table.

#include <memory>
#include <string>

#include "app/menu_layout.h"
#include "app/menu_ui.h"
#include "platform/core/application.h"
#include "platform/core/clipboard.h"
#include "platform/core/clock.h"
#include "platform/text/font.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "services/link_opener.h"
#include "services/localized_text.h"

namespace kestrova::player::ui::testing {

class MenuFixture {
 public:
  MenuFixture() {
    platform::Log::SetConsoleEnabled(false);
    clock = std::make_shared<platform::TestClock>(1'700'000'000);
    platform::Clock::Set(clock);
    LocalizedText::Reset();
    LocalizedText::SetI18N({{"TXT_CONFIRM_EXIT", "Leave the story?"},
                            {"BUTTON_RESTART_GAME", "Restart"},
                            {"EPISODE_DATA_RESET", "Start this season again?"},
                            {"POINT_GET_COMPLETE", "You got {0} points"},
                            {"LOGIN_BONUS_TITLE", "Login bonus"},
                            {"LOGIN_BONUS_RUBY_MESSAGE", "A ruby for you"},
                            {"LOGIN_BONUS_RUBIES_MESSAGE", "{0} rubies for you"},
                            {"CHAPTER_COMPLETE_BONUS_TITLE", "Chapter bonus"},
                            {"CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "A ruby for the chapter"},
                            {"CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "{0} rubies for the chapter"},
                            {"MS_NOT_ENOUGH_RUBY", "Not enough rubies"},
                            {"GET_TICKET_NOW", "Get tickets now"},
                            {"MS_NOT_ENOUGH_POINT", "Not enough points"},
                            {"REVIEW_THANK_YOU_MESSAGE", "Thank you"},
                            {"NETWORK_DEFAULT_ERROR", "Network error"},
                            {"SETTING_NAME", "Your name"},
                            {"CHOOSE_LANGUAGE", "Language"},
                            {"SETTING_VOLUME", "Volume"},
                            {"SELECT_SEASON", "Seasons"},
                            {"BUTTON_SHOP", "Shop"},
                            {"BUTTON_OK", "OK"}});
    platform::Clipboard::Reset();
    // Links are noted in opened instead of being opened. The callback captures this, so it must
    // not stay installed after the fixture.
    platform::Application::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
    LinkOpener::SetDeepLinkSchemes({"app"});
    MenuUI::ResetInstance();
    canvas = platform::SceneObject::Create("Canvas");
    layout.style.font = std::make_shared<platform::FixedFont>();
    // The shop carries its own copy of the style, so it is taken after the font is set.
    layout.shop.style = layout.style;
    menu = BuildMenus(canvas, layout);
  }
  ~MenuFixture() {
    // Runs while the world member is still alive, since members go after the destructor's body.
    MenuUI::ResetInstance();
    LocalizedText::Reset();
    platform::Application::Reset();
    LinkOpener::Reset();
    platform::Clipboard::Reset();
    platform::Clock::Reset();
    platform::Log::SetConsoleEnabled(true);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step();
  }
  // The back key on the next frame.
  void Back() {
    platform::InputEvent key;
    key.kind = platform::InputEvent::Kind::KeyDown;
    key.key = platform::Key::Escape;
    // The key is queued before the step because that frame is the one that reads it.
    platform::Input::Queue(key);
    world.Step();
  }
  // A null widget counts as not shown. The object's own flag is read, so a hidden parent does not
  // matter.
  static bool Shown(const platform::Behaviour* b) { return b && b->sceneObject()->activeSelf(); }

  platform::World world;
  std::shared_ptr<platform::TestClock> clock;
  MenuLayout layout;
  platform::SceneObject* canvas = nullptr;
  MenuUI* menu = nullptr;
  std::vector<std::string> opened;
};

}  // namespace kestrova::player::ui::testing
