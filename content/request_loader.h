#pragma once
// Runs the web content provider's GET requests, all on one component of the
// scene object "WebResProvider", with a limit on how many are in flight: a
// request is admitted while at most `maxConnections` are active, so up to
// maxConnections + 1 run at once; a limit below 1 admits everything.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/net/http_request.h"
#include "platform/core/ref.h"

namespace kestrova::player {

// Bounds of one request: whole-exchange time (seconds) and body bytes; 0 = none.
struct RequestLimits {
  double timeoutSeconds = 0;
  std::uint64_t maxBodyBytes = 0;
};

class RequestLoader : public platform::Behaviour {
 public:
  using Headers = std::vector<std::pair<std::string, std::optional<std::string>>>;
  using OnLoaded = std::function<void(std::vector<std::uint8_t> body, const platform::HttpHeaders& headers)>;
  using OnFail = std::function<void(const std::string& error)>;
  using Limits = RequestLimits;

  int maxConnections = 4;
  int activeRequests = 0;

  // The shared loader, made (on a new "WebResProvider" object) when none is
  // alive; its limit is set to `maxConnections` on every fetch.
  static RequestLoader* Get(int maxConnections);

  // Starts one request; admission runs inside this call. Exactly one of the
  // callbacks runs, once, on a later frame. A header refused by the HTTP layer
  // fails the request without sending it. Requests go on (and still call back)
  // when the loader's object is destroyed; only the end of the World stops them.
  void Request(std::string url, Headers headers, OnLoaded onLoaded, OnFail onFail, Limits limits = {});

 private:
  static platform::Ref<RequestLoader> shared_;
};

}  // namespace kestrova::player
