// The option curves of "Options.ini", which the sound manager reads, and the
// switches the running mode sets on the pause menu.
#include "MenuLib/MLDS.h"
#include "QFDebug/QFDebug.h"
#include "QFIni/QFIni.h"
#include "Screen/ScreenGameOptions.h"

int32_t tScreenGameOptions::m_PauseMenuState = 0;

// Looks the curve up and parses its text on each call, so new curves from LoadOptionIni count at
// once. A caller cannot tell a failed lookup from a curve value of 0.0. With the Music Range
// {0.0,0.1,...,0.8,1.0}, step 8 gives 0.8 and step 12, clamped to 9, gives 1.0.
float tScreenGameOptions::RemapOptionValue(const char* pSection, const char* pCurve, int32_t Step) {
  if (Step < 0 || Step > 9) {
    QFFAIL("7;Value out of range");
    Step = Step < 0 ? 0 : 9;
  }
  if (!m_pOptionIni) {
    QFFAIL("6;Options.ini not loaded");
    return 0.0f;
  }
  // The names go into the lookups and into the %s of the failure texts, so neither may stay null.
  if (!pSection) pSection = "";
  if (!pCurve) pCurve = "";
  tQFIni::tSection* pSec = m_pOptionIni->GetSection(pSection);
  if (!pSec) {
    QFFAILF("6;[%s] Section not found in Options.ini", pSection);
    return 0.0f;
  }
  tQFIni::tVariable* pVar = pSec->GetVariable(pCurve);
  if (!pVar) {
    QFFAILF("6;\"%s\" variable not found in Options.ini", pCurve);
    return 0.0f;
  }
  float Values[10];
  if (!ParseCurve(pVar->GetString(), Values)) {
    QFFAILF("6;Syntax error reading variable \"%s\" in Options.ini", pCurve);
    return 0.0f;
  }
  return Values[Step];
}

// The function pointer and the ID_EXIT variable change together, so the data source shows whether
// there is something to quit. InitialisePreLoad makes the data source this needs.
void tScreenGameOptions::RegisterExitFunction(tExitFunc pFunc) {
  tScreenGameOptionsDS* pDS = m_pScreenGameOptionsDS;
  if (!pDS) {
    QFFAIL("8;Cannot be called before InitialisePostLoad");
    return;
  }
  QFASSERT(pDS->m_pOnExitGame == nullptr,
           "6;ExitFunction already registered! Someone hasn't called UnregisterExitFunction?");
  pDS->m_pOnExitGame = pFunc;
  pDS->SetInteger(static_cast<int32_t>(ID_EXIT), 1);
}

void tScreenGameOptions::UnregisterExitFunction() {
  tScreenGameOptionsDS* pDS = m_pScreenGameOptionsDS;
  if (!pDS) {
    QFFAIL("8;Cannot be called before InitialisePostLoad");
    return;
  }
  QFASSERT(pDS->m_pOnExitGame != nullptr, "6;No exit function to unregister");
  pDS->m_pOnExitGame = nullptr;
  pDS->SetInteger(static_cast<int32_t>(ID_EXIT), 0);
}

// Checks the data source first, so it can be asked before start-up and then answers false.
bool tScreenGameOptions::HasExitFunction() {
  return m_pScreenGameOptionsDS && m_pScreenGameOptionsDS->m_pOnExitGame != nullptr;
}

void tScreenGameOptions::SetMetricsEnable(bool bEnable) {
  if (m_pScreenGameOptionsDS) m_pScreenGameOptionsDS->SetInteger(static_cast<int32_t>(ID_METRICS), bEnable ? 1 : 0);
}

void tScreenGameOptions::SetPauseOnReconnection(bool bPause) { m_bPauseOnReconnection = bPause; }
