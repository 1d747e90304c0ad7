/*
 * Puts a request's picture and answer callback on the ad dialog when shown, and hides it again
 * afterwards. A new picture and a change of visibility both end in FitImage, so the image is sized
 * again from the frame's current rect each time.
 */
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
  // A zero width would divide by zero in the ratio below; the image then keeps its present size.
  if (!texture || texture->width() <= 0) return;
  const float ratio = static_cast<float>(texture->height()) / static_cast<float>(texture->width());
  // In an 800 by 600 frame, a 1000 by 500 texture has ratio 0.5 and becomes 800 by 400. A 500 by
  // 1000 one has ratio 2 and would be 1600 high, so it becomes 300 by 600.
  float w = frame->rect().width;
  float h = w * ratio;
  // A picture taller than the frame keeps its proportions inside it, clear of the buttons.
  if (const float room = frame->rect().height; room > 0 && h > room) {
    h = room;
    w = h / ratio;
  }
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
