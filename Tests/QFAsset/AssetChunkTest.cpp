// Chunks: the chunk list, chunk references and the chunk iterator.
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "Support/AssertRecorder.h"
#include "Support/TestAssets.h"

namespace {

// Checks the chunks an asset owns: how the list is built, searched, swept and iterated, and how a
// chunk in one asset can refer to a chunk in another. A chunk is looked up by its number and type
// together, and new ones join the end of the list. A link between chunks also ties their assets:
// the source outlives its own release until the referring chunk is reset. How a test chunk may be
// referenced is set through a static mode, so it holds for later calls until it is changed.
class AssetChunk : public AssetTest {};

// Lists the numbers in list order. Types are left out, so two chunks of different types can both
// show as 1.
std::vector<int32_t> Ids(const tQFAsset& rAsset) {
  std::vector<int32_t> Result;
  for (tQFAsset::tChunk* p = rAsset.GetChunks(); p; p = p->Next()) Result.push_back(p->GetUniqueID());
  return Result;
}

TEST_F(AssetChunk, CreateAndFind) {
  TestAsset* pAsset = MakeTestAsset("box");
  // No chunk type with this code is known to the asset's type, so nothing is made; pA, created
  // next, is still the first in the list.
  EXPECT_EQ(pAsset->CreateChunk(QFAsset_FourCC("NONE"), 1), nullptr);
  tQFAsset::tChunk* pA = pAsset->CreateChunk(TestChunk::TypeID, 1);
  tQFAsset::tChunk* pB = pAsset->CreateChunk(TestChunk2::TypeID, 1);
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pB, nullptr);
  EXPECT_EQ(pA->GetParent(), pAsset);
  EXPECT_EQ(pA->GetTypeID(), TestChunk::TypeID);
  EXPECT_EQ(pAsset->GetChunks(), pA);
  EXPECT_EQ(pAsset->GetLastChunk(), pB);
  // Both chunks carry the number 1, so only the type tells them apart.
  EXPECT_EQ(pAsset->FindChunk(1, TestChunk2::TypeID, false), pB);
  EXPECT_EQ(pAsset->FindChunk(2, TestChunk::TypeID, false), nullptr);
  // The last argument asks for a missing chunk to be made. The same search with false, just above,
  // gave null.
  tQFAsset::tChunk* pMade = pAsset->FindChunk(2, TestChunk::TypeID, true);
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pAsset->GetLastChunk(), pMade);
  EXPECT_EQ(Ids(*pAsset), (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(pAsset->GetType()->FindChunkType(TestChunk2::TypeID)->GetID(), TestChunk2::TypeID);
}

TEST_F(AssetChunk, OldChunksGoAndSurvivorsKeepTheirOrder) {
  TestAsset* pAsset = MakeTestAsset("box");
  for (int32_t i = 1; i <= 4; ++i) AddChunk(*pAsset, TestChunk::TypeID, i);
  // A sweep in three steps: mark all as old, mark the ones to keep as current, delete the rest.
  // Here 1 and 4 go, the first and the last, so both ends of the list have to be set anew.
  pAsset->MarkChunksAsOld();
  pAsset->FindChunk(2, TestChunk::TypeID, false)->MarkAsCurrent();
  pAsset->FindChunk(3, TestChunk::TypeID, false)->MarkAsCurrent();
  pAsset->DeleteOldChunks();
  EXPECT_EQ(Ids(*pAsset), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(pAsset->GetLastChunk()->GetUniqueID(), 3);
  // Adding after the sweep shows that the end of the list was mended: 5 must follow 3.
  AddChunk(*pAsset, TestChunk::TypeID, 5);
  EXPECT_EQ(Ids(*pAsset), (std::vector<int32_t>{2, 3, 5}));
  pAsset->DeleteChunk(pAsset->GetLastChunk());
  EXPECT_EQ(pAsset->GetLastChunk()->GetUniqueID(), 3);
  pAsset->DeleteChunk(pAsset->GetChunks());
  EXPECT_EQ(Ids(*pAsset), (std::vector<int32_t>{3}));
  // With no chunk marked current the sweep empties the list, and both ends must become null.
  pAsset->MarkChunksAsOld();
  pAsset->DeleteOldChunks();
  EXPECT_EQ(pAsset->GetChunks(), nullptr);
  EXPECT_EQ(pAsset->GetLastChunk(), nullptr);
}

TEST_F(AssetChunk, IteratorFiltersByType) {
  TestAsset* pAsset = MakeTestAsset("box");
  AddChunk(*pAsset, TestChunk2::TypeID, 1);
  AddChunk(*pAsset, TestChunk::TypeID, 2);
  AddChunk(*pAsset, TestChunk2::TypeID, 3);
  tQFAssetChunkIterator<TestChunk2> Typed(pAsset);
  EXPECT_EQ(Typed.GetNext()->GetUniqueID(), 1);
  EXPECT_EQ(Typed.GetNext()->GetUniqueID(), 3);
  EXPECT_EQ(Typed.GetNext(), nullptr);
  tQFAssetChunkIteratorBase All(pAsset);
  int Count = 0;
  while (All.GetNext()) ++Count;
  EXPECT_EQ(Count, 3);
  // The iterator has run to its end, where it gives null; it has to be sent back before it can be
  // used again.
  All.GoToStart();
  EXPECT_EQ(All.GetNext()->GetUniqueID(), 1);
}

TEST_F(AssetChunk, AReferredChunkKeepsItsAssetUntilTheReferrerResets) {
  TestAsset* pSource = MakeTestAsset("source");
  bool bGone = false;
  pSource->m_Hooks.m_OnDestroy = [&bGone](tQFAsset&) { bGone = true; };
  tQFAsset::tChunk* pShared = AddChunk(*pSource, TestChunk::TypeID, 7);
  AddChunk(*pSource, TestChunk::TypeID, 8);
  TestAsset* pUser = MakeTestAsset("user");
  // Makes a chunk with the same number and type in pUser and links it to pShared; it is looked up
  // there on the next line.
  ASSERT_TRUE(pShared->Reference(*pUser, *pSource, 0));
  tQFAsset::tChunk* pReferrer = pUser->FindChunk(7, TestChunk::TypeID, false);
  ASSERT_NE(pReferrer, nullptr);
  EXPECT_EQ(pReferrer->ReferenceOf(), pShared);
  EXPECT_TRUE(pReferrer->GetFlags() & tQFAsset::tChunk::CHUNK_REFERENCING);
  EXPECT_EQ(pShared->GetReference(), pReferrer);
  // A chunk that others refer to refuses to be released.
  EXPECT_FALSE(pShared->Release());

  pSource->IncRef();
  // The only counted reference is given back, yet the asset stays because chunk 7 is still
  // referred to. Chunk 8 has no referrer and is deleted at once.
  EXPECT_FALSE(pSource->Release());
  EXPECT_FALSE(bGone);
  EXPECT_EQ(Ids(*pSource), (std::vector<int32_t>{7}));  // the free chunk went
  // Cutting the last link completes the release begun above. pSource and pShared are gone after
  // this call; pReferrer belongs to pUser and can still be asked.
  pReferrer->StartReset();
  EXPECT_TRUE(bGone);
  EXPECT_EQ(pReferrer->ReferenceOf(), nullptr);
  EXPECT_FALSE(pReferrer->GetFlags() & tQFAsset::tChunk::CHUNK_REFERENCING);
}

TEST_F(AssetChunk, ReferenceModes) {
  AssertRecorder Asserts;
  TestAsset* pSource = MakeTestAsset("source");
  tQFAsset::tChunk* pChunk = AddChunk(*pSource, TestChunk::TypeID, 1);
  TestAsset* pUser = MakeTestAsset("user");

  // With no mode bits the call fails and leaves no chunk behind in pUser.
  TestChunk::s_ReferenceMode = 0;
  EXPECT_FALSE(pChunk->Reference(*pUser, *pSource, 0));
  EXPECT_EQ(pUser->GetChunks(), nullptr);

  // Found or made, not linked.
  TestChunk::s_ReferenceMode = tQFAsset::tChunk::REF_FIND | tQFAsset::tChunk::REF_CREATE;
  EXPECT_TRUE(pChunk->Reference(*pUser, *pSource, 0));
  tQFAsset::tChunk* pTarget = pUser->FindChunk(1, TestChunk::TypeID, false);
  ASSERT_NE(pTarget, nullptr);
  EXPECT_EQ(pTarget->ReferenceOf(), nullptr);

  // Linked; a second reference to the same chunk is kept as it is.
  TestChunk::s_ReferenceMode = tQFAsset::tChunk::REF_FULL;
  EXPECT_TRUE(pChunk->Reference(*pUser, *pSource, 0));
  EXPECT_EQ(pTarget->ReferenceOf(), pChunk);
  // Marked old so that the repeated call has a visible effect: it makes the chunk current again,
  // which would save it from a sweep, and adds no second link, as the null sibling shows.
  pTarget->MarkAsOld();
  EXPECT_TRUE(pChunk->Reference(*pUser, *pSource, 0));
  EXPECT_FALSE(pTarget->IsOld());
  EXPECT_EQ(pChunk->GetReference(), pTarget);
  EXPECT_EQ(pTarget->GetRefSibling(), nullptr);

  // A chunk that others refer to cannot itself become a reference.
  TestAsset* pThird = MakeTestAsset("third");
  tQFAsset::tChunk* pOther = AddChunk(*pThird, TestChunk::TypeID, 1);
  // pSource already has a chunk with this number and type, the very pChunk that pTarget refers to.
  // Linking it onward would make a chain of references, so the call is refused and pChunk stays
  // unlinked.
  EXPECT_FALSE(pOther->Reference(*pSource, *pThird, 0));
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Asserts.Contains("You can not make this a refernece since others refer to it."));
  }
  EXPECT_EQ(pChunk->ReferenceOf(), nullptr);
}

}  // namespace
