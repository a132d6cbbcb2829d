// The jigsaws generated afresh for every case, with the recording fakes of
// the jigsaw's neighbours reset, the sounds played traced, a main cursor
// over the menu camera and the current jigsaw chosen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Cursor/Cursor.h"
#include "Jigsaw/JigsawAudio.h"
#include "Jigsaw/JigsawCover.h"
#include "Jigsaw/JigsawParticle.h"
#include "MenuLib/MenuLib.h"
#include "QFCamera/QFCamera.h"
#include "XQMem/XQMem.h"

#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawPhysics.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "QFMaths/QFTrig.h"
#include "Util/Util.h"

// Gives the jigsaw's movie a frame ready in its bitmap (null: no movie).  The
// test keeps the bitmap; no reference is taken.
inline void SetMovieFrame(tQFBitmap* pFrame) {
  tJigsawVideo& r = g_JigsawVideoManager.GetVideo();
  r.m_bHasVideo = pFrame != nullptr;
  r.m_pBitmap = pFrame;
  r.m_bFrameCopied = pFrame != nullptr;
  r.m_State = pFrame ? tJigsawVideo::STATE_STOPPED : tJigsawVideo::STATE_NONE;
}

class JigsawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine's start-up builds the sine tables the piece matrices use.
    QFTrig_Initialise();
    s_Sounds.clear();
    JigsawAudio::SetSoundTrace(&RecordSound);
    ClaimMainCursor();
    JigsawManager::GenerateJigsaws();
    JigsawManager& rMgr = g_JigsawManager;
    rMgr.m_AllJigsawsUnlocked = false;
    rMgr.m_AutoRotate = true;
    rMgr.m_bModelsAdded = false;
    tJigsawFrontend::m_bLoadingResources = false;
    for (JigsawManager::PickedPiece& rPick : rMgr.m_PickedPiece) rPick.reset();
    Choose(0, 2, false);
  }
  void TearDown() override {
    g_JigsawCollision.KillJigsawCollision();
    JigsawAudio::SetSoundTrace(nullptr);
    g_jigsawparticle.ReleaseResources();
    tMenuLib::Get()->SetCursor(0, nullptr);
    QFDelete(m_pCursor);
    m_pCursor = nullptr;
  }

  // Menu user 0's cursor, over the menu camera as the library starts it.
  void ClaimMainCursor() {
    static bool s_bLibrary = false;
    if (!s_bLibrary) tMenuLib::Get()->Initialise(nullptr, false);
    s_bLibrary = true;
    m_pCursor = tCursor::Claim();
    ASSERT_NE(m_pCursor, nullptr);
    m_pCursor->SetUser(0);
    tMenuLib::Get()->SetCursor(0, m_pCursor);
    qfcamera* pCam = tMenuLib::Get()->GetCamera();
    QFCamera_Initialise(pCam);
    pCam->Location = qfvector(0.0f, 0.0f, -1150.0f);
    pCam->Target = qfvector(0.0f, 0.0f, 0.0f);
    pCam->Up = qfvector(0.0f, -1.0f, 0.0f);
    QFCamera_SetCurrent(nullptr, pCam);
    SetCameraMoving(false);
  }
  // Starts a camera move of the main cursor that is not complete yet, or
  // puts the camera where the move ends.
  void SetCameraMoving(bool bMoving) {
    if (bMoving) {
      m_pCursor->BeginNonScreenCameraMove(pvector(0.0f, 0.0f, -500.0f), pvector(0.0f, 0.0f, 0.0f), 4.0f, 0.644272f);
      return;
    }
    qfcamera* pCam = tMenuLib::Get()->GetCamera();
    const tCursor::tCamInterp& r = m_pCursor->GetCamInterp();
    pCam->Location = r.m_End.m_vPos;
    tCursor::SetFOV(pCam, r.m_End.m_FOV);
  }

  static void RecordSound(const char* pName) { s_Sounds.push_back(pName); }
  static bool Played(const std::string& Name) {
    return std::find(s_Sounds.begin(), s_Sounds.end(), Name) != s_Sounds.end();
  }
  static inline std::vector<std::string> s_Sounds;
  tCursor* m_pCursor = nullptr;

  // Makes a level of a series the current jigsaw, enabled, its groups built
  // and the pieces in play listed.
  JigsawLogic* Choose(int32_t Series, int32_t Level, bool bSquare) {
    JigsawManager& rMgr = g_JigsawManager;
    rMgr.m_SeriesIndex = Series;
    rMgr.m_bIsSquarePuzzle = bSquare;
    rMgr.m_JigsawIndex = JigsawManager::CalculateIndex(Series, Level, bSquare);
    JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
    pJig->m_JigsawEnabled = true;
    rMgr.ArrangeGroups();
    g_JigsawCollision.InitJigsawCollision();
    return pJig;
  }
  static JigsawLogic* Current() { return g_JigsawManager.GetCurrentJigsaw(); }
};
