// Tabs and tab containers: construction, set-up and copies.
#include "MenuLib/MLTab.h"

#include "MLStyleSlots.h"
#include "XQMem/XQMem.h"

namespace {

// A tab sizes to its contents; a container spans its parent.
constexpr int16_t TAB_WIDTH = -1;
constexpr int16_t CONTAINER_WIDTH = -100;

}  // namespace

// ---------------------------------------------------------------------------
// Tabs
// ---------------------------------------------------------------------------
tMLTab::tMLTab(const char* pName, tMLStyle* pInitialStyle) : tMLBaseControl(pName, pInitialStyle, TAB, true) {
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

// ---------------------------------------------------------------------------
// Tab containers
// ---------------------------------------------------------------------------
tMLTabContainer::tMLTabContainer(const char* pName, tMLStyle* pStyle, tMLStyle** ppStyles)
    : tMLBaseControl(pName, pStyle, TABCONTAINER, true), m_pStyles{}, m_pFirst(nullptr), m_pLast(nullptr) {
  Init(pStyle, ppStyles, false);
}

tMLTabContainer::~tMLTabContainer() { MLStyleSlots_Release(m_pStyles); }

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
  if (!pCopy) MLStyleSlots_Release(Styles);
  return pCopy;
}
