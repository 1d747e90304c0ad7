// ApiClient's operations for reports, and the queries nothing calls yet
// (api/api_client.cpp holds the rest and the request path they share).
#include "api/api_client.h"

#include "api/api_client_send.h"

namespace kestrova::api {

void ApiClient::SendErrorReport(String requestText, String errorText, OnResult<ErrorReportApi::Response> onResult) {
  ErrorReportApi::Request request;
  ApiRequest::SetRequestText(request, std::move(requestText));
  ApiRequest::SetResponseText(request, std::move(errorText));
  SendRequest(FillHeaders(Names(ErrorReportApi::headerNames)), std::move(request), std::move(onResult), nullptr);
}

void ApiClient::GetDramaInfo(int dramaId, OnResult<DramaInfoApi::Response> onResult, OnFailure onFailure) {
  DramaInfoApi::Request request;
  ApiRequest::SetDramaId(request, dramaId);
  SendRequest(FillHeaders(Names(DramaInfoApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::GetManifest(int dramaId, int serial, OnResult<ManifestApi::Response> onResult, OnFailure onFailure) {
  ManifestApi::Request request;
  ApiRequest::SetDramaId(request, dramaId);
  request.SetSerial(serial);
  SendRequest(FillHeaders(Names(ManifestApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::SearchDramas(String keyword, OnResult<DramaSearchApi::Response> onResult, OnFailure onFailure) {
  DramaSearchApi::Request request;
  request.SetKeyword(std::move(keyword));
  SendRequest(FillHeaders(Names(DramaSearchApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::GetAppUrl(String packageName, OnResult<AppUrlApi::Response> onResult, OnFailure onFailure) {
  AppUrlApi::Request request;
  ApiRequest::SetPackageName(request, std::move(packageName));
  SendRequest(FillHeaders(Names(AppUrlApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::SendMetrics(int dramaId, int episodeId, int chapterId, String description, IntMap counters,
                            OnResult<MetricsApi::Response> onResult, OnFailure onFailure) {
  MetricsApi::Request request;
  ApiRequest::SetDramaId(request, dramaId);
  ApiRequest::SetEpisodeId(request, episodeId);
  ApiRequest::SetChapterId(request, chapterId);
  if (auto set = ApiRequest::SetDesc(request, description); !set) {
    if (onFailure) onFailure(set.error());
    return;
  }
  ApiRequest::AddCounters(request, counters);
  SendRequest(FillHeaders(Names(MetricsApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::SendLogReport(String condition, String type, String trace, OnResult<LogReportApi::Response> onResult,
                              OnFailure onFailure) {
  LogReportApi::Request request;
  ApiRequest::SetCondition(request, std::move(condition));
  ApiRequest::SetType(request, std::move(type));
  ApiRequest::SetTrace(request, std::move(trace));
  SendRequest(FillHeaders(Names(LogReportApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

}  // namespace kestrova::api
