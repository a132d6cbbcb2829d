/*
 * Runs a horizontal wall of gallery pictures that scrolls by stick, by highlight or by itself when
 * left idle, and keeps a sliding window of loaded items rather than the whole gallery.
 * SetGalleryImages picks the pictures and lays out the first few; after that, Update moves the
 * view centre, extends the window by one item on the travel side, gives a loaded item its menu
 * control and places camera and controls. Wall positions are in SPACING steps, while the
 * per-picture flags are indexed by gallery index and so outlive the items. Release turns removal
 * marks into real untagging, so it has to run while the gallery is still valid.
 */
#include "FE/FEMainGallery.h"

#include <cmath>
#include <cstring>

#include "Cursor/Cursor.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "Screen/Gallery.h"
#include "Screen/ScreenUtil.h"
#include "Util/Units.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

namespace {

tCursor* MainCursor() { return GetUserCursor(0); }

// A count of zero or less still claims one byte, so a null pointer keeps its meaning of "no
// array". The zero fill makes each flag start as not set.
uint8_t* ClaimBytes(int32_t Count) {
  return static_cast<uint8_t*>(
      tXQMem::Claim(Count > 0 ? Count : 1, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "FEMainGallery.cpp"));
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void FreeBytes(uint8_t*& rpBytes) {
  if (rpBytes) tXQMem::Release(rpBytes);
  rpBytes = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------
void tFEMainGalleryItem::Update(uint32_t Time) {
  // Once the item has its menu control, the base update is skipped.
  if (m_pControl) return;
  tFEMediaItem::Update(Time);
}

// Creates the icon on first use, as an addition to the item's own control, then sets its state
// through the icon's child control. An item without a control gets no icon here; AddOneCopy calls
// this again when the control is made, so the mark still shows up.
void tFEMainGalleryItem::AddImageIconMLControlAndUpdate(bool bShowRemoveIcon) {
  tFEMainGallery* pGallery = static_cast<tFEMainGallery*>(GetGallery());
  tMLBaseControl* pTemplate = pGallery ? pGallery->GetTemplateImageIconControl() : nullptr;
  if (!pTemplate) {
    QFFAIL("5;No template - can't add ML control for image icon");
    return;
  }
  if (m_pControl && !m_pImageIconControl) AddImageIconMLControl(m_pControl, pTemplate, nullptr);
  if (!m_pImageIconControl) return;
  tMLBaseControl* pChild = m_pImageIconControl->GetChild();
  if (!pChild) {
    QFFAIL("5;No child control for bin icon");
    return;
  }
  pChild->SetChecked(bShowRemoveIcon ? "true" : "false");
}

// ---------------------------------------------------------------------------
// The wall
// ---------------------------------------------------------------------------
tFEMainGallery::tFEMainGallery()
    : m_LastInputTime(0),
      m_fPlaneVelX(0.0f),
      m_fCentrePosX(0.0f),
      m_fSurfaceOffsetX(0.0f),
      m_bScrollingVirtualSurface(false),
      m_bSlideShow(false),
      m_bSelectionMode(false),
      m_bFirstGalleryImageRemove(true),
      m_bMovingViewToSelection(false),
      m_bLastMoveDirRight(true),
      m_fViewInterpPos(0.0f),
      m_fViewInterpStart(0.0f),
      m_fViewInterpEnd(0.0f),
      m_pGallery(nullptr),
      m_NumImagesToView(0),
      m_FilterSeries(-1),
      m_pGalleryControlsAdded(nullptr),
      m_pGalleryRemove(nullptr),
      m_pItemRemoveFn(nullptr),
      m_pTemplateIconControl(nullptr),
      m_pCentreItem(nullptr),
      m_pHighlightedCtrl(nullptr) {}

// The qualified call names this class's own Release, which is the one that runs during destruction
// in any case.
tFEMainGallery::~tFEMainGallery() { tFEMainGallery::Release(); }

tFEMediaItem* tFEMainGallery::CreateMediaItem() {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tFEMainGalleryItem;
}

void tFEMainGallery::Initialise() {
  tFEGallery::Initialise();
  // Idle time is counted from here, so the slide show can't start straight after opening.
  m_LastInputTime = QFSys_GetTime();
  m_bSlideShow = false;
  m_fCentrePosX = 0.0f;
  m_fPlaneVelX = 0.0f;
  m_bFirstGalleryImageRemove = true;
  m_pHighlightedCtrl = nullptr;
  m_pCentreItem = nullptr;
  m_bMovingViewToSelection = false;
  m_bLastMoveDirRight = true;
}

void tFEMainGallery::InitTemplates() {
  tFEGallery::InitTemplates();
  m_pTemplateIconControl = tMLBaseControl::Find("//menulib/main/gallery/bin", false);
  if (!m_pTemplateIconControl) {
    QFFAILF("5;Failed to find container control for bin template (\"%s\")", "//menulib/main/gallery");
    return;
  }
  // The reference is given back at once and the pointer is kept as a borrowed one, which is why
  // Release merely clears it.
  m_pTemplateIconControl->DecRef();
  // The template itself stays hidden; items show icons built from it.
  m_pTemplateIconControl->SetVisible("false");
}

void tFEMainGallery::Release() {
  // This must come first: it needs the gallery pointer, the selection mode and the removal flags,
  // and the lines below clear or free two of them.
  UntagImagesMarkedForRemoval();
  m_pTemplateIconControl = nullptr;
  m_pGallery = nullptr;
  m_NumImagesToView = 0;
  m_pCentreItem = nullptr;
  m_pHighlightedCtrl = nullptr;
  FreeBytes(m_pGalleryControlsAdded);
  FreeBytes(m_pGalleryRemove);
  tFEGallery::Release();
}

// --- The walk over the visible pictures, newest first ---
int32_t tFEMainGallery::GetFirstGalleryIndex() const {
  // Starts one past the last entry, so the step down lands on the last visible one. With 5
  // untagged-free entries the walk starts from 5 and returns 4; an empty gallery gives -1.
  return m_pGallery ? GetNextGalleryIndex(m_pGallery->GetImageCount(false)) : -1;
}

// "Next" means a lower gallery index and a place further right on the wall. Returns -1 when the
// walk runs out; index 0 therefore ends it in both modes.
int32_t tFEMainGallery::GetNextGalleryIndex(int32_t Index) const {
  if (Index < 0) {
    QFFAIL("6;Invalid index");
    return -1;
  }
  if (!m_pGallery) return -1;
  // Selection mode shows each entry, tagged or not, and ignores the series filter.
  if (m_bSelectionMode) return Index - 1;
  for (int32_t j = Index - 1; j >= 0; --j) {
    const tGallery::tGalleryItem* pEntry = m_pGallery->GetImage(j);
    // Outside selection mode a picture must be tagged, and a negative filter accepts any series.
    // This test must match the one in GetPrevGalleryIndex, or scrolling back would bring up
    // different pictures from scrolling forward.
    if (pEntry && pEntry->bTagged && (m_FilterSeries < 0 || pEntry->seriesId == m_FilterSeries)) return j;
  }
  return -1;
}

// The mirror of GetNextGalleryIndex: walks to higher indices, which lie further left on the wall,
// and returns -1 past the last entry.
int32_t tFEMainGallery::GetPrevGalleryIndex(int32_t Index) const {
  if (!m_pGallery) return -1;
  const int32_t Size = m_pGallery->GetImageCount(false);
  if (m_bSelectionMode) return Index + 1 < Size ? Index + 1 : -1;
  for (int32_t j = Index + 1; j < Size; ++j) {
    const tGallery::tGalleryItem* pEntry = m_pGallery->GetImage(j);
    if (pEntry && pEntry->bTagged && (m_FilterSeries < 0 || pEntry->seriesId == m_FilterSeries)) return j;
  }
  return -1;
}

int32_t tFEMainGallery::GetNumVisibleGalleryItems() const {
  if (!m_pGallery) {
    QFFAIL("6;Gallery pointer");
    return 0;
  }
  if (m_bSelectionMode) return m_pGallery->GetImageCount(false);
  int32_t Count = 0;
  // Counts by walking, so the total agrees with what the index walk will hand out later.
  for (int32_t i = GetFirstGalleryIndex(); i >= 0; i = GetNextGalleryIndex(i)) ++Count;
  return Count;
}

int32_t tFEMainGallery::GetImageIDForGalleryIndex(int32_t Index) const {
  const tGallery::tGalleryItem* pEntry = m_pGallery ? m_pGallery->GetImage(Index) : nullptr;
  return pEntry ? pEntry->imageId : -1;
}

// Gives false for an index out of range and in selection mode, where no removal array is claimed.
bool tFEMainGallery::IsMarkedForRemoval(int32_t GalleryIndex) const {
  return m_pGalleryRemove && m_pGallery && GalleryIndex >= 0 && GalleryIndex < m_pGallery->GetImageCount(false) &&
         m_pGalleryRemove[GalleryIndex] != 0;
}

// Looks up a picture in a gallery that isn't on the wall, by lending it to the member walk for a
// moment. It refuses to run once a gallery is set, because it leaves m_pGallery null afterwards.
int32_t tFEMainGallery::GetFirstImageIDFromGallery(tGallery* pGallery) {
  if (m_pGallery) {
    QFFAIL("6;Current implementation requires m_pGallery");
    return -1;
  }
  if (!pGallery) return -1;
  const bool bMode = m_bSelectionMode;
  m_pGallery = pGallery;
  // Selection mode is forced so that the tags and the series filter play no part; the caller's
  // mode is put back below.
  m_bSelectionMode = true;
  const int32_t First = GetFirstGalleryIndex();
  const int32_t ImageID = First >= 0 ? GetImageIDForGalleryIndex(First) : -1;
  m_pGallery = nullptr;
  m_bSelectionMode = bMode;
  return ImageID;
}

// The position and gallery index are written after the base class has made the item. Adding to the
// end puts it at the right of the wall, adding to the front at the left.
tFEMainGalleryItem* tFEMainGallery::AddImage(int32_t ImageID, float fPosX, int32_t GalleryIndex, bool bAddToEnd) {
  tFEMainGalleryItem* pItem = static_cast<tFEMainGalleryItem*>(tFEMediaItemSet::AddImage(ImageID, bAddToEnd));
  if (!pItem) return nullptr;
  pItem->m_fPosX = fPosX;
  pItem->m_GalleryIndex = GalleryIndex;
  if (IsIdle()) ChangeStateToGalleryScreen();
  return pItem;
}

void tFEMainGallery::SetGalleryImages(tGallery* pGallery, bool bSelectionMode, int32_t FilterSeries) {
  if (!pGallery) {
    QFFAIL("6;NULL image set");
    return;
  }
  m_pGallery = pGallery;
  m_bSelectionMode = bSelectionMode;
  m_FilterSeries = FilterSeries;
  // Mode and filter must be set before this count, since the walk reads both.
  m_NumImagesToView = GetNumVisibleGalleryItems();
  if (m_pGalleryControlsAdded || m_pGalleryRemove) {
    QFFAIL("5;Multiple calls to SetGalleryImages, or Release wasn't called");
    FreeBytes(m_pGalleryControlsAdded);
    FreeBytes(m_pGalleryRemove);
  }
  if (m_NumImagesToView > 0) {
    // The arrays cover the whole gallery and not just the visible pictures, because they are
    // indexed by gallery index. The gallery's image count must therefore not grow while the wall
    // is in use.
    const int32_t Size = pGallery->GetImageCount(false);
    m_pGalleryControlsAdded = ClaimBytes(Size);
    if (!bSelectionMode) m_pGalleryRemove = ClaimBytes(Size);
  }
  // Pictures that don't fit on the real surface use a virtual one: the camera crosses the surface
  // in proportion to the view, and the controls are shifted to match.
  if (s_fSurfaceRightX - s_fSurfaceLeftX < static_cast<float>(m_NumImagesToView) * SPACING) {
    m_fSurfaceOffsetX = 0.0f;
    m_bScrollingVirtualSurface = true;
  } else {
    // Centres a short row around zero. With 5 pictures the offset is -2 * SPACING, so places 0 to
    // 4 end up at -2 to +2 spacings.
    m_fSurfaceOffsetX = -static_cast<float>(m_NumImagesToView - 1) * 0.5f * SPACING;
    m_bScrollingVirtualSurface = false;
  }
  // Up to 8 items are made now; Update adds the others one at a time as the view nears the end of
  // the list.
  const int32_t First = m_NumImagesToView < 8 ? m_NumImagesToView : 8;
  int32_t Index = GetFirstGalleryIndex();
  for (int32_t k = 0; k < First; ++k) {
    if (Index < 0) {
      QFFAIL("6;No tagged image found!");
      break;
    }
    AddImage(GetImageIDForGalleryIndex(Index), static_cast<float>(k) * SPACING, Index, true);
    Index = GetNextGalleryIndex(Index);
  }
  // This start may lie past the end of a short wall. UpdateViewPosition brings it back into range,
  // to 0 for a single picture.
  m_fCentrePosX = 600.0f;
  m_bLastMoveDirRight = true;
}

void tFEMainGallery::CalcMovementSpeed(float* pfSpeedX, float* pfScreenMetres) const {
  tCursor* pCursor = MainCursor();
  const float Height = pCursor ? pCursor->GetCameraHeight() : 1000.0f;
  // Measures how many pixels 100 units take at this camera height; the virtual width divided by
  // that gives the visible width in lengths of 100 units.
  const float Pixels = tUtil::ConvertSizeToPixels(100.0f, Height);
  const float Width = tMenuLib::GetVirtualWidth() > 0.0f ? tMenuLib::GetVirtualWidth() : 640.0f;
  const float ScreenMetres = Pixels > 0.0f ? Width / Pixels : 0.0f;
  if (pfScreenMetres) *pfScreenMetres = ScreenMetres;
  // Moves 40 percent of the way from 500 to half the visible width, so a higher camera scrolls
  // faster. A width of 20 lengths gives a half width of 1000 and a speed of 700; a width of 10
  // gives exactly 500.
  if (pfSpeedX) *pfSpeedX = 500.0f + 0.4f * (0.5f * 100.0f * ScreenMetres - 500.0f);
}

void tFEMainGallery::RefreshInputTime() { m_LastInputTime = QFSys_GetTime(); }

// Applies friction, then the stick or slide show push, then moves and clamps the view centre. The
// result is true for slide show movement too, so Update has to rule that out before treating it as
// steering.
bool tFEMainGallery::UpdateViewPosition(float fSpeedX, uint32_t Time, float fStickX, float fStickY) {
  const float dt = g_fInvFrameTime;
  // g_fInvFrameTime is used as the time step. Friction comes off before the push is added: the
  // slide show push is 0.3 * 7 = 2.1 against a friction of 2.5, so in the opposite order friction
  // would cancel it and the wall would stand still.
  const float Friction = 2.5f * fSpeedX * dt;
  if (m_fPlaneVelX > 0.0f)
    m_fPlaneVelX = m_fPlaneVelX > Friction ? m_fPlaneVelX - Friction : 0.0f;
  else if (m_fPlaneVelX < 0.0f)
    m_fPlaneVelX = -m_fPlaneVelX > Friction ? m_fPlaneVelX + Friction : 0.0f;
  bool bMoved = false;
  // Either axis counts as input and ends the slide show, although only X moves the wall.
  if (std::fabs(fStickX) > 0.15f || std::fabs(fStickY) > 0.15f) {
    m_LastInputTime = Time;
    m_bSlideShow = false;
    bMoved = true;
  } else {
    // The unsigned difference copes with the timer wrapping. The upper bound rejects an input time
    // slightly later than Time, which would otherwise look like a huge idle period.
    if (Time - m_LastInputTime > 10000u && Time - m_LastInputTime < 0x80000000u) m_bSlideShow = true;
    if (m_bSlideShow) {
      fStickX = 0.3f;
      bMoved = true;
    }
  }
  if (bMoved) {
    m_fPlaneVelX += fStickX * 7.0f * fSpeedX * dt;
    if (m_fPlaneVelX > fSpeedX) m_fPlaneVelX = fSpeedX;
    if (m_fPlaneVelX < -fSpeedX) m_fPlaneVelX = -fSpeedX;
  }
  if (std::fabs(m_fPlaneVelX) > 0.01f) m_fCentrePosX += m_fPlaneVelX * dt;
  const float Max = SPACING * static_cast<float>(m_NumImagesToView > 1 ? m_NumImagesToView - 1 : 0);
  // Reaching either end also clears the speed, so none is left over when the player turns back.
  if (m_fCentrePosX <= 0.0f) {
    m_fCentrePosX = 0.0f;
    m_fPlaneVelX = 0.0f;
  } else if (m_fCentrePosX >= Max) {
    m_fCentrePosX = Max;
    m_fPlaneVelX = 0.0f;
  }
  return bMoved;
}

// Starts from wherever the view is now, so a new highlight during a move redirects it without a
// jump. Update does the stepping.
void tFEMainGallery::BeginInterpViewPosition(float fEnd) {
  m_fViewInterpPos = 0.0f;
  m_fViewInterpStart = m_fCentrePosX;
  m_fViewInterpEnd = fEnd;
  m_bMovingViewToSelection = true;
}

// Glides the view to the highlighted picture. The new control isn't stored here:
// m_pHighlightedCtrl still holds the one from the last Update, which the direction test below
// needs as the old position.
void tFEMainGallery::SetControlHighlighted(tMLControl3* pHighlightedCtrl) {
  RefreshInputTime();
  if (m_bSlideShow) {
    m_fPlaneVelX = 0.0f;
    m_bSlideShow = false;
  }
  tFEMainGalleryItem* pItem = static_cast<tFEMainGalleryItem*>(GetGalleryItemFromControl(pHighlightedCtrl));
  if (!pItem) return;
  BeginInterpViewPosition(pItem->m_fPosX);
  if (m_pHighlightedCtrl) {
    tFEMainGalleryItem* pOld = static_cast<tFEMainGalleryItem*>(GetGalleryItemFromControl(m_pHighlightedCtrl));
    if (pOld) m_bLastMoveDirRight = pItem->m_fPosX > pOld->m_fPosX;
  }
}

// Finds the item nearest the view centre, or the shown one in full-screen mode, and counts the
// items on each side of it in list order. It also reports the nearest item that has a control,
// which can be a different one; in full-screen mode that stays null.
tFEMainGalleryItem* tFEMainGallery::GetCentreItem(int32_t* pNumLeft, int32_t* pNumRight,
                                                  tFEMainGalleryItem** ppNearestWithCopy) {
  *pNumLeft = 0;
  *pNumRight = 0;
  *ppNearestWithCopy = nullptr;
  tFEMainGalleryItem* pCentre = nullptr;
  if (GetFullScreenOnly()) {
    pCentre = static_cast<tFEMainGalleryItem*>(m_ShowImageInfo.m_pItem);
    if (!pCentre) {
      QFFAIL("6;GetCentreItem failed to get current image (full-screen mode)");
      return nullptr;
    }
  } else {
    float Best = 0.0f, BestCopy = 0.0f;
    for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) {
      tFEMainGalleryItem* pItem = static_cast<tFEMainGalleryItem*>(p);
      const float d = std::fabs(pItem->m_fPosX - m_fCentrePosX);
      // The strict comparison lets the earlier item win a tie.
      if (!pCentre || d < Best) {
        pCentre = pItem;
        Best = d;
      }
      if (pItem->GetControl() && (!*ppNearestWithCopy || d < BestCopy)) {
        *ppNearestWithCopy = pItem;
        BestCopy = d;
      }
    }
    if (!pCentre) return nullptr;
  }
  int32_t Index = 0;
  bool bFound = false;
  for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p), ++Index) {
    if (p == pCentre) {
      bFound = true;
      break;
    }
  }
  if (!bFound) {
    QFFAIL("6;GetCentreItem failed to find current image in image set (full-screen mode)");
    return nullptr;
  }
  *pNumLeft = Index;
  *pNumRight = GetItemCount() - Index - 1;
  QFASSERT(*pNumRight >= 0, "Num items to right is suspect");
  if (*pNumRight < 0) *pNumRight = 0;
  return pCentre;
}

