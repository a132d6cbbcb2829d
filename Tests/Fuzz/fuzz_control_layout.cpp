// Fuzz target: the input builds a control tree of at most 64 controls and
// depth 8 over up to four styles made in code (paddings, margins,
// justification, rotation, multi-line, line spacing, ignored contents,
// alternate lines, images), with declared sizes and line heights of any
// 16-bit value, breaks, auto-positioning, scroll modes, states and texts
// (templates with markup and links in the fixture font, or the input's own
// bytes, with or without their terminator inside the text area).  Then a
// refresh, the layout, the link geometry and searches of every control, and
// three frames of drawing every control's text and outline on the recording
// back end.  Afterwards every control and style is released: nothing may be
// read or written out of bounds, every input must end and LeakSanitizer
// finds no claim left behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "Support/FuzzFonts.h"
#include "Support/FuzzInput.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t MAX_CONTROLS = 64;
constexpr int32_t MAX_DEPTH = 8;
constexpr int32_t MAX_STYLES = 4;
constexpr size_t MAX_TEXT = 4000;
const char* const GROUP = "//fuzzlayout";

void Check(bool bCondition, const char* pWhat) {
  if (!bCondition) {
    std::fprintf(stderr, "fuzz_control_layout: %s\n", pWhat);
    std::abort();
  }
}

// Texts with the markup the font module knows: links (one per piece of a
// line), inline images, ignored tags, doubled brackets, unclosed tags.
const char* const TEXTS[] = {
    "",
    "plain words that wrap across lines when the control is narrow",
    "{one/}one{} and {two/}two{} or {three/}three{}",
    "a{b/}c{d/}e{f/}g{h/}i{j/}k{} {long/}a link that runs over several lines of text{}",
    "{{brackets}} [[too]] {#ignored} [skipped] {fuzzicon#} {missing}",
    "{unclosed/}link without an end",
    "line\none\nline two{x/}\nthree{}",
    "{",
    "{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{/}{}",
};

struct tFixture {
  FuzzFonts m_Fonts;
  tFixture() {
    tMLStyle::SetNumFonts(1, 1);
    tMLStyle::LoadFont(0, 0, "fuzzfont", 1.0f, 1.0f, 0.0f);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tMLStyle* pLink = tMLStyle::Find("//Screens/Main/SHyperlink", true);
    if (pLink) {
      pLink->SetPadding(2, 1, 2, 1);
      pLink->SetFontColour(0xFF0000FF, MAXSTATES, tMLStyle::ALL_SETS);
    }
    tQFAssetPool::CreateGroup(GROUP, true);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  }
};

// The control's text buffer: Area bytes holding Text (cut to the area; with
// bTerminate a zero ends it inside the area).
void SetText(tMLBaseControl* pCtrl, const std::string& Text, int32_t Area, bool bTerminate) {
  if (Area < 1) Area = 1;
  const size_t Bytes = offsetof(tMLBaseControl::tData, m_Buffer) + static_cast<size_t>(Area) + 1;
  auto* pData = static_cast<tMLBaseControl::tData*>(
      tXQMem::Claim(static_cast<int32_t>(Bytes), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "fuzz text"));
  Check(pData != nullptr, "no text buffer");
  pData->m_SizeOfText = static_cast<int16_t>(Area);
  pData->m_SizeOfSubText = 0;
  char* pBuffer = reinterpret_cast<char*>(pData) + offsetof(tMLBaseControl::tData, m_Buffer);
  // The block is one byte longer than the area and zero-filled, so even an
  // unterminated area is followed by a zero: the control must not rely on it.
  size_t Copy = Text.size() < static_cast<size_t>(Area) ? Text.size() : static_cast<size_t>(Area);
  if (!bTerminate) {
    std::memset(pBuffer, 'x', static_cast<size_t>(Area));
  } else if (Copy == static_cast<size_t>(Area)) {
    --Copy;
  }
  std::memcpy(pBuffer, Text.data(), Copy);
  if (pCtrl->m_pData) tXQMem::Release(pCtrl->m_pData);
  pCtrl->m_pData = pData;
}

