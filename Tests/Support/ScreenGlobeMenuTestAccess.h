// The globe menu's private state, for the tests.
#pragma once

#include "Screen/ScreenGlobeMenu.h"

// Reads and sets the globe menu's static state directly, without running the menu. Clue checks the
// data source and the index first: with 3 clues, 0 to 2 reach the filtered list and 3 or -1 gives
// null.
class tScreenGlobeMenuTestAccess {
 public:
  static void SetGlobeMenuOpen(bool bOpen) { tScreenGlobeMenu::m_bGlobeMenuOpen = bOpen; }
  static void SetFocus(bool bFocus) { tScreenGlobeMenu::m_sFocus = bFocus; }
  static int32_t PrevOverlay() { return tScreenGlobeMenu::m_nPrevOverlay; }
  static tMLScreen* GlobeScreen() { return tScreenGlobeMenu::m_pGlobeScreen; }
  static bool GlobeBound() { return tScreenGlobeMenu::s_bGlobeBound; }
  static const tDBCrypticClue* Clue(int32_t i) {
    const tScreenGlobeMenu::tCrypticDS* pDS = tScreenGlobeMenu::m_pCrypticDS;
    return pDS && i >= 0 && i < pDS->m_nCrypticClues ? pDS->m_pFilteredClues[i] : nullptr;
  }
};
