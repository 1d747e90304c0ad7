// The layout widgets: a dynamic image loading a bundled picture on enable and
// freeing it on disable, rounded corners (all or some) drawn and re-applied
// only on real changes, and the touch-effect raycaster spawning one effect per press and
// drawing it where the press lands.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/dynamic_image.h"
#include "app/graphic_raycaster_fx.h"
#include "app/rounded_corners.h"
#include "app/touch_burst.h"
#include "platform/core/application.h"
#include "platform/core/input.h"
#include "platform/ui/canvas.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "platform/gfx/sprite.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "tests/app/headless_screen.h"

namespace kestrova::player::ui {
namespace {

namespace fs = std::filesystem;

// Writes one small picture into a temporary data folder and points the application at it, so that
// DynamicImage loads through its normal path. The data path is global and is reset after each
// test.
class DynamicImageTest : public ::testing::Test {
 protected:
  DynamicImageTest() {
    assets = fs::temp_directory_path() / ("kestrova_app_assets_" + std::to_string(::getpid()));
    fs::create_directories(assets / "pictures");
    platform::Image picture(6, 3);
    // Four bytes per pixel: red at offset 0 and alpha at offset 3. The 6 by 3 picture has 72
    // bytes, so 18 pixels are set.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
      picture.rgba[i] = 200;
      picture.rgba[i + 3] = 255;
    }
    EXPECT_TRUE(platform::SavePng((assets / "pictures" / "cover.png").string(), picture));
    platform::Application::SetDataPath(assets.string());
  }
  ~DynamicImageTest() override {
    platform::Application::Reset();
    fs::remove_all(assets);
  }
  // The object is switched off before the component is added, so that path and aspect are in place
  // when the test activates it. On an active object the component would be enabled while its path
  // was still empty. The path is given without the ".png" ending.
  DynamicImage* Make(const std::string& path, bool keepAspect, platform::SceneObject*& object) {
    object = platform::SceneObject::Create("Picture");
    object->SetActive(false);
    auto* image = object->AddComponent<DynamicImage>();
    image->_path = path;
    image->_keepAspect = keepAspect;
    return image;
  }

