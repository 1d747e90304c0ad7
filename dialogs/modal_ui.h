#pragma once
// ModalUI: the modal dialog stack of one UI layer, on the layer's root object.
// Only the top dialog is shown; the root is active exactly while a dialog is
// open. Hosts describe a dialog in a ModalRequest and push it; the stack tells
// the request when to show, hide or go back. A dialog never closes itself:
// the host's wrapper closes the entry first and then passes the result on.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"

namespace kestrova::player::ui {

class ModalMessage;

// What the stack asks of one open dialog. Show re-applies everything the
// dialog shows and calls, since several entries may share one dialog object.
class ModalRequest {
 public:
  virtual ~ModalRequest() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Back() = 0;  // the system back key while this dialog is on top
};

class ModalEntry {
 public:
  explicit ModalEntry(std::unique_ptr<ModalRequest> request) : request_(std::move(request)) {}

  bool visible() const { return visible_; }
  ModalRequest& request() const { return *request_; }

  void SetVisible(bool visible);
  void Back() { request_->Back(); }

 private:
  bool visible_ = false;
  std::unique_ptr<ModalRequest> request_;
};

class ModalUI : public platform::Behaviour {
 public:
  using Action = std::function<void()>;
  // Lays the layer out again after the shown dialog changed; a failure is logged.
  using LayoutRebuild = std::function<platform::Status()>;

  ModalUI() = default;
  ModalUI(const ModalUI&) = delete;
  ~ModalUI() override;

  // The layer's one message dialog, reused by every ShowMessage.
  platform::Ref<ModalMessage> _messageDialog;

  // Returns the new top entry; a null request is refused (logged) and gives null.
  std::shared_ptr<ModalEntry> Push(std::unique_ptr<ModalRequest> request);
  // Does nothing for an entry that is not on this stack (closed, cleared, null).
  void CloseModal(const std::shared_ptr<ModalEntry>& entry);
  void CloseAll();
  // Back on the top entry; true when that entry left the top.
  bool BackTopmost();
  void CloseTopmost() { (void)BackTopmost(); }
  bool HasModals() const { return !entries_.empty(); }

  // A message with an OK button that closes it and then calls onOK once.
  virtual void ShowMessage(std::optional<std::string> caption, std::optional<std::string> message,
                           Action onOK);

  const std::vector<std::shared_ptr<ModalEntry>>& entries() const { return entries_; }
  void SetLayoutRebuild(LayoutRebuild rebuild) { layoutRebuild_ = std::move(rebuild); }

  // The host pattern: closes the entry, then hands the result to the caller's
  // callback, at most once. Wrap(result callback) gives the callback to put into
  // the request; Bind(entry) must follow the Push.
  template <typename... Args>
  class ResultWrapper;

 protected:
  void UpdateVisible();
  void SetRootActive(bool active);
  void RebuildLayout();

 private:
  std::vector<std::shared_ptr<ModalEntry>> entries_;
  LayoutRebuild layoutRebuild_;
};

// Capture shared by the wrapper callback of one pushed request.
template <typename... Args>
class ModalUI::ResultWrapper {
 public:
  using Callback = std::function<void(Args...)>;

  ResultWrapper(ModalUI& host, Callback onResult)
      : capture_(std::make_shared<Capture>(Capture{platform::Ref<ModalUI>(&host), {}, std::move(onResult)})) {}

  Callback callback() const {
    return [capture = capture_](Args... args) {
      auto keep = capture;  // the callback object may be replaced while it runs
      if (ModalUI* host = keep->host.get()) host->CloseModal(keep->entry.lock());
      Callback onResult = std::move(keep->onResult);
      keep->onResult = nullptr;
      if (onResult) onResult(args...);
    };
  }
  void Bind(const std::shared_ptr<ModalEntry>& entry) { capture_->entry = entry; }

 private:
  struct Capture {
    platform::Ref<ModalUI> host;
    std::weak_ptr<ModalEntry> entry;  // weak: the entry owns the request that owns this
    Callback onResult;
  };
  std::shared_ptr<Capture> capture_;
};

}  // namespace kestrova::player::ui
