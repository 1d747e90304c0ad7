#pragma once
// The body of ApiClient::SendRequest, for the client's own units: it encodes
// and decodes the records, so it brings in the record codecs.

#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "api/record_codecs.h"

namespace kestrova::api {

template <Record Request, Record Response>
void ApiClient::SendRequest(std::shared_ptr<HeaderMap> headers, Request request, OnResult<Response> onResult,
                            OnFailure onFailure, std::function<void()> onSettled) {
  if (!headers) headers = std::make_shared<HeaderMap>();
  AnalyticsCarrier* carrier = nullptr;
  if constexpr (std::is_base_of_v<AnalyticsCarrier, Request>) carrier = &request;
  Attach(*state_, *headers, carrier);
  std::vector<uint8_t> encoded = EncodeRecord(request);
  Decode decode = [onResult = std::move(onResult)](std::span<const uint8_t> body) -> platform::Result<Answer> {
    auto decoded = RecordCodec<Response>::Instance().Deserialize(body, 0);
    if (!decoded) return platform::Result<Answer>::Fail(decoded.error());
    if (!decoded->record) return platform::Result<Answer>::Fail("");
    auto record = std::make_shared<Response>(std::move(*decoded->record));
    Answer answer;
    if constexpr (std::is_base_of_v<AnalyticsApi::EventList, Response>) {
      answer.isEventList = true;
      answer.eventIds = record->StoredEventIds();
    }
    answer.deliver = [onResult, record] {
      if (onResult) onResult(std::move(*record));
    };
    return answer;
  };
  Send(state_, std::move(headers), std::move(encoded), std::move(decode), std::move(onFailure),
       MayRepeat(Request::kName), std::move(onSettled));
}

}  // namespace kestrova::api
