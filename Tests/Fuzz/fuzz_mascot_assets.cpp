// Fuzz target: the input is split into packages at each package magic
// ("QFAS" or "SAFQ"): the frog's textures, its models and its animations
// (loaded by the mascot's own custom loader, which sets the main frog up),
// and a fourth as the score widgets' quiz package.  A second frog is set up
// for the quiz, then 120 frames run with the walking AI on over a fixed box
// list while the input's bytes choose commands, colours, looks, placings and
// mode changes.  Both frogs are then released with the packages.  Nothing
// may read or write outside its buffers, every input must end, and nothing
// may be left behind.
#include <cstdint>
#include <cstring>
#include <vector>

#include "LoadingManager/LoadingManager.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "QFScreen/QFScreen.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-mascot"};
  // The root's groups before any input.
  std::vector<const tQFAssetGroup*> m_Groups;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    if (!gQFTrig.pSinTable) QFTrig_Initialise();
    FPS = 50.0f;
    g_fFrameTime = 20.0f;
    for (const tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p; p = p->GetNext()) m_Groups.push_back(p);
  }
};

// The groups under the root that were not there before the first input.
std::vector<tQFAssetGroup*> NewGroups(const std::vector<const tQFAssetGroup*>& rKnown) {
  std::vector<tQFAssetGroup*> New;
  for (tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p; p = p->GetNext()) {
    bool bKnown = false;
    for (const tQFAssetGroup* k : rKnown) bKnown |= k == p;
    if (!bKnown) New.push_back(p);
  }
  return New;
}

// The packages of the input: split before each magic after the first byte.
std::vector<std::pair<const uint8_t*, size_t>> Split(const uint8_t* pData, size_t Size) {
  std::vector<std::pair<const uint8_t*, size_t>> Parts;
  size_t Start = 0;
  for (size_t i = 1; i + 4 <= Size && Parts.size() < 3; ++i)
    if (std::memcmp(pData + i, "QFAS", 4) == 0 || std::memcmp(pData + i, "SAFQ", 4) == 0) {
      Parts.emplace_back(pData + Start, i - Start);
      Start = i;
    }
  Parts.emplace_back(pData + Start, Size - Start);
  return Parts;
}

tQFAssetGroup* Group(const char* pPath) {
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  return tQFAssetPool::CreateGroup(pPath, true);
}

// The frogs' obstacles: three boxes, two of them overlapping.
const float kBoxes[] = {100, 100, 200, 100, 250, 150, 200, 200, -600, -300, 150, 150};

void Drive(tMascot* pFrog, uint8_t Byte, uint8_t Next) {
  switch (Byte % 8) {
    case 0: pFrog->Play(static_cast<tMascot::tCommandState>(Next % tMascot::NUM_COMMAND_STATES), Next % 6 - 1); break;
    case 1: pFrog->SetMascotColour(static_cast<tMascot::tMascotColour>(Next % tMascot::MASCOT_MAX)); break;
    case 2: pFrog->Look(static_cast<tMascot::tLookDirection>(Next % 3), Next & 0x80); break;
    case 3: pFrog->SetAnimationMode(static_cast<tMascot::tAnimationMode>(Next % 5 - 1)); break;
    case 4: pFrog->SetPosition(qfvector(static_cast<float>(Next) * 8.0f - 1000.0f, static_cast<float>(Next % 16) * 40.0f, 0.0f)); break;
    case 5: pFrog->Stop(); break;
    case 6: pFrog->SetCommandState(static_cast<tMascot::tCommandState>(Next % (tMascot::NUM_COMMAND_STATES + 2))); break;
    default:
      if (tMascotAI* pAI = pFrog->GetAI()) pAI->SetDestination(qfvector(static_cast<float>(Next) * 10.0f, 300.0f, 0.0f));
      break;
  }
}

// Destroys the references left under the group (an input may name a package
// asset like a frog's copy, which the copy then re-uses, or place assets in
// groups of its own): each before what it refers to, which it may share
// data with.
void DeleteReferences(tQFAssetGroup* pGroup) {
  for (bool bFound = pGroup != nullptr; bFound;) {
    bFound = false;
    tQFAssetIteratorBase It(pGroup, true);
    while (tQFAsset* p = It.GetNext())
      if (p->GetAssetReferenceable() && p->GetAssetReferenceable()->ReferenceOf()) {
        QFDelete(p);
        bFound = true;
        break;
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  QFAlgebra_SetRand(Size);
  const std::vector<std::pair<const uint8_t*, size_t>> Parts = Split(pData, Size);
  tQFAssetBlock Blocks[4];
  std::vector<void*> Copies;
  tQFAssetGroup* pMascotGroup = Group("//mascot");
  for (size_t i = 0; i < Parts.size() && i < 2; ++i)
    Copies.push_back(FuzzFileLayer_LoadPackage(Parts[i].first, Parts[i].second, &Blocks[i]));
  if (Parts.size() > 3) {
    Group("//quiz/mascots");
    Copies.push_back(FuzzFileLayer_LoadPackage(Parts[3].first, Parts[3].second, &Blocks[3]));
  }

  // The main frog through its own loader, on this thread.
  tMascot* pFrog = tMascot::CreateMascot();
  new (XQMEM_NORMAL, __LINE__, __FILE__) tMascotAI(pFrog);
  if (Parts.size() > 2) {
    char Path[QFFILE_MEMPATH_LENGTH];
    Copies.push_back(FuzzFileLayer_Copy(Parts[2].first, Parts[2].second, Path));
    tLMCustomLoadParams Params{};
    Params.m_pLoadFnData = pFrog;
    Params.m_pFilename = Path;
    Params.m_pAssetGroup = pMascotGroup;
    Params.m_pAssetBlock = &Blocks[2];
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tMascot::CustomMascotLoader(Params);
    tQFAsset::FlushFinaliseList();
  }
  tMascot* pQuizFrog = tMascot::CreateMascot();
  pQuizFrog->Initialise(tMascot::MODE_QUIZ);

  if (tMascotAI* pAI = pFrog->GetAI()) {
    pAI->SetControlRects(kBoxes, 3);
    pAI->ValidatePoints();
  }
  pFrog->SetEnableAI(true);
  for (int32_t Frame = 0; Frame < 120; ++Frame) {
    const uint8_t Byte = Size ? pData[(static_cast<size_t>(Frame) * 7) % Size] : 0;
    const uint8_t Next = Size ? pData[(static_cast<size_t>(Frame) * 13 + 1) % Size] : 0;
    if (Byte & 0x10) Drive(pFrog, Byte, Next);
    if (Byte & 0x20) Drive(pQuizFrog, Next, Byte);
    for (tMascot* p : {pFrog, pQuizFrog}) {
      p->UpdateAnimation(nullptr);
      p->Update();
    }
  }

  QFDelete(pQuizFrog);
  QFDelete(pFrog);
  for (tQFAssetBlock& rBlock : Blocks) rBlock.Release();
  tQFAsset::FlushFinaliseList();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  DeleteReferences(tQFAssetPool::GetRoot());
  // Every group the input made goes with its assets.
  for (tQFAssetGroup* pNew : NewGroups(s_Fixture.m_Groups)) pNew->Delete(false);
  for (void* p : Copies) tXQMem::Release(p);
  return 0;
}
