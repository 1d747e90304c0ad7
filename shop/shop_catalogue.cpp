/*
 * Builds the shop's entries from the service's products and offers, and carries out the tap each
 * entry holds. Build makes closures that lead back to Purchase or Exchange, which send the
 * request, then hand the reported balances to balances_ and show a message. Closures and request
 * callbacks hold a weak pointer to a shared cell with the catalogue's address, so one that
 * outlives the catalogue leaves it alone.
 */
#include "shop/shop_catalogue.h"

#include <vector>

#include "platform/core/log.h"
#include "services/localized_text.h"

namespace kestrova::player::shop {

namespace {

const char* UnitOf(Currency kind) {
  switch (kind) {
    case Currency::Ruby:
      return "ruby";
    case Currency::Ticket:
      return "ticket";
    case Currency::Point:
      return "pt";
    case Currency::None:
      break;
  }
  return "";
}

// Anything but Ruby, Point and None included, takes the ticket look.
ui::ShopCurrency TemplateOf(Currency kind) {
  return kind == Currency::Ruby ? ui::ShopCurrency::Ruby : ui::ShopCurrency::Ticket;
}

}  // namespace

ShopCatalogue::ShopCatalogue(IShopService& service, IBalances& balances, ui::ModalUI* messages)
    : service_(service), balances_(balances), messages_(messages), self_(std::make_shared<ShopCatalogue*>(this)) {}

// Clears the cell before self_ is released, so a holder that has already locked it reads null
// instead of a dead address.
ShopCatalogue::~ShopCatalogue() { *self_ = nullptr; }

std::string ShopCatalogue::PriceText(const ExchangeInfo& offer) {
  return std::to_string(offer.price) + " " + UnitOf(offer.priceKind);
}

ui::ShopEntries ShopCatalogue::Build() {
  auto entries = std::make_shared<std::vector<ui::ShopEntry>>();
  bool failed = false;
  const std::weak_ptr<ShopCatalogue*> weak = self_;
  // Both callbacks write to this call's locals by reference, so Build relies on the service
  // answering before GetShopProducts returns.
  service_.GetShopProducts(
      [&](const std::optional<std::vector<ProductInfo>>& products,
          const std::optional<std::vector<ExchangeInfo>>& offers) {
        if (products) {
          for (size_t i = 0; i < products->size(); ++i) {
            const ProductInfo& product = (*products)[i];
            if (!product.price) continue;  // not on sale in this store
            ui::ShopEntry entry;
            entry.tab = product.kind == Currency::Ruby ? ui::ShopTab::Rubies : ui::ShopTab::Tickets;
            entry.currency = TemplateOf(product.kind);
            entry.price = *product.price;
            // An amount of 100 with a bonus of 20 is shown as 120.
            entry.amount = product.amount + product.bonus;
            entry.featured = product.hotDeal;
            // i is the position in the service's list, with the products skipped above counted: if
            // product 0 has no price, the first entry still buys index 1.
            entry.onSelect = [weak, i] {
              if (auto self = weak.lock(); self && *self) (*self)->Purchase(i);
            };
            entries->push_back(std::move(entry));
          }
        }
        if (offers) {
          for (const ExchangeInfo& offer : *offers) {
            ui::ShopEntry entry;
            entry.tab = ui::ShopTab::Exchange;
            entry.currency = TemplateOf(offer.kind);
            entry.price = PriceText(offer);
            entry.amount = offer.amount;
            // The offer is copied into the closure, because the list it came from need not last
            // until the tap.
            entry.onSelect = [weak, offer] {
              if (auto self = weak.lock(); self && *self) (*self)->Exchange(offer);
            };
            entries->push_back(std::move(entry));
          }
        }
      },
      [&](const std::string& error) {
        platform::Log::Error(error);
        failed = true;
      });
  // Null means the request failed; a successful answer without lists gives an empty, non-null
  // list.
  if (failed) return nullptr;
  return entries;
}

void ShopCatalogue::Exchange(const ExchangeInfo& offer) {
  const std::weak_ptr<ShopCatalogue*> weak = self_;
  service_.RequestExchange(
      offer.id,
      [weak](const UserStatus& status) {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->balances_.ApplyStatus(status);
        (*self)->ShowMessage("EXCHANGE_COMPLETE");
      },
      [weak](const std::string& error) {
        // Logged before the check, so a failure leaves a trace even when the catalogue is gone.
        platform::Log::Warning("Exchange failed: " + error);
        if (auto self = weak.lock(); self && *self) (*self)->ShowMessage("EXCHANGE_FAILED");
      });
}

void ShopCatalogue::Purchase(size_t productIndex) {
  const std::weak_ptr<ShopCatalogue*> weak = self_;
  service_.PurchaseProduct(
      productIndex,
      [weak](const UserStatus& status) {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->balances_.ApplyStatus(status);
        (*self)->ShowMessage("PURCHASE_COMPLETE");
      },
      [weak](const std::string& error) {
        platform::Log::Warning("Purchase failed: " + error);
        if (auto self = weak.lock(); self && *self) (*self)->ShowMessage("PURCHASE_FAILED");
      });
}

void ShopCatalogue::ShowMessage(const char* key) {
  if (ui::ModalUI* messages = messages_.get()) messages->ShowMessage(std::nullopt, LocalizedText(key).GetText(), nullptr);
}

}  // namespace kestrova::player::shop
