// The jigsaws generated afresh for every case, with the recording fakes of
// the jigsaw's neighbours reset and the current jigsaw chosen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawPhysics.h"
#include "Support/Fakes/FakeJigsawNeighbours.h"
#include "Support/Fakes/FakeJigsawParticle.h"
#include "QFMaths/QFTrig.h"
#include "Util/Util.h"

class JigsawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine's start-up builds the sine tables the piece matrices use.
    QFTrig_Initialise();
    FakeJigsawNeighbours_Reset();
    FakeJigsawParticle_Reset();
    JigsawManager::GenerateJigsaws();
    JigsawManager& rMgr = g_JigsawManager;
    rMgr.m_AllJigsawsUnlocked = false;
    rMgr.m_AutoRotate = true;
    rMgr.m_bModelsAdded = false;
    tJigsawFrontend::m_bLoadingResources = false;
    for (JigsawManager::PickedPiece& rPick : rMgr.m_PickedPiece) rPick.reset();
    Choose(0, 2, false);
  }
  void TearDown() override { g_JigsawCollision.KillJigsawCollision(); }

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
