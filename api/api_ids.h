#pragma once
// The six-digit API ids of the game server's commands. Always text: the
// leading zeros travel on the wire.

#include <array>
#include <string_view>

namespace kestrova::api {

struct ApiIds {
  // login and app
  static constexpr std::string_view Login = "010001";
  static constexpr std::string_view AppUrl = "010003";
  static constexpr std::string_view Banners = "010004";
  static constexpr std::string_view Message = "010005";
  static constexpr std::string_view Constants = "010006";
  static constexpr std::string_view DeeplinkBonus = "010007";
  // dramas
  static constexpr std::string_view DramaInfo = "020001";
  static constexpr std::string_view ResourceList = "020002";
  static constexpr std::string_view Id020003 = "020003";
  static constexpr std::string_view Catalogue = "020004";
  static constexpr std::string_view DramaSearch = "020005";
  static constexpr std::string_view Id020006 = "020006";
  static constexpr std::string_view Manifest = "020007";
  static constexpr std::string_view Id030001 = "030001";
  static constexpr std::string_view Id030002 = "030002";
  static constexpr std::string_view Id030003 = "030003";
  static constexpr std::string_view Id040001 = "040001";
  // daily bonus: an answer key only
  static constexpr std::string_view DailyBonus = "040002";
  // user and progress
  static constexpr std::string_view UserStatus = "050001";
  static constexpr std::string_view Id050002 = "050002";
  static constexpr std::string_view Id050003 = "050003";
  static constexpr std::string_view SaveProgress = "050004";
  static constexpr std::string_view LoadProgress = "050005";
  static constexpr std::string_view RestartEpisode = "050006";
  static constexpr std::string_view SetLanguage = "050007";
  static constexpr std::string_view Api050008 = "050008";
  static constexpr std::string_view Api050009 = "050009";
  static constexpr std::string_view Id050010 = "050010";
  static constexpr std::string_view TicketRefill = "050011";
  static constexpr std::string_view Id050012 = "050012";
  static constexpr std::string_view Id050013 = "050013";
  static constexpr std::string_view LoadNicknames = "050014";
  static constexpr std::string_view SaveNickname = "050015";
  static constexpr std::string_view Id050016 = "050016";
  static constexpr std::string_view EndChapter = "050017";
  static constexpr std::string_view VideoBonus = "050018";
  static constexpr std::string_view ChapterStart = "050019";
  // shop
  static constexpr std::string_view ShopProducts = "060001";
  static constexpr std::string_view ShopOffers = "060002";
  static constexpr std::string_view Exchange = "060004";
  // languages
  static constexpr std::string_view LanguageList = "070001";
  static constexpr std::string_view I18n = "070002";
  // story items
  static constexpr std::string_view ItemList = "080001";
  static constexpr std::string_view ItemBuy = "080002";
  static constexpr std::string_view Id090001 = "090001";
  // reports
  static constexpr std::string_view Id011001 = "011001";
  static constexpr std::string_view Analytics = "011002";
  static constexpr std::string_view Metrics = "011003";
  static constexpr std::string_view ErrorReport = "011004";
  static constexpr std::string_view LogReport = "011005";
  static constexpr std::string_view Volume = "011006";
  // assets
  static constexpr std::string_view Asset012001 = "012001";
  static constexpr std::string_view Asset012002 = "012002";
  static constexpr std::string_view Asset012003 = "012003";
  static constexpr std::string_view Asset012004 = "012004";
  // minigame
  static constexpr std::string_view MinigameStart = "013001";
  static constexpr std::string_view MinigameAdBonus = "013002";
  static constexpr std::string_view MinigameState = "013003";

  // Every id, in declared order.
  static constexpr std::array<std::string_view, 58> All = {
      Login, AppUrl, Banners, Message, Constants, DeeplinkBonus,
      DramaInfo, ResourceList, Id020003, Catalogue, DramaSearch, Id020006, Manifest,
      Id030001, Id030002, Id030003, Id040001, DailyBonus,
      UserStatus, Id050002, Id050003, SaveProgress, LoadProgress, RestartEpisode, SetLanguage,
      Api050008, Api050009, Id050010, TicketRefill, Id050012, Id050013, LoadNicknames,
      SaveNickname, Id050016, EndChapter, VideoBonus, ChapterStart,
      ShopProducts, ShopOffers, Exchange, LanguageList, I18n, ItemList, ItemBuy, Id090001,
      Id011001, Analytics, Metrics, ErrorReport, LogReport, Volume,
      Asset012001, Asset012002, Asset012003, Asset012004,
      MinigameStart, MinigameAdBonus, MinigameState};
};

}  // namespace kestrova::api
