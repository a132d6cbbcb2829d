// A style's interface sounds: over, press (once per press), release or
// drop, and the drag loop, played only while the menus' sound is on.
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndHandle.h"

constinit tQFSnd_Handle* tMLStyle::m_pDragHandle = nullptr;
constinit bool tMLStyle::m_PlayedStartClick = false;

namespace {

constexpr float SOUND_VOLUME = 1.0f;
// A drag loop stops over 10 (the sound interface's fade time).
constexpr int32_t DRAG_FADE = 10;

void PlayIfOn(const char* pName) {
  if (tMLScreen::m_sSound) tQFSnd::Get()->Play(pName, SOUND_VOLUME, tQFSnd::CLAIM_START);
}

}  // namespace

void tMLStyle::PlayOver() {
  if (m_Sounds[SOUND_OVER][0]) PlayIfOn(m_Sounds[SOUND_OVER]);
}

void tMLStyle::PlayPress(bool Drag) {
  StopDragSound();
  // The mark goes up even while sounds are off, so a press never plays late.
  if (!m_PlayedStartClick && m_Sounds[SOUND_PRESS][0]) {
    PlayIfOn(m_Sounds[SOUND_PRESS]);
    m_PlayedStartClick = true;
  }
  if (Drag && m_Sounds[SOUND_DRAG][0] && tMLScreen::m_sSound) {
    m_pDragHandle = tQFSnd::Get()->Claim(m_Sounds[SOUND_DRAG], SOUND_VOLUME, tQFSnd::CLAIM_REPEAT);
    if (m_pDragHandle) m_pDragHandle->Start();
  }
}

void tMLStyle::PlayRelease(bool DropDrag) {
  StopDragSound();
  if (DropDrag && m_Sounds[SOUND_DROP][0])
    PlayIfOn(m_Sounds[SOUND_DROP]);
  else if (m_Sounds[SOUND_RELEASE][0])
    PlayIfOn(m_Sounds[SOUND_RELEASE]);
  m_PlayedStartClick = false;
}

void tMLStyle::StopDragSound() {
  if (!m_pDragHandle) return;
  m_pDragHandle->Stop(DRAG_FADE);
  m_pDragHandle->Release();
  m_pDragHandle = nullptr;
}
