#include "api/api_client.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <nlohmann/json.hpp>

#include "api/api_client_send.h"
#include "api/msgpack_json.h"
#include "platform/core/log.h"

namespace kestrova::api {

namespace {

std::shared_ptr<ApiTransport>& TransportSlot() {
  static std::shared_ptr<ApiTransport> transport;
  return transport;
}

UserEnums::AppType AppTypeOf(ApiClient::AppKind kind) {
  const auto value = static_cast<int32_t>(kind);
  if (value < 0 || value > 2) return UserEnums::AppType::Unknown;
  return static_cast<UserEnums::AppType>(value + 1);
}

bool HasHeader(const HeaderMap& headers, std::string_view name, std::string_view value) {
  const std::string* found = headers.Find(name);
  return found && *found == value;
}

bool ParseInt32(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

void LogMissingHeader(std::string_view name) {
  platform::Log::Error("Header " + std::string(name) + " was not set while was required");
}

// The groups whose request may be repeated after any failure: sign-in, queries
// and reports. Purchases, exchanges, the jackpot and its ad bonus, ticket
// refills, video bonuses, chapter flow, progress uploads and the asset
// commands are missing on purpose: a repeat of one that reached the server
// would charge, grant or move progress twice.
constexpr std::array<std::string_view, 14> kRepeatableGroups = {
    "LoginApi.Request",        "UserStatusApi.Request",   "SetLanguageApi.Request", "LanguageListApi.Request",
    "I18nApi.Request",         "ResourceListApi.Request", "LoadProgressApi.Request", "DramaInfoApi.Request",
    "ManifestApi.Request",     "DramaSearchApi.Request",  "AppUrlApi.Request",      "ShopApi.Request",
    "MetricsApi.Request",      "LogReportApi.Request",
};

// "050004<separator>050015": the API ids of a request's commands.
std::string CommandIds(const std::string& requestJson, const char* separator) {
  std::string ids;
  const auto json = nlohmann::json::parse(requestJson, nullptr, false);
  const auto add = [&ids, separator](const nlohmann::json& command) {
    if (!command.is_object()) return;
    const auto id = command.find("id");
    if (id == command.end() || !id->is_string()) return;
    if (!ids.empty()) ids += separator;
    ids += id->get<std::string>();
  };
  if (json.is_array()) {
    for (const auto& command : json) add(command);
  } else {
    add(json);
  }
  return ids;
}

// "commands 050004, 050015 (212 bytes)".
std::string CommandSummary(const std::string& requestJson, size_t size) {
  std::string ids = CommandIds(requestJson, ", ");
  return "commands " + (ids.empty() ? std::string("?") : ids) + " (" + std::to_string(size) + " bytes)";
}

}  // namespace

bool ApiClient::MayRepeat(std::string_view requestName) {
  return std::find(kRepeatableGroups.begin(), kRepeatableGroups.end(), requestName) != kRepeatableGroups.end();
}

ApiClient::ApiClient(String packageName, std::string apiUrl, std::string oauthUrl, std::string clientId,
                     std::string clientSecret, std::string userName, std::string password, String appVersion,
                     std::shared_ptr<AnalyticsSource> analytics, AppKind appKind)
    : state_(std::make_shared<State>()) {
  state_->self = state_;
  state_->appVersion = std::move(appVersion);
  state_->analytics = std::move(analytics);
  state_->appType = AppTypeOf(appKind);
  state_->osType = UserEnums::OsType::Android;
  TransportSlot() = std::make_shared<ApiTransport>(std::move(packageName), std::move(apiUrl), std::move(oauthUrl),
                                                   std::move(clientId), std::move(clientSecret), std::move(userName),
                                                   std::move(password), state_->appType);
}

std::shared_ptr<ApiTransport> ApiClient::transport() { return TransportSlot(); }

void ApiClient::ResetForTesting() {
  TransportSlot().reset();
  ApiTransport::RequestRunner::ResetForTesting();
}

std::shared_ptr<HeaderMap> ApiClient::FillHeaders(std::span<const std::string_view> names, const String& referrer,
                                                  const String& packageName, const String& deviceName,
                                                  const String& countryCode) const {
  auto headers = std::make_shared<HeaderMap>();
  const auto required = [&](std::string_view name, const String& value) {
    if (!value) LogMissingHeader(name);
    headers->Set(name, value.value_or(""));
  };
  for (std::string_view name : names) {
    if (name == HeaderNames::XAppVersion) {
      required(name, state_->appVersion);
    } else if (name == HeaderNames::XDeviceName) {
      required(name, deviceName);
    } else if (name == HeaderNames::XPackagename) {
      required(name, packageName);
    } else if (name == HeaderNames::XCountryCode) {
      required(name, countryCode);
    } else if (name == HeaderNames::XReferrer) {
      headers->Set(name, referrer.value_or(""));
    } else if (name == HeaderNames::XOsType) {
      headers->Set(name, std::to_string(static_cast<int32_t>(state_->osType)));
    } else if (name == HeaderNames::XAppType) {
      headers->Set(name, std::to_string(static_cast<int32_t>(state_->appType)));
    } else if (name == HeaderNames::XVersionCheck || name == HeaderNames::XReport || name == HeaderNames::XIgnoreError) {
      headers->Set(name, "1");
    } else if (name == HeaderNames::XAdid || name == HeaderNames::XAnalytics) {
      // Never sent from the list: the analytics attach sets "X-analytics" itself.
    } else {
      LogMissingHeader(name);
    }
  }
  return headers;
}

bool ApiClient::Attach(State& state, HeaderMap& headers, AnalyticsCarrier* carrier) {
  if (!state.analytics || state.analyticsAttached || !carrier || !state.analytics->HasPending()) return false;
  state.analyticsAttached = true;
  carrier->AttachAnalytics(state.analytics->GetPayload());
  headers.Set(HeaderNames::XAnalytics, "1");
  return true;
}

void ApiClient::Send(const std::shared_ptr<State>& state, std::shared_ptr<HeaderMap> headers,
                     std::vector<uint8_t> encoded, Decode decode, OnFailure onFailure, bool mayRepeat,
                     std::function<void()> onSettled) {
  auto transport = TransportSlot();
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(encoded));
  if (state->onSend) {
    auto json = MsgPackToJson(*bytes);
    const std::string ids = json ? CommandIds(*json, " ") : std::string();
    state->onSend(ids.empty() ? "?" : ids);
  }
  if (!transport) {
    HandleFailure(state, ApiStatus::ConnectionFailed, "no transport", nullptr, *headers, *bytes, onFailure);
    if (onSettled) onSettled();
    return;
  }
  transport->SendRequest(
      headers, *bytes,
      [state, headers, bytes, decode, onFailure, onSettled](std::vector<uint8_t> body, const ReplyHeaders& reply) {
        auto answer = decode(body);
        if (!answer) {
          HandleFailure(state, ApiStatus::InvalidStatus,
                        "Error: unable to decode server response: " + answer.error(), &reply, *headers, *bytes,
                        onFailure);
          if (onSettled) onSettled();
          return;
        }
        if (state->analytics) {
          if (headers->Contains(HeaderNames::XAnalytics)) {
            if (answer->isEventList) state->analytics->Acknowledge(answer->eventIds);
            state->analyticsAttached = false;
          }
          const auto declined = reply.GetIgnoreCase(HeaderNames::XAnalytics);
          if (declined && *declined == "0") state->analytics->StopUploads();
        }
        answer->deliver();
        if (onSettled) onSettled();
      },
      [state, headers, bytes, onFailure, onSettled](ApiStatus status, const std::string& error,
                                                    const ReplyHeaders* reply) {
        HandleFailure(state, status, error, reply, *headers, *bytes, onFailure);
        if (onSettled) onSettled();
      },
      mayRepeat ? ApiTransport::Repeat::Always : ApiTransport::Repeat::WhenNothingSent);
}

void ApiClient::HandleFailure(const std::shared_ptr<State>& state, ApiStatus status, const std::string& error,
                              const ReplyHeaders* replyHeaders, const HeaderMap& headers,
                              const std::vector<uint8_t>& encoded, const OnFailure& onFailure) {
  state->lastFailure = status;
  if (status == ApiStatus::Maintenance && state->onMaintenance) {
    int32_t till = 0;
    String link, linkRu;
    const auto tillText = replyHeaders ? replyHeaders->GetIgnoreCase(HeaderNames::XMaintenanceTill) : std::nullopt;
    if (tillText && ParseInt32(*tillText, till)) {
      if (auto fb = replyHeaders->GetIgnoreCase(HeaderNames::XMaintenanceFb)) link = std::string(*fb);
      if (auto vk = replyHeaders->GetIgnoreCase(HeaderNames::XMaintenanceVk)) linkRu = std::string(*vk);
    } else {
      till = 0;
    }
    state->onMaintenance(till, link, linkRu);
  } else if (status == ApiStatus::UpdateRequired && state->onUpdateRequired) {
    state->onUpdateRequired();
  } else if (onFailure) {
    onFailure(error);
  }
  if (headers.Contains(HeaderNames::XAnalytics)) state->analyticsAttached = false;
  if (status != ApiStatus::ServerError || HasHeader(headers, HeaderNames::XReport, "1")) return;

  std::string requestText;
  if (!encoded.empty()) {
    auto json = MsgPackToJson(encoded);
    if (!json) {
      platform::Log::Error("Request error: " + error + "\n");
      return;
    }
    requestText = std::move(*json);
  }
  // The report goes out through a client sharing this state, so its own
  // failure follows the same rules (and, being a report, is never reported).
  ApiClient reporter(state);
  reporter.SendErrorReport(requestText, error, nullptr);
  // The log names the commands and the size only: request texts carry save
  // points, nicknames and account ids.
  platform::Log::Error("Request error: " + error + "\nwith request: " + CommandSummary(requestText, encoded.size()));
}

// ---- operations -------------------------------------------------------------------

void ApiClient::Login(String accountId, String packageName, String referrer, String constantsVersion,
                      String deviceName, String countryCode, OnResult<LoginApi::Response> onResult,
                      OnFailure onFailure) {
  auto headers = FillHeaders(Names(LoginApi::headerNames), referrer, packageName, deviceName, countryCode);
  LoginApi::Request request;
  request.SetAccountId(std::move(accountId));
  ApiRequest::SetPackageName(request, std::move(packageName));
  request.SetConstantsVersion(std::move(constantsVersion));
  ApiRequest::SetAppType(request, state_->appType);
  SendRequest(headers, std::move(request), std::move(onResult), std::move(onFailure));
}

void ApiClient::GetUserStatus(OnResult<UserStatusApi::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(UserStatusApi::headerNames)), UserStatusApi::Request{}, std::move(onResult),
              std::move(onFailure));
}

