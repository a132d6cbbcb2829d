// Media item sets: ordering, loading through the loading manager, paths,
// the one retry with the stand-by picture, cancelling and releasing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FEFixture.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "Support/TestAssets.h"

namespace {

class FEMediaItem : public FETest {
 protected:
  // Pictures 201 to 212 and the stand-by picture 64, each file on the disc.
  void WriteGallery() {
    std::string Source = Picture(64, "images/1/64");
    WritePicture("images/1/64", "64");
    for (int32_t Id = 201; Id <= 212; ++Id) {
      const std::string File = "images/1/" + std::to_string(Id);
      Source += Picture(Id, File);
      WritePicture(File, std::to_string(Id));
    }
    LoadContent(Source);
  }
  void ExpectReplacedBy64(bool bWriteFile, const char* pReport);
  // Adds the picture, lets the set settle and checks that its item ended on
  // the stand-by picture, loaded or not.
  void ExpectEndsAs64(TestMediaItemSet& rSet, int32_t Id, bool bLoaded) {
    rSet.AddImage(Id, true);
    ASSERT_TRUE(Settle(rSet));
    TestMediaItem* pItem = rSet.Item(0);
    EXPECT_EQ(pItem->GetImageID(), 64);
    EXPECT_TRUE(pItem->Tried64());
    ASSERT_EQ(pItem->IsLoaded(), bLoaded);
    if (bLoaded) {
      EXPECT_STREQ(pItem->GetBitmap()->GetName(), "64");
    }
  }
  static std::vector<int32_t> Ids(tFEMediaItemSet& rSet) {
    std::vector<int32_t> Out;
    for (tFEMediaItem* p = rSet.GetFirstItem(); p; p = rSet.GetNextItem(p)) Out.push_back(p->GetImageID());
    return Out;
  }
};

TEST_F(FEMediaItem, AnEmptySetIsLoadedWithNothingPending) {
  tFEMediaItemSet Set;
  EXPECT_TRUE(Set.AreAllLoaded());
  EXPECT_FALSE(Set.AreAnyPending());
  EXPECT_EQ(Set.GetFirstItem(), nullptr);
  EXPECT_EQ(Set.GetItemCount(), 0);
  int32_t Size = 4;
  int32_t List[4] = {};
  EXPECT_TRUE(Set.GetImageIDList(List, Size));
  EXPECT_EQ(Size, 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(FEMediaItem, ItemsKeepTheOrderTheyWereAddedInAndUnknownIdsAreRefused) {
  WriteGallery();
  TestMediaItemSet Set;
  Set.AddImage(201, true);
  Set.AddImage(202, true);
  Set.AddImage(203, false);
  EXPECT_EQ(Ids(Set), (std::vector<int32_t>{203, 201, 202}));
  EXPECT_EQ(Set.GetItemCount(), 3);
  EXPECT_EQ(Set.GetPrevItem(Set.GetFirstItem()), nullptr);
  EXPECT_EQ(Set.GetNextItem(Set.Item(2)), nullptr);
  EXPECT_EQ(Set.GetPrevItem(Set.Item(2)), Set.Item(1));
  // The set's own item class.
  EXPECT_NE(dynamic_cast<TestMediaItem*>(Set.GetFirstItem()), nullptr);

  EXPECT_EQ(Set.AddImage(999, true), nullptr);
  EXPECT_TRUE(Asserted("Invalid DB image ID (999)"));
  EXPECT_EQ(Set.GetItemCount(), 3);
  EXPECT_EQ(Ids(Set), (std::vector<int32_t>{203, 201, 202}));

  ASSERT_TRUE(Settle(Set));
  EXPECT_TRUE(Set.AreAllLoaded());
  Set.ReleaseItem(Set.Item(1));
  EXPECT_EQ(Ids(Set), (std::vector<int32_t>{203, 202}));
  EXPECT_EQ(Set.GetItemCount(), 2);
}

TEST_F(FEMediaItem, ALoadedItemNamesItsBitmapByItsPathFromTheRoot) {
  WriteGallery();
  tFEMediaItemSet Set;
  tFEMediaItem* pItem = Set.AddImage(201, true);
  ASSERT_NE(pItem, nullptr);
  EXPECT_TRUE(Set.AreAnyPending());
  ASSERT_TRUE(Settle(Set));
  ASSERT_TRUE(pItem->IsLoaded());
  EXPECT_TRUE(Set.AreAllLoaded());
  tQFBitmap* pBitmap = pItem->GetBitmap();
  ASSERT_NE(pBitmap, nullptr);
  EXPECT_STREQ(pBitmap->GetName(), "201");

  char Path[64] = "";
  pItem->GetPath(Path);
  EXPECT_STREQ(Path, "\\\\gallery\\201");
  // Resolved from another group, the path finds the same bitmap.
  tQFAssetPool::SetGroup(Group());
  tQFBitmap* pFound = tQFBitmap::Find(Path);
  EXPECT_EQ(pFound, pBitmap);
  if (pFound) pFound->DecRef();

  // A buffer too small keeps what it held, with one report.
  char Small[10] = "unchanged";
  m_Asserts.Clear();
  pItem->GetPath(Small);
  EXPECT_STREQ(Small, "unchanged");
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
  }

  // A set of its own group.
  tQFAssetGroup* pQuiz = tQFAssetPool::CreateGroup("//quiz/test/", false);
  ASSERT_NE(pQuiz, nullptr);
  tFEMediaItemSet QuizSet(pQuiz);
  // (Another picture: the loading manager shares one load of a file between
  // its requests, into the group of the first.)
  tFEMediaItem* pQuizItem = QuizSet.AddImage(203, true);
  ASSERT_TRUE(Settle(QuizSet));
  EXPECT_TRUE(pQuizItem->IsLoaded());
  pQuizItem->GetPath(Path);
  EXPECT_STREQ(Path, "\\\\quiz\\test\\203");
}

TEST_F(FEMediaItem, TheIdListReportsEveryIdAndWhetherAllFitted) {
  WriteGallery();
  tFEMediaItemSet Set;
  g_pLoadingManager->SuspendLoading(true);
  for (int32_t Id = 201; Id <= 212; ++Id) Set.AddImage(Id, true);
  int32_t List[12] = {};
  int32_t Size = 10;
  EXPECT_FALSE(Set.GetImageIDList(List, Size));
  EXPECT_EQ(Size, 12);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(List[i], 201 + i);
  EXPECT_EQ(List[10], 0);
  Size = 12;
  EXPECT_TRUE(Set.GetImageIDList(List, Size));
  EXPECT_EQ(List[11], 212);
  g_pLoadingManager->SuspendLoading(false);
  ASSERT_TRUE(Settle(Set));
}

TEST_F(FEMediaItem, DestroyingASetGivesBackEveryReferenceItTook) {
  WriteGallery();
  TestMediaItemSet Keeper;  // its items are TestMediaItems, which show their file
  tFEMediaItem* pKept = Keeper.AddImage(202, true);
  ASSERT_TRUE(Settle(Keeper));
  ASSERT_TRUE(Drain());
  tLMFile* pFile = static_cast<TestMediaItem*>(pKept)->File();
  ASSERT_NE(pFile, nullptr);
  tQFBitmap* pBitmap = pKept->GetBitmap();
  ASSERT_NE(pBitmap, nullptr);
  const int32_t FileRefs = pFile->GetReferenceCount();
  const int32_t BitmapRefs = pBitmap->GetReferenceCount();
  {
    tFEMediaItemSet Set;
    Set.AddImage(202, true);
    Set.AddImage(202, false);
    ASSERT_TRUE(Settle(Set));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(pFile->GetReferenceCount(), FileRefs + 2);
    EXPECT_EQ(pBitmap->GetReferenceCount(), BitmapRefs + 2);
  }
  EXPECT_EQ(pFile->GetReferenceCount(), FileRefs);
  EXPECT_EQ(pBitmap->GetReferenceCount(), BitmapRefs);
}

// A picture that fails (its file missing, or a file whose bitmap has another
// name) is replaced once by the stand-by picture.
void FEMediaItem::ExpectReplacedBy64(bool bWriteFile, const char* pReport) {
  LoadContent(Picture(64, "images/1/64") + Picture(150, "images/1/150"));
  WritePicture("images/1/64", "64");
  if (bWriteFile) WritePicture("images/1/150", "other");
  m_Asserts.Clear();
  TestMediaItemSet Set;
  ExpectEndsAs64(Set, 150, true);
  if (pReport && !ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.CountContaining(pReport), 1) << m_Asserts.Describe();
  }
}

TEST_F(FEMediaItem, APictureWhoseFileIsMissingIsReplacedByTheStandByPicture) {
  ExpectReplacedBy64(false, "File 'images/1/150' does not exist.");
}

TEST_F(FEMediaItem, APictureWhoseBitmapIsNamedOtherwiseIsReplacedByTheStandByPicture) {
  ExpectReplacedBy64(true, nullptr);
}

TEST_F(FEMediaItem, AFailedPictureIsLoadedAsTheStandByPictureOnceItsSetSettles) {
  // The stand-by picture loaded already: the retry finds it at once.
  LoadContent(Picture(64, "images/1/64") + Picture(150, "images/1/150"));
  WritePicture("images/1/64", "64");
  TestMediaItemSet Shown;
  Shown.AddImage(64, true);
  ASSERT_TRUE(Settle(Shown));
  ASSERT_TRUE(Drain());
  TestMediaItemSet Set;
  ExpectEndsAs64(Set, 150, true);
  EXPECT_TRUE(Set.AreAllLoaded());
}

TEST_F(FEMediaItem, WhenTheStandByPictureFailsTooTheItemIsNeitherPendingNorLoaded) {
  LoadContent(Picture(64, "images/1/64") + Picture(150, "images/1/150"));
  TestMediaItemSet Set;
  ExpectEndsAs64(Set, 150, false);
  EXPECT_FALSE(Set.Item(0)->IsPending());
  EXPECT_FALSE(Set.AreAnyPending());
  EXPECT_FALSE(Set.AreAllLoaded());
  const int32_t Reports = m_Asserts.Count();
  for (int32_t i = 0; i < 5; ++i) {
    g_pLoadingManager->Update();
    PresentFrames(1);
    Set.Update();
  }
  EXPECT_FALSE(Set.AreAnyPending());
  EXPECT_EQ(m_Asserts.Count(), Reports) << m_Asserts.Describe();
}

TEST_F(FEMediaItem, AnAssetFoundUnderTheFirstNameThatNeverBecomesValidIsDroppedForTheRetry) {
  // As a package cut short after its bitmap's record leaves it: a bitmap
  // "160" in the group that is never finalised, and a file that fails.
  LoadContent(Picture(64, "images/1/64") + Picture(160, "images/1/160"));
  WritePicture("images/1/64", "64");
  tQFBitmap* pStale = tQFAssetPool::FindOrCreate<tQFBitmap>("//gallery/160");
  ASSERT_NE(pStale, nullptr);
  ASSERT_FALSE(pStale->IsValid());
  const int32_t Refs = pStale->GetReferenceCount();
  TestMediaItemSet Set;
  ExpectEndsAs64(Set, 160, true);
  EXPECT_EQ(pStale->GetReferenceCount(), Refs);
  pStale->DecRef();
}

TEST_F(FEMediaItem, CancellingTakesBackOnlyAQueuedRequest) {
  WriteGallery();
  TestMediaItemSet Set;
  g_pLoadingManager->SuspendLoading(true);
  // The first request is taken by the loading thread, which waits while
  // loading is suspended; the second stays queued.
  Set.AddImage(201, true);
  Set.AddImage(202, true);
  tLMFile* pQueued = Set.Item(1)->File();
  ASSERT_NE(pQueued, nullptr);
  EXPECT_EQ(pQueued->GetReferenceCount(), 3);  // cache, manager, item
  EXPECT_TRUE(Set.Item(1)->CancelLoading());
  EXPECT_EQ(Set.Item(1)->File(), nullptr);
  g_pLoadingManager->SuspendLoading(false);
  ASSERT_TRUE(Drain());

  tFEMediaItemSet Done;
  tFEMediaItem* pItem = Done.AddImage(203, true);
  ASSERT_TRUE(Settle(Done));
  EXPECT_FALSE(pItem->CancelLoading());
  EXPECT_TRUE(pItem->IsLoaded());
}

TEST_F(FEMediaItem, MisusesAreReportedAndChangeNothing) {
  WriteGallery();
  TestMediaItemSet Set;
  g_pLoadingManager->SuspendLoading(true);
  TestMediaItem* pItem = static_cast<TestMediaItem*>(Set.AddImage(201, true));
  tLMFile* pFile = pItem->File();
  const int32_t Refs = pFile->GetReferenceCount();

  // A second request while one is held.
  pItem->LoadMedia(tFEMediaItemSet::GetDefaultAssetGroup());
  EXPECT_TRUE(Asserted("LoadMedia called but file already scheduled with loading manager"));
  EXPECT_EQ(pItem->File(), pFile);
  EXPECT_EQ(pFile->GetReferenceCount(), Refs);

  // The bitmap of an item not loaded yet.
  EXPECT_EQ(pItem->GetBitmap(), nullptr);
  EXPECT_TRUE(Asserted("Attempting to use media item that's not loaded (\"201\")"));

  // Releasing from an empty set.
  tFEMediaItemSet Empty;
  m_Asserts.Clear();
  Empty.ReleaseItem(pItem);
  EXPECT_TRUE(Asserted("Deleting item but count <= 0"));
  EXPECT_EQ(Empty.GetItemCount(), 0);
  EXPECT_EQ(Set.GetItemCount(), 1);
  EXPECT_EQ(Set.GetFirstItem(), pItem);
  g_pLoadingManager->SuspendLoading(false);
  ASSERT_TRUE(Settle(Set));
  EXPECT_TRUE(pItem->IsLoaded());
}

}  // namespace
