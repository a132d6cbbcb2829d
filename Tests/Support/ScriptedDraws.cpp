/*
 * Answers the random-number hook from a queue, first in first out, and records each modulus asked
 * for, even when the queue is empty and the hook answers false.
 */
#include "Support/ScriptedDraws.h"

#include <utility>

#include "QFMaths/QFAlgebra.h"

namespace {
// The hook is a static function and finds its object here, so one script is active at a time.
ScriptedDraws* s_pCurrent = nullptr;
}  // namespace

ScriptedDraws::ScriptedDraws(std::vector<uint32_t> Draws) {
  Add(std::move(Draws));
  s_pCurrent = this;
  QFAlgebra_SetRndHook(Hook);
}

ScriptedDraws::~ScriptedDraws() {
  QFAlgebra_SetRndHook(nullptr);
  s_pCurrent = nullptr;
}

void ScriptedDraws::Add(std::vector<uint32_t> Draws) {
  for (uint32_t Draw : Draws) m_Draws.push_back(Draw);
}

bool ScriptedDraws::Hook(uint32_t ModValue, uint32_t* pDraw) {
  if (!s_pCurrent) return false;
  s_pCurrent->m_Moduli.push_back(ModValue);
  if (s_pCurrent->m_Draws.empty()) return false;
  *pDraw = s_pCurrent->m_Draws.front();
  s_pCurrent->m_Draws.pop_front();
  return true;
}
