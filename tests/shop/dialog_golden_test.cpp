// The menus' answer dialogs drawn headless with the real fonts and
// compared with committed pictures: the prize dialog, the not-enough-rubies and
// not-enough-tickets dialogs, the ad dialog with a picture, the input dialog
// with its initial text (and where a tap in its field puts the caret), the
// review dialog with three stars lit, and the list, confirm, message and
// game-end dialogs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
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
      // The picture is twice as wide as high, so the edge runs from corner to corner: in row 0 the
      // blue begins at x = 1, in row 31 only x = 63 is blue. Stretching, cropping or mirroring
      // would move that line.
      pixels[static_cast<size_t>(y * 64 + x)] =
          x > 2 * y ? platform::Color32{40, 120, 200, 255} : platform::Color32{250, 200, 60, 255};
    }
  }
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_TRUE(texture->SetPixels32(pixels));
  EXPECT_TRUE(texture->Apply(false, false));
  return texture;
}

// Builds the dialog on a menu layer and opens it; what it returns runs once the dialog has started.
using Opener =
    std::function<std::function<void()>(platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout)>;

// Each test hands ExpectGolden a name and an opener. ExpectGolden builds the canvas and menu
// layer, lets the opener push its dialog, steps the world so the dialog starts, runs the function
// the opener returned, and compares the captured picture with the one of that name.
class DialogGolden : public shop_test::ScreenGolden {
 protected:
  void ExpectGolden(const std::string& name, const Opener& open) {
    // One table serves all the dialogs, so a label typed into a layout as a key needs its entry
    // here to be drawn as text. If Prepare returns false, nothing is drawn or compared.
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
    // Declared outside the inner block so that it outlives the world, which is destroyed before
    // the comparison.
    platform::Image image;
    {
      platform::World world;
      auto* root = ScaledCanvas("Menus");
      root->AddComponent<platform::GraphicRaycaster>();
      auto* layer = platform::SceneObject::Create("MenuModal");
      layer->SetParent(root, false);
      platform::UiRect* rect = layer->AddComponent<platform::UiRect>();
      // Anchors at opposite corners with no extra size stretch the layer over its whole parent, so
      // the dialogs are laid out against the full canvas.
      rect->SetAnchors({0, 0}, {1, 1});
      rect->SetSizeDelta({0, 0});
      auto* stack = layer->AddComponent<ModalUI>();
      DialogLayout layout;
      layout.font = font;
      world.Step();  // the canvas takes the screen's size
      const std::function<void()> started = open(layer, *stack, layout);
      world.Step();
      // An opener with nothing more to do returns nullptr, which makes an empty function; calling
      // that would throw.
      if (started) started();
      image = platform::CaptureFrames(world, 2);
    }
    ExpectMatches(image, name);
  }
};

