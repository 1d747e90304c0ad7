#include "dialogs/modal_ad.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalAd::SetPicture(std::shared_ptr<platform::Texture> picture) {
  if (platform::RawImage* image = _image.get()) image->SetTexture(std::move(picture));
  FitImage();
}

void ModalAd::SetVisible(bool visible) {
  DialogBase::SetVisible(visible);
  FitImage();
}

void ModalAd::FitImage() {
  platform::RawImage* image = _image.get();
  platform::UiRect* frame = _rect.get();
  if (!image || !frame) return;
  const std::shared_ptr<platform::Texture> texture = image->texture();
  if (!texture || texture->width() <= 0) return;
  const float w = frame->rect().width;
  const float h = w * static_cast<float>(texture->height()) / static_cast<float>(texture->width());
  if (platform::UiRect* rect = image->rectTransform()) rect->SetSizeDelta({w, h});
}

void AdModalRequest::Show() {
  ModalAd* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalAd: the ad dialog is gone, not shown");
    return;
  }
  dialog->SetPicture(picture_);
  dialog->onResult = onResult_;
  dialog->SetVisible(true);
}

void AdModalRequest::Hide() {
  ModalAd* dialog = dialog_.get();
  if (!dialog) return;
  dialog->SetPicture(platform::Texture2D::Black());
  dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
