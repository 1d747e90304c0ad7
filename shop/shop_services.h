#pragma once
// What the shop and the jackpot need of the game service, as narrow
// interfaces the app wires to the real service: the user's balances, the
// minigame's server round and the shop's lists and exchange. Every request
// answers through exactly one of its two callbacks; failures carry a text.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::player::shop {

enum class Currency : int32_t { None = -1, Ruby = 0, Ticket = 1, Point = 2 };

// The user's balances as the server last reported them.
struct UserStatus {
  std::optional<std::string> userId;
  int points = 0;
  int tickets = 0;
  int rubies = 0;
  int freeTicketTime = 0;  // Unix seconds, 0 = none
};

struct MinigameResult {
  int points = 0;
  std::optional<std::string> icon;
  int adCount = 0;
  bool available = false;
  int availableAt = 0;
};

struct ProductInfo {
  Currency kind = Currency::Ruby;
  int amount = 0;
  int bonus = 0;  // shown added to the amount
  bool hotDeal = false;
  std::optional<std::string> price;  // the store's price text; none: not on sale here
};

struct ExchangeInfo {
  std::string id;
  Currency kind = Currency::Ruby;  // received
  int amount = 0;
  Currency priceKind = Currency::Point;  // paid
  int price = 0;
};

using Failure = std::function<void(const std::string& error)>;

// Where new balances go: the header, the points panel, the minigames.
class IBalances {
 public:
  virtual ~IBalances() = default;
  virtual void ApplyStatus(const UserStatus& status) = 0;
};

class IMinigameService {
 public:
  virtual ~IMinigameService() = default;
  virtual void RequestMinigameStart(std::function<void(const MinigameResult&, const UserStatus&)> onResult,
                                    Failure onFailure) = 0;
};

class IShopService {
 public:
  virtual ~IShopService() = default;
  // A list the server did not send is none.
  virtual void GetShopProducts(
      std::function<void(const std::optional<std::vector<ProductInfo>>&, const std::optional<std::vector<ExchangeInfo>>&)>
          onLists,
      Failure onFailure) = 0;
  virtual void RequestExchange(const std::string& offerId, std::function<void(const UserStatus&)> onStatus,
                               Failure onFailure) = 0;
  virtual void PurchaseProduct(size_t index, std::function<void(const UserStatus&)> onStatus, Failure onFailure) = 0;
};

}  // namespace kestrova::player::shop
