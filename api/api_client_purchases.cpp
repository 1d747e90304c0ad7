// ApiClient's operations for bonuses, the minigame, the shop, exchanges, purchases and the asset commands
// (api/api_client.cpp holds the rest and the request path they share).
#include "api/api_client.h"

#include "api/api_client_send.h"

namespace kestrova::api {

void ApiClient::RequestTicketRefill(OnResult<TicketRefillApi::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(TicketRefillApi::headerNames)), TicketRefillApi::Request{}, std::move(onResult),
              std::move(onFailure));
}

void ApiClient::RequestVideoBonus(OnResult<VideoBonusApi::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(VideoBonusApi::headerNames)), VideoBonusApi::Request{}, std::move(onResult),
              std::move(onFailure));
}

void ApiClient::RequestMinigameStart(OnResult<MinigameStartApi::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(MinigameStartApi::headerNames)), MinigameStartApi::Request{}, std::move(onResult),
              std::move(onFailure));
}

void ApiClient::RequestMinigameAdBonus(OnResult<MinigameAdBonusApi::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(MinigameAdBonusApi::headerNames)), MinigameAdBonusApi::Request{},
              std::move(onResult), std::move(onFailure));
}

void ApiClient::RequestExchange(int assetId, int assetNum, AssetGroup exchangeGroup, int exchangeNum,
                                OnResult<ExchangeApi::Response> onResult, OnFailure onFailure) {
  ExchangeApi::Request request;
  ApiRequest::SetAssetId(request, assetId);
  ApiRequest::SetAssetNum(request, assetNum);
  ApiRequest::SetExchangeAssetGroupId(request, exchangeGroup);
  ApiRequest::SetExchangeAssetNum(request, exchangeNum);
  SendRequest(FillHeaders(Names(ExchangeApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::RequestLocalPurchase(String productKey, int productNum, int dramaId, int episodeId, int chapterId,
                                     OnResult<ItemPurchaseApi::Response> onResult, OnFailure onFailure) {
  ItemPurchaseApi::Request request;
  ApiRequest::SetProductKey(request, std::move(productKey));
  ApiRequest::SetProductNum(request, productNum);
  ApiRequest::SetDramaId(request, dramaId);
  ApiRequest::SetEpisodeId(request, episodeId);
  ApiRequest::SetChapterId(request, chapterId);
  SendRequest(FillHeaders(Names(ItemPurchaseApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::GetShop(OnResult<ShopApi::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(ShopApi::headerNames)), ShopApi::Request{}, std::move(onResult), std::move(onFailure));
}

void ApiClient::Request012001(OnResult<Api012001::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(Api012001::headerNames)), Api012001::Request{}, std::move(onResult),
              std::move(onFailure));
}

void ApiClient::Request012002(OnResult<Api012002::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(Api012002::headerNames)), Api012002::Request{}, std::move(onResult),
              std::move(onFailure));
}

void ApiClient::Request012003(int assetId, int assetNum, OnResult<Api012003::Response> onResult, OnFailure onFailure) {
  Api012003::Request request;
  ApiRequest::SetAssetId(request, assetId);
  ApiRequest::SetAssetNum(request, assetNum);
  SendRequest(FillHeaders(Names(Api012003::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::Request012004(OnResult<Api012004::Response> onResult, OnFailure onFailure) {
  SendRequest(FillHeaders(Names(Api012004::headerNames)), Api012004::Request{}, std::move(onResult),
              std::move(onFailure));
}

}  // namespace kestrova::api
