#pragma once
// DevServer: a local game server on 127.0.0.1 for development and tests.
// "/oauth" answers the password grant with a bearer token; "/api" decodes each
// MessagePack request with the client's own record codecs, applies it to the
// one account (charging every purchase, exchange and spin it receives) and
// answers with the group's answer record and "X-Status: 1"; "/content/" serves
// the content folder's files and manifest with their md5 header. Faults from
// FaultRules are played per API id and request count.
// Connections are kept alive as a production server keeps them.
//
// Handlers run on the server's threads; the account is guarded by one lock and
// written to the state file (when given) after every change.

#include <httplib.h>

#include "tools/loopback/loopback_server.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "tools/dev_server/dev_account.h"
#include "tools/dev_server/dev_catalogue.h"
#include "tools/dev_server/fault_rules.h"

namespace kestrova::tools {

struct DevServerOptions {
  std::string contentDir;
  std::string stateFile;  // empty: the account lives in memory only
  FaultRules faults;
  bool logRequests = false;  // one line per request on stderr
};

class DevServer {
 public:
  static platform::Result<std::unique_ptr<DevServer>> Create(DevServerOptions options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds 127.0.0.1 (port 0: any free one) and serves from a thread.
  bool Start(int port = 0);
  void Stop();

  int port() const { return http_.port(); }
  std::string Origin() const { return http_.Origin(); }

  DevAccount Account() const;
  void SetAccount(DevAccount account);
  void SetFaults(FaultRules faults);
  // Requests seen per API id (the first command's; "oauth" for grants).
  int32_t RequestCount(const std::string& api) const;
  const DevCatalogue& catalogue() const { return catalogue_; }

 private:
  struct Answer {
    std::string xStatus = "1";
    std::string body;
  };

  DevServer(DevServerOptions options, DevCatalogue catalogue, DevAccount account);
  void HandleOauth(const httplib::Request& req, httplib::Response& res);
  void HandleApi(const httplib::Request& req, httplib::Response& res);
  void HandleContent(const httplib::Request& req, httplib::Response& res);
  // Under the lock: the group's answer, with the account changed as it asks.
  Answer Dispatch(const std::string& api, const std::string& body, const nlohmann::json& commands,
                 bool withoutItems = false);
  // Under the lock: counts a fault that was played, by kind.
  void Fired(const char* kind);
  void Persist();
  // Sleeps up to `seconds`, less when the server stops.
  void Stall(double seconds) const;
  static void SendBroken(httplib::Response& res, std::string body, bool halfBody);

  DevServerOptions options_;
  DevCatalogue catalogue_;
  LoopbackServer http_;
  mutable std::mutex mutex_;
  DevAccount account_;
  std::map<std::string, int32_t> requestCounts_;
  std::set<std::string> tokens_;
  int32_t tokenSerial_ = 0;
};

}  // namespace kestrova::tools
