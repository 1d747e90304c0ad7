#include "api/api_transport.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/core/json_budget.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"

namespace kestrova::api {

namespace {

constexpr std::string_view kStatusPrefix = "X_RESPONSE_STATUS: ";

std::shared_ptr<ApiTransport::RequestRunner>& RunnerSlot() {
  static std::shared_ptr<ApiTransport::RequestRunner> runner;
  return runner;
}

bool ParseInt32(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A field of the token answer as text: strings as they are, numbers as written.
bool ValueText(const nlohmann::json& value, std::string& out) {
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  if (value.is_number_integer()) {
    out = value.dump();
    return true;
  }
  return false;
}

std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body.push_back('&');
    body += platform::EscapeURL(name);
    body.push_back('=');
    body += platform::EscapeURL(value);
  }
  return body;
}

platform::Routine SendRoutine(std::shared_ptr<ApiTransport::RequestRunner> runner, std::string url, std::string body,
                              std::shared_ptr<const HeaderMap> headers, ApiTransport::RequestRunner::OnLoaded onLoaded,
                              ApiTransport::RequestRunner::OnFail onFail, bool sendOnce) {
  if (runner->limit >= 1) {
    while (runner->inFlight > runner->limit) co_await platform::NextFrame{};
  }
  ++runner->inFlight;
  auto request = platform::HttpRequest::Post(std::move(url), std::move(body), "");
  request->SetFollowRedirects(false);
  request->SetSendOnce(sendOnce);
  request->SetTimeout(ApiTransport::requestTimeoutSeconds);
  request->SetMaxBodySize(ApiTransport::maxAnswerBytes);
  if (headers) {
    for (const auto& [name, value] : *headers) {
      if (!request->SetRequestHeader(name, value)) (void)request->SetRequestHeader(name, platform::EscapeURL(value));
    }
  }
  request->Send();
  while (!request->isDone()) co_await platform::NextFrame{};
  const long code = request->responseCode();
  if (request->succeeded() && code >= 200 && code < 300) {
    onLoaded(request->TakeBody(), request->responseHeaders());
  } else if (request->succeeded()) {
    // A redirect or another answer that is no success: its body is not the answer.
    onFail("HTTP status " + std::to_string(code), false);
  } else {
    onFail(request->error(), request->nothingSent());
  }
  --runner->inFlight;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsLoopbackHost(std::string_view host) {
  if (EqualsIgnoreCase(host, "localhost") || host == "[::1]") return true;
  // 127.0.0.0/8 in dotted decimal: four numbers, the first 127.
  int parts = 0;
  size_t start = 0;
  while (start <= host.size()) {
    const size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view part = host.substr(start, dot - start);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || value > 255) return false;
    if (parts == 0 && value != 127) return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

platform::Routine WaitRoutine(double seconds, std::function<void()> onRetry) {
  co_await platform::WaitForSeconds{seconds};
  onRetry();
}

}  // namespace

std::string_view ApiStatusName(ApiStatus status) {
  switch (status) {
    case ApiStatus::Success: return "Success";
    case ApiStatus::ServerError: return "ServerError";
    case ApiStatus::UpdateRequired: return "UpdateRequired";
    case ApiStatus::InvalidToken: return "InvalidToken";
    case ApiStatus::Maintenance: return "Maintenance";
    case ApiStatus::ConnectionFailed: return "ConnectionFailed";
    case ApiStatus::InvalidStatus: return "InvalidStatus";
  }
  return {};
}

std::optional<ApiStatus> ApiStatusFromNumber(int32_t number) {
  const auto status = static_cast<ApiStatus>(number);
  if (ApiStatusName(status).empty()) return std::nullopt;
  return status;
}

// ---- request runner ----------------------------------------------------------

void ApiTransport::RequestRunner::Request(std::string url, std::string body, std::shared_ptr<const HeaderMap> headers,
                                          OnLoaded onLoaded, OnFail onFail, bool sendOnce) {
  platform::RoutineRunner::Start(
      SendRoutine(shared_from_this(), std::move(url), std::move(body), std::move(headers), std::move(onLoaded),
                  std::move(onFail), sendOnce));
}

std::shared_ptr<ApiTransport::RequestRunner> ApiTransport::RequestRunner::instance() { return RunnerSlot(); }

std::shared_ptr<ApiTransport::RequestRunner> ApiTransport::RequestRunner::Ensure(int32_t limitWhenNew) {
  auto& slot = RunnerSlot();
  if (!slot) {
    slot = std::make_shared<RequestRunner>();
    slot->limit = limitWhenNew;
  }
  return slot;
}

void ApiTransport::RequestRunner::ResetForTesting() { RunnerSlot().reset(); }

// ---- transport -----------------------------------------------------------------

bool ApiTransport::IsAllowedAddress(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, schemeEnd);
  if (EqualsIgnoreCase(scheme, "https")) return true;
  if (!EqualsIgnoreCase(scheme, "http")) return false;
  std::string_view authority = url.substr(schemeEnd + 3);
  authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    host = host.substr(0, std::min(host.find(']') + 1, host.size()));
  } else {
    host = host.substr(0, std::min(host.find(':'), host.size()));
  }
  return IsLoopbackHost(host);
}

