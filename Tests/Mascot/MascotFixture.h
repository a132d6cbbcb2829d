// The mascot suites' fixture: a frog model written by mdlpack, its pictures,
// its animations and state graphs written by animpack (with variants that
// break one rule each), the other modes' packages, and a recording of what
// the mascot's states hand its graphs.  The frame time is 20 ms and FPS 50,
// so frame counts give exact sums.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnimPack.h"
#include "AstPack.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MdlPack.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "Support/TestAnims.h"
#include "Support/TestBitmaps.h"
#include "Support/TestPackages.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

// What the mascot's animation package holds (each field breaks one rule).
struct MascotAnimOptions {
  std::vector<std::string> m_Roots = {"c_loc", "pelvis"};
  bool m_IdleGroup = true;
  int m_PelvisMorphs = 2;
};

// One state of a fixture graph: its transitions "COMMAND DESTINATION".
struct MascotGraphState {
  std::string m_Name;
  std::vector<std::string> m_Transitions;
};

std::string MascotAnimSource(const MascotAnimOptions& Options);
// The recording that the fixture's graph trace fills.
std::vector<std::string>& MascotFixture_Trace();
// A package of one still animation, the tree NAME and the state graph
// "Root" of these states (the first is where it starts) and variables
// ("NAME MIN MAX VALUE").
std::string MascotModeSource(const std::string& Name, const std::vector<MascotGraphState>& States,
                             const std::vector<std::string>& Variables);
// The frog model: a skinned strip on Bones bones, the materials
// "frog_skin!1!" and "frog_eye", a delta morph group of two targets.
std::string MascotModelSource(int Bones);

class MascotFixture : public PackageTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a package's bytes into the group at pGroup (made when missing).
  bool LoadBytes(const std::vector<uint8_t>& Bytes, const char* pGroup);
  bool LoadAnims(const std::string& Source, const char* pGroup);
  // The frog's three packages into "//mascot" (bitmaps made directly).
  bool LoadFrog(const MascotAnimOptions& Options = MascotAnimOptions(), int Bones = 6, bool bModel = true);
  bool LoadCardGame();
  bool LoadQuiz();
  bool LoadTeamSelect();

  // A mascot made and initialised here, deleted at the end.
  tMascot* NewMascot(tMascot::tAnimationMode Mode);
  tMascot* NewWalker();
  void Delete(tMascot* pMascot);

  // One frame as the main loop runs it.
  static void Frame(tMascot* pMascot) {
    pMascot->UpdateAnimation(nullptr);
    pMascot->Update();
  }
  // Walks a turn of Angle degrees through the walk and animation states to
  // its end; the heading's change in degrees (-180 ... 180).
  static float Turn(tMascot* pMascot, float Angle);
  // How near a turn lands, whole steps and part steps alike: within a degree.
  static float TurnTolerance(float) { return 1.0f; }
  // The node the mascot's current graph stands in ("" for none).
  static std::string Node(tMascot* pMascot, tMascot::tAnimationMode Mode = tMascot::MODE_CURRENT);

  // The recording of the graph trace: "command X" and "variable X=V".
  static std::vector<std::string>& Trace();
  static void ClearTrace() { Trace().clear(); }
  static std::string Joined();

  std::vector<std::unique_ptr<tQFAssetBlock>> m_Blocks;
  std::vector<void*> m_Bytes;
  std::vector<tMascot*> m_Mascots;
  float m_KeepFPS = 60.0f;
  float m_KeepFrameTime = 0.0f;
};