tMLStyle* MakeStyle(FuzzInput& In, int32_t Index) {
  char Name[32];
  std::snprintf(Name, sizeof(Name), "s%d", static_cast<int>(Index));
  const uint8_t Images = In.U8();
  tMLStyle* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Name, (Images & 1) ? "fuzzimg" : "", true, 1, 60);
  p->SetFont(0, 0, MAXSTATES, tMLStyle::ALL_SETS);
  p->SetFontColour(0xFFFFFFFF, MAXSTATES, tMLStyle::ALL_SETS);
  const uint8_t Pad = In.U8();
  // Paddings and margins of any size the style's 16-bit totals hold.
  p->SetPadding(static_cast<int16_t>(Pad & 0x3F), static_cast<int16_t>(In.U8() & 0x3F),
                static_cast<int16_t>(In.U8() & 0x3F), static_cast<int16_t>(In.U8() & 0x3F));
  if (Pad & 0x80) p->SetPadding(static_cast<int16_t>(In.U16() & 0x3FFF));
  if (Pad & 0x40) p->SetMargin(static_cast<int16_t>(In.U8()), 0, static_cast<int16_t>(In.U8()), 0);
  const uint8_t Flags = In.U8();
  p->SetRotation(Flags & 3);
  p->SetMultiLine((Flags & 4) != 0);
  p->SetIgnoreContentsSize((Flags & 8) != 0);
  p->SetAlternateLines((Flags & 16) != 0);
  p->SetAcceptHighlight((Flags & 32) != 0);
  p->SetUseMinHeight((Flags & 64) != 0);
  p->SetAllowCR((Flags & 128) != 0);
  const uint8_t Justify = In.U8();
  p->m_Justification.m_Value = Justify;
  p->SetLineSpacing(static_cast<int16_t>(In.U16()), static_cast<int16_t>(In.U16()));
  p->SetTextFormatting(In.U32() & 0x1FFFF);
  p->SetMinWidth(static_cast<int16_t>(In.U16()));
  p->SetMinHeight(static_cast<int16_t>(In.U16()));
  const uint8_t First = In.U8();
  if (First & 1) {
    p->SetFirstCharColour(0x808080FF, MAXSTATES, tMLStyle::ALL_SETS);
    p->SetFirstCharWidth(First);
  }
  if (Images & 2) p->SetGraphic("fuzzleft,4,6", tMLStyle::IMAGE_LEFT, 1 + (Images >> 4), 10);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  FuzzInput In{pData, Size};
  tQFAssetPool::SetGroup(GROUP);

  std::vector<tMLStyle*> Styles;
  const int32_t NumStyles = 1 + In.U8() % MAX_STYLES;
  for (int32_t i = 0; i < NumStyles; ++i) Styles.push_back(MakeStyle(In, i));

  std::vector<tMLBaseControl*> Ctrls;
  std::vector<int32_t> Depth;
  const int32_t NumCtrls = 1 + In.U8() % MAX_CONTROLS;
  for (int32_t i = 0; i < NumCtrls; ++i) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "c%d", static_cast<int>(i));
    const uint8_t Kind = In.U8();
    tMLStyle* pStyle = (Kind & 0x80) ? nullptr : Styles[static_cast<size_t>(Kind) % Styles.size()];
    tMLBaseControl* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(Name, pStyle, tMLBaseControl::BASE, true);
    int32_t Level = 0;
    if (i > 0) {
      const int32_t Parent = In.U8() % i;
      if (Depth[static_cast<size_t>(Parent)] < MAX_DEPTH) {
        p->AddControlInside(Ctrls[static_cast<size_t>(Parent)]);
        Level = Depth[static_cast<size_t>(Parent)] + 1;
      } else {
        p->AddControlInside(Ctrls[0]);
        Level = 1;
      }
    }
    Ctrls.push_back(p);
    Depth.push_back(Level);

    p->SetWidth(static_cast<int16_t>(In.U16()));
    p->SetHeight(static_cast<int16_t>(In.U16()));
    p->SetLineHeight(static_cast<int16_t>(In.U16()));
    p->SetCurrentWidth(static_cast<int16_t>(In.U16()));
    p->SetCurrentHeight(static_cast<int16_t>(In.U16()));
    const uint8_t Flags = In.U8();
    p->SetBreak(static_cast<tMLBreak>(Flags & 3));
    p->SetAutoPositionChildren((Flags & 4) != 0);
    p->SetScrollH(static_cast<tMLBaseControl::tScrollH>((Flags >> 3) % 5));
    const uint8_t More = In.U8();
    p->SetScrollV((More & 1) != 0, (More & 2) != 0);
    p->SetHideScrollBar((More & 4) != 0);
    p->SetMinWidthIsWidth((More & 8) != 0);
    if (More & 16) p->SetVisible(false);
    p->SetState(static_cast<tMLState>((More >> 5) & 3));
    if (More & 0x80) p->SetCheckedWithoutDS(true);
    p->SetVScrollOffset(static_cast<int16_t>(In.U16()));
    p->m_TotalHeight = static_cast<int16_t>(In.U16());
    p->m_HighlightedLink = static_cast<int8_t>(In.U8());

    const uint8_t TextKind = In.U8();
    if (TextKind & 1) {
      std::string Text;
      int32_t Area;
      if (TextKind & 2) {
        const size_t Length = In.U16() % MAX_TEXT;
        for (size_t c = 0; c < Length && In.More(); ++c) Text.push_back(static_cast<char>(In.U8()));
        Area = static_cast<int32_t>(Text.size()) + 1;
      } else {
        Text = TEXTS[(TextKind >> 2) % (sizeof(TEXTS) / sizeof(TEXTS[0]))];
        Area = static_cast<int32_t>(Text.size()) + 1;
      }
      if (TextKind & 0x80) Area = 1 + In.U8();
      SetText(p, Text, Area, (TextKind & 0x40) == 0);
    }
  }
  tMLBaseControl* pRoot = Ctrls[0];
  const uint32_t Colour = In.U32();
  const int16_t OffsetX = static_cast<int16_t>(In.U16());
  const int16_t OffsetY = static_cast<int16_t>(In.U16());
  const int32_t TextFormat = static_cast<int32_t>(In.U32() & 0xFFFF);

  pRoot->SetTextFromData(true);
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
    Check(p->GetNumLinks() <= p->m_MaxNumLinks, "more links placed than the array holds");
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
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    tMLBaseControl::StartFrame(16);
    pRoot->Draw(nullptr, 255, Colour);
    for (tMLBaseControl* p : Ctrls) {
      tMLBaseControl::m_RenderOffsetX = static_cast<int16_t>(OffsetX + Frame);
      tMLBaseControl::m_RenderOffsetY = OffsetY;
      p->Render(Colour);
      p->CalculateFormatting(Frame == 1, TextFormat, Colour);
      p->DrawBoundary(Colour);
      Check(p->GetNumLinks() <= p->m_MaxNumLinks, "more links drawn than the array holds");
    }
    if (HostGXRecording* pRec = HostGXGetRecording()) pRec->Clear();
  }
  tMLBaseControl::m_RenderOffsetX = 0;
  tMLBaseControl::m_RenderOffsetY = 0;

  // Every control, then every style, with the references they hold.
  for (tMLBaseControl* p : Ctrls) {
    p->Unlink();
    p->m_pChild = nullptr;
  }
  for (tMLBaseControl* p : Ctrls) p->Release();
  for (tMLStyle* p : Styles) p->Release();
  tQFAssetPool::SetGroup(GROUP);
  for (int32_t i = 0; i < NumCtrls; ++i) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "c%d", static_cast<int>(i));
    tMLBaseControl* pLeft = tMLBaseControl::Find(Name, false);
    Check(pLeft == nullptr, "a control survived its release");
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return 0;
}
