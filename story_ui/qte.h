#pragma once
// QTE: the story command module for quick-time events (Count and Rythm). The
// story holds at the event; presses are counted frame by frame from the raw
// pointer and Space key (the tap is not consumed), and when the event is over
// the story jumps to its success or failure target.
// A scene component: registers (replace false, order -100) when enabled.
// The frame images of rhythm events load with their segment through the
// current content provider.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/module.h"
#include "platform/core/behaviour.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {

class QTE : public platform::Behaviour, public IModule {
 public:
  class IEvent {
   public:
    virtual ~IEvent() = default;
    virtual void Update(float dt, bool pressed) = 0;
    virtual bool IsDone() = 0;
    virtual bool IsSuccess() = 0;
  };

  // `required` presses before `timeLeft` runs out; judged when it has.
  class CountEvent : public IEvent {
   public:
    CountEvent(int32_t required, float time) : required(required), timeLeft(time) {}
    void Update(float dt, bool pressed) override {
      if (pressed) ++presses;
      timeLeft -= dt;
    }
    bool IsDone() override { return timeLeft <= 0; }
    bool IsSuccess() override { return presses >= required; }
    int32_t required;
    float timeLeft;
    int32_t presses = 0;
  };

  // The frames scroll past the mark at `speed` units per second, each `width`
  // wide; one press per frame passes. No frames, or no speed or width, ends at
  // once as passed, so the story never hangs at a rhythm event.
  // `frames` holds the loaded frame images, null where one did not load.
  class RythmEvent : public IEvent {
   public:
    RythmEvent(int32_t beats, float duration) : beats(beats), timeLeft(duration) {}
    void Update(float dt, bool pressed) override {
      if (pressed) ++presses;
      timeLeft -= dt;
    }
    bool IsDone() override { return timeLeft <= 0; }
    bool IsSuccess() override { return presses >= beats; }
    int32_t beats;
    float timeLeft;
    int32_t presses = 0;
    std::vector<std::shared_ptr<platform::Texture2D>> frames;
  };

  void SetEnabled(bool enabled) override;
  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;
  void UpdateModule(CommandTimeline& timeline, float dt) override;
  platform::WakeTime NextWake() const override {
    return event_ ? platform::WakeTime::EveryFrame() : platform::WakeTime::Never();
  }

  // Pointer (inside the screen) or Space went down this frame.
  static bool WasPressed();
  // Replaces WasPressed (tests and tools); empty restores it.
  std::function<bool()> pressed;
  // Told when an event is judged: kind ("count" or "rythm") and result.
  std::function<void(const std::string& kind, bool success)> onFinished;

  IEvent* running() const { return event_.get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unique_ptr<IEvent> event_;
  std::string kind_;
  std::optional<std::string> successTarget_;
  std::optional<std::string> failTarget_;
};

}  // namespace kestrova::player
