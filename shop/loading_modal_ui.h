#pragma once
// LoadingModalUI: the loading screen's dialog stack. Besides messages it
// offers ShowList, a choice (the UI language at start-up) that can only be
// left by picking an option: no close or back button, the back key ignored.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/modal_list.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class LoadingModalUI : public ModalUI {
 public:
  platform::Ref<ModalList> _list;

  // The entry is closed before onResult receives the picked text, once.
  void ShowList(std::optional<std::string> message, std::vector<std::string> options,
                std::function<void(std::optional<std::string>)> onResult);
};

}  // namespace kestrova::player::ui