tFEMainGalleryItem* tFEMainGallery::GetHighlightedItem() {
  if (GetFullScreenOnly() || IsViewingImage()) return static_cast<tFEMainGalleryItem*>(m_ShowImageInfo.m_pItem);
  return static_cast<tFEMainGalleryItem*>(GetGalleryItemFromControl(m_pHighlightedCtrl));
}

void tFEMainGallery::Update() {
  tCursor* pCursor = MainCursor();
  if (pCursor && pCursor->IsDebugCamera()) return;
  tFEGallery::Update();
  // In full-screen-only mode nothing else happens until the first item has loaded and can be
  // shown.
  if (GetFullScreenOnly() && !IsViewingImage()) {
    tFEMainGalleryItem* pFirst = static_cast<tFEMainGalleryItem*>(GetFirstItem());
    if (pFirst && pFirst->IsLoaded()) {
      ShowImageFullScreen(pFirst);
      m_fCentrePosX = pFirst->m_fPosX;
    }
    if (!IsViewingImage()) return;
  }
  if (m_NumImagesToView <= 0) return;
  float SpeedX = 0.0f, ScreenMetres = 0.0f;
  if (!GetFullScreenOnly()) CalcMovementSpeed(&SpeedX, &ScreenMetres);
  const bool bFullScreen = m_ShowImageInfo.m_RenderImage.IsShowingFullScreen();
  bool bSteered = false;
  if (!bFullScreen) {
    if (m_bMovingViewToSelection) {
      // The glide counts as input, so the slide show can't begin in the middle of it. The stick is
      // not read until the glide ends.
      RefreshInputTime();
      // Progress runs from 0 to 1 at twice the time step: a step of 0.02 adds 0.04, so the glide
      // takes 25 updates.
      m_fViewInterpPos += 2.0f * g_fInvFrameTime;
      if (m_fViewInterpPos >= 1.0f) {
        m_fCentrePosX = m_fViewInterpEnd;
        m_bMovingViewToSelection = false;
      } else {
        m_fCentrePosX = m_fViewInterpStart + tUtil::EaseInOut(m_fViewInterpPos) * (m_fViewInterpEnd - m_fViewInterpStart);
      }
    } else {
      const pvector2d Stick = pCursor ? pCursor->GetStick() : pvector2d();
      // Only real stick movement may pull the highlight along; the slide show leaves it where it
      // is.
      bSteered = UpdateViewPosition(SpeedX, QFSys_GetTime(), Stick.X, Stick.Y) && !m_bSlideShow;
    }
  }
  int32_t NumLeft = 0, NumRight = 0;
  tFEMainGalleryItem* pNearest = nullptr;
  m_pCentreItem = GetCentreItem(&NumLeft, &NumRight, &pNearest);
  if (!m_pCentreItem) return;
  // Read afresh from the screen on each pass, since the control held from before may be gone or no
  // longer highlighted.
  m_pHighlightedCtrl = nullptr;
  tMLBaseControl* pParent = GetParentControl();
  tMLScreen* pScreen = pParent ? pParent->GetScreen() : nullptr;
  if (pNearest && pNearest->GetControl() && pScreen) {
    if (bSteered && pScreen->GetHighlighted(0) != pNearest->GetControl())
      pScreen->SetHighlight(0, HIGHLIGHTCHANGE_SHORTCUT, pNearest->GetControl(), 0, false);
    tMLBaseControl* pHigh = pScreen->GetHighlighted(0);
    if (pHigh && pHigh->GetCtrlType() == tMLBaseControl::CONTROL3) m_pHighlightedCtrl = static_cast<tMLControl3*>(pHigh);
  }
  bool bRight;
  // Direction decides which end of the list grows. In full screen it follows the last transition,
  // otherwise the current speed, and when at rest the last known direction.
  if (bFullScreen)
    bRight = m_ShowImageInfo.m_RenderImage.GetLatestTransitionDir() == tFERenderImage::TRANSITION_FROM_RIGHT;
  else if (std::fabs(m_fPlaneVelX) > 0.01f)
    bRight = m_fPlaneVelX > 0.0f;
  else
    bRight = m_bLastMoveDirRight;
  m_bLastMoveDirRight = bRight;
  tFEMainGalleryItem* pEnd =
      static_cast<tFEMainGalleryItem*>(bRight ? GetPrevItem(&m_Items) : GetFirstItem());
  if (bRight) {
    // The last item.
    pEnd = nullptr;
    // Walks to the rightmost item, whose gallery index and position the new one continues from.
    for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) pEnd = static_cast<tFEMainGalleryItem*>(p);
  }
  if (pEnd) {
    const int32_t Next = bRight ? GetNextGalleryIndex(pEnd->m_GalleryIndex) : GetPrevGalleryIndex(pEnd->m_GalleryIndex);
    const int32_t Counted = bRight ? NumRight : NumLeft;
    // Keeps up to 5 items ready on the travel side, adding at most one per update to spread the
    // loading.
    if (Next >= 0 && Counted < 5) {
      if (GetItemCount() >= MAX_ITEMS) {
        tFEMainGalleryItem* pDrop = static_cast<tFEMainGalleryItem*>(bRight ? GetFirstItem() : nullptr);
        if (!bRight)
          for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) pDrop = static_cast<tFEMainGalleryItem*>(p);
        // At the limit, the item at the far end makes room, unless it is the one being shown full
        // screen.
        if (pDrop && pDrop != m_ShowImageInfo.m_pItem) {
          // The callback runs while the item still exists. The local and member pointers to it are
          // cleared before the release so that nothing below uses them.
          if (m_pItemRemoveFn) m_pItemRemoveFn(pDrop);
          if (pDrop == m_pCentreItem) m_pCentreItem = nullptr;
          if (pDrop == pNearest) pNearest = nullptr;
          ReleaseItem(pDrop);
        }
      }
      // The position is taken from the end item, not from an index, so spacing stays even after
      // items at the other end have been dropped.
      AddImage(GetImageIDForGalleryIndex(Next), pEnd->m_fPosX + (bRight ? SPACING : -SPACING), Next, bRight);
    }
  }
  if (!GetFullScreenOnly()) AddOneCopy(pNearest, bRight, ScreenMetres);
  if (!IsViewingImage()) {
    UpdateCameraPosition();
    UpdateControlPositions();
  }
}

