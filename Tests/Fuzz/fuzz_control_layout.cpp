// Fuzz target: the input builds a control tree of at most 64 controls and
// depth 8 (the shared builder of Support/FuzzControlTree) over up to four
// styles made in code (paddings, margins,
// justification, rotation, multi-line, line spacing, ignored contents,
// alternate lines, images, transition speeds, and highlight, checked and
// transition animations whose key frames come from the input in any time
// order with any float values), with declared sizes and line heights of any
// 16-bit value, breaks, auto-positioning, scroll modes, states and texts
// (templates with markup and links in the fixture font, or the input's own
// bytes, with or without their terminator inside the text area), and data
// types of every index bound to variables of every kind (integers, floats
// with NaN and infinities, integer and string arrays read at any select
// parameter, strings up to 40,000 bytes, the two invalid addresses).  Then a
// refresh, the layout, a second refresh on new values with the layout again,
// the link geometry and searches of every control, and three frames of a
// fade: the tree drawn, every control's text and outline drawn, and the tree
// wiped in with each fade type, on the recording back end.  Afterwards every
// control, style and animation is released: nothing may be read or written
// out of bounds, every input must end and LeakSanitizer finds no claim left
// behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "Platform/GXHost.h"
#include "QF2D/QF2DTypes.h"
#include "Support/FuzzControlTree.h"
#include "Support/FuzzInput.h"
#include "Support/QuietAsserts.h"

namespace {

QFDEBUG_QUIET_ASSERTS();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static FuzzControlTree s_Tree("//fuzzlayout");
  FuzzInput In{pData, Size};
  s_Tree.Build(In);
  const std::vector<tMLBaseControl*>& Ctrls = s_Tree.m_Ctrls;
  s_Tree.SetValues(In);
  tMLBaseControl* pRoot = s_Tree.Root();
  const uint32_t Colour = In.U32();
  const int16_t OffsetX = static_cast<int16_t>(In.U16());
  const int16_t OffsetY = static_cast<int16_t>(In.U16());
  const int32_t TextFormat = static_cast<int32_t>(In.U32() & 0xFFFF);

  pRoot->SetTextFromData(true);
  pRoot->CalcPositions();
  // New values: the types that changed set their texts and sizes again.
  s_Tree.SetValues(In);
  pRoot->SetTextFromData(In.U8() & 1);
  pRoot->CalcPositions();
  for (tMLBaseControl* p : Ctrls) {
    p->GetMinWidth();
    p->GetMinHeight(p->m_Width);
    const int32_t Links = p->GetNumLinks() < 0 ? -p->GetNumLinks() : p->GetNumLinks();
    for (int32_t Link = -1; Link <= Links + 1; ++Link) {
      tQF2DBox Box;
      p->GetLinkCentreX(Link);
      p->GetLinkCentreY(Link);
      p->GetLinkRect(Link, &Box);
    }
    FuzzControlTree_Check(p->GetNumLinks() <= p->m_MaxNumLinks, "more links placed than the array holds");
    tQF2DBox Box;
    p->GetHighlightRect(&Box);
    p->GetRect(&Box);
    p->SetHighlightedLink(static_cast<int8_t>(In.U8()));
    p->CheckIfLinkNeedsToBeHighlighted();
    p->GetHighlightRect(&Box);
    p->GetScrollThumbCentre();
    p->UpdateScrollBarAtBotFlag();
    p->GetScreenX();
    p->GetScreenY();
    p->FindOverOrClicked(true);
    p->FindChecked(true);
  }
  // A fade starts (1: everything from nothing; 2: the hidden controls
  // only) and runs while the tree is drawn.
  pRoot->InitFade(In.U8() % 3);
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    tMLBaseControl::StartFrame(In.U8());
    pRoot->SetTextFromData(false);
    pRoot->Draw(nullptr, 255, Colour);
    for (tMLBaseControl* p : Ctrls) {
      tMLBaseControl::m_RenderOffsetX = static_cast<int16_t>(OffsetX + Frame);
      tMLBaseControl::m_RenderOffsetY = OffsetY;
      p->Render(Colour);
      p->CalculateFormatting(Frame == 1, TextFormat, Colour);
      p->DrawBoundary(Colour);
      FuzzControlTree_Check(p->GetNumLinks() <= p->m_MaxNumLinks, "more links drawn than the array holds");
    }
    // The tree wiped in with each fade type, over any amount a wipe's
    // clock gives (a little past the end included).
    const float Amount = static_cast<float>(In.U8()) / 200.0f;
    for (int32_t Type = 0; Type <= 4; ++Type) pRoot->Fade(nullptr, Amount, Type);
    tMLBaseControl::EndFrame();
    if (HostGXRecording* pRec = HostGXGetRecording()) pRec->Clear();
  }
  tMLBaseControl::m_RenderOffsetX = 0;
  tMLBaseControl::m_RenderOffsetY = 0;

  tMLBaseControl::m_FadeStartTime = 0;
  tMLBaseControl::m_FadeEnded = false;
  s_Tree.Release();
  return 0;
}
