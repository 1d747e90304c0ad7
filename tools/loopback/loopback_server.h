#pragma once
// An HTTP server on 127.0.0.1 for the developer tools and the tests: it binds
// a port (0: any free one) and serves from a thread of its own, or on the
// calling thread until stopped. Routes go on server() before starting.
// Header only: each tool links cpp-httplib itself, and tools link no
// library of another tool.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <httplib.h>

namespace kestrova::tools {

class LoopbackServer {
 public:
  LoopbackServer() {
    // One request per connection: stopping never waits on an idle kept-alive client.
    server_.set_keep_alive_max_count(1);
    // An answer goes out as two writes (headers, then body). Held back until
    // the first is acknowledged, the body would wait out the client's delayed
    // acknowledgement (40 ms) on every kept-alive exchange after the first.
    server_.set_tcp_nodelay(true);
  }
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }

  // Keeps connections open for up to `maxRequests` requests each, as a
  // production server would; Stop() closes the idle ones at once.
  void SetKeepAlive(size_t maxRequests) {
    server_.set_keep_alive_max_count(maxRequests);
    keepAlive_ = maxRequests > 1;
  }

  // For a handler: the count of requests the connection carrying `req` has
  // brought, this one included. A connection is served by one thread from
  // its first request to its last, so the thread remembers its peer.
  static int RequestsOnConnection(const httplib::Request& req) {
    thread_local int peerPort = -1;
    thread_local int count = 0;
    if (req.remote_port != peerPort) {
      peerPort = req.remote_port;
      count = 0;
    }
    return ++count;
  }

  // For a handler: closes the connection carrying `req` now, so the peer
  // receives not one byte of whatever the handler then answers.
  static void DropConnection(const httplib::Request& req) {
    ForEachConnection([&](int fd, int peerPort) {
      if (peerPort == req.remote_port) ::shutdown(fd, SHUT_RDWR);
    }, req.local_port);
  }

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
    // Threads waiting on idle kept-alive connections see them end.
    if (keepAlive_) ForEachConnection([](int fd, int) { ::shutdown(fd, SHUT_RDWR); }, port_);
    if (thread_.joinable()) thread_.join();
  }

  // Set once Stop() began: handlers that wait should give up.
  bool stopping() const { return stopping_; }
  int port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  // The process's accepted TCP connections on local port `port`, with their peer's port.
  static void ForEachConnection(const std::function<void(int fd, int peerPort)>& visit, int port) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
      const int fd = std::atoi(entry->d_name);
      if (fd <= 2 || fd == ::dirfd(dir)) continue;
      sockaddr_in local{};
      sockaddr_in peer{};
      socklen_t localLen = sizeof local;
      socklen_t peerLen = sizeof peer;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.sin_family != AF_INET) continue;
      if (ntohs(local.sin_port) != port) continue;
      if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;  // the listener
      visit(fd, ntohs(peer.sin_port));
    }
    ::closedir(dir);
  }

  httplib::Server server_;
  bool keepAlive_ = false;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace kestrova::tools
