// The menus' answer dialogs drawn headless with the real fonts and
// compared with committed pictures: the prize dialog, the not-enough-rubies and
// not-enough-tickets dialogs, the ad dialog with a picture, the input dialog
// with its initial text, the review dialog with three stars lit, and the
// list, confirm, message and game-end dialogs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/golden_image.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/modal_ad.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_list.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_prize.h"
#include "dialogs/modal_review.h"
#include "dialogs/modal_ui.h"
#include "tests/shop/golden_fixture.h"

namespace kestrova::player::ui {
namespace {

// A diagonal two-colour picture, so its placement and proportions show.
std::shared_ptr<platform::Texture> AdPicture() {
  auto texture = platform::Texture2D::Create(64, 32);
  std::vector<platform::Color32> pixels(64 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      pixels[static_cast<size_t>(y * 64 + x)] =
          x > 2 * y ? platform::Color32{40, 120, 200, 255} : platform::Color32{250, 200, 60, 255};
    }
  }
  EXPECT_TRUE(texture->SetPixels32(pixels));
  EXPECT_TRUE(texture->Apply(false, false));
  return texture;
}

// Builds the dialog on a menu layer and opens it; what it returns runs once the dialog has started.
using Opener =
    std::function<std::function<void()>(platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout)>;

class DialogGolden : public shop_test::ScreenGolden {
 protected:
  void ExpectGolden(const std::string& name, const Opener& open) {
    if (!Prepare({{"BUTTON_OK", "OK"},
                  {"BUTTON_CLOSE", "Close"},
                  {"BUTTON_BACK", "Back"},
                  {"BUTTON_GET_RUBY", "Get rubies"},
                  {"BUTTON_GET_TICKET", "Get tickets"},
                  {"REVIEW_TITLE", "Enjoying the story?"},
                  {"REVIEW_MESSAGE", "Tap a star to rate it"},
                  {"BUTTON_SUBMIT", "Send"},
                  {"BUTTON_LATER", "Later"},
                  {"BUTTON_CANCEL", "Cancel"},
                  {"GAME_END_MESSAGE", "The story ends here for now. Thank you for reading!"},
                  {"BUTTON_RESTART_CHAPTER", "Restart chapter"},
                  {"BUTTON_RESTART_EPISODE", "Restart season"},
                  {"BUTTON_SELECT_SEASON", "Seasons"},
                  {"BUTTON_DRAMA_LIST", "More stories"}})) {
      return;
    }
    platform::Image image;
    {
      platform::World world;
      auto* root = ScaledCanvas("Menus");
      root->AddComponent<platform::GraphicRaycaster>();
      auto* layer = platform::SceneObject::Create("MenuModal");
      layer->SetParent(root, false);
      platform::UiRect* rect = layer->AddComponent<platform::UiRect>();
      rect->SetAnchors({0, 0}, {1, 1});
      rect->SetSizeDelta({0, 0});
      auto* stack = layer->AddComponent<ModalUI>();
      DialogLayout layout;
      layout.font = font;
      world.Step();  // the canvas takes the screen's size
      const std::function<void()> started = open(layer, *stack, layout);
      world.Step();
      if (started) started();
      image = platform::CaptureFrames(world, 2);
    }
    ExpectMatches(image, name);
  }
};

TEST_F(DialogGolden, PrizeWithCaption) {
  ExpectGolden("prize", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<PrizeModalRequest>(BuildPrizeDialog(layer, layout), "Login bonus", "+5 rubies", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, NotEnoughRubies) {
  ExpectGolden("not_enough_ruby", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<NotEnoughRubyModalRequest>(BuildNotEnoughRubyDialog(layer, layout),
                                                           "This choice costs 12 rubies", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, NotEnoughTickets) {
  ExpectGolden("not_enough_ticket", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<NotEnoughRubyModalRequest>(BuildNotEnoughTicketDialog(layer, layout),
                                                           "No tickets left", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, AdWithAWidePicture) {
  ExpectGolden("ad", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<AdModalRequest>(BuildAdDialog(layer, layout), AdPicture(), nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, InputWithItsInitialText) {
  ExpectGolden("input", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<InputModalRequest>(BuildInputDialog(layer, layout), "Your name", "Mia", 10, true,
                                                   nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, ReviewWithThreeStarsLit) {
  ExpectGolden("review", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    ModalReview* review = BuildReviewDialog(layer, layout);
    stack.Push(std::make_unique<ReviewModalRequest>(review, nullptr));
    platform::Ref<ModalReview> ref(review);
    return [ref] { ref->_stars[2]->Press(); };  // a tap on the third star
  });
}

TEST_F(DialogGolden, ListOfLanguagesClosable) {
  ExpectGolden("list", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<ListModalRequest>(BuildListDialog(layer, layout), "Choose a language",
                                                  std::vector<std::string>{"English", "Deutsch", "日本語"}, true,
                                                  nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, ConfirmWithTitleAndMessage) {
  ExpectGolden("confirm", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<ConfirmModalRequest>(BuildConfirmDialog(layer, layout), "Restart",
                                                     "Start this season again from its first chapter?", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, MessageWithCaption) {
  ExpectGolden("message", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<MessageModalRequest>(BuildMessageDialog(layer, layout), "Maintenance Underway!",
                                                     "We are back at 6:13 PM. Thank you for waiting.", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, GameEndWithItsFourWays) {
  ExpectGolden("game_end", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    stack.Push(std::make_unique<GameEndModalRequest>(BuildGameEndDialog(layer, layout), [] {}, [] {}, [] {}, [] {}));
    return nullptr;
  });
}

}  // namespace
}  // namespace kestrova::player::ui
