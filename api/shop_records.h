#pragma once
// The shop's packs and exchange offers, the currency exchange, and story items.

#include "api/header_names.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

// Currency kind of an amount; other values (1 included) are no known currency.
enum class AssetGroup : int32_t { Ruby = 2, Ticket = 3, Point = 4 };

KESTROVA_ENUM(AssetGroup, "AssetGroup", KESTROVA_ENUMERATOR(Ruby), KESTROVA_ENUMERATOR(Ticket),
              KESTROVA_ENUMERATOR(Point))

struct ShopProduct {
  static constexpr std::string_view kName = "ShopProduct";
  static constexpr RecordForm kForm = RecordForm::Array;
  int32_t shop_product_id = 0;
  AssetGroup asset_group_id = AssetGroup{0};
  String title;
  String desc;
  String store_product_id;
  String price;  // display text
  int32_t num = 0;
  int32_t bonus = 0;
  bool hot_deal = false;
  bool operator==(const ShopProduct&) const = default;
};
KESTROVA_MEMBERS(ShopProduct, void, KESTROVA_INDEX("shop_product_id", shop_product_id),
                 KESTROVA_INDEX("asset_group_id", asset_group_id), KESTROVA_INDEX("title", title),
                 KESTROVA_INDEX("desc", desc), KESTROVA_INDEX("store_product_id", store_product_id),
                 KESTROVA_INDEX("price", price), KESTROVA_INDEX("num", num), KESTROVA_INDEX("bonus", bonus),
                 KESTROVA_INDEX("hot_deal", hot_deal))

struct ExchangeOffer {
  static constexpr std::string_view kName = "ExchangeOffer";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t asset_id = 0;
  AssetGroup asset_group_id = AssetGroup{0};
  int32_t asset_num = 0;
  AssetGroup ex_asset_group_id = AssetGroup{0};
  int32_t ex_asset_num = 0;
  String title;
  String desc;
  bool operator==(const ExchangeOffer&) const = default;
};
KESTROVA_MEMBERS(ExchangeOffer, void, KESTROVA_KEY("asset_id", asset_id),
                 KESTROVA_KEY("asset_group_id", asset_group_id), KESTROVA_KEY("asset_num", asset_num),
                 KESTROVA_KEY("ex_asset_group_id", ex_asset_group_id), KESTROVA_KEY("ex_asset_num", ex_asset_num),
                 KESTROVA_KEY("title", title), KESTROVA_KEY("desc", desc))

struct BoughtItem {
  static constexpr std::string_view kName = "BoughtItem";
  static constexpr RecordForm kForm = RecordForm::Array;
  int32_t id = 0;
  String key;
  int32_t reserved = 0;
  int32_t drama_id = 0;
  int32_t episode_id = 0;
  int32_t chapter_id = 0;
  int32_t ruby_cost = 0;
  int32_t ticket_cost = 0;
  int32_t num = 0;  // owned count
  bool operator==(const BoughtItem&) const = default;
};
KESTROVA_MEMBERS(BoughtItem, void, KESTROVA_INDEX("id", id), KESTROVA_INDEX("key", key),
                 KESTROVA_INDEX("reserved", reserved), KESTROVA_INDEX("drama_id", drama_id),
                 KESTROVA_INDEX("episode_id", episode_id), KESTROVA_INDEX("chapter_id", chapter_id),
                 KESTROVA_INDEX("ruby_cost", ruby_cost), KESTROVA_INDEX("ticket_cost", ticket_cost),
                 KESTROVA_INDEX("num", num))

namespace ShopApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct ProductParams {
  static constexpr std::string_view kName = "ShopApi.ProductParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "060001";
  bool operator==(const ProductParams&) const = default;
};
KESTROVA_MEMBERS(ProductParams, void, KESTROVA_API_ID("id", id))
struct OfferParams {
  static constexpr std::string_view kName = "ShopApi.OfferParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "060002";
  bool operator==(const OfferParams&) const = default;
};
KESTROVA_MEMBERS(OfferParams, void, KESTROVA_API_ID("id", id))
struct Request {
  static constexpr std::string_view kName = "ShopApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<ProductParams> products = ProductParams{};
  std::optional<OfferParams> offers = OfferParams{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("products", products), KESTROVA_INDEX("offers", offers))
struct Response {
  static constexpr std::string_view kName = "ShopApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  List<ShopProduct> products;
  List<ExchangeOffer> offers;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("060001", products), KESTROVA_KEY("060002", offers))
}  // namespace ShopApi

namespace ExchangeApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "ExchangeApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "060004";
  String asset_id;
  String asset_num;
  String exchange_asset_group_id;
  String exchange_asset_num;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("asset_id", asset_id),
                 KESTROVA_KEY("asset_num", asset_num),
                 KESTROVA_KEY("exchange_asset_group_id", exchange_asset_group_id),
                 KESTROVA_KEY("exchange_asset_num", exchange_asset_num))
struct RequestNames {
  static constexpr std::string_view kRequest = "ExchangeApi.Request";
  static constexpr std::string_view kResponse = "ExchangeApi.Response";
};
using Request = StatusRequest<Params, RequestNames>;
using Response = StatusResponse<RequestNames>;
}  // namespace ExchangeApi

namespace ItemPurchaseApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct BuyParams {
  static constexpr std::string_view kName = "ItemPurchaseApi.BuyParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "080002";
  String product_key;
  String drama_id;
  String episode_id;
  String chapter_id;
  String product_num;
  bool operator==(const BuyParams&) const = default;
};
KESTROVA_MEMBERS(BuyParams, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("product_key", product_key),
                 KESTROVA_KEY("drama_id", drama_id), KESTROVA_KEY("episode_id", episode_id),
                 KESTROVA_KEY("chapter_id", chapter_id), KESTROVA_KEY("product_num", product_num))
struct ListParams {
  static constexpr std::string_view kName = "ItemPurchaseApi.ListParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "080001";
  String drama_id;
  String episode_id;
  bool operator==(const ListParams&) const = default;
};
KESTROVA_MEMBERS(ListParams, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("episode_id", episode_id))
struct Request {
  static constexpr std::string_view kName = "ItemPurchaseApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<BuyParams> buy = BuyParams{};
  std::optional<ListParams> list = ListParams{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("buy", buy), KESTROVA_INDEX("list", list),
                 KESTROVA_INDEX("status", status))
struct Response {
  static constexpr std::string_view kName = "ItemPurchaseApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  std::optional<UserStatus> status;
  List<BoughtItem> items;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("050001", status), KESTROVA_KEY("080001", items))
}  // namespace ItemPurchaseApi

}  // namespace kestrova::api
