/*
 * Each Show function takes the same path: Present checks that the dialog template exists, a
 * ResultWrapper takes over the caller's callback, and a request with the template, the texts and
 * the wrapped callback goes onto the stack through Push. Bind then gets what Push returned. A call
 * refused by Present pushes nothing and, except in ShowAd, leaves the callback uncalled. The bonus
 * dialogs build their message from the ruby count.
 */
#include "app/menu_modal_ui.h"

#include "platform/core/log.h"
#include "services/localized_text.h"

namespace kestrova::player::ui {

namespace {

std::string Text(const char* key) { return LocalizedText(key).GetText(); }

// A template missing from the layout would push an empty entry that blocks the menus.
template <typename Dialog>
bool Present(const platform::Ref<Dialog>& dialog, const char* what) {
  if (dialog) return true;
  platform::Log::Error(std::string("MenuModalUI: no ") + what + " dialog, not shown");
  return false;
}

}  // namespace

std::string FormatText(const std::string& format, const std::string& value) {
  std::string out = format;
  // The search resumes behind the inserted value, so a value that itself holds "{0}" is not
  // expanded again and cannot loop forever. "{0}+{0}" with "12" becomes "12+{0}", is searched from
  // index 2, and ends as "12+12".
  for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + value.size())) {
    out.replace(at, 3, value);
  }
  return out;
}

std::string MenuModalUI::BonusMessage(int rubies, const char* singularKey, const char* pluralKey) {
  // 1 returns the singular text unformatted; 0 and 5 both take the plural text, with "0" or "5"
  // put in.
  if (rubies == 1) return Text(singularKey);
  return FormatText(Text(pluralKey), std::to_string(rubies));
}

void MenuModalUI::ShowList(std::optional<std::string> message, std::vector<std::string> options, OnText onResult) {
  if (!Present(_list, "list")) return;
  // The callback goes into the request before Push has returned, so Bind must follow as a second
  // step. The wrapper is local and gone by the time the reader answers; the request carries the
  // callback on.
  ResultWrapper<std::optional<std::string>> wrapper(*this, std::move(onResult));
  wrapper.Bind(Push(std::make_unique<ListModalRequest>(_list.get(), std::move(message), std::move(options), true,
                                                       wrapper.callback())));
}

void MenuModalUI::ShowNameInput(std::optional<std::string> message, std::string text, int limit, bool closable,
                                OnText onResult) {
  if (!Present(_input, "input")) return;
  ResultWrapper<std::optional<std::string>> wrapper(*this, std::move(onResult));
  wrapper.Bind(Push(std::make_unique<InputModalRequest>(_input.get(), std::move(message), std::move(text), limit,
                                                        closable, wrapper.callback())));
}

void MenuModalUI::ShowConfirm(std::optional<std::string> title, std::optional<std::string> message,
                              std::function<void(bool)> onResult) {
  if (!Present(_confirm, "confirm")) return;
  ResultWrapper<bool> wrapper(*this, std::move(onResult));
  wrapper.Bind(Push(std::make_unique<ConfirmModalRequest>(_confirm.get(), std::move(title), std::move(message),
                                                          wrapper.callback())));
}

void MenuModalUI::ShowLoginBonus(int rubies, std::function<void()> onOK) {
  if (!Present(_prizeRuby, "prize")) return;
  ResultWrapper<> wrapper(*this, std::move(onOK));
  wrapper.Bind(Push(std::make_unique<PrizeModalRequest>(
      _prizeRuby.get(), Text("LOGIN_BONUS_TITLE"),
      BonusMessage(rubies, "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE"), wrapper.callback())));
}

void MenuModalUI::ShowEpisodeBonus(int rubies, std::function<void()> onOK) {
  if (!Present(_prizeRuby, "prize")) return;
  ResultWrapper<> wrapper(*this, std::move(onOK));
  wrapper.Bind(Push(std::make_unique<PrizeModalRequest>(
      _prizeRuby.get(), Text("CHAPTER_COMPLETE_BONUS_TITLE"),
      BonusMessage(rubies, "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE"),
      wrapper.callback())));
}

void MenuModalUI::ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult) {
  if (!Present(_notEnoughRuby, "not-enough-rubies")) return;
  ResultWrapper<bool> wrapper(*this, std::move(onResult));
  wrapper.Bind(Push(std::make_unique<NotEnoughRubyModalRequest>(
      _notEnoughRuby.get(), message ? std::move(message) : Text("MS_NOT_ENOUGH_RUBY"), wrapper.callback())));
}

void MenuModalUI::ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult) {
  if (!Present(_notEnoughTicket, "not-enough-tickets")) return;
  ResultWrapper<bool> wrapper(*this, std::move(onResult));
  // Tickets reuse the rubies' request type with their own template and default text, so a change
  // to that request affects both dialogs.
  wrapper.Bind(Push(std::make_unique<NotEnoughRubyModalRequest>(
      _notEnoughTicket.get(), message ? std::move(message) : Text("GET_TICKET_NOW"), wrapper.callback())));
}

void MenuModalUI::ShowReview(std::function<void(int)> onOK) {
  if (!Present(_review, "review")) return;
  ResultWrapper<int> wrapper(*this, std::move(onOK));
  wrapper.Bind(Push(std::make_unique<ReviewModalRequest>(_review.get(), wrapper.callback())));
}

void MenuModalUI::ShowAd(std::shared_ptr<platform::Texture> picture, std::function<void(bool)> onResult) {
  // The picture is tested first, so a missing picture logs no template error. No ResultWrapper
  // exists yet on this path, hence the direct call and the check for an empty callback.
  if (!picture || !Present(_ad, "ad")) {
    if (onResult) onResult(false);
    return;
  }
  // The picture goes once the caller has heard the result.
  std::function<void(bool)> then = [onResult = std::move(onResult), picture](bool tapped) {
    if (onResult) onResult(tapped);
    // The captured pointer keeps the picture alive until the dialog is answered. Only a Texture2D
    // is destroyed here; for another kind of texture the cast gives null and just this reference
    // is dropped.
    if (auto owned = std::dynamic_pointer_cast<platform::Texture2D>(picture)) owned->Destroy();
  };
  ResultWrapper<bool> wrapper(*this, std::move(then));
  wrapper.Bind(Push(std::make_unique<AdModalRequest>(_ad.get(), picture, wrapper.callback())));
}

}  // namespace kestrova::player::ui
