#pragma once
// An HTTP server on 127.0.0.1 for the developer tools and the tests: it binds
// a port (0: any free one) and serves from a thread of its own, or on the
// calling thread until stopped. Routes go on server() before starting.
// Header only: each tool links cpp-httplib itself, and tools link no
// library of another tool.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace kestrova::tools {

class LoopbackServer {
 public:
  LoopbackServer() {
    // One request per connection: stopping never waits on an idle kept-alive client.
    server_.set_keep_alive_max_count(1);
  }
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }

  // False when the port cannot be bound.
  bool Start(int port = 0) {
    if (port == 0) {
      port_ = server_.bind_to_any_port("127.0.0.1");
    } else {
      port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  bool Run(int port) {
    if (!server_.bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    return server_.listen_after_bind();
  }
  void Stop() {
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Set once Stop() began: handlers that wait should give up.
  bool stopping() const { return stopping_; }
  int port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace kestrova::tools
