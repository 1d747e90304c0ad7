/*
 * Keeps one queue of plugin events and runs them either on a worker thread or on the thread that
 * calls Pump. The worker starts with the first event issued in threaded mode, takes events from
 * the front and sleeps while there are none. One mutex guards the queue, and it is released while
 * an event runs.
 */
#include "platform/gfx/render_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

struct Event {
  RenderEventFunc function;
  int id;
};

// Per thread, so other threads read false while an event runs; in pumped mode it is the pumping
// thread that reads true.
thread_local bool t_onRenderThread = false;

class Queue {
 public:
  ~Queue() { Stop(); }

  void Issue(RenderEventFunc function, int id) {
    std::unique_lock lock(mutex_);
    events_.push_back({function, id});
    if (mode_ == RenderThread::Mode::Threaded && !worker_.joinable()) {
      stopping_ = false;
      worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  int Pump() {
    int ran = 0;
    for (;;) {
      Event event;
      {
        std::lock_guard lock(mutex_);
        if (events_.empty()) break;
        event = events_.front();
        events_.pop_front();
      }
      // Runs without the lock, so an event may issue another one; this same loop then runs and
      // counts that one too.
      RunOne(event);
      ++ran;
    }
    return ran;
  }

  void Flush() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) return;
    // An empty queue is not enough, since the last event is taken out before it runs; running_
    // covers that gap. For the same reason an event on the worker must not call this: it would
    // wait for its own end.
    idle_.wait(lock, [this] { return events_.empty() && !running_; });
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      wake_.notify_all();
    }
    // Joined after the lock is released, because the worker needs the mutex to finish.
    if (worker_.joinable()) worker_.join();
    stopping_ = false;
  }

  void SetMode(RenderThread::Mode mode) {
    if (mode_ == RenderThread::Mode::Threaded) {
      // Events are drained under the old mode, so none issued before the switch is left for the
      // new one.
      Flush();
      Stop();
    } else {
      Pump();
    }
    std::lock_guard lock(mutex_);
    mode_ = mode;
  }

  RenderThread::Mode mode() {
    std::lock_guard lock(mutex_);
    return mode_;
  }

  size_t pending() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }

  void Reset() {
    SetMode(RenderThread::Mode::Threaded);
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  static void RunOne(const Event& event) {
    t_onRenderThread = true;
    event.function(event.id);
    t_onRenderThread = false;
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !events_.empty(); });
      // Tests the queue and not stopping_: with three events left when Stop is called, all three
      // run before the thread ends.
      if (events_.empty()) break;  // stopping, and everything queued has run
      Event event = events_.front();
      events_.pop_front();
      running_ = true;
      lock.unlock();
      RunOne(event);
      lock.lock();
      running_ = false;
      // Signalled only once running_ is false again, as Flush waits for both conditions.
      if (events_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Event> events_;
  std::thread worker_;
  RenderThread::Mode mode_ = RenderThread::Mode::Threaded;
  bool stopping_ = false;
  bool running_ = false;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void RenderThread::IssueEvent(RenderEventFunc function, int eventId) {
  if (function) TheQueue().Issue(function, eventId);
}
void RenderThread::SetMode(Mode mode) { TheQueue().SetMode(mode); }
RenderThread::Mode RenderThread::mode() { return TheQueue().mode(); }
int RenderThread::Pump() { return TheQueue().Pump(); }
void RenderThread::Flush() { TheQueue().Flush(); }
size_t RenderThread::pending() { return TheQueue().pending(); }
bool RenderThread::OnRenderThread() { return t_onRenderThread; }
void RenderThread::Reset() { TheQueue().Reset(); }

}  // namespace platform
