// Fuzz target: the input is split into packages at each package magic
// ("QFAS" or "SAFQ"): the card game's table animations, its textures and its
// models (loaded into "//zantic"), and a card-picture package (into
// "//zantic/images").  The table is set up for a series drawn from the
// input, every play operation runs on every deck and card in an order the
// input's bytes choose, 300 updates run with the matrix queries, and the
// table is released with the packages.  Nothing may read or write outside
// its buffers, every input must end, and nothing may be left behind.
#include <cstdint>
#include <cstring>
#include <vector>

#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFTrig.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticAnimControl.h"

namespace {

typedef tZanticAnimControl tAC;

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-zantic-props"};
  std::vector<const tQFAssetGroup*> m_Groups;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    QFAnim_Initialise();
    QFAnimBlender_Initialise();
    if (!gQFTrig.pSinTable) QFTrig_Initialise();
    g_fFrameTime = 20.0f;
    if (!tAC::GetZanticAnimControl()) tAC::CreateZanticAnimControl();
    for (const tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p; p = p->GetNext()) m_Groups.push_back(p);
  }
};

std::vector<tQFAssetGroup*> NewGroups(const std::vector<const tQFAssetGroup*>& rKnown) {
  std::vector<tQFAssetGroup*> New;
  for (tQFAssetGroup* p = tQFAssetPool::GetRoot()->GetChild(); p; p = p->GetNext()) {
    bool bKnown = false;
    for (const tQFAssetGroup* k : rKnown) bKnown |= k == p;
    if (!bKnown) New.push_back(p);
  }
  return New;
}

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

void Play(tAC* pAnims, uint8_t Byte, uint8_t Next) {
  const tAC::tDeckType Deck = static_cast<tAC::tDeckType>(Next % tAC::NUM_DECKS);
  const tAC::tCardType Card = static_cast<tAC::tCardType>((Next >> 2) % tAC::NUM_CARDS_PER_DECK);
  switch (Byte % 9) {
    case 0: pAnims->PlayCardAnim(Deck, Card, static_cast<tAC::tCardAnimType>((Next >> 3) % tAC::NUM_ANIMS_PER_DECK)); break;
    case 1: pAnims->PlayReselect(Deck, (Next & 0x80) != 0); break;
    case 2: pAnims->PlayReselectToBox(Deck); break;
    case 3: pAnims->PlayResolveToBox(Deck); break;
    case 4:
      pAnims->PlayBoxAnim(Deck, static_cast<tAC::tBoxAnimType>((Next >> 2) % (tAC::CLOSE + 1)), (Next >> 5) % 4,
                          (Next & 0x2) != 0, static_cast<float>(Next % 5) * 0.5f);
      break;
    case 5: pAnims->TriggerBoxOpenClose(Deck, (Next & 1) ? tAC::OPEN : tAC::CLOSE, (Next & 2) != 0); break;
    case 6: pAnims->SetDeckVisible(Deck, (Next & 1) != 0); break;
    case 7: pAnims->SetAllCardsHidden((Next & 1) != 0); break;
    default: pAnims->PlayCelebrationCamAnim(Next % 5); break;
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
  for (size_t i = 0; i < Parts.size() && i < 4; ++i) {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup(i < 3 ? "//zantic" : "//zantic/images", true);
    Copies.push_back(FuzzFileLayer_LoadPackage(Parts[i].first, Parts[i].second, &Blocks[i]));
  }
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAsset::FlushFinaliseList();

  tAC* pAnims = tAC::GetZanticAnimControl();
  pAnims->Initialise(Size ? pData[0] % 5 : 0);
  // Every operation on every deck and card once, in an order the input draws.
  for (int32_t Op = 0; Op < 9 * tAC::NUM_DECKS * 2; ++Op) {
    const uint8_t Byte = Size ? pData[(static_cast<size_t>(Op) * 11 + 3) % Size] : 0;
    Play(pAnims, static_cast<uint8_t>(Op / (tAC::NUM_DECKS * 2) + (Byte & 0x80 ? 1 : 0)),
         static_cast<uint8_t>(Op % (tAC::NUM_DECKS * 2) + (Byte & 0x7C)));
  }
  for (int32_t Frame = 0; Frame < 300; ++Frame) {
    const uint8_t Byte = Size ? pData[(static_cast<size_t>(Frame) * 7) % Size] : 0;
    const uint8_t Next = Size ? pData[(static_cast<size_t>(Frame) * 13 + 1) % Size] : 0;
    if (Byte & 0x10) Play(pAnims, Byte, Next);
    pAnims->Update();
    pAnims->IsAnyAnimationPlaying();
    for (int32_t Deck = tAC::DECK1; Deck < tAC::NUM_DECKS; ++Deck) {
      pAnims->GetStack(static_cast<tAC::tDeckType>(Deck), tAC::FRONT);
      pAnims->GetStack(static_cast<tAC::tDeckType>(Deck), tAC::BACK);
      pAnims->GetBoxStack(static_cast<tAC::tDeckType>(Deck));
    }
    if (pAnims->GetNumCardsInResolvedState() > 0)
      pAnims->GetStack_ResolveState(Next % pAnims->GetNumCardsInResolvedState());
  }
  pAnims->Release();

  for (tQFAssetBlock& rBlock : Blocks) rBlock.Release();
  tQFAsset::FlushFinaliseList();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  DeleteReferences(tQFAssetPool::GetRoot());
  for (tQFAssetGroup* pNew : NewGroups(s_Fixture.m_Groups)) pNew->Delete(false);
  for (void* p : Copies) tXQMem::Release(p);
  return 0;
}
