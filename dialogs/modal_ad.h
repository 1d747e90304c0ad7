#pragma once
// ModalAd: a house-ad picture with OK and Close. OK answers true; Close and
// the back key answer false. The picture takes the frame's full width and
// its own aspect ratio, within the frame's height. Hiding swaps in the
// shared black texture, so the
// caller may destroy its picture once the dialog is closed.

#include <functional>
#include <memory>

#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalAd : public DialogBase {
 public:
  platform::Ref<platform::UiRect> _rect;
  platform::Ref<platform::RawImage> _image;
  std::function<void(bool)> onResult;

  void SetPicture(std::shared_ptr<platform::Texture> picture);
  void SetVisible(bool visible);
  // Width of the frame, height after the picture's proportions; a picture
  // too tall for that is fitted to the frame's height instead.
  void FitImage();
  void OnOK() { Invoke(onResult, true); }
  void OnClose() { Invoke(onResult, false); }

 protected:
  void Start() override { SetVisible(visible()); }
};

class AdModalRequest : public ModalRequest {
 public:
  AdModalRequest(ModalAd* dialog, std::shared_ptr<platform::Texture> picture, std::function<void(bool)> onResult)
      : dialog_(dialog), picture_(std::move(picture)), onResult_(std::move(onResult)) {}

  void Show() override;
  void Hide() override;
  void Back() override { Invoke(onResult_, false); }

 private:
  platform::Ref<ModalAd> dialog_;
  std::shared_ptr<platform::Texture> picture_;
  std::function<void(bool)> onResult_;
};

}  // namespace kestrova::player::ui