void ApiClient::SetLanguage(int languageId, OnResult<SetLanguageApi::Response> onResult, OnFailure onFailure) {
  SetLanguageApi::Request request;
  ApiRequest::SetLanguageId(request, languageId);
  SendRequest(FillHeaders(Names(SetLanguageApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::GetI18n(int languageId, OnResult<I18nApi::Response> onResult, OnFailure onFailure) {
  I18nApi::Request request;
  ApiRequest::SetLanguageId(request, languageId);
  SendRequest(FillHeaders(Names(I18nApi::headerNames)), std::move(request), std::move(onResult), std::move(onFailure));
}

void ApiClient::GetLanguageList(String packageName, OnResult<LanguageListApi::Response> onResult,
                                OnFailure onFailure) {
  auto headers = FillHeaders(Names(LanguageListApi::headerNames), {}, packageName);
  LanguageListApi::Request request;
  ApiRequest::SetAppType(request, state_->appType);
  SendRequest(headers, std::move(request), std::move(onResult), std::move(onFailure));
}

void ApiClient::GetResourceList(int dramaId, String packageName, StringList hashList,
                                OnResult<ResourceListApi::Response> onResult, OnFailure onFailure) {
  ResourceListApi::Request request;
  ApiRequest::SetDramaId(request, dramaId);
  ApiRequest::SetPackageName(request, std::move(packageName));
  request.SetHashList(std::move(hashList));
  SendRequest(FillHeaders(Names(ResourceListApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::LoadProgress(int dramaId, int episodeId, int chapterId, int saveSlot,
                             OnResult<LoadProgressApi::Response> onResult, OnFailure onFailure) {
  LoadProgressApi::Request request;
  ApiRequest::SetDramaId(request, dramaId);
  ApiRequest::SetEpisodeId(request, episodeId);
  ApiRequest::SetChapterId(request, chapterId);
  ApiRequest::SetSaveSlot(request, saveSlot);
  SendRequest(FillHeaders(Names(LoadProgressApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

}  // namespace kestrova::api
