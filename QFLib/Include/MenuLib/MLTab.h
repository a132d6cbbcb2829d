// Tabs (TAB) and tab containers (TABCONTAINER): a container gives its first
// visible tab, its last visible tab and all the others three styles, so that
// a row of tabs can have distinct ends.
//
//   tMLStyle* Styles[3] = {pFirst, pMiddle, pLast};        // one reference each, handed over
//   tMLTabContainer* pTabs = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTabContainer("tabs", pStyle, Styles);
//   tMLTab* pTab = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTab("tab1", pFirst);
//   pTab->AddControlInside(pTabs);
//
// A container holds one reference on each of its three styles (a null slot
// none).  Its vertical layout finds the first and last visible tab; at
// drawing each tab takes its style (first 0, last 2, others 1; a single tab
// 0) and the width -100, asking for one position refresh when either
// changes.  Main thread (or the description reader,
// under the menu lock).
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"

class tMLTab : public tMLBaseControl {
 public:
  // Registered in the current group; width -1.
  tMLTab(const char* pName, tMLStyle* pInitialStyle);
  ~tMLTab() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  bool IsATab() override { return true; }
  // Becomes the running container's first tab (when it has none) and last.
  void PostVertPos() override;
  tMLBaseControl* CreateCopy(const char* pName) override;
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override;
  // With Recurse the plain control is set up again first; width -1.
  void Init(tMLStyle* pStyle, bool Recurse);
};

class tMLTabContainer : public tMLBaseControl {
 public:
  // The styles of the first, the middle and the last tab.
  enum : int32_t { STYLE_FIRST = 0, STYLE_NORMAL = 1, STYLE_LAST = 2, NUM_STYLES = 3 };

  // Registered in the current group; takes over the caller's references on
  // the three styles of ppStyles (null: none).
  tMLTabContainer(const char* pName, tMLStyle* pStyle, tMLStyle** ppStyles);
  // Gives back the three styles.
  ~tMLTabContainer() override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  // The plain vertical layout, finding the first and last visible tab.
  bool SetVerticalPosition() override;
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override;
  // From another container: its three styles, a reference taken on each.
  void CopyFrom(tMLBaseControl* pSrc) override;
  // A container with this one's style and three styles.
  tMLBaseControl* CreateCopy(const char* pName) override;
  // With Recurse the plain control is set up again first; width -100; the
  // styles held before are given back and those of ppStyles taken over.
  void Init(tMLStyle* pStyle, tMLStyle** ppStyles, bool Recurse);
  tMLStyle* GetTabStyle(int32_t Index) const {
    return Index >= 0 && Index < NUM_STYLES ? m_pStyles[Index] : nullptr;
  }

  tMLStyle* m_pStyles[NUM_STYLES];
  // The first and last visible tab of the last vertical layout.
  tMLTab* m_pFirst;
  tMLTab* m_pLast;
  // The container whose layout or drawing is running (main thread).
  static tMLTabContainer* m_pParsing;
};
