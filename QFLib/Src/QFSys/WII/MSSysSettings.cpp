// The console's settings as the engine sees them: language, territory,
// platform, sound mode and screen aspect.
#include "Platform/Settings.h"
#include "QFDebug/QFDebug.h"
#include "QFScreen/MSScreenProjection.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFSys.h"

namespace {
tQFSysSoundMode s_SoundMode = QFSYS_STEREO;

// The console's language codes 0-9 in order: Japanese, English, German,
// French, Spanish, Italian, Dutch, simplified Chinese, traditional Chinese,
// Korean.  The game has no Japanese, Chinese or Korean text.
constexpr tQFSysLanguage s_Languages[] = {
    QFSYS_ENGLISH, QFSYS_ENGLISH, QFSYS_GERMAN,  QFSYS_FRENCH,  QFSYS_SPANISH,
    QFSYS_ITALIAN, QFSYS_DUTCH,   QFSYS_ENGLISH, QFSYS_ENGLISH, QFSYS_ENGLISH,
};
}  // namespace

void MSSys_InitialiseLanguage() {
  const uint8_t Code = SCGetLanguage();
  if (Code >= sizeof(s_Languages) / sizeof(s_Languages[0])) {
    QFFAILF("Unknown language (%d)", Code);
    return;
  }
  g_MSSystem.Language = s_Languages[Code];
}

tQFSysTerritory QFSys_GetTerritory() {
  uint8_t Country = 0;
  if (!SCGetCountryCode(&Country)) {
    QFFAIL("8^;Failed to find country the Wii is set to - we now have no idea which territory we are in");
    return QFSYS_AMERICA;
  }
  if (Country == 0x01 || Country == 0x80) return QFSYS_JAPAN;
  if (Country == 0x88) return QFSYS_KOREA;
  if (Country == 0xA0) return QFSYS_CHINA;
  if (Country >= 0x40 && Country <= 0x70) return QFSYS_EUROPE;
  return QFSYS_AMERICA;
}

tQFSysPlatform QFSys_GetPlatform() { return QFSYS_WII; }

tQFSysSoundMode QFSys_RestoreSoundMode(tQFSysSoundMode) {
  const uint8_t Mode = SCGetSoundMode();
  switch (Mode) {
    case SC_SOUND_MODE_MONO:
      s_SoundMode = QFSYS_MONO;
      break;
    case SC_SOUND_MODE_STEREO:
      s_SoundMode = QFSYS_STEREO;
      break;
    case SC_SOUND_MODE_SURROUND:
      s_SoundMode = QFSYS_DOLBYPROLOGICII;
      break;
    default:
      QFFAILF("Invalid SCGetSoundMode() (%d)", Mode);
      break;
  }
  return s_SoundMode;
}

bool QFSys_RestoreScreenAspect(tQFSysScreenAspect) { return MSScreen_IsWideScreen(); }

#if !ORBIAN_RELEASE_BUILD
const char* QFSys_GetProgramVersionName() { return "Debug Wii version"; }
#endif
