// The description elements of the 3D control: "control3" and the "trigger"
// elements inside one.
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "MenuLib/MLControl3.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFLocator.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {

bool IsTrue(const char* p) { return p && strcasecmp(p, "true") == 0; }

// Count numbers of the text separated by commas, each read by Scan; false
// unless all of them read.
template <class T, class tScan>
bool ReadList(const char* pText, T* pOut, int32_t Count, tScan Scan) {
  const char* p = pText;
  for (int32_t i = 0; i < Count; ++i) {
    if (!Scan(&p, &pOut[i])) return false;
    if (i + 1 < Count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return true;
}

// A float of the text; 0 when it does not read or is not finite.
float ReadFloat(const char* pText) {
  float f = 0.0f;
  if (!tMLXML::ScanFloat(&pText, &f) || !std::isfinite(f)) return 0.0f;
  return f;
}

}  // namespace

tMLBaseControl* tMLControl3::ParseXML(tMLXML* pXML, char*, tMLBaseControl* pParent) {
  const char* pId = pXML->FindAttribute("Id");
  const char* pStyleName = pXML->FindAttribute("Style");
  if (!pId) {
    QFFAILF("7;<Control3> tag must contain an id attribute on line %d of %s", pXML->GetLineNumber(), pXML->GetPath());
    return pParent;
  }
  if (!pStyleName) {
    QFFAILF("7;<Control3> tag '%s' must contain a style attribute on line %d of %s", pId, pXML->GetLineNumber(),
            pXML->GetPath());
    return pParent;
  }
  tMLStyle* pStyle = tMLStyle::Find(pStyleName, false);
  if (!pStyle) {
    QFFAILF("7;Style '%s' not found for Control3 '%s' on line %d of %s", pStyleName, pId, pXML->GetLineNumber(),
            pXML->GetPath());
    pStyle = pXML->GetPlaceHolderStyle(pStyleName);
  }

  tMLControl3* pCtrl = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(pId, false)) {
    // The control's group keeps it; the search's reference goes back.
    pFound->DecRef();
    pCtrl = Cast(pFound);
    if (pCtrl) {
      pCtrl->tMLBaseControl::Init(pStyle);
    } else {
      // A control of another kind keeps its name: a new 3D control is made
      // under it, as for any duplicate control.
      QFFAILF("7;Control '%s' already exists but is not a Control3 at line %d of %s", pFound->GetName(),
              pXML->GetLineNumber(), pXML->GetPath());
    }
  }
  if (!pCtrl) pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3(pId, pStyle);
  if (pStyle) pStyle->DecRef();
  if (!pCtrl) return pParent;

  pXML->ParseDefaultAttributes(pCtrl, pParent);

  if (const char* p = pXML->FindAttribute("RenderFn")) {
    tMLRenderFunc* pFn = tMLRenderFunc::Find(p);
    if (!pFn) {
      QFFAILF("5;render function '%s' is not defined but called at line %d of %s", p, pXML->GetLineNumber(),
              pXML->GetPath());
      pFn = tMLRenderFunc::FindOrCreate(p);
    }
    if (pFn) pFn->DecRef();
    pCtrl->SetRenderFn(pFn);
  }
  if (pXML->FindAttribute("IncludeLights")) pCtrl->SetIncludeLights(true);
  for (int32_t v = 0; v < VAR_MAX; ++v)
    if (const char* p = pXML->FindAttribute(XMLTags[v])) pCtrl->SetControl3Variable(static_cast<tVarName>(v), p);
  if (const char* p = pXML->FindAttribute("Z")) {
    if (tQFLocator* pLocator = pCtrl->GetLocator())
      pLocator->SetPosition(pCtrl->GetRelativeX(), pCtrl->GetRelativeY(), ReadFloat(p));
  }
  if (const char* p = pXML->FindAttribute("Rotate")) {
    int32_t Angles[3];
    if (ReadList(p, Angles, 3, tMLXML::ScanSInt32))
      if (tQFLocator* pLocator = pCtrl->GetLocator()) pLocator->SetEulerAngles(Angles[0], Angles[1], Angles[2]);
  }
  if (const char* p = pXML->FindAttribute("Scale")) {
    float Sizes[3];
    if (ReadList(p, Sizes, 3, tMLXML::ScanFloat)) {
      for (float& f : Sizes)
        if (!std::isfinite(f)) f = 0.0f;
      pCtrl->SetInternalSize(Sizes[0], Sizes[1], Sizes[2]);
    }
  }
  if (const char* p = pXML->FindAttribute("Depth")) pCtrl->m_InitialDepth = ReadFloat(p);
  if (const char* p = pXML->FindAttribute("ScreenSpace")) pCtrl->SetScreenSpace(IsTrue(p));
  if (const char* p = pXML->FindAttribute("ResizeToFullScreen")) pCtrl->SetResizeToFullScreen(IsTrue(p));
  if (const char* p = pXML->FindAttribute("SeperateWorldPlot")) pCtrl->SetDoSeperateWorldPlot(IsTrue(p));
  if (const char* p = pXML->FindAttribute("Node")) {
    if (strcasecmp(p, "Anim") == 0)
      pCtrl->SetControl3Node(NODE_ANIM);
    else if (strcasecmp(p, "World") == 0)
      pCtrl->SetControl3Node(NODE_WORLD);
  }
  pCtrl->ReleaseAnims();
  return pCtrl;
}

void tMLControl3::ParseTriggerTag(tMLXML* pXML, char*, tMLBaseControl* pControl3) {
  tMLControl3* pCtrl = Cast(pControl3);
  if (!pCtrl) return;
  const char* pId = pXML->FindAttribute("Id");
  const char* pAnim = pXML->FindAttribute("Anim");
  if (!pId || !pAnim) {
    QFFAILF("7;<Trigger> tag must contain Id and Anim attributes on line %d of %s", pXML->GetLineNumber(),
            pXML->GetPath());
  }
  tTrigger* pTrigger = pCtrl->AddTrigger(pAnim, pId);
  if (!pTrigger) return;
  if (pAnim && !pTrigger->m_pAnimGroups)
    QFFAILF("7;Trigger animation '%s' not found on line %d of %s (saving this screen in the editor would lose it)",
            pAnim, pXML->GetLineNumber(), pXML->GetPath());
  if (IsTrue(pXML->FindAttribute("Models"))) pTrigger->SetAnimateModels(true);
  if (const char* p = pXML->FindAttribute("Var")) pTrigger->SetVariable(p);
  if (const char* p = pXML->FindAttribute("States")) pTrigger->SetStates(p);
  if (const char* p = pXML->FindAttribute("SelectParam")) {
    int32_t Value = 0;
    const char* q = p;
    const bool Read = p[0] && p[1] == 'x' ? tMLXML::ScanHex(&q, &Value) : tMLXML::ScanSInt32(&q, &Value);
    pTrigger->SetSelectFnParam(Read ? Value : 0);
  }
  if (const char* p = pXML->FindAttribute("BlendDuration")) {
    const float f = ReadFloat(p);
    // Truncated toward zero, saturated to the long's range.
    const int32_t Duration = f >= 2147483520.0f ? INT32_MAX : (f <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(f));
    pTrigger->SetBlendDuration(Duration);
  }
  if (const char* p = pXML->FindAttribute("BlendType")) pTrigger->SetBlendType(static_cast<uint32_t>(tMLXML::ToSInt32(p)));
  pTrigger->SetStartFrame(0.0f);
  if (const char* p = pXML->FindAttribute("StartFrame")) pTrigger->SetStartFrame(ReadFloat(p));
}