// Gives at most one item its menu control per call. It walks from the nearest item with a control
// in the travel direction to the first without one, so the row of controls grows outwards without
// gaps; with no starting item it tries the first in the list.
void tFEMainGallery::AddOneCopy(tFEMainGalleryItem* pNearest, bool bRight, float fScreenMetres) {
  tFEMainGalleryItem* pCandidate = nullptr;
  tFEMainGalleryItem* pNeighbour = nullptr;
  if (!pNearest) {
    pCandidate = static_cast<tFEMainGalleryItem*>(GetFirstItem());
  } else {
    for (tFEMediaItem* p = pNearest; p; p = bRight ? GetNextItem(p) : GetPrevItem(p)) {
      tFEMainGalleryItem* pItem = static_cast<tFEMainGalleryItem*>(p);
      if (pItem->GetControl()) {
        pNeighbour = pItem;
        continue;
      }
      pCandidate = pItem;
      break;
    }
  }
  if (!pCandidate || !pCandidate->IsLoaded() || !m_pGallery) return;
  const int32_t Index = pCandidate->m_GalleryIndex;
  if (Index < 0 || Index >= m_pGallery->GetImageCount(false)) {
    QFFAIL("6;Invalid gallery index");
    return;
  }
  const float d = std::fabs(pCandidate->m_fPosX - m_fCentrePosX);
  // Half the visible width in wall units.
  const float Reach = 0.5f * 100.0f * fScreenMetres;
  const bool bHadCopy = m_pGalleryControlsAdded && m_pGalleryControlsAdded[Index];
  // A first control appears once the picture is well inside the view, a repeated one before it
  // comes into sight. With a half width of 1000 the limits are 550 and 1200.
  if (bHadCopy ? d >= 1.2f * Reach : d >= 0.55f * Reach) return;
  tDBImageAspectRatio Ratio = DB_ASPECT_RATIO_UNSET;
  tMLControl3* pTemplate = GetTemplateControl(pCandidate, &Ratio);
  if (!pTemplate) return;
  pCandidate->AddMLControl(GetParentControl(), pTemplate, Ratio, GetControlSelectFn(), "../gallery/",
                           pNeighbour ? pNeighbour->GetControl() : nullptr, !bRight);
  if (!pCandidate->GetControl()) return;
  if (bHadCopy) {
    // A picture that had a control before gets its transition set outright; a first one keeps what
    // AddMLControl gave it.
    pCandidate->GetControl()->SetTransition(255);
  } else if (m_pGalleryControlsAdded) {
    m_pGalleryControlsAdded[Index] = 1;
  }
  // The mark is stored by gallery index, so a picture that scrolled away and came back shows its
  // bin state again.
  if (m_pGalleryRemove) pCandidate->AddImageIconMLControlAndUpdate(m_pGalleryRemove[Index] != 0);
}