TEST_F(DialogGolden, PrizeWithCaption) {
  ExpectGolden("prize", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // No button is pressed in these pictures, so the request is given no callback.
    stack.Push(std::make_unique<PrizeModalRequest>(BuildPrizeDialog(layer, layout), "Login bonus", "+5 rubies", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, NotEnoughRubies) {
  ExpectGolden("not_enough_ruby", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // The message comes from the request, while the button's label comes from the table above.
    stack.Push(std::make_unique<NotEnoughRubyModalRequest>(BuildNotEnoughRubyDialog(layer, layout),
                                                           "This choice costs 12 rubies", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, NotEnoughTickets) {
  ExpectGolden("not_enough_ticket", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // The same request class as for rubies; the ticket look comes from the dialog that the layout
    // function builds.
    stack.Push(std::make_unique<NotEnoughRubyModalRequest>(BuildNotEnoughTicketDialog(layer, layout),
                                                           "No tickets left", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, AdWithAWidePicture) {
  ExpectGolden("ad", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // The texture is created inside the opener, so only after Prepare has succeeded and the world
    // exists.
    stack.Push(std::make_unique<AdModalRequest>(BuildAdDialog(layer, layout), AdPicture(), nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, InputWithItsInitialText) {
  ExpectGolden("input", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // "Mia" is below the limit of 10 and is drawn uncut. The true makes the dialog dismissible,
    // which keeps its close and back buttons in the picture.
    stack.Push(std::make_unique<InputModalRequest>(BuildInputDialog(layer, layout), "Your name", "Mia", 10, true,
                                                   nullptr));
    return nullptr;
  });
}

// Taps on the name field through the event system, on the scaled canvas with
// the real font: the caret goes to the letter boundary nearest the tap in the
// centred text (a tap past the end puts it at the end, not mid-word) and is
// drawn there.
TEST_F(DialogGolden, ATapInTheNameFieldPutsTheCaretAtTheNearestLetterBoundary) {
  // The canvas is set up by hand here instead of through ExpectGolden, because the test has to
  // step the world between taps. It compares positions, not a picture.
  if (!Prepare({{"BUTTON_OK", "OK"}, {"BUTTON_BACK", "Back"}})) return;
  platform::World world;
  auto input = std::make_unique<platform::ScriptedInput>();
  // SetSource takes over the ownership, so the plain pointer for adding taps is fetched before the
  // move.
  platform::ScriptedInput* taps = input.get();
  platform::Input::SetSource(std::move(input));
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
  world.Step();
  ModalInput* dialog = BuildInputDialog(layer, layout);
  stack->Push(std::make_unique<InputModalRequest>(dialog, "Your name", "Alex", 10, true, nullptr));
  world.Step();
  world.Step();
  platform::InputField* field = dialog->_inputField.get();
  ASSERT_TRUE(field && field->isFocused()) << "the dialog opens ready to type";
  platform::Text* label = field->textComponent.get();
  // Screen x of the boundary before letter k (k = 4: after the last), from the drawn layout.
  const platform::TextLayout laidOut = label->layout();
  // One glyph per letter; boundary below indexes up to glyph 3 and relies on this.
  ASSERT_EQ(laidOut.glyphs.size(), 4u);
  const platform::Rect box = label->rectTransform()->rect();
  // Boundaries 0 to 3 are the left edges of the letters; boundary 4 is the last letter's left edge
  // plus its advance. Glyph positions count from the label's left edge, so box.x is added before
  // the conversion to screen coordinates.
  auto boundary = [&](size_t k) {
    const float x = k < 4 ? laidOut.glyphs[k].x : laidOut.glyphs[3].x + laidOut.glyphs[3].advance;
    return label->sceneObject()->LocalToWorld(glm::vec3(box.x + x, box.y + box.height / 2, 0)).x;
  };
  const float y = label->sceneObject()->LocalToWorld(glm::vec3(0, box.y + box.height / 2, 0)).y;
  // Two of the taps below land left of the first letter, so there must be room between it and the
  // field's edge.
  ASSERT_GT(boundary(0), 100) << "the text is centred in the field";
  struct Tap {
    const char* where;
    float x;
    int caret;
  };
  // Eight units inside the field's left edge, so that the tap still hits the field.
  const float fieldLeft = field->sceneObject()->LocalToWorld(glm::vec3(platform::RectOf(field->sceneObject())->rect().x + 8, 0, 0)).x;
  // The last two rows rule out simply using the left side of the letter that was hit: a tap just
  // left of boundary 1 lands on 'A' but belongs at 1, not 0, and one just left of boundary 3 lands
  // on 'e' but belongs at 3, not 2.
  const Tap cases[] = {
      {"just right of the last letter", boundary(4) + 3, 4},
      {"far right, still in the field", boundary(4) + 60, 4},
      {"just left of the first letter", boundary(0) - 2, 0},
      {"at the field's left end", fieldLeft, 0},
      {"a little right of the boundary after 'Al'", boundary(2) + 1, 2},
      {"a little left of the boundary after 'A'", boundary(1) - 1, 1},
      {"a little left of the boundary before 'x'", boundary(3) - 1, 3},
  };
  for (const Tap& tap : cases) {
    SCOPED_TRACE(tap.where);
    field->SetCaretPosition(tap.caret == 0 ? 4 : 0);  // away from where the tap should put it
    // Scheduled for the coming frame, so the three steps that follow include it.
    taps->AddTap(platform::Time::frameCount() + 1, {tap.x, y});
    for (int i = 0; i < 3; ++i) world.Step();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->caretPosition(), tap.caret);
    // Must stop the test on failure, since the lines after it use the caret object.
    ASSERT_TRUE(field->caret && field->caret->sceneObject()->activeInHierarchy()) << "the caret is shown";
    platform::UiRect* caret = field->caret.get();
    // Compares the left edge of the drawn caret, in the same screen coordinates as the boundaries,
    // with one pixel of tolerance.
    const float caretX = caret->sceneObject()->LocalToWorld(glm::vec3(caret->rect().x, 0, 0)).x;
    EXPECT_NEAR(caretX, boundary(static_cast<size_t>(tap.caret)), 1.0f) << "drawn at the boundary";
  }
  // The taps moved the caret and nothing else.
  EXPECT_EQ(field->text(), "Alex");
  // The input source is global, so the scripted one is removed before other tests run; the taps
  // pointer must not be used after this.
  platform::Input::SetSource(nullptr);
}

TEST_F(DialogGolden, ReviewWithThreeStarsLit) {
  ExpectGolden("review", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    ModalReview* review = BuildReviewDialog(layer, layout);
    stack.Push(std::make_unique<ReviewModalRequest>(review, nullptr));
    // The returned function runs after this opener has ended, so it captures the reference by
    // value and not the local variable.
    platform::Ref<ModalReview> ref(review);
    return [ref] { ref->_stars[2]->Press(); };  // a tap on the third star
  });
}

TEST_F(DialogGolden, ListOfLanguagesClosable) {
  ExpectGolden("list", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // The Japanese entry has the picture cover glyphs outside the Latin alphabet as well.
    stack.Push(std::make_unique<ListModalRequest>(BuildListDialog(layer, layout), "Choose a language",
                                                  std::vector<std::string>{"English", "Deutsch", "日本語"}, true,
                                                  nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, ConfirmWithTitleAndMessage) {
  ExpectGolden("confirm", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // Title and question are written by the request; the labels of the two buttons are looked up
    // as keys.
    stack.Push(std::make_unique<ConfirmModalRequest>(BuildConfirmDialog(layer, layout), "Restart",
                                                     "Start this season again from its first chapter?", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, MessageWithCaption) {
  ExpectGolden("message", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // Caption and text are the request's own, and only the OK label comes from the table.
    stack.Push(std::make_unique<MessageModalRequest>(BuildMessageDialog(layer, layout), "Maintenance Underway!",
                                                     "We are back at 6:13 PM. Thank you for waiting.", nullptr));
    return nullptr;
  });
}

TEST_F(DialogGolden, GameEndWithItsFourWays) {
  ExpectGolden("game_end", [](platform::SceneObject* layer, ModalUI& stack, const DialogLayout& layout) -> std::function<void()> {
    // The request brings no text, so the message shown is the table's GAME_END_MESSAGE. Each of
    // the four ways gets a callback that does nothing, where the other dialogs here are given
    // null.
    stack.Push(std::make_unique<GameEndModalRequest>(BuildGameEndDialog(layer, layout), [] {}, [] {}, [] {}, [] {}));
    return nullptr;
  });
}

}  // namespace
}  // namespace kestrova::player::ui
