#include "Support/TestSettings.h"

#include "Platform/Settings.h"
#include "QFScreen/MSScreen.h"

void TestSettings_SetWideScreen(bool bWide) {
  HostConfig Config = HostGetConfig();
  Config.aspect = bWide ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3;
  HostSetConfig(Config);
  // The screen module reads the setting once; it reads it again for tests.
  MSScreen_ReadAspectSetting();
}