// Turns the view centre into a camera X. On a virtual surface it maps the wall's length onto the
// real one: with 21 pictures and the view at 5 * SPACING, the camera stands a quarter of the way
// from left to right. A single picture would use the middle.
float tFEMainGallery::CalcCameraPlanePos() const {
  if (m_bScrollingVirtualSurface) {
    float f = 0.5f;
    if (m_NumImagesToView > 1) {
      f = m_fCentrePosX / (SPACING * static_cast<float>(m_NumImagesToView - 1));
      f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    }
    return s_fSurfaceLeftX + f * (s_fSurfaceRightX - s_fSurfaceLeftX);
  }
  return m_fCentrePosX + m_fSurfaceOffsetX;
}

void tFEMainGallery::UpdateCameraPosition() {
  tCursor* pCursor = MainCursor();
  // A camera move already under way is left to finish; setting the position here would override
  // it.
  if (!pCursor || pCursor->GetCameraMoveInProgress()) return;
  pvector2d Pos = pCursor->GetCameraPosition();
  Pos.X = CalcCameraPlanePos();
  pCursor->SetCameraPosition(Pos);
}

void tFEMainGallery::UpdateControlPositions() {
  float Base = m_fSurfaceOffsetX;
  if (m_bScrollingVirtualSurface) {
    tCursor* pCursor = MainCursor();
    qfcamera* pCamera = tMenuLib::Get()->GetCamera();
    pvector2d PlanePos;
    bool bFound = false;
    if (pCursor && pCamera) {
      const pvector Pos(pCamera->Location);
      const pvector Dir(pCamera->Direction);
      bFound = pCursor->GetPosOnCameraPlane(&PlanePos, nullptr, Pos, Dir);
    }
    if (!bFound) {
      QFFAIL("5;Failed to calculate world pos of media item on screen plane");
      return;
    }
    // Ties the view centre to the point the camera really faces. With that point at 300 and the
    // centre at 1000, Base is -700 and a picture at 1200 lands at 500. This also keeps X near the
    // surface on a long wall, which the 16-bit position below needs.
    Base = PlanePos.X - m_fCentrePosX;
  }
  for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) {
    tFEMainGalleryItem* pItem = static_cast<tFEMainGalleryItem*>(p);
    tMLControl3* pControl = pItem->GetControl();
    if (!pControl) continue;
    // Half the current width is taken off because the control is placed by its left edge, while
    // item positions are centres.
    const float X = Base + pItem->m_fPosX - 0.5f * static_cast<float>(pControl->GetCurrentWidth());
    pControl->SetRelativeX(static_cast<int16_t>(std::lround(X)));
  }
  if (tMLBaseControl* pParent = GetParentControl())
    if (tMLScreen* pScreen = pParent->GetScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
}

