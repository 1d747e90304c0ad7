#pragma once
// The menus and the loading scene on the portrait reference canvas, drawn in
// the dialogs' style. MenuLayout holds every size and colour a designer may
// change; the Build functions make the object trees with their scene fields
// and layout-bound handlers wired.
//
//   BuildMenus          the menu root: panels (main menu, shop, three settings
//                       panels, season list), fade, button bar, shop header with
//                       its refill countdown, video-ad button and dialog host
//   BuildLoadingScreen  the loading view, the busy indicator and the loading dialogs

#include "app/loading_ui.h"
#include "app/menu_ui.h"
#include "platform/core/scene_object.h"
#include "dialogs/dialog_layout.h"
#include "platform/ui/palette.h"
#include "shop/shop_layout.h"

namespace kestrova::player::ui {

struct MenuLayout {
  DialogLayout style;
  ShopLayout shop;
  platform::Color panelBackground = platform::palette::kPaper;
  platform::Color fade{0.0f, 0.0f, 0.0f, 0.5f};
  platform::Color badge = platform::palette::kAlert;
  platform::Color track = platform::palette::kPaperShade;
  platform::Color tile = platform::palette::kNightRaised;
  platform::Color tileTitle = platform::palette::WithAlpha(platform::palette::kNightDeep, 0.7f);
  platform::Color selection = platform::palette::kGold;
  platform::Color loadingBackground = platform::palette::kNight;
  platform::Color loadingText = platform::palette::kOnDarkMuted;
  // The loading screen's heading: the app's name over a gold rule, with stars.
  const char* appName = "Kestrova";
  platform::Color appNameColor = platform::palette::kOnDark;
  platform::Color appMarkColor = platform::palette::kGold;
  float appNameY = 300;
  float appNameFontSize = 96;
  float titleHeight = 96;
  float titleFontSize = 44;
  float menuButtonWidth = 480;
  float menuButtonHeight = 72;
  float menuButtonGap = 14;
  float badgeSize = 28;
  float rowHeight = 110;
  float rowGap = 16;
  float labelWidth = 260;
  float sliderHeight = 24;
  float handleWidth = 36;
  float toggleSize = 56;
  float tileWidth = 600;
  float tileHeight = 260;
  float tileGap = 24;
  float tileTitleHeight = 64;
  float selectionHeight = 10;
  float tileRadius = 20;  // the picture's corners; the title band and the selection follow them
  float barButtonSize = 88;
  float videoButtonWidth = 240;  // room for the video button's label, clear of a centred title
  platform::Color progressTrack = platform::palette::kNightRaised;  // on the loading background
  float progressWidth = 560;
  float progressHeight = 28;
  // The busy indicator: spokes round the centre of a dimmed rounded plate.
  platform::Color busyBackground = platform::palette::WithAlpha(platform::palette::kNightDeep, 0.8f);
  platform::Color busyColor = platform::palette::kOnDark;
  float busySize = 120;
  float busyCornerRadius = 24;
  float busyInset = 14;  // plate edge to the spokes' outer ends
  int busySpokes = 8;
  float busySpokeLength = 26;
  float busySpokeWidth = 10;
  float busyStep = 0.1f;  // seconds per spoke

  // Plates and buttons get the app's rounded corners.
  MenuLayout();
  static const MenuLayout& Default();
};

// Builds under a canvas; the root is the MenuUI's object (MenuUI::Instance() from then on).
MenuUI* BuildMenus(platform::SceneObject* canvas, const MenuLayout& layout = MenuLayout::Default());
LoadingUI* BuildLoadingScreen(platform::SceneObject* canvas, const MenuLayout& layout = MenuLayout::Default());

}  // namespace kestrova::player::ui
