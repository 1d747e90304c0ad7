/*
 * Builds the slot machine's object tree in code and hands back its machine component. BuildJackpot
 * creates an inactive root, adds canvas, camera, reels, chest, labels, buttons and sound sources
 * under it, and stores references to them in the machine's public fields; the small helpers make
 * or wire single pieces. Sibling order in the canvas is drawing order, from the background up to
 * the fade. The root is switched on only at the end, once those fields are filled.
 */
#include "shop/jackpot_layout.h"

#include <utility>
#include <vector>

#include "platform/gfx/sprite.h"
#include "platform/gfx/texture.h"
#include "platform/audio/audio_source.h"
#include "platform/gfx/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/icon_art.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "services/localized_text.h"
#include "dialogs/dialog_base.h"
#include "shop/jackpot_art.h"

namespace kestrova::player::lisquet {

namespace {

using ui::Box;
using ui::LayoutButton;
using ui::LayoutChild;
using ui::LayoutLabel;

platform::UiImage* Image(platform::SceneObject* parent, const char* name, const Box& box, platform::Color color) {
  auto* image = LayoutChild(parent, name, box, color)->GetComponent<platform::UiImage>();
  // Decoration must not swallow taps: with this off they pass through to the background, which
  // forwards them to the machine.
  image->raycastTarget = false;
  return image;
}

// Clicks reach the machine while it is alive.
void Bind(platform::SceneObject* object, Jackpot* machine, void (Jackpot::*handler)()) {
  // The listener holds a Ref and asks it for the machine at each click, so a button that outlives
  // the machine does nothing instead of calling through a stale pointer.
  platform::Ref<Jackpot> ref(machine);
  object->AddComponent<platform::Button>()->onClick.AddLayoutListener([ref, handler] {
    if (Jackpot* m = ref.get()) (m->*handler)();
  });
}

// Frames the canvas's world the way the canvas's own camera does, one step
// above it, so what it draws lies over the machine's canvas.
class OverlayCamera : public platform::Behaviour {
 public:
  platform::Ref<platform::Canvas> canvas;

 protected:
  // Repeated each frame so that a change of canvas size or sorting order is picked up; OnEnable
  // covers the moment the camera is switched on.
  void LateUpdate() override { Place(); }
  void OnEnable() override { Place(); }

