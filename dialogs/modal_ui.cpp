#include "dialogs/modal_ui.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "dialogs/modal_message.h"

namespace kestrova::player::ui {

void ModalEntry::SetVisible(bool visible) {
  visible_ = visible;
  if (visible) {
    request_->Show();
  } else {
    request_->Hide();
  }
}

ModalUI::~ModalUI() = default;

std::shared_ptr<ModalEntry> ModalUI::Push(std::unique_ptr<ModalRequest> request) {
  if (!request) {
    platform::Log::Error("ModalUI: no dialog request to push");
    return nullptr;
  }
  auto entry = std::make_shared<ModalEntry>(std::move(request));
  entries_.push_back(entry);
  UpdateVisible();
  return entry;
}

void ModalUI::CloseModal(const std::shared_ptr<ModalEntry>& entry) {
  auto found = std::find(entries_.begin(), entries_.end(), entry);
  if (!entry || found == entries_.end()) return;
  auto keep = entry;  // the caller's reference may live in the request we drop
  const bool wasTop = found + 1 == entries_.end();
  keep->SetVisible(false);
  entries_.erase(std::find(entries_.begin(), entries_.end(), keep));
  if (!wasTop && !entries_.empty() && entries_.back()->visible()) {
    // The closed entry may share its dialog object with the top one; its hide
    // would leave the top entry active but unseen, blocking the layer's input.
    entries_.back()->SetVisible(true);
  }
  UpdateVisible();
}

void ModalUI::CloseAll() {
  if (entries_.empty()) return;
  while (!entries_.empty()) {
    auto top = entries_.back();
    top->SetVisible(false);
    auto found = std::find(entries_.begin(), entries_.end(), top);
    if (found != entries_.end()) entries_.erase(found);
  }
  SetRootActive(false);
  RebuildLayout();
}

bool ModalUI::BackTopmost() {
  if (entries_.empty()) return false;
  auto top = entries_.back();
  top->Back();
  return entries_.empty() || entries_.back() != top;
}

void ModalUI::ShowMessage(std::optional<std::string> caption, std::optional<std::string> message, Action onOK) {
  if (!_messageDialog) {
    // Pushing anyway would raise an empty layer that swallows every tap.
    platform::Log::Error("ModalUI: no message dialog on this layer, message not shown: " + message.value_or(""));
    return;
  }
  ResultWrapper<> wrapper(*this, std::move(onOK));
  auto entry = Push(std::make_unique<MessageModalRequest>(_messageDialog.get(), std::move(caption),
                                                          std::move(message), wrapper.callback()));
  wrapper.Bind(entry);
}

void ModalUI::UpdateVisible() {
  SetRootActive(HasModals());
  if (entries_.empty()) return;
  auto shown = std::find_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->visible(); });
  if (shown != entries_.end() && *shown == entries_.back()) return;
  if (shown != entries_.end()) {
    auto lower = *shown;
    try {
      lower->SetVisible(false);
    } catch (...) {
      // A failing hide of the covered dialog must not keep the new one from showing.
    }
  }
  auto top = entries_.back();
  top->SetVisible(true);
  RebuildLayout();
}

void ModalUI::SetRootActive(bool active) {
  if (platform::SceneObject* root = sceneObject()) root->SetActive(active);
}

void ModalUI::RebuildLayout() {
  if (!layoutRebuild_) return;
  platform::Status status = layoutRebuild_();
  if (!status) platform::Log::Error(status.error());
}

}  // namespace kestrova::player::ui