  platform::World world;
  fs::path assets;
};

TEST_F(DynamicImageTest, LoadsOnEnableAndFreesOnDisable) {
  platform::SceneObject* object = nullptr;
  DynamicImage* image = Make("pictures/cover", true, object);
  object->SetActive(true);
  ASSERT_TRUE(image->texture());
  // Kept so that the texture made by the second load can be told apart from this one.
  const auto loaded = image->texture();
  EXPECT_EQ(loaded->width(), 6);
  EXPECT_EQ(image->image()->sprite()->texture(), loaded);
  EXPECT_TRUE(image->image()->preserveAspect());
  // Switching off the component alone is enough to free the picture; further down the whole object
  // is deactivated, and both ways must work.
  image->SetEnabled(false);
  image->SetEnabled(true);  // a second enable after a disable loads again
  EXPECT_NE(image->texture(), loaded);
  object->SetActive(false);
  // After freeing, the component holds nothing and its image shows the shared black texture, so no
  // sprite is left pointing at the freed one.
  EXPECT_FALSE(image->texture());
  EXPECT_EQ(image->image()->sprite()->texture(), platform::Texture2D::Black());
}

TEST_F(DynamicImageTest, MissingOrEmptyPathShowsBlackAndKeepsNothing) {
  // A path with no file and no path at all must end the same way: no texture of its own and the
  // black one on screen.
  for (const char* path : {"pictures/none", ""}) {
    platform::SceneObject* object = nullptr;
    DynamicImage* image = Make(path, false, object);
    object->SetActive(true);
    EXPECT_FALSE(image->texture()) << path;
    EXPECT_EQ(image->image()->sprite()->texture(), platform::Texture2D::Black()) << path;
    EXPECT_FALSE(image->image()->preserveAspect());
    object->SetActive(false);  // nothing to destroy
    // The black texture is shared, so disabling must not destroy it; a width above zero shows it
    // is still usable.
    EXPECT_EQ(platform::Texture2D::Black()->width() > 0, true);
  }
}

class RoundedCornersTest : public ::testing::Test {
 protected:
  platform::World world;
};

TEST_F(RoundedCornersTest, WritesSizeAndRadiusOnlyWhenTheyChange) {
  auto* object = platform::SceneObject::Create("Card");
  platform::UiRect* rect = object->AddComponent<platform::UiRect>();
  rect->SetSizeDelta({100.4f, 50.2f});
  object->AddComponent<platform::UiImage>();
  auto* corners = object->AddComponent<RoundedCorners>();
  corners->_radius = 8;
  // Radius and size are set before the first step, and that step's update writes them to the
  // material.
  world.Step();
  auto material = corners->material();
  ASSERT_TRUE(material);
  EXPECT_EQ(material->shader()->name(), RoundedCorners::kShaderName);
  EXPECT_FLOAT_EQ(material->GetFloat("_Radius"), 8);
  EXPECT_FLOAT_EQ(material->GetFloat("_Height"), 50.2f);
  // Sizes are compared as whole pixels with the fraction dropped: 50.2 and 50.9 both give 50, so
  // the material keeps 50.2. Rounding to the nearest would give 50 and 51 and write again.
  rect->SetSizeDelta({100.4f, 50.9f});  // same whole pixels: not re-applied
  world.Step();
  EXPECT_FLOAT_EQ(material->GetFloat("_Height"), 50.2f);
  rect->SetSizeDelta({100.4f, 61.0f});
  world.Step();
  EXPECT_FLOAT_EQ(material->GetFloat("_Height"), 61.0f);
  // A new size is written into the same material; only a change of shader may replace it.
  EXPECT_EQ(corners->material(), material);
  platform::ShaderSource copy;
  copy.name = "Test/RoundedCopy";
  copy.vertex = "out vec2 v_uv; void main() { v_uv = a_uv; gl_Position = vec4(a_position, 1.0); }";
  copy.fragment = "out vec4 fragColor; void main() { fragColor = vec4(1.0); }";
  // The shader's own output does not matter here. It only has to be a different registered shader,
  // so that the component notices the change on its next update.
  corners->_shader = platform::Shader::Register(copy);
  world.Step();
  ASSERT_NE(corners->material(), material);  // a new shader makes a new material
  EXPECT_EQ(corners->material()->shader(), corners->_shader);
  // The image must be handed the new material too, or it would go on drawing with the old one.
  EXPECT_EQ(object->GetComponent<platform::UiImage>()->material, corners->material());
}

TEST_F(RoundedCornersTest, AttachWritesTheRadiusAtOnceOnAnActiveObject) {
  // A layout attaches while building; the object may be shown and drawn in
  // the same frame, before any Update writes the values again.
  auto* object = platform::SceneObject::Create("Plate");
  // The size is set before Attach because Attach reads it at once.
  object->AddComponent<platform::UiRect>()->SetSizeDelta({200, 80});
  object->AddComponent<platform::UiImage>();
  RoundedCorners::Attach(object, 16);
  auto* corners = object->GetComponent<RoundedCorners>();
  // No step has run yet, so a material found here can only have been made by Attach itself.
  ASSERT_TRUE(corners && corners->material());
  EXPECT_FLOAT_EQ(corners->material()->GetFloat("_Radius"), 16);
  EXPECT_FLOAT_EQ(corners->material()->GetFloat("_Width"), 200);
}

TEST_F(RoundedCornersTest, WithoutAnImageNothingIsMade) {
  auto* object = platform::SceneObject::Create("Bare");
  object->AddComponent<platform::UiRect>();
  auto* corners = object->AddComponent<RoundedCorners>();
  // The step gives the update a chance to run on an object with no image, which it must get
  // through without making a material.
  world.Step();
  EXPECT_FALSE(corners->material());
}

TEST(RoundedCornersDrawing, CornerPixelsAreCutAndTheRestIsDrawn) {
  HeadlessScreen screen(64, 64);
  // Drawing needs a graphics context; where none can be made the test is skipped, not failed.
  if (!screen.ready()) GTEST_SKIP() << screen.skipped();
  platform::Image frame;
  {
    auto* canvas = screen.Open(platform::Color(0, 0, 0, 1));
    auto* card = platform::SceneObject::Create("Card");
    card->SetParent(canvas, false);
    // A 40 pixel card centred on 64 starts at (64 - 40) / 2 = 12, which gives the span the probes
    // below rely on.
    card->AddComponent<platform::UiRect>()->SetSizeDelta({40, 40});
    card->AddComponent<platform::UiImage>()->SetColor(platform::Color::White());
    card->AddComponent<RoundedCorners>()->_radius = 12;
    // A square plate beside it: no radius cuts nothing and keeps it opaque.
    auto* square = platform::SceneObject::Create("Square");
    square->SetParent(canvas, false);
    auto* squareRect = square->AddComponent<platform::UiRect>();
    squareRect->SetSizeDelta({8, 8});
    // The offset is from the centre: 32 - 26 = 6, and 4 pixels to each side give 2..9.
    squareRect->SetAnchoredPosition({-26, -26});
    square->AddComponent<platform::UiImage>()->SetColor(platform::Color::White());
    square->AddComponent<RoundedCorners>()->_radius = 0;
    // The picture is copied out before the screen closes, so the pixels can be checked afterwards.
    frame = platform::CaptureFrames(screen.world(), 2);
    screen.Close();
  }
  // The card spans pixels 12..51 on both axes, the square 2..9.
  struct Probe {
    int x, y;
    bool lit;
  };
  // With radius 12 the arc's centre lies 12 pixels in on both axes. Pixel (12, 12) has its middle
  // 11.5 short of it each way, about 16.3 away, so it is cut. Pixel (20, 20) is 3.5 short each
  // way, about 4.9 away, so it is drawn. The edge middles at (32, 12) and (12, 32) lie outside any
  // corner.
  const Probe probes[] = {{12, 12, false}, {51, 51, false}, {12, 51, false}, {51, 12, false},
                          {32, 32, true},  {32, 12, true},  {12, 32, true},  {20, 20, true}};
  for (const Probe& p : probes) {
    const platform::Color32 c = frame.At(p.x, p.y);
    EXPECT_EQ(c.r > 128, p.lit) << p.x << "," << p.y << " r=" << int(c.r);
  }
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {9, 9}, {5, 5}, {2, 9}})
    EXPECT_GT(frame.At(x, y).r, 250) << "square " << x << "," << y;
  EXPECT_GT(frame.At(32, 32).r, 250) << "the card's middle is opaque";
}