void tFEMainGallery::ToggleGalleryImageTagged(tFEGalleryItem* pItem) {
  if (!pItem || !m_pGallery) return;
  m_pGallery->TagImage(pItem->GetImageID(), !m_pGallery->IsTagged(pItem->GetImageID()));
}

void tFEMainGallery::ToggleImageTagged() {
  tFEGalleryItem* pItem = m_ShowImageInfo.m_pItem;
  if (!pItem || !m_ShowImageInfo.m_RenderImage.IsShowingFullScreen() || m_ShowImageInfo.m_RenderImage.IsTransitioning())
    return;
  ToggleGalleryImageTagged(pItem);
  // Reads the tag back from the gallery, so the sign shows the stored state and not the requested
  // one.
  SetShowImageTagged(false, m_pGallery && m_pGallery->IsTagged(pItem->GetImageID()));
}

// Flips a removal mark only; the gallery's tag is left alone until Release, so a second press
// undoes the first.
void tFEMainGallery::TagUntagUserGalleryImage() {
  if (m_bSelectionMode) {
    QFFAIL("5;Shouldn't be called in selection mode");
    return;
  }
  if (!m_pGalleryRemove || !m_pGallery) return;
  // During a move or transition it isn't settled which picture the player means, so the press is
  // dropped.
  if (IsInState("Move to image") || IsInState("Move from image") || m_ShowImageInfo.m_RenderImage.IsTransitioning())
    return;
  const bool bFullScreen = m_ShowImageInfo.m_RenderImage.IsShowingFullScreen();
  tFEMainGalleryItem* pItem =
      bFullScreen ? static_cast<tFEMainGalleryItem*>(m_ShowImageInfo.m_pItem)
                  : static_cast<tFEMainGalleryItem*>(GetGalleryItemFromControl(m_pHighlightedCtrl));
  // No picture shown and none highlighted: nothing to mark.
  if (!pItem) return;
  const int32_t Index = pItem->m_GalleryIndex;
  if (Index < 0 || Index >= m_pGallery->GetImageCount(false)) return;
  m_pGalleryRemove[Index] = m_pGalleryRemove[Index] ? 0 : 1;
  if (bFullScreen) SetShowImageBin(false, m_pGalleryRemove[Index] != 0);
  pItem->AddImageIconMLControlAndUpdate(m_pGalleryRemove[Index] != 0);
  if (m_bFirstGalleryImageRemove) {
    m_bFirstGalleryImageRemove = false;
    // Clears any prompt still showing before the one-time warning goes up.
    SetShowImagePrompt(false, nullptr, 0);
    SetShowImagePrompt(true, tScreenUtil::MainText("show_image_remove_warning"), 3500);
  }
}

