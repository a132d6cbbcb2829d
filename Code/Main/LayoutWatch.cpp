#include "Main/LayoutWatch.h"

#include <map>
#include <string>

#include "MenuLib/MLLayoutCheck.h"
#include "QFDebug/QFDebug.h"

namespace {

bool s_bEnabled = false;
int32_t s_Printed = 0;
uint32_t s_Frame = 0;
// Each fault found: the frames in a row it has lasted, the last frame it
// was found on, and whether it was printed.
struct tEntry {
  int32_t m_Frames = 0;
  uint32_t m_LastFrame = 0;
  bool m_bPrinted = false;
};
std::map<std::string, tEntry> s_Faults;

void Found(tMLLayoutCheck::tFault, const char* pLine, void*) {
  tEntry& rEntry = s_Faults[pLine];
  rEntry.m_Frames = rEntry.m_LastFrame + 1 == s_Frame ? rEntry.m_Frames + 1 : 1;
  rEntry.m_LastFrame = s_Frame;
  if (rEntry.m_Frames >= tLayoutWatch::SETTLED_FRAMES && !rEntry.m_bPrinted) {
    rEntry.m_bPrinted = true;
    ++s_Printed;
    QFDebug_Printf("layout: %s\n", pLine);
  }
}

}  // namespace

void tLayoutWatch::SetEnabled(bool bOn) { s_bEnabled = bOn; }
bool tLayoutWatch::IsEnabled() { return s_bEnabled; }
int32_t tLayoutWatch::GetNumPrinted() { return s_Printed; }

void tLayoutWatch::Frame() {
  if (!s_bEnabled) return;
  ++s_Frame;
  tMLLayoutCheck::CheckOpenScreens(Found, nullptr);
}
