// Fuzz target: menu navigation.  The input builds a control tree of at most
// 64 controls and depth 8 (the shared builder of Support/FuzzControlTree:
// styles, sizes, line structure, scrolling, hidden controls, texts with
// links), then gives each style any shortcut value (also outside the 55),
// action, distance, quick-navigation, mouse-only, allow-highlight, jump-in
// and auto-menu setting and default cursor, and each control allow-drag,
// auto-click, gain-focus, no-jump, default cursor and move settings (all
// 3 bits), a radio group, a select parameter, a scroll offset and a disabled
// state.  The tree becomes the root of the current screen and runs 200
// frames of tMenuLib::Update, with buttons and pointer positions (on and off
// the picture) injected for two controllers bound to menu users 0 and 1, and
// calls of DelayedSetHighlight, CheckHighlight, ResetHighlight,
// MoveToNextQuickNavArea, the keyboard's key codes, CloseMenu, AutoMenu and
// OpenToolTip drawn from the input.  Every run must end, each
// user's highlight must be null or a control of the tree, nothing may be
// read or written out of bounds and LeakSanitizer must find no claim left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Platform/KPAD.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCursor/QFCursor.h"
#include "Support/FuzzControlTree.h"
#include "Support/FuzzInput.h"
#include "Support/InputFixture.h"
#include "Support/QuietAsserts.h"
#include "XQMem/XQMem.h"

namespace {

QFDEBUG_QUIET_ASSERTS();

constexpr int32_t FRAMES = 200;
constexpr int32_t CHANNELS = 2;
// The remote's buttons the frames press: the directions, A, B, 1, 2, minus,
// plus and home.
constexpr uint32_t BUTTONS = KPAD_BUTTON_LEFT | KPAD_BUTTON_RIGHT | KPAD_BUTTON_UP | KPAD_BUTTON_DOWN |
                             KPAD_BUTTON_A | KPAD_BUTTON_B | KPAD_BUTTON_1 | KPAD_BUTTON_2 | KPAD_BUTTON_MINUS |
                             KPAD_BUTTON_PLUS | KPAD_BUTTON_HOME;

struct tFixture {
  FuzzControlTree m_Tree{"//MenuLib/Main/fuzznav"};
  InputFixture m_Input;
  tQFCursorI m_Cursors[CHANNELS];
  tMLScreen* m_pScreen = nullptr;
  tFixture() {
    tQFCursor::SetCursor(&m_Cursors[0], false);
    tMenuLib* pLib = tMenuLib::Get();
    pLib->Initialise(nullptr, false);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    m_pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("fuzznav", false, true);
    FuzzControlTree_Check(m_pScreen != nullptr, "no screen");
    for (int32_t c = 0; c < CHANNELS; ++c) {
      m_Input.Connect(c);
      m_Cursors[c].SetUser(c);
    }
    m_Input.Poll();
  }
};

bool Anything(const tMLBaseControl*, const void*) { return true; }

// Forgets every pointer the screens' shared state and the library keep to
// the tree that is about to go.
void ForgetTree(tMLScreen* pScreen) {
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    pScreen->m_pHighlighted[User] = nullptr;
    pScreen->m_pHighlightBeforeMouseOver[User] = nullptr;
    tMLScreen::m_spSelectDown[User] = nullptr;
    tMLScreen::m_spNewHighlight[User] = nullptr;
    tMLScreen::m_sAutoMove[User] = 0;
    tMLScreen::m_sAutoMove2[User] = 0;
  }
  for (auto& rLevel : pScreen->m_pScrollingBar)
    for (tMLBaseControl*& rBar : rLevel) rBar = nullptr;
  pScreen->m_pLastAutoClick = nullptr;
  pScreen->m_OldHighlight.ForgetParents(Anything, nullptr);
  tMLScreen::m_sDelayedHighlights = 0;
  tMLScreen::m_spCurrentShortCutOpenArea = nullptr;
  tMLScreen::m_sShortCutOpenMenuNo = 0;
  tMLScreen::m_sShortCuts = tMLScreen::tShortCut();
  tMLScreen::m_spLastToolTip = nullptr;
  tMLScreen::m_sReleaseSoundStyle = nullptr;
  pScreen->SetRoot(nullptr);
  tMenuLib::Get()->ResetUsers();
}