void tFEMainGallery::FullScreenImageChange(tFullScreenChangeEvent Event, tFEGalleryItem* pItemPrev,
                                           tFEGalleryItem* pItemNew) {
  tFEMainGalleryItem* pNew = static_cast<tFEMainGalleryItem*>(pItemNew);
  // Stepping from one picture to another takes the wall along, so leaving full screen returns to
  // the picture last seen.
  if (pItemPrev && pNew) {
    m_fCentrePosX = pNew->m_fPosX;
    m_fPlaneVelX = 0.0f;
  }
  // For any other event the sign is switched off. Selection mode uses the tag sign, the normal
  // mode the bin sign.
  const bool bShow = Event == FULLSCR_CHANGE_SHOW || Event == FULLSCR_CHANGE_END;
  if (m_bSelectionMode) {
    if (bShow)
      SetShowImageTagged(false, pNew && m_pGallery && m_pGallery->IsTagged(pNew->GetImageID()));
    else
      SetShowImageTagged(false, false);
  } else if (bShow) {
    if (!m_pGalleryRemove)
      QFFAIL("6;m_pGalleryRemove is NULL");
    else
      SetShowImageBin(false, pNew && IsMarkedForRemoval(pNew->m_GalleryIndex));
  } else {
    SetShowImageBin(false, false);
  }
  RefreshInputTime();
}

