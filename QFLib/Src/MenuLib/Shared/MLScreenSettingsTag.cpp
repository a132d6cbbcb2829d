// The "Settings" element of a screen description: how the screen is inserted
// and left, its scale, its place in screen space and its camera defaults.
#include <strings.h>

#include <cstdio>

#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "QFDebug/QFDebug.h"

namespace {

// The depth of a screen placed in screen space by "ScreenSpace" "true".
constexpr float DEFAULT_SCREEN_SPACE = 1000.0f;

// A float attribute that reads as one; false leaves the field unchanged.
bool FloatAttribute(tMLXML& rXML, const char* pName, float* pValue) {
  const char* pText = rXML.FindAttribute(pName);
  return pText && tMLXML::ScanFloat(&pText, pValue);
}

bool IsTrue(const char* pText) { return strcasecmp(pText, "true") == 0; }

const char* const s_pLeaveNames[tMLScreen::LEAVE_MAX] = {"Keep", "Remove", "GoTo", "Prev"};

}  // namespace

void tMLScreen::ParseXMLSettingsTag(tMLXML* pXML, char*) {
  if (!pXML) return;
  tMLXML& rXML = *pXML;
  float Value = 0.0f;
  if (FloatAttribute(rXML, "MinCamDist", &Value)) SetMinCameraDist(Value);
  if (FloatAttribute(rXML, "MaxCamDist", &Value)) SetMaxCameraDist(Value);
  if (const char* p = rXML.FindAttribute("DontClearHighlightHistoryOnGoto"))
    if (IsTrue(p)) SetDontClearHighlightHistoryOnGoto(true);
  if (FloatAttribute(rXML, "DefCamDist", &Value)) SetDefCameraDist(Value);
  if (FloatAttribute(rXML, "DefCamAngle", &Value)) SetDefCameraAngle(Value);
  if (FloatAttribute(rXML, "DefCamX", &Value)) SetDefCameraX(Value);
  if (FloatAttribute(rXML, "DefCamY", &Value)) SetDefCameraY(Value);
  if (FloatAttribute(rXML, "Scale", &Value)) SetScale(Value);
  if (const char* p = rXML.FindAttribute("LockCamera")) SetLockCamera(IsTrue(p));
  if (const char* p = rXML.FindAttribute("Backdrop")) SetBackdrop(IsTrue(p));
  if (const char* p = rXML.FindAttribute("ScreenSpace")) {
    if (IsTrue(p)) {
      SetScreenSpace(DEFAULT_SCREEN_SPACE);
    } else if (tMLXML::ScanFloat(&p, &Value)) {
      SetScreenSpace(Value);
    }
  }
  if (const char* p = rXML.FindAttribute("Leave")) {
    for (int32_t Option = LEAVE_KEEP; Option < LEAVE_MAX; ++Option)
      if (strcasecmp(p, s_pLeaveNames[Option]) == 0) SetLeaveOption(static_cast<tLeaveScreen>(Option));
  }
  if (const char* p = rXML.FindAttribute("Insert")) {
    if (strcasecmp(p, "First") == 0) SetInsertPosition(INSERT_FIRST);
    if (strcasecmp(p, "Last") == 0) SetInsertPosition(INSERT_LAST);
  }
  char* pContents = nullptr;
  for (char* pTag = rXML.Parse(&pContents, "Settings"); pTag != tMLXML::CLOSED;
       pTag = rXML.Parse(&pContents, "Settings")) {
    if (!pTag) continue;
    QFFAILF("7;<Settings> tag can not contain tags on line %d of %s", rXML.GetLineNumber(), rXML.GetPath());
    // The tag's own body goes with it (its name first, before reading on
    // overwrites it).
    char Name[tMLXML::MAXNAME];
    std::snprintf(Name, sizeof(Name), "%s", pTag);
    rXML.SkipBody(Name);
  }
}
