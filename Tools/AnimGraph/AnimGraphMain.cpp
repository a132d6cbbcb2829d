// animgraph: runs a state graph of a package on the disc, frame by frame.
//
//   animgraph [--disc DIR] PACKAGE STATEGRAPH [--frames N] [--step MS]
//             [--command FRAME:TEXT]... [--var FRAME:NAME=VALUE]...
//
// The package is loaded through the file layer and the asset pool into the
// group of the state graph's path ("//graph_sample/Root" loads into
// "//graph_sample"); an instance of the graph is evaluated N times (60 by
// default) into a display frame of 100 nodes, every STEP milliseconds
// (16.667 by default).  Commands and variable changes given for a frame are
// applied before that frame's evaluation (frames count from 0).  One line a
// frame: the frame, each state of the list with its weight, the position and
// the heading (degrees to the right).  Reports go to standard error.  Status
// 0, 1 for a usage fault, 2 when the package or the graph is missing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFQuat.h"
#include "ToolEngine.h"

namespace {

const char kUsage[] =
    "usage: animgraph [--disc DIR] PACKAGE STATEGRAPH [--frames N] [--step MS]\n"
    "                 [--command FRAME:TEXT]... [--var FRAME:NAME=VALUE]...\n";

struct tAction {
  int m_Frame;
  bool m_bCommand;
  std::string m_Text;   // the command, or the variable's name
  float m_fValue = 0.0f;
};

int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// The default disc: "disc" beside the folder of the tools.
std::string DefaultDisc(const char* pArgv0) {
  std::string Self = pArgv0;
  const size_t Slash = Self.rfind('/');
  const std::string Dir = Slash == std::string::npos ? "." : Self.substr(0, Slash);
  return Dir + "/../disc";
}

// The heading in degrees to the right of the placement's forward (+z) axis.
float Heading(const qfquat& q) {
  const qfvector Forward(0.0f, 0.0f, 1.0f, 0.0f);
  qfvector f;
  QFQuat_Multiply(&q, &Forward, &f);
  return std::atan2(-f.X, f.Z) * 57.2957795f + 0.0f;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Disc = DefaultDisc(argv[0]);
  std::vector<std::string> Plain;
  int Frames = 60;
  float Step = 16.667f;
  std::vector<tAction> Actions;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool bValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--disc" && bValue) {
      Disc = argv[++i];
    } else if (a == "--frames" && bValue) {
      Frames = std::atoi(argv[++i]);
    } else if (a == "--step" && bValue) {
      Step = std::strtof(argv[++i], nullptr);
    } else if ((a == "--command" || a == "--var") && bValue) {
      const std::string v = argv[++i];
      const size_t Colon = v.find(':');
      if (Colon == std::string::npos) return Usage();
      tAction Act{std::atoi(v.substr(0, Colon).c_str()), a == "--command", v.substr(Colon + 1)};
      if (!Act.m_bCommand) {
        const size_t Eq = Act.m_Text.find('=');
        if (Eq == std::string::npos) return Usage();
        Act.m_fValue = std::strtof(Act.m_Text.substr(Eq + 1).c_str(), nullptr);
        Act.m_Text.resize(Eq);
      }
      Actions.push_back(Act);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return Usage();
    } else {
      Plain.push_back(a);
    }
  }
  if (Plain.size() != 2 || Frames < 0) return Usage();
  const std::string& Package = Plain[0];
  const std::string& GraphPath = Plain[1];

  ToolEngine_Start("animgraph");
  // The disc is the folder of the file named.
  ToolEngine_StartFiles(Disc + "/animgraph");
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  const size_t LastSlash = GraphPath.rfind('/');
  if (LastSlash != std::string::npos && LastSlash > 0) {
    const std::string Group = GraphPath.substr(0, LastSlash);
    tQFAssetPool::CreateGroup(Group.c_str(), true);
  }
  tQFAssetBlock Block;
  // The package's path relative to the disc.
  if (!tQFAssetPool::Load(Package.c_str(), &Block, false)) {
    std::fprintf(stderr, "animgraph: cannot load %s from %s\n", Package.c_str(), Disc.c_str());
    return 2;
  }
  tQFStateGraph* pSource = tQFStateGraph::Find(GraphPath.c_str());
  if (!pSource) {
    std::fprintf(stderr, "animgraph: no state graph %s\n", GraphPath.c_str());
    Block.Release();
    return 2;
  }
  tQFStateGraph* pGraph = static_cast<tQFStateGraph*>(pSource->CreateReference());
  if (!pGraph) {
    pSource->DecRef();
    Block.Release();
    return 2;
  }
  {
    tQFDisplayFrame Frame;
    Frame.Initialise(100, -1);
    Frame.m_Position = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
    QFQuat_Identity(&Frame.m_RotationQuat);
    for (int f = 0; f < Frames; ++f) {
      for (const tAction& Act : Actions) {
        if (Act.m_Frame != f) continue;
        if (Act.m_bCommand) {
          pGraph->Command(Act.m_Text.c_str());
        } else if (tQFGraphValue* pVar = pGraph->GetVariable(Act.m_Text.c_str())) {
          pVar->SetValue(Act.m_fValue);
        } else {
          std::fprintf(stderr, "animgraph: no variable %s\n", Act.m_Text.c_str());
        }
      }
      pGraph->Evaluate(&Frame, Step);
      std::printf("%d:", f);
      for (int32_t s = 0; s < pGraph->GetNumStatesInList(); ++s) {
        const tQFStateGraph::tState* pState = pGraph->GetStateInList(s);
        std::printf(" %s %6.2f", pState->GetStateNode() ? pState->GetStateNode()->GetName() : "(none)",
                    static_cast<double>(pState->m_fBlendWeight));
      }
      std::printf(" | pos %.2f %.2f %.2f heading %.2f\n", static_cast<double>(Frame.m_Position.X),
                  static_cast<double>(Frame.m_Position.Y), static_cast<double>(Frame.m_Position.Z),
                  static_cast<double>(Heading(Frame.m_RotationQuat)));
    }
  }
  pGraph->Release();
  pSource->DecRef();
  Block.Release();
  return 0;
}
