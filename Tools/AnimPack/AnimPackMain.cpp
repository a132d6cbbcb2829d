// animpack: writes animation lists, trees and graphs from a readable source (see
// AnimPack.h), shows the astpack description it makes, and lists or poses a
// package through the engine's readers.
//
//   animpack SOURCE OUT.ast                  the package
//   animpack --astpack SOURCE                the astpack description
//   animpack --list PACKAGE                  what the engine loads from it
//   animpack --pose PACKAGE LIST ID FRAME    node matrices of one animation
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnimPack.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "ToolCommon.h"
#include "ToolEngine.h"

namespace {

// Runs the command line in two ways. With --list or --pose, main starts the engine, loads a
// package as an asset block and walks its assets, handing each to a print helper or posing one
// animation of a named list. Otherwise it reads a source and passes it to AnimPack_Describe or
// AnimPack_Build, then prints the text or writes the package. Exit codes are 0 for success, 1 for
// a failed read, load, build or write, and 2 for wrong arguments.
const char kUsage[] =
    "usage: animpack SOURCE PACKAGE                 write the package of a source\n"
    "       animpack --astpack SOURCE               print the astpack description\n"
    "       animpack --list PACKAGE                 list what the engine loads\n"
    "       animpack --pose PACKAGE LIST ID FRAME   print the node matrices of an animation\n";

// The text goes to stderr so it cannot mix with a description or listing sent to stdout. Returning
// 2 lets main end with 'return Usage()'.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Adds one word for each channel the node has to a line that PrintList has begun and will end.
// Channels that hold keys also show how they are stored.
void ListChannels(const msnodedata* pNode) {
  static const struct {
    int32_t m_Channel;
    const char* m_pName;
  } kNames[] = {{0, "translation"}, {1, "rotation"}, {3, "morph"}, {4, "visibility"},
                {8, "scale"},       {10, "scaleorient"}, {14, "camera"}};
  for (const auto& c : kNames) {
    if (!pNode->GetFlag(c.m_Channel)) continue;
    std::printf(" %s", c.m_pName);
    // Translation, rotation, scale and scale orientation get the storage note; morph, visibility
    // and camera show only their name.
    const bool bKeys = c.m_Channel == 0 || c.m_Channel == 1 || c.m_Channel == 8 || c.m_Channel == 10;
    if (!bKeys) continue;
    if (pNode->GetFlag(msnodedata::CHANNEL_HEADERS)) {
      const uint8_t* pHeader = pNode->ChannelData(c.m_Channel, false);
      // The flags are a big-endian 16-bit value in bytes 2 and 3 of the channel's header: 00 03
      // gives 3 and prints '(packed,lut)'. A missing header counts as no flags and prints
      // '(plain)'.
      const int32_t Flags = pHeader ? ((pHeader[2] << 8) | pHeader[3]) : 0;
      std::printf("(%s%s)", (Flags & 1) ? "packed" : "plain", (Flags & 2) ? ",lut" : "");
    } else {
      // Without channel headers packing is marked for the whole node, with one flag for the
      // quaternion channels 1 and 10 and another for the vector channels 0 and 8.
      const bool bQuat = c.m_Channel == 1 || c.m_Channel == 10;
      const bool bPacked = pNode->GetFlag(bQuat ? msnodedata::PACKED_QUATS : msnodedata::PACKED_VECTORS);
      std::printf("(%s,oldlayout)", bPacked ? "packed" : "plain");
    }
  }
}

// Prints skeletons, then raw animations, then the animations, whose lines refer back to the raw
// ones by id.
void PrintList(const tQFAnimList& rList) {
  std::printf("list %s\n", rList.GetName());
  for (uint32_t s = 0; s < rList.GetNumSkeletons(); ++s) {
    const tQFAnimSkel* pSkel = rList.GetSkeleton(static_cast<int32_t>(s));
    std::printf("  skeleton %u: %d nodes, %d roots\n", s, pSkel->NumNodes(), pSkel->NumRoots());
    for (int32_t i = 0; i < pSkel->NumNodes(); ++i) {
      const msnode* pNode = pSkel->Node(i);
      std::printf("    node %d %s parent %d flip %d\n", i, pNode->m_Name, pNode->m_ParentIndex, pNode->m_FlipNode);
    }
    for (int32_t r = 0; r < pSkel->NumRoots(); ++r)
      std::printf("    root %d: node %d, %d nodes\n", r, pSkel->RootOffset(r), pSkel->RootSize(r));
  }
  for (uint32_t i = 0; i < rList.GetNumRawAnims(); ++i) {
    const tQFAnimRaw* pRaw = &rList.m_pRawAnimations[i];
    std::printf("  raw %d: %u frames at %g fps, %d velocity entries, %d event tracks\n", pRaw->m_ID, pRaw->m_nFrames,
                static_cast<double>(pRaw->m_fFps), pRaw->m_nVelocity, pRaw->m_nEventTracks);
    // A raw animation without a skeleton has no node count, so zero keeps the loop from asking for
    // node data.
    const int32_t Nodes = pRaw->m_pSkeleton ? pRaw->m_pSkeleton->NumNodes() : 0;
    for (int32_t n = 0; n < Nodes; ++n) {
      std::printf("    node %d:", n);
      ListChannels(pRaw->NodeData(n));
      std::printf("\n");
    }
    for (int32_t t = 0; t < pRaw->m_nEventTracks; ++t) {
      const tQFAnimEventTrack& rTrack = pRaw->m_pEventTracks[t];
      std::printf("    events %s:", rTrack.GetName());
      for (int32_t e = 0; e < rTrack.GetNumEvents(); ++e)
        std::printf(" %g:%g", static_cast<double>(rTrack.GetEvent(e)->m_fFrame),
                    static_cast<double>(rTrack.GetEvent(e)->m_fOffset));
      std::printf("\n");
    }
  }
  for (uint32_t i = 0; i < rList.GetNumAnims(); ++i) {
    const tQFAnim* pAnim = rList.GetAnim(static_cast<int32_t>(i));
    // A raw id of -1 stands for an animation that has no raw data attached.
    std::printf("  anim %d: flags 0x%x, events %g %g, raw %d\n", pAnim->ID(), pAnim->Flags(),
                static_cast<double>(pAnim->Event1Frame()), static_cast<double>(pAnim->Event2Frame()),
                pAnim->GetRawAnim() ? pAnim->GetRawAnim()->m_ID : -1);
  }
}

// One line for each group, with its path, enum id and the ids of its animations in group order.
void PrintTree(tQFAnimTree& rTree) {
  std::printf("tree %s\n", rTree.GetName());
  for (int32_t g = 0; g < rTree.GetNumGroups(); ++g) {
    tQFAnimGroup* pGroup = rTree.GetGroupRecord(g);
    char Path[tQFAnimGroup::PATH_LENGTH];
    pGroup->GetAnimGroupPath(Path, sizeof(Path), false);
    std::printf("  group \"%s\" enum %d ids", Path, pGroup->m_EnumID);
    for (int32_t i = 0; i < pGroup->NumAnims(); ++i) std::printf(" %d", pGroup->GetAnimID(i));
    std::printf("\n");
  }
}

// One line for a graph or node asset: its kind, name and what it refers to.
void PrintGraphAsset(tQFAsset& rAsset) {
  const uint32_t Type = rAsset.GetTypeID();
  // The casts below are unchecked, so this type test is what makes them valid. All three kinds
  // share tQFGraph for the list name and nodes; the loop, events and variables are read only after
  // a further test of the exact type.
  if (Type == tQFAnimationGraph::TypeID || Type == tQFStateGraph::TypeID || Type == tQFGraph::TypeID) {
    tQFGraph& g = static_cast<tQFGraph&>(rAsset);
    std::printf("%s %s list \"%s\" nodes", rAsset.GetType()->GetName(), rAsset.GetName(), g.m_AnimationListAssetName);
    // A slot can be empty, so the node is tested before its name is read.
    for (int32_t i = 0; i < g.GetNumNodes(); ++i) std::printf(" %s", g.GetNode(i) ? g.GetNode(i)->GetName() : "(none)");
    if (Type == tQFAnimationGraph::TypeID) {
      const tQFAnimationGraph& a = static_cast<const tQFAnimationGraph&>(g);
      std::printf(" loop %d events \"%s\":%d", a.GetLoop() ? 1 : 0, a.GetEventTrackName(), a.GetNumEvents());
    }
    std::printf("\n");
    if (Type == tQFStateGraph::TypeID) {
      tQFStateGraph& sg = static_cast<tQFStateGraph&>(g);
      for (int32_t v = 0; v < sg.GetNumVariables(); ++v) {
        const tQFGraphValue* p = sg.GetVariable(v);
        std::printf("  variable %s %g %g %g\n", p->Name(), static_cast<double>(p->MinValue()),
                    static_cast<double>(p->MaxValue()), static_cast<double>(p->Value()));
      }
    }
    return;
  }
  // Assets that are neither graphs nor nodes print nothing.
  if (!tQFGraphNode::IsNodeType(Type)) return;
  tQFGraphNode& n = static_cast<tQFGraphNode&>(rAsset);
  std::printf("%s %s rect %g %g %g %g plugs %d\n", n.GetNodeDescription(), rAsset.GetName(), static_cast<double>(n.m_fX),
              static_cast<double>(n.m_fY), static_cast<double>(n.m_fWidth), static_cast<double>(n.m_fHeight), n.m_nPlugs);
  if (Type == tQFStateNode::TypeID) {
    const tQFStateNode& st = static_cast<const tQFStateNode&>(n);
    for (int32_t t = 0; t < st.GetNumTransitions(); ++t) {
      const tQFStateNode::tTransition* p = st.GetTransition(t);
      // The default is found by comparing pointers, so it marks one transition even if several
      // share a name.
      std::printf("  transition %s %g %s%s\n", p->Name(), static_cast<double>(p->TransitionTime()), p->DestinationName(),
                  p == st.GetDefaultTransition() ? " (default)" : "");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc < 3) return Usage();
  const std::string First = argv[1];
  if (First == "--list" || First == "--pose") {
    // Each form takes an exact number of words, counting the program name: 3 for --list and 6 for
    // --pose.
    if ((First == "--list" && argc != 3) || (First == "--pose" && argc != 6)) return Usage();
    std::string Bytes;
    if (!ToolCommon_ReadFile(argv[2], Bytes)) {
      std::fprintf(stderr, "animpack: cannot read %s\n", argv[2]);
      return 1;
    }
    ToolEngine_Start("animpack");
    ToolEngine_StartFiles(argv[2]);
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    // The bytes already read are opened through a tToolEngineFile, and the path it reports, not
    // the one from the command line, is what gets loaded.
    tToolEngineFile File(Bytes, argv[2]);
    tQFAssetBlock Block;
    if (!File.IsOpen() || !tQFAssetPool::Load(File.GetPath(), &Block, true)) return 1;
    int Status = 0;
    bool bPosed = false;
    for (int32_t i = 0; i < Block.GetNumIndicesInBlock(); ++i) {
      tQFAsset* pAsset = Block.GetAsset(i);
      // An index of the block may have no asset behind it.
      if (!pAsset) continue;
      if (pAsset->GetTypeID() == tQFAnimList::TypeID) {
        tQFAnimList& rList = *static_cast<tQFAnimList*>(pAsset);
        if (First == "--list") {
          PrintList(rList);
          continue;
        }
        // The list name has to match exactly, case included.
        if (std::string(rList.GetName()) != argv[3]) continue;
        // Text that is not a number reads as 0 here, for the frame as well.
        const int32_t ID = std::atoi(argv[4]);
        const float Frame = std::strtof(argv[5], nullptr);
        for (uint32_t a = 0; a < rList.GetNumAnims(); ++a) {
          const tQFAnim* pAnim = rList.GetAnim(static_cast<int32_t>(a));
          // An animation without a skeleton has no nodes to pose, so the search goes on past it
          // even when the id matches.
          if (pAnim->ID() != ID || !pAnim->Skeleton()) continue;
          tQFDisplayFrame Pose;
          Pose.Initialise(pAnim->NumNodes(), -1);
          Pose.Build(pAnim, Frame);
          // One matrix per node, sized before BuildMatrixStack fills the array through the raw
          // pointer.
          std::vector<msmatrix> Matrices(static_cast<size_t>(pAnim->NumNodes()));
          Pose.BuildMatrixStack(Matrices.data());
          for (int32_t n = 0; n < pAnim->NumNodes(); ++n) {
            std::printf("%s", pAnim->Skeleton()->Node(n)->m_Name);
            // Writes three rows of four values on the node's line. Adding 0.0 turns a negative
            // zero into a plain one, so an exact zero prints as 0.0000 and never as -0.0000.
            for (int r = 0; r < 3; ++r)
              for (int c = 0; c < 4; ++c) std::printf(" %.4f", static_cast<double>(Matrices[static_cast<size_t>(n)].m[r][c]) + 0.0);
            std::printf("\n");
          }
          bPosed = true;
          // Leaves only the search of this list; a later list of the same name in the package is
          // still looked through.
          break;
        }
      } else if (pAsset->GetTypeID() == tQFAnimTree::TypeID && First == "--list") {
        PrintTree(*static_cast<tQFAnimTree*>(pAsset));
      } else if (First == "--list") {
        PrintGraphAsset(*pAsset);
      }
    }
    // The assets belong to the block, so it is released only after the last of them has been
    // printed.
    Block.Release();
    // Covers both a missing list and a missing id, as either leaves bPosed false.
    if (First == "--pose" && !bPosed) {
      std::fprintf(stderr, "animpack: no animation %s in list %s\n", argv[4], argv[3]);
      Status = 1;
    }
    return Status;
  }
  // Both remaining forms need exactly three words. Any first word other than the known options is
  // taken as the path of a source.
  if (First == "--astpack") {
    if (argc != 3) return Usage();
  } else if (argc != 3) {
    return Usage();
  }
  const std::string SourcePath = First == "--astpack" ? argv[2] : First;
  std::string Source;
  if (!ToolCommon_ReadFile(SourcePath, Source)) {
    std::fprintf(stderr, "animpack: cannot read %s\n", SourcePath.c_str());
    return 1;
  }
  std::string Error;
  if (First == "--astpack") {
    std::string Description;
    if (!AnimPack_Describe(Source, SourcePath, Description, Error)) {
      std::fprintf(stderr, "%s\n", Error.c_str());
      return 1;
    }
    // Written by length and without an added newline, so redirected output holds exactly the
    // description.
    std::fwrite(Description.data(), 1, Description.size(), stdout);
    return 0;
  }
  std::vector<uint8_t> Out;
  // The package is built completely in memory first, so a fault in the source leaves an existing
  // output file as it was.
  if (!AnimPack_Build(Source, SourcePath, Out, Error)) {
    std::fprintf(stderr, "%s\n", Error.c_str());
    return 1;
  }
  if (!ToolCommon_WriteFile(argv[2], Out)) {
    std::fprintf(stderr, "animpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