bool tFEMainGallery::BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bTowardsImage) {
  if (!tFEGallery::BeginShowImageFullScreen(pItem, bTowardsImage)) return false;
  // On the way back the camera is sent to the wall position for the current centre, keeping its
  // other coordinate, direction and height. The controls are placed at once because Update skips
  // them while an image is being viewed.
  if (!bTowardsImage) {
    if (tCursor* pCursor = MainCursor()) {
      pvector2d Pos = pCursor->GetCameraPosition();
      Pos.X = CalcCameraPlanePos();
      pCursor->BeginNonScreenCameraReturn(Pos, pCursor->GetCameraDirection(), pCursor->GetCameraHeight(), 0.0f);
    }
    UpdateControlPositions();
  }
  return true;
}

#if ORBIAN_RELEASE_BUILD
bool tFEMainGallery::BeginShowImageFullScreen(tFEGalleryItem* pItem, bool bCameraMove, bool bKeepCamera) {
  if (!tFEGallery::BeginShowImageFullScreen(pItem, bCameraMove, bKeepCamera)) return false;
  if (!bCameraMove) {
    if (tCursor* pCursor = MainCursor()) {
      pvector2d Pos = pCursor->GetCameraPosition();
      Pos.X = CalcCameraPlanePos();
      pCursor->BeginNonScreenCameraReturn(Pos, pCursor->GetCameraDirection(), pCursor->GetCameraHeight(), 0.0f);
    }
    UpdateControlPositions();
  }
  return true;
}

