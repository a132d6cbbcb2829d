/*
 * Builds control trees with exact positions and sizes, so that movement between controls can be
 * checked without a layout pass deciding the geometry. Root makes the current screen on first use,
 * and Button, Box and List create controls through MakeControl, give them a shared style and hand
 * them to Place. SetUp swaps in a recording sound interface, whose log Played counts. TearDown
 * detaches the screen from the controls before the base fixture deletes them.
 */
#include "NavigationFixture.h"

#include <string>

#include "MenuLib/MLHistory.h"
#include "QFFont/QFFont.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

void NavigationFixture::SetUp() {
  MenuUsersFixture::SetUp();
  m_pSavedSnd = tQFSnd::m_pQFSnd;
  tQFSnd::m_pQFSnd = &m_Snd;
  SoundLog().clear();
  MenuStack_Reset();
  m_pLib->SetCurrentUser(0, -1);
  tMLScreen::m_sShortCuts = tMLScreen::tShortCut();
  tMLScreen::m_sPlayedNoMove = false;
  tMLScreen::m_sQuickNaved = false;
  tMLScreen::m_sShortCutOpenMenuNo = 0;
  tMLScreen::m_spCurrentShortCutOpenArea = nullptr;
}

void NavigationFixture::TearDown() {
  // The screen is still null if the test never called Root.
  if (m_pScreen) {
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
      m_pScreen->m_pHighlighted[User] = nullptr;
      m_pScreen->m_pHighlightBeforeMouseOver[User] = nullptr;
      tMLScreen::m_sAutoMove[User] = 0;
      tMLScreen::m_sAutoMove2[User] = 0;
    }
    // The scrolling bar slots and highlights are plain pointers to controls that the base TearDown
    // is about to delete, so they are emptied first.
    for (auto& rLevel : m_pScreen->m_pScrollingBar)
      for (tMLBaseControl*& rBar : rLevel) rBar = nullptr;
    // The root box is in m_Controls and is deleted with the others, so the screen has to let go of
    // it beforehand.
    m_pScreen->SetRoot(nullptr);
  }
  tMLHistory::m_spCurrentScreen = nullptr;
  tMLScreen::m_sShortCuts = tMLScreen::tShortCut();
  tMLScreen::m_spCurrentShortCutOpenArea = nullptr;
  tMLScreen::m_sShortCutOpenMenuNo = 0;
  tMLScreen::m_sQuickNaved = false;
  tMLScreen::m_sPlayedNoMove = false;
  tMenuLib::m_RestrictMovementByQuickNav = false;
  tMenuLib::m_NextPrevMenuViaLeftRight = false;
  tMenuLib::m_DisplayQuickNavShortcut = false;
  MenuStack_Reset();
  // m_Snd is a member of this fixture, so the static pointer must stop referring to it before the
  // fixture goes.
  tQFSnd::m_pQFSnd = m_pSavedSnd;
  MenuUsersFixture::TearDown();
}

tMLBaseControl* NavigationFixture::Root() {
  if (m_pScreen) return m_pScreen->GetRoot();
  // No recording root is requested, because the box made below takes that place.
  m_pScreen = MakeScreen("nav", false);
  tMLHistory::m_spCurrentScreen = m_pScreen;
  tMLBaseControl* pRoot = Box("root", nullptr, 0, 0, 640, 480);
  m_pScreen->SetRoot(pRoot);
  m_pScreen->RemoveUpdate(0xFFFFFFFF);
  return pRoot;
}

tMLStyle* NavigationFixture::Style(const std::string& Name, bool bAccept) {
  // The name alone decides the match: if the style already exists, bAccept is ignored and the
  // first caller's choice stays.
  for (tMLStyle* p : m_Styles)
    if (Name == p->GetName()) return p;
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle(Name.c_str(), "", true, 1, 60);
  pStyle->SetAcceptHighlight(bAccept);
  m_Styles.push_back(pStyle);
  return pStyle;
}

