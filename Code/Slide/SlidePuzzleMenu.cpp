#include "Slide/SlidePuzzleMenu.h"

#include "Render/Render.h"

tTestRender* tSlidePuzzleMenu::m_pRenderer = nullptr;

tTestRender* tSlidePuzzleMenu::GetRenderer() {
  if (!m_pRenderer) {
    m_pRenderer = new tTestRender;
    m_pRenderer->Initialise(0, "stadium_10");
  }
  return m_pRenderer;
}
