#pragma once
// RenderThread: native plugin events run in issue order on the render thread,
// away from the main thread, like a GPU-side plugin hook.
//
//   RenderThread::IssueEvent(fn, id)  queue fn(id); it runs later, never inside the call
//   SetMode(Pumped) / Pump()          tests: events wait until Pump runs them on the caller
//   Flush()                           threaded mode: wait until every queued event has run
//   OnRenderThread()                  true while an event runs
//
// The render thread counts as video work: only plugin events run on it.

#include <cstddef>

namespace platform {

using RenderEventFunc = void (*)(int eventId);

class RenderThread {
 public:
  enum class Mode { Threaded, Pumped };

  static void IssueEvent(RenderEventFunc function, int eventId);
  static void SetMode(Mode mode);  // drains what is queued first
  static Mode mode();
  static int Pump();               // pumped mode: runs every queued event; returns how many
  static void Flush();
  static size_t pending();
  static bool OnRenderThread();
  // Drains, stops the thread and returns to threaded mode (tests).
  static void Reset();
};

}  // namespace platform