struct ApiTransport::SendContext {
  std::shared_ptr<HeaderMap> headers;
  std::vector<uint8_t> request;
  OnResult onResult;
  OnFailure onFailure;
  int32_t retryCount = kRetries;
  int32_t waitTime = 0;
  Repeat repeat = Repeat::WhenNothingSent;
  bool tokenRenewed = false;
};

ApiTransport::ApiTransport(std::optional<std::string> packageName, std::string apiUrl, std::string oauthUrl,
                           std::string clientId, std::string clientSecret, std::string userName, std::string password,
                           UserEnums::AppType appType)
    : packageName_(std::move(packageName)),
      apiUrl_(std::move(apiUrl)),
      oauthUrl_(std::move(oauthUrl)),
      clientId_(std::move(clientId)),
      clientSecret_(std::move(clientSecret)),
      userName_(std::move(userName)),
      password_(std::move(password)),
      appType_(appType) {}

void ApiTransport::SendRequest(std::shared_ptr<HeaderMap> headers, std::vector<uint8_t> request, OnResult onResult,
                               OnFailure onFailure, Repeat repeat) {
  if (!headers) headers = std::make_shared<HeaderMap>();
  headers->Set("Content-Type", "application/x-msgpack");
  headers->Set("Accept", "application/json");
  auto context = std::make_shared<SendContext>();
  context->headers = std::move(headers);
  context->request = std::move(request);
  context->onResult = std::move(onResult);
  context->onFailure = std::move(onFailure);
  context->repeat = repeat;
  if (!IsAllowedAddress(apiUrl_)) {
    // Answered on a later frame like every other outcome.
    platform::RoutineRunner::Start(WaitRoutine(0, [context] {
      context->onFailure(ApiStatus::ConnectionFailed, "refusing an API address that is not https", nullptr);
    }));
    return;
  }
  SendRequestWithRetry(context);
}

bool ApiTransport::TakeRetry(SendContext& context) { return context.retryCount-- >= 1; }

void ApiTransport::SendRequestWithRetry(const std::shared_ptr<SendContext>& context) {
  auto self = shared_from_this();
  if (!token_) {
    RequestOauth([self, context] {
      if (self->token_) {
        self->SendRequestWithRetry(context);
      } else if (!TakeRetry(*context)) {
        context->onFailure(ApiStatus::InvalidToken, "Oauth failed", nullptr);
      } else {
        self->WaitAndRetry(context);
      }
    });
    return;
  }
  context->headers->Set("Authorization", "Bearer " + token_->accessToken);
  auto runner = RequestRunner::Ensure(0);
  runner->Request(
      apiUrl_, std::string(context->request.begin(), context->request.end()),
      std::make_shared<const HeaderMap>(*context->headers),
      [self, context](std::vector<uint8_t> body, const ReplyHeaders& headers) {
        self->Classify(context, std::move(body), headers);
      },
      [self, context](const std::string& error, bool nothingSent) {
        // What may have reached the server is never sent twice unless its group allows it.
        const bool mayRepeat = nothingSent || context->repeat == Repeat::Always;
        if (!mayRepeat || !TakeRetry(*context)) {
          context->onFailure(ApiStatus::ConnectionFailed, error, nullptr);
        } else {
          self->WaitAndRetry(context);
        }
      },
      context->repeat != Repeat::Always);
}

