#include "platform/reset.h"

#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/crash_metadata.h"
#include "platform/font.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene_manager.h"
#include "platform/screen.h"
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
  SystemInfo::Reset();
}

}  // namespace platform
