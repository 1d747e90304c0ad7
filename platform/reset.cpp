#include "platform/reset.h"

#include "platform/application.h"
#include "platform/attribution_sdk.h"
#include "platform/audio_device.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/crash_metadata.h"
#include "platform/font.h"
#include "platform/games_services.h"
#include "platform/interstitial_sdk.h"
#include "platform/local_notifications_sdk.h"
#include "platform/locale.h"
#include "platform/messaging_sdk.h"
#include "platform/native_helper.h"
#include "platform/offer_wall_sdk.h"
#include "platform/prefs.h"
#include "platform/protected_keys.h"
#include "platform/random.h"
#include "platform/render_thread.h"
#include "platform/rewarded_video_sdk.h"
#include "platform/scene_manager.h"
#include "platform/screen.h"
#include "platform/social_sdk.h"
#include "platform/system_info.h"

namespace platform {

void ResetPlatformState() {
  Clock::Reset();
  Random::SetSource(nullptr);
  Prefs::Reset();
  Application::Reset();
  CrashMetadata::Reset();
  SceneManager::ClearRegistry();
  Screen::Reset();
  Font::ResetDefault();
  Clipboard::Reset();
  Locale::Reset();
  GamesServices::Reset();
  ProtectedKeys::Reset();
  RenderThread::Reset();
  AttributionSdk::Reset();
  MessagingSdk::Reset();
  SocialSdk::Reset();
  RewardedVideoSdk::Reset();
  OfferWallSdk::Reset();
  InterstitialSdk::Reset();
  LocalNotificationsSdk::Reset();
  NativeHelper::Reset();
  SystemInfo::Reset();
  AudioDevice::Reset();
}

}  // namespace platform