// Returns the camera X for entering the screen, from a fresh count of visible pictures. The clamp
// matters because the view may still hold its start value, which can lie beyond a short wall.
float tFEMainGallery::ScreenEnter() {
  const int32_t Visible = m_pGallery ? GetNumVisibleGalleryItems() : 0;
  float t = 0.5f;
  if (Visible > 1) {
    t = m_fCentrePosX / (SPACING * static_cast<float>(Visible - 1));
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  }
  if (!m_bScrollingVirtualSurface) {
    // A centred wall: the view's own place on it.
    const float Max = SPACING * static_cast<float>(Visible > 1 ? Visible - 1 : 0);
    return m_fSurfaceOffsetX + t * Max;
  }
  return s_fSurfaceLeftX + t * (s_fSurfaceRightX - s_fSurfaceLeftX);
}
#endif

// Carries out the marks set by TagUntagUserGalleryImage. Pictures are untagged by image ID, and
// nothing happens in selection mode or when no gallery was set.
void tFEMainGallery::UntagImagesMarkedForRemoval() {
  if (m_bSelectionMode || !m_pGalleryRemove || !m_pGallery) return;
  const int32_t Size = m_pGallery->GetImageCount(false);
  for (int32_t i = 0; i < Size; ++i) {
    if (!m_pGalleryRemove[i]) continue;
    if (const tGallery::tGalleryItem* pEntry = m_pGallery->GetImage(i)) m_pGallery->TagImage(pEntry->imageId, false);
  }
}
