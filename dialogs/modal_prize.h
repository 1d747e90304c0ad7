#pragma once
// The prize announcement: the message dialog on an object of its own (the
// prize layout), shown through its own request.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/modal_message.h"

namespace kestrova::player::ui {

using ModalPrize = ModalMessage;

class PrizeModalRequest : public MessageModalRequest {
 public:
  PrizeModalRequest(ModalPrize* dialog, std::optional<std::string> caption, std::optional<std::string> message,
                    std::function<void()> onOK)
      : MessageModalRequest("prize", dialog, std::move(caption), std::move(message), std::move(onOK)) {}
};

}  // namespace kestrova::player::ui
