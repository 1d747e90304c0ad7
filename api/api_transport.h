#pragma once
// ApiTransport: POSTs one encoded request body to the game API endpoint with
// the content headers and an OAuth bearer token, obtains the token by the
// password grant whenever it holds none, repeats failed exchanges after 1, 2,
// 4, 8 and 16 seconds of game time, and classifies every answer by its
// "X-Status" reply header. It knows nothing of records.
//
// Repeats: a request whose every failure may be repeated (Repeat::Always) is
// sent again after any transport failure; any other only when nothing of it
// was sent (the name did not resolve, connecting or the TLS handshake failed),
// so that a request that spends or grants never reaches the server twice; such
// a request also goes on a connection of its own, which the HTTP library never
// resends on by itself. A
// refused token (status 4) is renewed by a new grant and the request sent once
// more, unless that one is refused too.
//
// Addresses must be https, or http to a loopback host; others are refused
// without sending anything, so the secret and password never travel in clear.
//
// Credentials stay inside: the client secret and password go only into the
// token request's form, the token only to the API address, neither is logged,
// and neither request follows redirects.
//
// Main thread only; waits are routines on the RoutineRunner, so a World must
// be stepping frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/record.h"
#include "api/user_enums.h"
#include "platform/net/http_request.h"

namespace kestrova::api {

// Status of one exchange: the number in the "X-Status" reply header.
enum class ApiStatus : int32_t {
  Success = 1,
  ServerError = 2,
  UpdateRequired = 3,
  InvalidToken = 4,
  Maintenance = 100,
  ConnectionFailed = 126,
  InvalidStatus = 127,
};

// "Success", "ServerError", ...; empty for a number that is no member.
std::string_view ApiStatusName(ApiStatus status);
std::optional<ApiStatus> ApiStatusFromNumber(int32_t number);

// Request headers, name to value; later sets replace a value in place.
using HeaderMap = OrderedMap<std::string>;
using ReplyHeaders = platform::HttpHeaders;

class ApiTransport : public std::enable_shared_from_this<ApiTransport> {
 public:
  struct OAuthToken {
    int32_t isInit = 0;
    std::string tokenType;
    int32_t expiresIn = 0;
    std::string accessToken;
    std::string refreshToken;
  };

  // The process-wide request runner: bounds the requests in flight, token and
  // API requests alike. It waits while inFlight > limit, so a limit of 1 lets
  // two through at once.
  class RequestRunner : public std::enable_shared_from_this<RequestRunner> {
   public:
    using OnLoaded = std::function<void(std::vector<uint8_t> body, const ReplyHeaders& headers)>;
    // `nothingSent`: the request failed before any of it was written.
    using OnFail = std::function<void(const std::string& error, bool nothingSent)>;

    int32_t limit = 0;  // below 1: no limit
    int32_t inFlight = 0;

    // One POST of `body` as a routine; later exactly one of the callbacks.
    // Only a completed exchange with a 2xx status counts as loaded. `sendOnce`:
    // nothing below may resend it (see HttpRequest::SetSendOnce).
    void Request(std::string url, std::string body, std::shared_ptr<const HeaderMap> headers, OnLoaded onLoaded,
                 OnFail onFail, bool sendOnce = false);

    static std::shared_ptr<RequestRunner> instance();  // null until the first token request
    static std::shared_ptr<RequestRunner> Ensure(int32_t limitWhenNew);
    static void ResetForTesting();
  };

  using OnResult = std::function<void(std::vector<uint8_t> body, const ReplyHeaders& headers)>;
  // The reply headers are null when no answer was classified (transport or token failure).
  using OnFailure = std::function<void(ApiStatus status, const std::string& message, const ReplyHeaders* headers)>;

  // Held by std::shared_ptr (pending routines keep it alive).
  ApiTransport(std::optional<std::string> packageName, std::string apiUrl, std::string oauthUrl, std::string clientId,
               std::string clientSecret, std::string userName, std::string password, UserEnums::AppType appType);

  enum class Repeat { Always, WhenNothingSent };

  // Returns at once; exactly one callback runs later, once. The caller's map
  // (a new one when null) receives "Content-Type", "Accept" and "Authorization".
  void SendRequest(std::shared_ptr<HeaderMap> headers, std::vector<uint8_t> request, OnResult onResult,
                   OnFailure onFailure, Repeat repeat = Repeat::WhenNothingSent);
  // https anywhere, http only to 127.0.0.0/8, ::1 or "localhost".
  static bool IsAllowedAddress(std::string_view url);
  // Runs `onFinished` once a token is held or this attempt has given up.
  void RequestOauth(std::function<void()> onFinished);

  const std::optional<OAuthToken>& token() const { return token_; }
  // Takes the body of a grant answer: the token it holds, or none at all when
  // it holds none (answers arriving out of order: the last one decides).
  void AcceptTokenAnswer(const std::vector<uint8_t>& body);
  const std::string& apiUrl() const { return apiUrl_; }

  static constexpr int kRetries = 5;
  // Every exchange ends after this long, also one the server sits on.
  static inline double requestTimeoutSeconds = 60;
  // An answer that grows past this many bytes is refused while it arrives (far
  // above any real answer); it counts as a failure after sending.
  static inline std::uint64_t maxAnswerBytes = 8ull << 20;

 private:
  struct SendContext;
  void SendRequestWithRetry(const std::shared_ptr<SendContext>& context);
  void Classify(const std::shared_ptr<SendContext>& context, std::vector<uint8_t> body, const ReplyHeaders& headers);
  // Uses one retry: false when none was left.
  static bool TakeRetry(SendContext& context);
  void WaitAndRetry(const std::shared_ptr<SendContext>& context);

  const std::optional<std::string> packageName_;
  const std::string apiUrl_;
  const std::string oauthUrl_;
  const std::string clientId_;
  const std::string clientSecret_;
  const std::string userName_;
  const std::string password_;
  const UserEnums::AppType appType_;
  std::optional<OAuthToken> token_;
};

}  // namespace kestrova::api
