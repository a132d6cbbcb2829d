// The history's shared state that the menu library reads, and Next, which
// the history does not offer.
#include "MenuLib/MLHistory.h"

#include "QFDebug/QFDebug.h"

constinit tMLScreen* tMLHistory::m_spCurrentScreen = nullptr;
constinit tMLHistory::tChangeScreenReason tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
constinit tMLScreen* tMLHistory::m_spChangeScreenTo = nullptr;
constinit bool tMLHistory::m_sOpenAsSubScreen = false;

void tMLHistory::Next() { QFFAIL("Next screen not re-implimented yet."); }
