/*
 * Returns the process-wide state of the platform layer to its defaults by calling one static reset
 * per facility, in a fixed sequence. It takes no arguments and reports nothing, so callers get no
 * sign of what a step did.
 */
#include "platform/reset.h"

#include "platform/core/application.h"
#include "platform/native/attribution_sdk.h"
#include "platform/audio/audio_device.h"
#include "platform/core/clipboard.h"
#include "platform/core/clock.h"
#include "platform/native/crash_metadata.h"
#include "platform/text/font.h"
#include "platform/native/games_services.h"
#include "platform/native/interstitial_sdk.h"
#include "platform/native/local_notifications_sdk.h"
#include "platform/core/locale.h"
#include "platform/native/messaging_sdk.h"
#include "platform/native/native_helper.h"
#include "platform/native/offer_wall_sdk.h"
#include "platform/core/prefs.h"
#include "platform/native/protected_keys.h"
#include "platform/core/random.h"
#include "platform/gfx/render_thread.h"
#include "platform/native/rewarded_video_sdk.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/native/social_sdk.h"
#include "platform/gfx/system_info.h"

namespace platform {

void ResetPlatformState() {
  Clock::Reset();
  // A null source makes the generator seed itself from the time, so a scripted or fixed sequence
  // does not carry over.
  Random::SetSource(nullptr);
  Prefs::Reset();
  Application::Reset();
  CrashMetadata::Reset();
  SceneManager::ClearRegistry();
  Screen::Reset();
  // Drops just the shared slot's reference; a font still held elsewhere lives on.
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
