/*
 * Puts a list choice on the dialog stack and hands the picked text back through a result wrapper;
 * without a list dialog it logs and returns, leaving onResult uncalled.
 */
#include "shop/loading_modal_ui.h"

#include <memory>

#include "platform/core/log.h"

namespace kestrova::player::ui {

void LoadingModalUI::ShowList(std::optional<std::string> message, std::vector<std::string> options,
                              std::function<void(std::optional<std::string>)> onResult) {
  if (!_list) {
    // An empty layer would block the loading screen with nothing to pick.
    platform::Log::Error("LoadingModalUI: no list dialog, choice not shown: " + message.value_or(""));
    return;
  }
  ResultWrapper<std::optional<std::string>> wrapper(*this, std::move(onResult));
  auto entry = Push(std::make_unique<ListModalRequest>(_list.get(), std::move(message), std::move(options), false,
                                                       wrapper.callback()));
  // The request needs the callback before Push, and the entry exists only after it, so the two are
  // joined last.
  wrapper.Bind(entry);
}

}  // namespace kestrova::player::ui