 private:
  void Place() {
    platform::Canvas* c = canvas.get();
    platform::Camera* camera = sceneObject()->GetComponent<platform::Camera>();
    if (!c || !camera) return;
    const glm::vec2 pixels(c->pixelSize());
    // One world unit is one canvas pixel here. For 1080 × 1920 the camera sits over (540, 960),
    // and the half height of 960 set next takes in exactly the full canvas height.
    sceneObject()->SetPosition({pixels.x * 0.5f, pixels.y * 0.5f, -100.0f});
    camera->orthographicSize = pixels.y * 0.5f;
    // The half step keeps this camera above its own canvas but below one with the next sorting
    // order: order 5 gives 1005.5, between 1005 and 1006.
    camera->depth = kCanvasCameraDepth + static_cast<float>(c->sortingOrder) + 0.5f;
  }
  static constexpr float kCanvasCameraDepth = 1000.0f;
};

std::shared_ptr<platform::AudioMixerGroup> Group(const JackpotParts& parts, const std::string& name) {
  // Without a mixer the source gets a null group. Otherwise a group of that name is reused and
  // added only when none is found, so building twice on one mixer makes no duplicates.
  if (!parts.mixer) return nullptr;
  if (auto group = parts.mixer->FindGroup(name)) return group;
  return parts.mixer->AddGroup(name);
}

platform::AudioSource* Source(platform::SceneObject* root, const char* name,
                              std::shared_ptr<platform::AudioMixerGroup> group) {
  auto* object = platform::SceneObject::Create(name);
  object->SetParent(root, false);
  auto* source = object->AddComponent<platform::AudioSource>();
  source->SetOutputAudioMixerGroup(std::move(group));
  return source;
}

JackpotParticles* Particles(platform::SceneObject* parent, const char* name, const JackpotParts& parts,
                            const std::string& emitter, const JackpotLayout& l) {
  auto* object = platform::SceneObject::Create(name);
  object->SetParent(parent, false);
  // Has to be the layer the machine's camera is masked to, or that camera would skip the effect.
  object->SetLayer(l.effectsLayer);
  platform::RectOf(object);
  object->SetActive(false);  // shown by the win effect
  auto* effect = object->AddComponent<JackpotParticles>();
  effect->bundle = parts.particles;
  effect->emitter = emitter;
  effect->scale = l.particleScale;
  return effect;
}

// A picture of one colour: the machine tints the background (dimmed for a
// win, white otherwise), so its own colour must be in its picture.
std::shared_ptr<platform::Sprite> Solid(platform::Color color) {
  auto texture = platform::Texture2D::Create(4, 4);
  texture->name = "JackpotBackground";
  // Adding 0.5 before the cast rounds to the nearest step: 0.5 × 255 + 0.5 = 128. Components must
  // lie in 0..1, as the cast does not clamp.
  const platform::Color32 c{static_cast<uint8_t>(color.r * 255 + 0.5f), static_cast<uint8_t>(color.g * 255 + 0.5f),
                            static_cast<uint8_t>(color.b * 255 + 0.5f), static_cast<uint8_t>(color.a * 255 + 0.5f)};
  (void)texture->SetPixels32(std::vector<platform::Color32>(16, c));
  (void)texture->Apply(false, false);
  return platform::Sprite::Create(texture, platform::Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 100.0f);
}

void Stretch(platform::SceneObject* object) {
  platform::UiRect* rect = platform::RectOf(object);
  // Anchors on the parent's corners with no extra size make the object follow its parent, so it
  // still covers a screen whose proportions differ from the layout's.
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetAnchoredPosition({0, 0});
  rect->SetSizeDelta({0, 0});
}

}  // namespace

const JackpotLayout& JackpotLayout::Default() {
  static const JackpotLayout layout;
  return layout;
}

Jackpot* BuildJackpot(platform::SceneObject* parent, const JackpotParts& parts, const JackpotLayout& l) {
  const ui::DialogLayout& s = l.style;
  const Box screen{0, 0, s.canvasWidth, s.canvasHeight};

  auto* root = platform::SceneObject::Create("Jackpot");
  root->SetParent(parent, false);
  root->SetActive(false);  // wired first; waking registers and hides it
  auto* machine = root->AddComponent<Jackpot>();

  auto* canvasObject = platform::SceneObject::Create("Canvas");
  canvasObject->SetParent(root, false);
  canvasObject->AddComponent<platform::Canvas>()->sortingOrder = l.sortingOrder;
  auto* scaler = canvasObject->AddComponent<platform::CanvasScaler>();
  scaler->uiScaleMode = platform::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {s.canvasWidth, s.canvasHeight};
  canvasObject->AddComponent<platform::GraphicRaycaster>();
  machine->_canvas = canvasObject;

  auto* cameraObject = platform::SceneObject::Create("Camera");
  cameraObject->SetParent(root, false);
  auto* camera = cameraObject->AddComponent<platform::Camera>();
  // Draws the effects layer alone and, clearing nothing, leaves the canvas visible beneath the
  // particles.
  camera->cullingMask = 1u << l.effectsLayer;
  camera->clearFlags = platform::CameraClearFlags::Nothing;
  cameraObject->AddComponent<OverlayCamera>()->canvas = canvasObject->GetComponent<platform::Canvas>();
  cameraObject->SetActive(false);  // on while the machine is played
  machine->_camera = camera;

  // The background takes every tap that no button takes.
  auto* background = LayoutChild(canvasObject, "Background", screen, platform::Color::White());
  Stretch(background);
  machine->_bkg = background->GetComponent<platform::UiImage>();
  machine->_bkg->SetSprite(Solid(l.background));
  Bind(background, machine, &Jackpot::OnInput);

  // Boxes are measured from the canvas's middle with y upwards, so the reels sit a little above
  // it; glows, chests and win counter share this height.
  const float reelsY = s.canvasHeight * 0.08f;
  const Box glow{0, reelsY, l.glowSize, l.glowSize};
  // One soft round picture for the four; the machine tints and turns each.
  std::shared_ptr<platform::Texture2D> glowPicture = JackpotArt::Glow();
  auto glowSprite = platform::Sprite::Create(
      glowPicture, platform::Rect{0, 0, static_cast<float>(glowPicture->width()), static_cast<float>(glowPicture->height())},
      {0.5f, 0.5f}, 100.0f);
  // Created before the reels, so the glows lie behind them.
  machine->_glow0 = Image(canvasObject, "Glow0", glow, l.glow);
  machine->_glow1 = Image(canvasObject, "Glow1", glow, l.glow);
  machine->_glow2 = Image(canvasObject, "Glow2", glow, l.glow);
  machine->_glow3 = Image(canvasObject, "Glow3", glow, l.glow);
  for (platform::UiImage* image : {machine->_glow0.get(), machine->_glow1.get(), machine->_glow2.get(),
                                   machine->_glow3.get()})
    image->SetSprite(glowSprite);

  machine->_slotImages = parts.symbols;
  machine->_slotNames = parts.names;
  machine->_sfx = parts.sounds;
  platform::AudioSource* music = Source(root, "Music", Group(parts, parts.musicGroup));
  music->SetClip(parts.music);
  music->SetLoop(true);
  machine->_bgmSource = music;
  machine->_sfxSource = Source(root, "Effects", Group(parts, parts.effectGroup));
  machine->_mixer = parts.mixer;
  machine->_mixerVolume = parts.volumeParameter;
  // Distance between reel centres. With a size of 200 and a gap of 20 they stand at -220, 0 and
  // 220, and _slotRects receives them from left to right.
  const float pitch = l.reelSize + l.reelGap;
  for (int i = 0; i < 3; ++i) {
    const Box box{pitch * static_cast<float>(i - 1), reelsY, l.reelSize, l.reelSize};
    auto* reel = LayoutChild(canvasObject, ("Reel" + std::to_string(i)).c_str(), box, l.reel);
    reel->GetComponent<platform::UiImage>()->raycastTarget = false;
    s.Round(reel, l.reelRadius);
    reel->AddComponent<platform::RectClip>();  // only the centred symbol shows
    machine->_slotRects.emplace_back(reel);
  }

  // The chests come after the reels and share their centre, so a visible chest is drawn over them.
  const Box chest{0, reelsY, l.chestSize, l.chestSize};
  machine->_chestClosed = Image(canvasObject, "ChestClosed", chest, platform::Color::White());
  machine->_chestOpened = Image(canvasObject, "ChestOpened", chest, platform::Color::White());
  for (auto [image, open] : {std::pair{machine->_chestClosed.get(), false}, std::pair{machine->_chestOpened.get(), true}}) {
    std::shared_ptr<platform::Texture> picture = JackpotArt::Chest(open, l.chest);
    const float side = static_cast<float>(picture->width());
    image->SetSprite(platform::Sprite::Create(picture, platform::Rect{0, 0, side, side}, {0.5f, 0.5f}, 100.0f));
  }
  // Out of the chest: placed on it, drawn over the canvas by the machine's camera.
  auto* effects = LayoutChild(canvasObject, "Effects", chest, platform::Color::Clear());
  if (auto* image = effects->GetComponent<platform::UiImage>()) image->raycastTarget = false;
  machine->_coins = Particles(effects, "Coins", parts, parts.coinsEmitter, l);
  machine->_stars = Particles(effects, "Stars", parts, parts.starsEmitter, l);

  // Below the reels: with a reel size of 200, a gap of 20 and a caption height of 60, the text's
  // centre is 150 under the reels' centre, which leaves the gap of 20 between them.
  const float textY = reelsY - l.reelSize / 2 - s.gap - s.captionHeight / 2;
  // Shared by the available, unavailable and lose texts, which would print over each other if
  // shown together.
  const Box textBox{0, textY, s.canvasWidth - 2 * s.padding, s.captionHeight};
  machine->_availableText = LayoutLabel(canvasObject, "Available", textBox, "JACKPOT_AVAILABLE", s.captionFontSize,
                                        l.label, s);
  machine->_unavailableText = LayoutLabel(canvasObject, "Unavailable", textBox, "JACKPOT_UNAVAILABLE",
                                          s.captionFontSize, l.label, s);
  machine->_loseText = LayoutLabel(canvasObject, "Lose", textBox, "JACKPOT_LOSE", s.captionFontSize, l.label, s);
  machine->_winPoints = LayoutLabel(canvasObject, "WinPoints", Box{0, reelsY, s.canvasWidth, s.captionHeight * 2},
                                    "", s.captionFontSize * 2, l.label, s);
  // These labels were given keys as their text, so they are localized; the points and win labels
  // hold numbers and are left out.
  for (ui::TextLabel* label : {machine->_availableText.get(), machine->_unavailableText.get(),
                               machine->_loseText.get()}) {
    LocalizedText::Localize(label);
  }

  // Centre line of the top row. With a canvas height of 1920, an inset of 40, a padding of 40 and
  // buttons 100 high it is 960 - 40 - 20 - 50 = 850.
  const float topY = s.canvasHeight / 2 - l.topInset - s.padding / 2 - s.buttonHeight / 2;
  const float small = s.buttonHeight;
  machine->_pointsText = LayoutLabel(canvasObject, "Points", Box{0, topY, s.canvasWidth / 2, s.buttonHeight}, "0",
                                     s.captionFontSize, l.label, s);
  // A drawn coin before the count.
  auto* coin = Image(canvasObject, "PointsIcon", Box{-s.canvasWidth / 8 - 40, topY, 44, 44}, platform::Color::White());
  coin->SetSprite(platform::IconArt::Draw(platform::Icon::Coin, 64, l.points));
  coin->raycastTarget = false;
  const Box exitBox{-s.canvasWidth / 2 + s.padding + small / 2, topY, small, small};
  auto* exit = LayoutButton(canvasObject, "ExitButton", exitBox, "X", s);
  ui::LayoutGlyph(exit, exitBox, platform::Icon::Close, s.buttonText);
  machine->_exitBtn = exit;
  Bind(exit, machine, &Jackpot::OnExit);
  const Box sound{s.canvasWidth / 2 - s.padding - l.soundButtonWidth / 2, topY, l.soundButtonWidth, small};
  // Both buttons fill the same box, so only one can be used at a time. Caption and icon tell the
  // present state, not what a tap does: the one marked as sound on is bound to OnMute.
  auto* mute = LayoutButton(canvasObject, "MuteButton", sound, "JACKPOT_SOUND_ON", s);
  auto* unmute = LayoutButton(canvasObject, "UnmuteButton", sound, "JACKPOT_SOUND_OFF", s);
  // A drawn speaker at each button's left, the caption in the rest.
  const float speaker = small * 0.42f;
  for (auto [button, icon] : {std::pair{mute, platform::Icon::Speaker}, std::pair{unmute, platform::Icon::SpeakerOff}}) {
    auto* image = Image(button, "Icon", Box{sound.left() + s.padding / 2 + speaker / 2, sound.y, speaker, speaker},
                        s.buttonText);
    image->SetSprite(platform::IconArt::Draw(icon, 64));
    image->raycastTarget = false;
    if (platform::UiRect* caption = platform::RectOf(button->FindChild("Text"))) {
      // The caption gives up the icon's share on the left: with a padding of 40 and a speaker of
      // 42, room is 62, so it narrows by 62 and its centre moves right by 31, leaving its right
      // edge in place.
      const float room = s.padding / 2 + speaker;
      caption->SetAnchoredPosition({room / 2, 0});
      caption->SetSizeDelta({sound.width - room, sound.height});
    }
  }
  machine->_muteBtn = mute->GetComponent<platform::UiImage>();
  machine->_unmuteBtn = unmute->GetComponent<platform::UiImage>();
  ui::LocalizeButton(platform::Ref<platform::SceneObject>(mute));
  ui::LocalizeButton(platform::Ref<platform::SceneObject>(unmute));
  Bind(mute, machine, &Jackpot::OnMute);
  Bind(unmute, machine, &Jackpot::OnUnmute);

  // Last, so it covers (and holds back the taps on) everything while it fades.
  auto* fade = LayoutChild(canvasObject, "Fade", screen, platform::Color::Black());
  Stretch(fade);
  machine->_fade = fade->GetComponent<platform::UiImage>();

  // The machine wakes here, so whatever its Awake reads has to be assigned before this point.
  root->SetActive(true);
  return machine;
}

}  // namespace kestrova::player::lisquet
