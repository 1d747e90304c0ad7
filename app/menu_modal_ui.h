#pragma once
// MenuModalUI: the menus' dialog stack with one template of each dialog the
// menus open. Every operation pushes one request; the dialog is closed before
// the caller hears its result, at most once, so a callback may open the next
// dialog at once. Texts the host decides (bonus messages, default shortage
// texts) are the localised texts of fixed keys.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/gfx/texture.h"
#include "dialogs/modal_ad.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_list.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_prize.h"
#include "dialogs/modal_review.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class MenuModalUI : public ModalUI {
 public:
  platform::Ref<ModalList> _list;
  platform::Ref<ModalInput> _input;
  platform::Ref<ModalPrize> _prizeRuby;
  platform::Ref<ModalNotEnoughRuby> _notEnoughRuby;
  platform::Ref<ModalNotEnoughTicket> _notEnoughTicket;
  platform::Ref<ModalReview> _review;
  platform::Ref<ModalConfirm> _confirm;
  platform::Ref<ModalAd> _ad;

  using OnText = std::function<void(std::optional<std::string>)>;

  // Always closable: dismissing it reports none.
  void ShowList(std::optional<std::string> message, std::vector<std::string> options, OnText onResult);
  void ShowNameInput(std::optional<std::string> message, std::string text, int limit, bool closable, OnText onResult);
  void ShowConfirm(std::optional<std::string> title, std::optional<std::string> message,
                   std::function<void(bool)> onResult);
  void ShowLoginBonus(int rubies, std::function<void()> onOK);
  void ShowEpisodeBonus(int rubies, std::function<void()> onOK);
  // None gives the default text; an empty message is shown as it is.
  void ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult);
  void ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult);
  void ShowReview(std::function<void(int)> onOK);
  // No picture answers false at once; otherwise the host owns the picture and
  // destroys it after the callback.
  void ShowAd(std::shared_ptr<platform::Texture> picture, std::function<void(bool)> onResult);

  // The bonus message: the singular key for exactly 1, else the plural with "{0}".
  static std::string BonusMessage(int rubies, const char* singularKey, const char* pluralKey);
};

// The key's text with every "{0}" replaced by the value.
std::string FormatText(const std::string& format, const std::string& value);

}  // namespace kestrova::player::ui