void ApiTransport::Classify(const std::shared_ptr<SendContext>& context, std::vector<uint8_t> body,
                            const ReplyHeaders& headers) {
  const auto statusText = headers.GetIgnoreCase("X-Status");
  if (!statusText || statusText->empty()) {
    context->onResult(std::move(body), headers);
    return;
  }
  int32_t number = 0;
  const std::optional<ApiStatus> status =
      ParseInt32(*statusText, number) ? ApiStatusFromNumber(number) : std::nullopt;
  if (!status) {
    // Also a value that is no decimal number: no member can be meant.
    context->onFailure(ApiStatus::InvalidStatus, "Incorrect X_RESPONSE_STATUS: " + std::string(*statusText), &headers);
    return;
  }
  if (*status == ApiStatus::Success) {
    context->onResult(std::move(body), headers);
    return;
  }
  if (*status == ApiStatus::InvalidToken) {
    token_.reset();
    // The server refused the token, not the request: once more with a new grant.
    if (!context->tokenRenewed) {
      context->tokenRenewed = true;
      SendRequestWithRetry(context);
      return;
    }
  }
  context->onFailure(*status, std::string(kStatusPrefix) + std::string(ApiStatusName(*status)), &headers);
}

void ApiTransport::WaitAndRetry(const std::shared_ptr<SendContext>& context) {
  context->waitTime = context->waitTime == 0 ? 1 : context->waitTime * 2;
  auto self = shared_from_this();
  platform::RoutineRunner::Start(
      WaitRoutine(context->waitTime, [self, context] { self->SendRequestWithRetry(context); }));
}

void ApiTransport::RequestOauth(std::function<void()> onFinished) {
  if (token_) {
    onFinished();
    return;
  }
  if (!IsAllowedAddress(oauthUrl_)) {
    platform::Log::Error("Oauth: refusing a token address that is not https");
    platform::RoutineRunner::Start(WaitRoutine(0, std::move(onFinished)));
    return;
  }
  auto runner = RequestRunner::Ensure(1);
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"grant_type", "password"},
      {"client_id", clientId_},
      {"client_secret", clientSecret_},
      {"username", userName_},
      {"password", password_},
      {"package_name", packageName_.value_or("")},
      {"app_type_id", std::to_string(static_cast<int32_t>(appType_))},
      {"scope", "*"},
  };
  auto headers = std::make_shared<HeaderMap>();
  headers->Set("Content-Type", "application/x-www-form-urlencoded");
  auto self = shared_from_this();
  runner->Request(
      oauthUrl_, FormBody(fields), std::move(headers),
      [self, onFinished](std::vector<uint8_t> body, const ReplyHeaders&) {
        self->AcceptTokenAnswer(body);
        onFinished();
      },
      [self, onFinished](const std::string& error, bool) {
        self->token_.reset();
        platform::Log::Warning(error);
        onFinished();
      });
}

void ApiTransport::AcceptTokenAnswer(const std::vector<uint8_t>& body) {
  // Grant answers arriving out of order: the last one decides.
  token_.reset();
  auto read = platform::JsonBudget{}.Parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!read || !read->is_object()) {
    const bool limit = !read && !read.error().starts_with("not valid JSON");
    platform::Log::Error(limit ? "Oauth answer: " + read.error() : std::string("Oauth answer is not a JSON object"));
    return;
  }
  const nlohmann::json& json = *read;
  if (const auto error = json.find("error"); error != json.end()) {
    platform::Log::Error("Oauth error: " + (error->is_string() ? error->get<std::string>() : error->dump()));
    return;
  }
  OAuthToken token;
  std::string text;
  if (const auto isInit = json.find("is_init"); isInit != json.end()) {
    if (!ValueText(*isInit, text) || !ParseInt32(text, token.isInit)) {
      platform::Log::Error("Oauth answer: \"is_init\" is not an integer");
      return;
    }
  }
  for (const char* key : {"token_type", "expires_in", "access_token", "refresh_token"}) {
    if (!json.contains(key)) {
      platform::Log::Error(std::string("Oauth answer: \"") + key + "\" is missing");
      return;
    }
  }
  if (!ValueText(json["expires_in"], text) || !ParseInt32(text, token.expiresIn)) {
    platform::Log::Error("Oauth answer: \"expires_in\" is not an integer");
    return;
  }
  for (auto [key, member] : {std::pair{"token_type", &token.tokenType}, std::pair{"access_token", &token.accessToken},
                             std::pair{"refresh_token", &token.refreshToken}}) {
    if (!json[key].is_string()) {
      platform::Log::Error(std::string("Oauth answer: \"") + key + "\" is not a text");
      return;
    }
    *member = json[key].get<std::string>();
  }
  token_ = std::move(token);
}

}  // namespace kestrova::api
