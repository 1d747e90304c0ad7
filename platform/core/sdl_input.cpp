/*
 * Drains SDL's event queue and turns events into InputEvents appended to the caller's list in
 * arrival order. Pointer positions pass through the letterbox mapping fed by Screen, whether they
 * arrive as window pixels or as fractions of the window. Press state is kept between events, so a
 * move or release is passed on only if its press was. Window and quit events produce no input;
 * they act on Screen and the current World.
 */
#include "platform/core/sdl_input.h"

#include "platform/core/screen.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Window pixels (top-left origin) to screen pixels (bottom-left), past the letterbox bars.
glm::vec2 FromWindow(float x, float y) {
  // With a screen height of 1920 and a vertical offset of 100, window y 100 gives 1919 (the top
  // row) and y 2019 gives 0. Nothing is clamped: a position over the bars comes out negative or
  // past the screen's size.
  return {x - static_cast<float>(Screen::windowOffsetX()),
          static_cast<float>(Screen::height() - 1) - (y - static_cast<float>(Screen::windowOffsetY()))};
}

glm::vec2 FromWindow(int x, int y) { return FromWindow(static_cast<float>(x), static_cast<float>(y)); }

glm::vec2 FromNormalised(float x, float y) {
  // SDL gives touches as fractions of the whole window, bars included, so they are scaled by the
  // window's size before the offset comes off.
  return FromWindow(x * static_cast<float>(Screen::windowWidth()), y * static_cast<float>(Screen::windowHeight()));
}

}  // namespace

void SdlInputSource::Poll(std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, out);
}

// Returns -1 for an unknown finger unless `make` is set. Ids only count up and are not handed out
// again after a release.
int SdlInputSource::FingerId(SDL_FingerID finger, bool make) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!make) return -1;
  const int id = nextFinger_++;
  fingers_[finger] = id;
  return id;
}

void SdlInputSource::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  using Kind = InputEvent::Kind;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event, marked SDL_TOUCH_MOUSEID; accepting it would
      // deliver the same touch twice, as finger 0 and under its own id.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        mouseDown_ = true;
        // Pointer events also carry Key::Escape in the key field, so a reader must look at the
        // kind first.
        out.push_back({Kind::Down, 0, FromWindow(e.button.x, e.button.y), Key::Escape});
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseDown_) {
        mouseDown_ = false;
        out.push_back({Kind::Up, 0, FromWindow(e.button.x, e.button.y), Key::Escape});
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
        out.push_back({Kind::Move, 0, FromWindow(e.motion.x, e.motion.y), Key::Escape});
      break;
    case SDL_FINGERDOWN:
      out.push_back({Kind::Down, FingerId(e.tfinger.fingerId, true), FromNormalised(e.tfinger.x, e.tfinger.y),
                     Key::Escape});
      break;
    case SDL_FINGERMOTION:
      // A finger whose press was not seen has no id, and its motion is dropped.
      if (int id = FingerId(e.tfinger.fingerId, false); id >= 0)
        out.push_back({Kind::Move, id, FromNormalised(e.tfinger.x, e.tfinger.y), Key::Escape});
      break;
    case SDL_FINGERUP:
      if (int id = FingerId(e.tfinger.fingerId, false); id >= 0) {
        out.push_back({Kind::Up, id, FromNormalised(e.tfinger.x, e.tfinger.y), Key::Escape});
        // Forgotten only after the Up event has used the id; if SDL reuses this finger value, the
        // next touch gets a new id.
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    case SDL_KEYDOWN:
      // Repeats are skipped here, so holding one of these keys gives a single KeyDown.
      if (!e.key.repeat) switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out.push_back({Kind::KeyDown, 0, {}, Key::Escape}); break;
        case SDLK_SPACE: out.push_back({Kind::KeyDown, 0, {}, Key::Space}); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out.push_back({Kind::KeyDown, 0, {}, Key::Enter}); break;
        default: break;
      }
      // Editing keys repeat while held.
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: out.push_back({Kind::KeyDown, 0, {}, Key::Backspace}); break;
        case SDLK_DELETE: out.push_back({Kind::KeyDown, 0, {}, Key::Delete}); break;
        case SDLK_LEFT: out.push_back({Kind::KeyDown, 0, {}, Key::Left}); break;
        case SDLK_RIGHT: out.push_back({Kind::KeyDown, 0, {}, Key::Right}); break;
        case SDLK_HOME: out.push_back({Kind::KeyDown, 0, {}, Key::Home}); break;
        case SDLK_END: out.push_back({Kind::KeyDown, 0, {}, Key::End}); break;
        case SDLK_F11: out.push_back({Kind::KeyDown, 0, {}, Key::FullScreen}); break;
        case SDLK_v:
          if (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) out.push_back({Kind::KeyDown, 0, {}, Key::Paste});
          break;
        default: break;
      }
      break;
    case SDL_TEXTINPUT: {
      InputEvent typed;
      typed.kind = Kind::Text;
      typed.text = e.text.text;
      out.push_back(std::move(typed));
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Screen::NoteExposed();
      // Minimising usually brings a focus loss too; SetApplicationPaused ignores a state it
      // already has, so components hear of it once.
      if (World* w = World::TryCurrent()) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_FOCUS_LOST: w->SetApplicationPaused(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED: w->SetApplicationPaused(false); break;
          default: break;
        }
      }
      break;
    case SDL_QUIT:
      if (World* w = World::TryCurrent()) w->RequestQuit();
      break;
    default:
      break;
  }
}

}  // namespace platform
