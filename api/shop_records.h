#pragma once
// The shop's packs and exchange offers, the currency exchange, and story items.

#include "api/header_names.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

// Currency kind of an amount; other values (1 included) are no known currency.
enum class AssetGroup : int32_t { Ruby = 2, Ticket = 3, Point = 4 };

template <>
struct EnumInfo<AssetGroup> {
  static constexpr std::string_view kName = "AssetGroup";
};

struct ShopProduct {
  static constexpr std::string_view kName = "ShopProduct";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("shop_product_id", &ShopProduct::shop_product_id),
                           Index("asset_group_id", &ShopProduct::asset_group_id), Index("title", &ShopProduct::title),
                           Index("desc", &ShopProduct::desc), Index("store_product_id", &ShopProduct::store_product_id),
                           Index("price", &ShopProduct::price), Index("num", &ShopProduct::num),
                           Index("bonus", &ShopProduct::bonus), Index("hot_deal", &ShopProduct::hot_deal));
  }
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

struct ExchangeOffer {
  static constexpr std::string_view kName = "ExchangeOffer";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("asset_id", &ExchangeOffer::asset_id), Key("asset_group_id", &ExchangeOffer::asset_group_id),
                           Key("asset_num", &ExchangeOffer::asset_num),
                           Key("ex_asset_group_id", &ExchangeOffer::ex_asset_group_id),
                           Key("ex_asset_num", &ExchangeOffer::ex_asset_num), Key("title", &ExchangeOffer::title),
                           Key("desc", &ExchangeOffer::desc));
  }
  int32_t asset_id = 0;
  AssetGroup asset_group_id = AssetGroup{0};
  int32_t asset_num = 0;
  AssetGroup ex_asset_group_id = AssetGroup{0};
  int32_t ex_asset_num = 0;
  String title;
  String desc;
  bool operator==(const ExchangeOffer&) const = default;
};

struct BoughtItem {
  static constexpr std::string_view kName = "BoughtItem";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("id", &BoughtItem::id), Index("key", &BoughtItem::key),
                           Index("reserved", &BoughtItem::reserved), Index("drama_id", &BoughtItem::drama_id),
                           Index("episode_id", &BoughtItem::episode_id), Index("chapter_id", &BoughtItem::chapter_id),
                           Index("ruby_cost", &BoughtItem::ruby_cost), Index("ticket_cost", &BoughtItem::ticket_cost),
                           Index("num", &BoughtItem::num));
  }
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

namespace ShopApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct ProductParams {
  static constexpr std::string_view kName = "ShopApi.ProductParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &ProductParams::id)); }
  String id = "060001";
  bool operator==(const ProductParams&) const = default;
};
struct OfferParams {
  static constexpr std::string_view kName = "ShopApi.OfferParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &OfferParams::id)); }
  String id = "060002";
  bool operator==(const OfferParams&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "ShopApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("products", &Request::products), Index("offers", &Request::offers)); }
  std::optional<ProductParams> products = ProductParams{};
  std::optional<OfferParams> offers = OfferParams{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "ShopApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("060001", &Response::products), Key("060002", &Response::offers)); }
  List<ShopProduct> products;
  List<ExchangeOffer> offers;
  bool operator==(const Response&) const = default;
};
}  // namespace ShopApi

namespace ExchangeApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "ExchangeApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &Params::id), Key("asset_id", &Params::asset_id),
                           Key("asset_num", &Params::asset_num),
                           Key("exchange_asset_group_id", &Params::exchange_asset_group_id),
                           Key("exchange_asset_num", &Params::exchange_asset_num));
  }
  String id = "060004";
  String asset_id;
  String asset_num;
  String exchange_asset_group_id;
  String exchange_asset_num;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "ExchangeApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params), Index("status", &Request::status)); }
  std::optional<Params> params = Params{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "ExchangeApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("050001", &Response::status)); }
  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};
}  // namespace ExchangeApi

namespace ItemPurchaseApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct BuyParams {
  static constexpr std::string_view kName = "ItemPurchaseApi.BuyParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &BuyParams::id), Key("product_key", &BuyParams::product_key),
                           Key("drama_id", &BuyParams::drama_id), Key("episode_id", &BuyParams::episode_id),
                           Key("chapter_id", &BuyParams::chapter_id), Key("product_num", &BuyParams::product_num));
  }
  String id = "080002";
  String product_key;
  String drama_id;
  String episode_id;
  String chapter_id;
  String product_num;
  bool operator==(const BuyParams&) const = default;
};
struct ListParams {
  static constexpr std::string_view kName = "ItemPurchaseApi.ListParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &ListParams::id), Key("drama_id", &ListParams::drama_id),
                           Key("episode_id", &ListParams::episode_id));
  }
  String id = "080001";
  String drama_id;
  String episode_id;
  bool operator==(const ListParams&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "ItemPurchaseApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("buy", &Request::buy), Index("list", &Request::list), Index("status", &Request::status));
  }
  std::optional<BuyParams> buy = BuyParams{};
  std::optional<ListParams> list = ListParams{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "ItemPurchaseApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("050001", &Response::status), Key("080001", &Response::items)); }
  std::optional<UserStatus> status;
  List<BoughtItem> items;
  bool operator==(const Response&) const = default;
};
}  // namespace ItemPurchaseApi

}  // namespace kestrova::api
