#pragma once
// A loopback content server: serves the files of one folder over HTTP on
// 127.0.0.1 with the content server's "x-amz-meta-customhash" header (the MD5
// of the body), as the download walk expects. Faults can be switched on to
// prove the client side: failed first attempts, error statuses, stalls,
// truncated bodies, wrong or upper-case hashes.

#include <httplib.h>

#include "tools/loopback/loopback_server.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::tools {

struct ContentServerFaults {
  int failFirst = 0;      // answer failStatus to the first N requests of each path
  int failStatus = 500;
  int status = 0;         // answer every request with this status (e.g. 404)
  bool stall = false;     // send a little of the body, then nothing
  bool truncate = false;  // promise the whole length, send half, close
  bool wrongMd5 = false;  // a hash of other bytes
  bool upperMd5 = false;  // the right hash in upper-case digits
  bool noMd5 = false;     // no hash header at all
};

class ContentServer {
 public:
  explicit ContentServer(std::string root);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Binds 127.0.0.1 (port 0 = any free one) and serves from a thread.
  bool Start(int port = 0);
  void Stop();
  // Serves on the calling thread until stopped (the command-line tool).
  bool Run(int port);

  int port() const { return http_.port(); }
  std::string Url(const std::string& path) const;

  void SetFaults(const ContentServerFaults& faults);
  // Requests seen per path ("/a/b.png"), and the headers of the latest one.
  int RequestCount(const std::string& path) const;
  int TotalRequests() const;
  std::multimap<std::string, std::string> LastHeaders(const std::string& path) const;

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);

  std::string root_;
  LoopbackServer http_;
  mutable std::mutex mutex_;
  ContentServerFaults faults_;
  std::map<std::string, int> counts_;
  std::map<std::string, std::multimap<std::string, std::string>> headers_;
};

}  // namespace kestrova::tools