// Every pixel has the same colour, so the sprite can be stretched over a plate of any size and
// still be checked by one pixel.
std::shared_ptr<platform::Sprite> SolidSprite(platform::Color32 colour) {
  auto texture = platform::Texture2D::Create(2, 2);
  (void)texture->SetPixels32(std::vector<platform::Color32>(4, colour));
  (void)texture->Apply(false, false);
  return platform::Sprite::Create(texture, platform::Rect{0, 0, 2, 2}, {0.5f, 0.5f}, 1.0f);
}

// A band along a picture's bottom rounds its bottom corners only; a strip along
// its top, thinner than the radius, follows the top corners' curve down its
// whole height (it would stick out of the picture's corners if cut square
// below its middle); a picture swapped after the cut was made is the one drawn.
TEST(RoundedCornersDrawing, OnlyTheGivenCornersAreCutAndASwappedPictureIsDrawn) {
  // The first picture is in place when the corners are cut and the second is set later, so two
  // captures are compared.
  HeadlessScreen screen(64, 64);
  if (!screen.ready()) GTEST_SKIP() << screen.skipped();
  platform::Image before, after;
  {
    auto* canvas = screen.Open(platform::Color(0, 0, 0, 1));
    // `at` is the offset of the plate's centre from the canvas centre, so y = -10 on a 64 pixel
    // screen puts the centre at 22.
    auto plate = [canvas](const char* name, glm::vec2 at, glm::vec2 size) {
      auto* object = platform::SceneObject::Create(name);
      object->SetParent(canvas, false);
      auto* rect = object->AddComponent<platform::UiRect>();
      rect->SetSizeDelta(size);
      rect->SetAnchoredPosition(at);
      object->AddComponent<platform::UiImage>()->SetColor(platform::Color::White());
      return object;
    };
    auto* band = plate("Band", {0, -10}, {40, 16});  // pixels 12..51 across, 14..29 up
    band->GetComponent<platform::UiImage>()->SetSprite(SolidSprite({0, 0, 255, 255}));
    RoundedCorners::AttachToCorners(band, 8, RoundedCorners::kBottom);
    auto* strip = plate("Strip", {0, 20}, {40, 6});  // 12..51 across, 49..54 up
    RoundedCorners::AttachToCorners(strip, 12, RoundedCorners::kTop);
    before = platform::CaptureFrames(screen.world(), 2);
    // Only the sprite changes; the corners are not attached again. The cut must therefore follow
    // the image's current sprite and not the one it had at first.
    band->GetComponent<platform::UiImage>()->SetSprite(SolidSprite({255, 0, 0, 255}));
    after = platform::CaptureFrames(screen.world(), 1);
    screen.Close();
  }
  struct Probe {
    const char* what;
    int x, y;
    bool lit;
  };
  // The strip spans only 6 pixels under a radius of 12, so its arc centres lie below it, at (24,
  // 43) on the left. Pixel (12, 49) is 11.5 across and 6.5 up from there, about 13.2 away, and is
  // cut. Pixel (17, 49) is 6.5 both ways, about 9.2 away, and is drawn.
  const Probe probes[] = {{"band bottom-left", 12, 14, false}, {"band bottom-right", 51, 14, false},
                          {"band top-left", 12, 29, true},     {"band top-right", 51, 29, true},
                          {"band middle", 32, 22, true},       {"strip top-left", 13, 54, false},
                          {"strip top-right", 50, 54, false},  {"strip bottom-left", 12, 49, false},
                          {"strip bottom-right", 51, 49, false}, {"strip bottom, inside the curve", 17, 49, true},
                          {"strip top middle", 32, 54, true}};
  for (const Probe& p : probes) {
    const platform::Color32 c = before.At(p.x, p.y);
    // The channels are added up because the band is pure blue in this frame: its red alone would
    // read as unlit.
    EXPECT_EQ(c.r + c.g + c.b > 200, p.lit) << p.what << " " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  EXPECT_GT(before.At(32, 22).b, 250) << "the first picture";
  EXPECT_GT(after.At(32, 22).r, 250) << "the picture set after the cut was made";
  EXPECT_LT(after.At(32, 22).b, 5);
  // The swap must not bring the square corner back; the bound leaves room for a soft edge.
  EXPECT_LT(after.At(12, 14).r, 60) << "still cut";
}

// A dim under a rounded plate is left out only where the plate is opaque
// whatever lies under it: the frame keeps every byte it has with the dim
// drawn whole (on a canvas of its own, where nothing is cut), corners
// included, and the filled pixels drop by most of the plate's.
TEST(RoundedCornersDrawing, TheDimUnderAPlateIsCutWithoutChangingAPixel) {
  constexpr int kSize = 128;
  platform::GlDeviceOptions options;
  options.width = kSize;
  options.height = kSize;
  auto device = platform::GlDevice::Create(options);
  if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
  // Switched on before anything is drawn, since the covered area is read from the device below.
  device.value()->SetMeasureArea(true);
  struct Case {
    const char* name;
    glm::vec2 size;
    float radius;
    int corners;
  };
  // Besides a common plate, the cases cover corners on one side only, a size whose edges fall
  // between pixels, and a radius of 40 on a plate whose half height is 25.
  const Case cases[] = {
      {"all corners", {100, 80}, 12, RoundedCorners::kAll},
      {"top corners", {90, 100}, 20, RoundedCorners::kTop},
      {"no radius", {70.5f, 60.25f}, 0, RoundedCorners::kAll},
      {"radius past half the height", {110, 50}, 40, RoundedCorners::kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Image frames[2];
    double filled[2] = {0, 0};
    // Pass 0 puts dim and plate on one canvas, where the dim can be cut. Pass 1 moves the plate to
    // a canvas sorted above, so the dim is drawn whole and serves as the reference.
    for (int apart = 0; apart < 2; ++apart) {
      // Each pass has a world of its own, so nothing from the first is drawn or counted in the
      // second.
      platform::World world;
      auto* camera = platform::SceneObject::Create("Camera");
      camera->SetLocalPosition({0, 0, -10});
      // The background is coloured because the dim is black: over a black background a wrongly cut
      // dim would look no different.
      camera->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0.2f, 0.7f, 0.4f, 1);
      auto* lower = platform::SceneObject::Create("Canvas");
      lower->AddComponent<platform::Canvas>();
      auto* upper = lower;
      if (apart) {
        upper = platform::SceneObject::Create("Upper canvas");
        upper->AddComponent<platform::Canvas>()->sortingOrder = 1;
      }
      auto* dim = platform::SceneObject::Create("Dim");
      dim->SetParent(lower, false);
      auto* dimRect = dim->AddComponent<platform::UiRect>();
      // Anchors at both ends with no extra size stretch the dim over the whole canvas.
      dimRect->SetAnchors({0, 0}, {1, 1});
      dimRect->SetSizeDelta({0, 0});
      dim->AddComponent<platform::UiImage>()->SetColor(platform::Color(0, 0, 0, 0.6f));
      auto* plate = platform::SceneObject::Create("Plate");
      plate->SetParent(upper, false);
      plate->AddComponent<platform::UiRect>()->SetSizeDelta(c.size);
      // The plate's colour is fully opaque, which is what allows the dim under it to be left out.
      plate->AddComponent<platform::UiImage>()->SetColor(platform::Color(0.95f, 0.9f, 0.8f, 1));
      RoundedCorners::AttachToCorners(plate, c.radius, c.corners);
      frames[apart] = platform::CaptureFrames(world, 2);
      // The counter keeps a running total, so the area of one step is the difference around it. It
      // is read after the captured frames, which are thus not counted.
      const double before = device.value()->coveredTotal();
      world.Step();
      filled[apart] = device.value()->coveredTotal() - before;
    }
    platform::RenderTexturePool::Clear();
    // Compared as a plain truth value, so a mismatch does not print the 65,536 bytes of each
    // frame.
    EXPECT_TRUE(frames[0].rgba == frames[1].rgba);
    const float r = c.radius;
    // The saving must exceed the area between the rounded ends, less a margin of 4 pixels each
    // way. For "all corners" that is (100 - 24 - 4) * (80 - 4) = 72 * 76 = 5472 pixels; for the
    // radius of 40 it is 26 * 46 = 1196.
    EXPECT_LT(filled[0], filled[1] - (c.size.x - 2 * r - 4) * (c.size.y - 4)) << filled[0] << " " << filled[1];
  }
}

// A touch effect that counts its plays.
class CountingEffect : public TouchEffect {
 public:
  // Each press plays a copy of the effect, so the count is static and shared by the copies. It
  // also lasts from test to test and has to be set to zero before use.
  static int plays;
  void Play() override { ++plays; }
};
int CountingEffect::plays = 0;

TEST(TouchEffectRaycaster, OneEffectPerPressAndOldPressesNeverReplayed) {
  platform::World world;
  CountingEffect::plays = 0;
  auto* canvas = platform::SceneObject::Create("Canvas");
  canvas->AddComponent<platform::Canvas>();
  canvas->SetLayer(5);
  auto* fx = canvas->AddComponent<GraphicRaycasterFX>();
  auto* effect = platform::SceneObject::Create("Sparkle");
  effect->AddComponent<CountingEffect>();
  // The template stays inactive and only its copies are shown, which the last check of this test
  // confirms.
  effect->SetActive(false);
  fx->touchEffect = effect;
  std::vector<platform::RaycastHit> hits;
  platform::PointerEvent press;
  press.position = {10, 20};
  press.clickTime = 1.0;
  struct Step {
    double clickTime;
    bool enabled;
    int plays;
  };
  // The click time tells one press from the next. Raycasting 1.0 twice plays once; 2.0 arrives
  // while the effect is off and is still noted as seen, so switching the effect on does not replay
  // it; 3.0 is new and plays the second time.
  const Step steps[] = {{1.0, true, 1}, {1.0, true, 1}, {2.0, false, 1}, {2.0, true, 1}, {3.0, true, 2}};
  for (const Step& s : steps) {
    press.clickTime = s.clickTime;
    fx->touchEffectEnabled = s.enabled;
    fx->Raycast(press, hits);
    EXPECT_EQ(CountingEffect::plays, s.plays) << s.clickTime;
    EXPECT_EQ(fx->lastClickTime(), s.clickTime);
  }
  // The test does not put the template under the canvas, so the two children are the copies for
  // the presses at 1.0 and 3.0.
  ASSERT_EQ(canvas->childCount(), 2);
  platform::SceneObject* copy = canvas->child(1);
  // The canvas was given layer 5, and a copy has to take it over from there.
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_FLOAT_EQ(copy->localPosition().z, 1.0f);
  EXPECT_TRUE(copy->activeSelf());
}

// A press through the input path on a canvas with the touch effect: its dots
// show around the press, nowhere else, and are gone with their copy after
// their lifetime.
TEST(TouchEffectDrawing, APressShowsTheBurstWhereItLands) {
  HeadlessScreen screen(96, 96);
  if (!screen.ready()) GTEST_SKIP() << screen.skipped();
  {
    auto* canvas = screen.Open(platform::Color(0, 0, 0, 1), true);
    platform::World& world = screen.world();
    GraphicRaycasterFX* fx = UseTouchEffect(canvas);
    ASSERT_TRUE(fx);
    auto* burst = fx->touchEffect->GetComponent<TouchBurst>();
    // Set on the template before the press, because the copy made for the press takes its values
    // from it.
    burst->radius = 20;
    burst->dotSize = 6;
    burst->color = platform::Color(1, 1, 1, 1);
    world.Step();

    // The spot leaves room for the whole burst: its reach is 20 + 6 = 26 pixels, so it ends at x =
    // 90 on a screen of 96 and at y = 4 above the bottom.
    const glm::vec2 press{64, 30};  // pixels from the bottom left
    platform::InputEvent down;
    down.kind = platform::InputEvent::Kind::Down;
    down.position = press;
    // Queued input is handled during a step, so the press takes effect in the one that follows.
    platform::Input::Queue(down);
    world.Step();
    // Copied from the press, so the release comes at the same position.
    platform::InputEvent up = down;
    up.kind = platform::InputEvent::Kind::Up;
    platform::Input::Queue(up);
    const platform::Image frame = platform::CaptureFrames(world, 2);
    ASSERT_EQ(frame.width, 96);
    // Lit pixels lie within the dots' reach of the press, and there are some.
    int lit = 0, astray = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        // The background is black and the dots are white, so this leaves out faint edges and
        // counts what is clearly drawn.
        if (frame.At(x, y).r < 64) continue;
        ++lit;
        // Image rows run bottom first, like the press's pixels.
        if (glm::length(glm::vec2(x, y) - press) > burst->radius + burst->dotSize) ++astray;
      }
    // Without some lit pixels, finding none astray would prove nothing.
    EXPECT_GT(lit, 8);
    EXPECT_EQ(astray, 0);
    EXPECT_EQ(canvas->childCount(), 2) << "the template and one copy";

    // Enough frames to outlast the burst, counted at 30 a second with two to spare: a lifetime of
    // 0.5 s would give 15 + 2 = 17.
    const int lifetime = static_cast<int>(burst->lifetime * 30) + 2;
    const platform::Image later = platform::CaptureFrames(world, lifetime);
    int left = 0;
    for (int y = 0; y < later.height; ++y)
      for (int x = 0; x < later.width; ++x) left += later.At(x, y).r >= 64;
    EXPECT_EQ(left, 0);
    // Only the template is left, so repeated presses do not pile up objects under the canvas.
    EXPECT_EQ(canvas->childCount(), 1) << "the copy removed itself";
    screen.Close();
  }
}

}  // namespace
}  // namespace kestrova::player::ui