tMLBaseControl* NavigationFixture::Place(tMLBaseControl* pCtrl, int16_t X, int16_t Y, int16_t W, int16_t H,
                                         bool bSameLine) {
  pCtrl->SetPosition(X, Y);
  pCtrl->SetCurrentWidth(W);
  pCtrl->SetCurrentHeight(H);
  // A line height of -1 marks a control that continues the previous sibling's line; otherwise the
  // control starts a line as high as itself.
  pCtrl->m_LineHeight = bSameLine ? -1 : H;
  pCtrl->m_TotalHeight = H;
  return pCtrl;
}

tMLBaseControl* NavigationFixture::Button(const char* pName, tMLBaseControl* pParent, int16_t X, int16_t Y,
                                          int16_t W, int16_t H, bool bSameLine) {
  tMLBaseControl* p = MakeControl(pName, pParent, false, false);
  p->SetStyle(Style("button", true), false);
  return Place(p, X, Y, W, H, bSameLine);
}

tMLBaseControl* NavigationFixture::Box(const char* pName, tMLBaseControl* pParent, int16_t X, int16_t Y, int16_t W,
                                       int16_t H, bool bSameLine) {
  tMLBaseControl* p = MakeControl(pName, pParent, false, false);
  p->SetStyle(Style("box", false), false);
  p->SetAutoPositionChildren(true);
  return Place(p, X, Y, W, H, bSameLine);
}

tMLBaseControl* NavigationFixture::List(const char* pName, tMLBaseControl* pParent, int16_t X, int16_t Y, int16_t W,
                                        int16_t H, int32_t Rows, int16_t RowHeight, int16_t Offset) {
  tMLBaseControl* pList = Box(pName, pParent, X, Y, W, H);
  pList->SetScrollV(false, true);
  for (int32_t i = 0; i < Rows; ++i) {
    // Adding to the end of a deque leaves its existing strings where they are, so pointers from
    // c_str() stay valid, which a growing vector would not ensure for short strings.
    m_LinkTexts.push_back(std::string(pName) + std::to_string(i));
    Button(m_LinkTexts.back().c_str(), pList, 0, static_cast<int16_t>(i * RowHeight), W, RowHeight);
  }
  // Replaces the window height stored by Place with the height of all rows, before the offset is
  // applied. Ten rows of 20 give 200, whatever H is, and row 3 starts at 60. The product has to
  // fit in 16 bits.
  pList->m_TotalHeight = static_cast<int16_t>(Rows * RowHeight);
  pList->SetVScrollOffset(Offset);
  return pList;
}

tMLBaseControl* NavigationFixture::Row(const char* pList, int32_t Index) {
  const std::string Name = std::string(pList) + std::to_string(Index);
  for (tMLBaseControl* p : m_Controls)
    if (Name == p->GetName()) return p;
  return nullptr;
}

void NavigationFixture::Links(tMLBaseControl* pCtrl, const std::vector<std::vector<float>>& Boxes) {
  const int32_t Count = static_cast<int32_t>(Boxes.size());
  // The block is zero-filled, so link fields not assigned below start at zero.
  auto* pLinks = static_cast<tQFFontLink*>(tXQMem::Claim(static_cast<int32_t>(sizeof(tQFFontLink)) * Count,
                                                          XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, __FILE__));
  ASSERT_NE(pLinks, nullptr);
  for (int32_t i = 0; i < Count; ++i) {
    m_LinkTexts.push_back("link" + std::to_string(i));
    pLinks[i].m_pLink = m_LinkTexts.back().c_str();
    // Each entry must hold at least four numbers, as they are read without a size check.
    pLinks[i].m_Box.Set(Boxes[i][0], Boxes[i][1], Boxes[i][2], Boxes[i][3]);
  }
  pCtrl->m_pLinks = pLinks;
  // The count is stored in a signed byte, so a control can be given at most 127 links.
  pCtrl->m_NumLinks = static_cast<int8_t>(Count);
  pCtrl->m_MaxNumLinks = static_cast<uint8_t>(Count);
  pCtrl->m_HighlightedLink = -1;
}

int32_t NavigationFixture::Played(const std::string& Sound) const {
  int32_t Count = 0;
  // The space after the name makes it match whole: "Move" does not count a line starting "Play
  // MoveBack ". Searching from position 0 accepts a match at the start of the line only.
  for (const std::string& rLine : SoundLog())
    if (rLine.rfind("Play " + Sound + " ", 0) == 0) ++Count;
  return Count;
}