tMLBaseControl* PickControl(FuzzInput& In, const std::vector<tMLBaseControl*>& rCtrls) {
  const uint8_t Index = In.U8();
  return Index < rCtrls.size() ? rCtrls[Index] : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  FuzzControlTree& rTree = s_Fixture.m_Tree;
  tMLScreen* pScreen = s_Fixture.m_pScreen;
  tMenuLib* pLib = tMenuLib::Get();
  FuzzInput In{pData, Size};
  rTree.Build(In);

  // The navigation settings of the styles and controls.
  for (tMLStyle* p : rTree.m_Styles) {
    p->SetShortCut(In.U8());
    p->SetShortCutAction(In.U8() % 10);
    p->SetShortCutDistance(static_cast<int8_t>(In.U8()));
    const uint8_t Flags = In.U8();
    p->SetQuickNavDefault((Flags & 1) != 0);
    p->SetMouseOnly((Flags & 2) != 0);
    p->SetAcceptHighlight((Flags & 4) != 0);
    p->SetJumpInWithoutScroll((Flags & 8) != 0);
    p->SetAllowAutoMenu((Flags & 16) != 0);
    p->SetDefaultCursor(Flags >> 5);
  }
  for (tMLBaseControl* p : rTree.m_Ctrls) {
    const uint8_t Flags = In.U8();
    p->SetAllowDrag((Flags & 1) != 0);
    p->SetAutoClick((Flags & 2) != 0);
    p->SetGainFocus((Flags & 4) != 0);
    p->SetNoScrollJumpTopBot((Flags & 8) != 0);
    if (Flags & 16) p->SetState(DISABLED);
    const uint8_t Bits = In.U8();
    p->SetDefaultCursor(Bits & 7);
    p->SetMove(static_cast<tMLBaseControl::tDir>((Bits >> 3) & 7));
    p->SetRadioGroup(Bits >> 6);
    p->SetSelectFnParam(static_cast<int8_t>(In.U8()));
  }
  rTree.SetValues(In);
  tMLBaseControl* pRoot = rTree.Root();
  pRoot->SetTextFromData(true);
  pRoot->CalcPositions();
  for (tMLBaseControl* p : rTree.m_Ctrls) p->SetVScrollOffset(static_cast<int16_t>(In.U16() % 1024));

  // The tree is the current screen, with two controllers bound.
  pScreen->SetRoot(pRoot);
  pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  tMLHistory::m_spCurrentScreen = pScreen;
  pLib->SetIgnoreInput(false);
  for (int32_t User = 0; User < CHANNELS; ++User) {
    pLib->SetCurrentUser(User, User);
    pLib->SetAllowedUserMask(User, 0xFFFFFFFFu);
    pLib->SetCursor(User, &s_Fixture.m_Cursors[User]);
  }

  for (int32_t Frame = 0; Frame < FRAMES; ++Frame) {
    for (int32_t Channel = 0; Channel < CHANNELS; ++Channel) {
      KPADStatus k = InputFixture::Resting();
      k.hold = In.U16() & BUTTONS;
      // -1.25 ... 1.25: on the picture and off it.
      k.pos = {static_cast<float>(In.U8()) / 102.0f - 1.25f, static_cast<float>(In.U8()) / 102.0f - 1.25f};
      k.dpd_valid_fg = (In.U8() & 3) != 0 ? 1 : 0;
      HostKPADInject(Channel, &k, 1);
    }
    s_Fixture.m_Input.Poll();
    const uint8_t Call = In.U8();
    const int32_t User = static_cast<int32_t>(In.U8() % 4) - 1;
    switch (Call % 8) {
      case 0:
        tMLScreen::DelayedSetHighlight(User < 0 ? 0 : User, PickControl(In, rTree.m_Ctrls),
                                       static_cast<int8_t>(In.U8()));
        break;
      case 1:
        if (tMLBaseControl* p = PickControl(In, rTree.m_Ctrls))
          pScreen->CheckHighlight(User, p, PickControl(In, rTree.m_Ctrls));
        break;
      case 2:
#if ORBIAN_RELEASE_BUILD
        pScreen->ResetHighlight(User, HIGHLIGHTCHANGE_RESETHIGHLIGHT);
#else
        pScreen->ResetHighlight(User);
#endif
        break;
      case 3: tMLScreen::MoveToNextQuickNavArea(User < 0 ? 0 : User, In.U8(), static_cast<int8_t>(In.U8())); break;
      // Without a keyboard open any key code writes nothing.
      case 4: tMLKeyboard::Unicode(static_cast<int32_t>(In.U32())); break;
      case 5: tMLScreen::CloseMenu((In.U8() & 1) != 0, (In.U8() & 1) != 0, static_cast<int32_t>(In.U8()), false); break;
      case 6:
        tMLScreen::AutoMenu(User < 0 ? 0 : User, PickControl(In, rTree.m_Ctrls), (In.U8() & 1) ? 1 : -1,
                            (In.U8() & 1) != 0, nullptr);
        break;
      case 7:
        if (tMLBaseControl* p = PickControl(In, rTree.m_Ctrls)) tMLScreen::OpenToolTip(p);
        break;
      default: break;
    }
    FuzzControlTree_Check(tMLScreen::GetNumMenusOpen() >= 0 && tMLScreen::GetNumMenusOpen() <= tMLScreen::MAXMENUS,
                          "the menu stack outside 0-10");
    pLib->Update(16.667f);
    for (int32_t u = 0; u < tMenuLib::MAXUSERS; ++u) {
      const tMLBaseControl* pHigh = pScreen->GetHighlighted(u);
      FuzzControlTree_Check(!pHigh || pRoot->IsSelfOrInside(pHigh), "a highlight outside the screen's tree");
    }
  }

  for (int32_t User = 0; User < CHANNELS; ++User) pLib->SetCursor(User, nullptr);
  tMLHistory::m_spCurrentScreen = nullptr;
  ForgetTree(pScreen);
  tMLBaseControl::m_FadeStartTime = 0;
  tMLBaseControl::m_FadeEnded = false;
  rTree.Release();
  return 0;
}
