// Tabs and tab containers: construction, set-up and copies.
#include "MenuLib/MLTab.h"

#include "MLStyleSlots.h"
#include "MLTableState.h"
#include "MenuLib/MLScreen.h"
#include "XQMem/XQMem.h"

namespace {

// A tab sizes to its contents until it is first drawn in a container; a
// container spans its parent (the size it had before the layout pass).
constexpr int16_t TAB_WIDTH = -1;
// Besides being the container's own width, this is the value a tab's Draw compares m_InitialWidth
// with, so a tab that already spans is left alone.
constexpr int16_t CONTAINER_WIDTH = -100;

}  // namespace

// ---------------------------------------------------------------------------
// Tabs
// ---------------------------------------------------------------------------
tMLTab::tMLTab(const char* pName, tMLStyle* pInitialStyle) : tMLBaseControl(pName, pInitialStyle, TAB, true) {
  // The base constructor has already been given the style, so Recurse is false and just the tab's
  // own width is set.
  Init(pInitialStyle, false);
}

tMLTab::~tMLTab() {}

void tMLTab::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  SetWidth(TAB_WIDTH);
}

tMLBaseControl* tMLTab::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTab(pName, nullptr);
}

// While a container lays itself out it is in m_pParsing, and each visible tab reports here. With
// visible tabs A, B and C the first stays A while the last moves on to C; a hidden tab is passed
// over.
void tMLTab::PostVertPos() {
  tMLTabContainer* pContainer = tMLTabContainer::m_pParsing;
  if (!pContainer || !GetVisible()) return;
  if (!pContainer->m_pFirst) pContainer->m_pFirst = this;
  pContainer->m_pLast = this;
}

uint8_t tMLTab::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  if (tMLTabContainer* pContainer = tMLTabContainer::m_pParsing) {
    bool bChanged = false;
    // First is tested before last, so a lone visible tab, which is both, takes STYLE_FIRST.
    const int32_t Slot = pContainer->m_pFirst == this
                             ? tMLTabContainer::STYLE_FIRST
                             : (pContainer->m_pLast == this ? tMLTabContainer::STYLE_LAST : tMLTabContainer::STYLE_NORMAL);
    tMLStyle* pStyle = pContainer->m_pStyles[Slot];
    // An empty slot leaves the tab's style as it is. Skipping an unchanged style also keeps
    // bChanged false, so a settled tab does not ask for a new layout at each draw.
    if (pStyle && pStyle != m_pStyle) {
      SetStyle(pStyle, false);
      bChanged = true;
    }
    if (m_InitialWidth != CONTAINER_WIDTH) {
      SetWidth(CONTAINER_WIDTH);
      bChanged = true;
    }
    if (bChanged) {
      tMLScreen* pScreen = GetScreen();
      // A tab without a screen of its own falls back to the screen now being updated.
      if (!pScreen) pScreen = tMLScreen::GetUpdateTextAndPositionScreen();
      if (pScreen) pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
    }
  }
  return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);
}

// ---------------------------------------------------------------------------
// Tab containers
// ---------------------------------------------------------------------------
tMLTabContainer* tMLTabContainer::m_pParsing = nullptr;

tMLTabContainer::tMLTabContainer(const char* pName, tMLStyle* pStyle, tMLStyle** ppStyles)
    : tMLBaseControl(pName, pStyle, TABCONTAINER, true), m_pStyles{}, m_pFirst(nullptr), m_pLast(nullptr) {
  Init(pStyle, ppStyles, false);
}

tMLTabContainer::~tMLTabContainer() { MLStyleSlots_Release(m_pStyles); }

// The references in ppStyles pass to this container, whose destructor releases them. The first and
// last tabs are cleared until the next vertical layout reports them.
void tMLTabContainer::Init(tMLStyle* pStyle, tMLStyle** ppStyles, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  SetWidth(CONTAINER_WIDTH);
  MLStyleSlots_TakeOver(m_pStyles, ppStyles);
  m_pFirst = nullptr;
  m_pLast = nullptr;
}

void tMLTabContainer::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  const tMLTabContainer* pContainer = dynamic_cast<const tMLTabContainer*>(pSrc);
  // The first and last tabs are not copied, as they point at the source's own children.
  if (!pContainer || pContainer == this) return;
  tMLStyle* Styles[NUM_STYLES];
  MLStyleSlots_Hold(pContainer->m_pStyles, Styles);
  MLStyleSlots_TakeOver(m_pStyles, Styles);
}

tMLBaseControl* tMLTabContainer::CreateCopy(const char* pName) {
  // The new container takes over these references.
  tMLStyle* Styles[NUM_STYLES];
  MLStyleSlots_Hold(m_pStyles, Styles);
  tMLTabContainer* pCopy = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTabContainer(pName, GetStyle(), Styles);
  // Without a new container nobody has taken over the references held above, so they are given
  // back here.
  if (!pCopy) MLStyleSlots_Release(Styles);
  return pCopy;
}

bool tMLTabContainer::SetVerticalPosition() {
  // Tabs find their container through m_pParsing; the scope puts back an outer container's value
  // afterwards.
  MLScoped<tMLTabContainer*> Keep(m_pParsing, this);
  m_pFirst = nullptr;
  m_pLast = nullptr;
  return tMLBaseControl::SetVerticalPosition();
}

uint8_t tMLTabContainer::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  // The tabs' Draw picks its style from the first and last tabs, so the vertical layout has to
  // have run before this.
  MLScoped<tMLTabContainer*> Keep(m_pParsing, this);
  return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);
}
