// Lookups by index and id and the accessors that compute something.
#include <cstring>

#include "Audio/SoundEntity.h"
#include "ContentFixture.h"
#include "Jigsaw/JigsawManager.h"

namespace {

// Checks what the accessors of a loaded package return, for good arguments and for those out of
// range. The tests each load this one text, which holds the odd cases on purpose: two episodes
// with the same id, an aspect given twice, a puzzle naming a picture that has no record, and asset
// names of several forms. A bad index gives null, -1 or 0 rather than a stray read, and mostly an
// assert as well. The asserts are cleared between groups so that each count belongs to the calls
// just made.
const char* const kLookups = R"(
series { series_id 1
  puzzle { type 0 progression_index 0 }
  puzzle { type 1 progression_index 1 }
  puzzle { type 0 progression_index 2 }
  puzzle { type 1 progression_index 3 picture_ids [5 6] }
}
series { series_id 2 }
picture { picture_id 1 asset_file_name "Images/s1/ep3_04" has_video 1
          aspect { aspect 7 x 1.0 y 2.0 width 3.0 height 4.0 }
          aspect { aspect 8 x 5.0 }
          aspect { aspect 7 x 9.0 } }
picture { picture_id 2 asset_file_name "IMAGES/x" has_video 1 }
picture { picture_id 3 asset_file_name "pics/x" has_video 1 }
picture { picture_id 4 asset_file_name "images" }
picture { picture_id 5 }
stat { stat_id 7 }
episode { episode_id 100 series_id 1 }
episode { episode_id 100 series_id 2 }
question { question_id 10 answer { answer_id 1 } fact { order 1 } }
fact_file { fact_file_id 3 }
)";

TEST_F(ContentTest, ContentLookupByIndexAndID) {
  ASSERT_TRUE(Load(kLookups));
  // Drops whatever loading may have raised, so the exact count of 2 below comes from the two bad
  // indices alone.
  m_Asserts.Clear();
  EXPECT_EQ(m_DB.GetSeries(2), nullptr);
  EXPECT_EQ(m_DB.GetSeries(-1), nullptr);
  if (kAssertsOn) { EXPECT_EQ(m_Asserts.CountContaining("Invalid series index supplied."), 2); }
  EXPECT_EQ(m_DB.GetSeries(1), m_DB.GetSeriesByID(2));
  EXPECT_EQ(m_DB.GetSeriesByID(3), nullptr);

  // -1 is never an id.
  EXPECT_EQ(m_DB.GetImageByID(-1), nullptr);
  EXPECT_EQ(m_DB.GetStatByID(-1), nullptr);
  EXPECT_EQ(m_DB.GetFactFileByID(-1), nullptr);
  EXPECT_NE(m_DB.GetImageByID(5), nullptr);
  // A puzzle names picture 6, but naming an id does not make a record for it.
  EXPECT_EQ(m_DB.GetImageByID(6), nullptr);
  EXPECT_TRUE(m_DB.IsImagePresent(1));
  EXPECT_FALSE(m_DB.IsFactFilePresent(4));
  EXPECT_TRUE(m_DB.IsEpisodePresent(100));
  EXPECT_FALSE(m_DB.IsCrypticCluePresent(1));
  EXPECT_TRUE(m_DB.IsSeriesPresent(2));

  // The first record with an id.
  EXPECT_EQ(m_DB.GetEpisodeByID(100), m_DB.GetEpisodeByIndex(0));
  // The index is found from the pointer and not from the id: both episodes are number 100, and the
  // second still gives 1.
  EXPECT_EQ(m_DB.GetEpisodeIndex(m_DB.GetEpisodeByIndex(1)), 1);
  m_Asserts.Clear();
  // A record that is not part of the package has no index, so it gives -1.
  tDBEpisode Stranger;
  EXPECT_EQ(m_DB.GetEpisodeIndex(&Stranger), -1);
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Invalid episode pointer")); }

  m_Asserts.Clear();
  EXPECT_EQ(m_DB.GetImageByIndex(5), nullptr);
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Image 5 out of range")); }
  EXPECT_EQ(m_DB.GetImageByIndex(4)->GetImageID(), 5);

  // Indices that come from content and saved games are checked everywhere.
  m_Asserts.Clear();
  EXPECT_EQ(m_DB.GetEpisodeByIndex(2), nullptr);
  EXPECT_EQ(m_DB.GetQuestionByIndex(-1), nullptr);
  EXPECT_EQ(m_DB.GetTrumpTemplate(0), nullptr);
  EXPECT_EQ(m_DB.GetCrypticClue(0), nullptr);
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  EXPECT_EQ(s->GetEpisode(1), nullptr);
  EXPECT_EQ(s->GetQuestion(0), nullptr);
  EXPECT_EQ(s->GetFactFile(0), nullptr);
  EXPECT_EQ(s->GetPuzzleByIndex(35), nullptr);
  EXPECT_EQ(s->GetPaletteColour(4), 0u);
  const tDBEpisode* e = m_DB.GetEpisodeByIndex(0);
  EXPECT_EQ(e->GetQuizQuestion(0), nullptr);
  EXPECT_EQ(e->GetUnlockEpisode(0), -1);
  EXPECT_EQ(e->GetVideoID(0), -1);
  EXPECT_EQ(e->GetPuzzlePieceByIndex(4), nullptr);
  // Picture 1 has three aspect entries, 0 to 2, so 3 is the first index past the end.
  EXPECT_EQ(m_DB.GetImageByID(1)->GetAspectRatio(3), nullptr);
  EXPECT_EQ(m_DB.GetFactFileByID(3)->GetStat(0), nullptr);
  EXPECT_EQ(m_DB.GetFactFileByID(3)->GetLatitude(0), 0.0f);
  EXPECT_EQ(m_DB.GetFactFileByID(3)->GetSeriesID(0), -1);
  // Seventeen calls since the last clear, of which at least 14 must assert. The results are
  // checked in every build, the asserts only where they exist.
  if (kAssertsOn) { EXPECT_GE(m_Asserts.Count(), 14); }

  m_Asserts.Clear();
  const tDBQuestion* q = m_DB.GetQuestionByID(10);
  EXPECT_NE(q->GetAnswer(0), nullptr);
  EXPECT_EQ(q->GetAnswer(1), nullptr);
  // The question's only fact has order 1 but sits at index 0, so asking for 1 fails: facts are
  // fetched by place, not by order.
  EXPECT_EQ(q->GetFact(1), nullptr);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Answer Index is out of bounds!"));
    EXPECT_TRUE(m_Asserts.Contains("Fact Index is out of bounds!"));
  }
}

TEST_F(ContentTest, ContentLookupPuzzlesOfAType) {
  ASSERT_TRUE(Load(kLookups));
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  // The index counts only puzzles of the type asked for. Those of type 1 stand at 1 and 3 in the
  // series, so number 1 of them is puzzle 3; the jigsaws stand at 0 and 2.
  EXPECT_EQ(s->GetPuzzle(1, tDBPackage::Squares), s->GetPuzzleByIndex(3));
  EXPECT_EQ(s->GetPuzzle(1, tDBPackage::Jigsaw), s->GetPuzzleByIndex(2));
  EXPECT_EQ(s->GetPuzzle(2, tDBPackage::Squares), nullptr);
  EXPECT_EQ(s->GetPuzzle(0, tDBPackage::SlidePuzzle), nullptr);
  EXPECT_EQ(s->GetPuzzleCount(tDBPackage::Squares), 2);
  EXPECT_EQ(s->GetPuzzleCount(tDBPackage::SlidePuzzle), 0);
  const tDBPuzzle* p = s->GetPuzzleByIndex(3);
  // Only the place in the list is tested. Entry 1 holds picture id 6, which has no record, and is
  // still valid.
  EXPECT_TRUE(p->IsImageIndexValid(1));
  EXPECT_FALSE(p->IsImageIndexValid(2));
  EXPECT_EQ(p->GetImage(2), -1);
  EXPECT_EQ(p->GetImage(-1), -1);
  EXPECT_EQ(p->GetImage(0), 5);
}

TEST_F(ContentTest, ContentLookupPictureCoordsAndVideoPaths) {
  ASSERT_TRUE(Load(kLookups));
  // Start at -1, so that the zeros expected for a missing aspect must really have been written.
  float x = -1, y = -1, w = -1, h = -1;
  const tDBImage* First = m_DB.GetImageByID(1);
  First->GetImageCoords(DB_ASPECT_RATIO_4_3, &x, &y, &w, &h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({1, 2, 3, 4}));  // the first entry of the aspect
  First->GetImageCoords(DB_ASPECT_RATIO_1_1, &x, &y, &w, &h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 0, 0}));

  struct tCase {
    int32_t m_Picture;
    int32_t m_BufferSize;
    bool m_bResult;
    const char* m_pPath;  // the buffer afterwards
  };
  // "video/s1/ep3_04" has 15 characters and needs 16 bytes with its end mark, so 16 is enough and
  // 15 is not; "video" fits exactly in 6. A leading "images" is swapped for "video" whatever its
  // case, and a name that starts otherwise, or is not there at all, is refused. A refusal leaves
  // the buffer as it was.
  const tCase Cases[] = {
      {1, 64, true, "video/s1/ep3_04"}, {2, 64, true, "video/x"},  {3, 64, false, "untouched"},
      {1, 16, true, "video/s1/ep3_04"}, {1, 15, false, "untouched"}, {4, 6, true, "video"},
      {5, 64, false, "untouched"},
  };
  for (const tCase& c : Cases) {
    char Buffer[64];
    std::strcpy(Buffer, "untouched");
    EXPECT_EQ(m_DB.GetImageByID(c.m_Picture)->GetAssetFilenameForVideo(Buffer, c.m_BufferSize), c.m_bResult)
        << c.m_Picture << " " << c.m_BufferSize;
    EXPECT_STREQ(Buffer, c.m_pPath) << c.m_Picture << " " << c.m_BufferSize;
  }
  // Picture 4 has no video, yet its path was made and the call returned true. The missing video
  // raises an assert but does not decide the result.
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Attempting to get video path for an image that has no video")); }
}

TEST_F(ContentTest, ContentLookupNarrationAndJigsawSizes) {
  ASSERT_TRUE(Load(kLookups));
  tDBEpisode* e = m_DB.GetEpisodeByIndex(0);
  tSoundEntity Entity;
  Entity.Use(nullptr);
  e->SetNarration(&Entity);
  EXPECT_EQ(e->GetNarration(), &Entity);
  EXPECT_EQ(Entity.GetFlags(), static_cast<uint32_t>(tSoundEntity::SE_NO_AUTO_RESET))
      << "the episode owns its narration: the sound manager's poll must not take it back";
  // Taking the narration away leaves the flag on the entity, so it still does not reset by itself.
  e->SetNarration(nullptr);
  EXPECT_EQ(e->GetNarration(), nullptr);
  EXPECT_EQ(Entity.GetFlags(), static_cast<uint32_t>(tSoundEntity::SE_NO_AUTO_RESET));
  Entity.Reset();

  // Listed by level, 0 to 4. The counts do not rise all the way: level 4 has fewer missing pieces
  // than level 3.
  const int32_t Missing[] = {0, 14, 25, 32, 20};
  for (int32_t i = 0; i < 5; ++i) {
    ASSERT_NE(JigsawManager::GetJigsawInfo(i), nullptr);
    EXPECT_EQ(JigsawManager::GetJigsawInfo(i)->m_TotalMissing, Missing[i]);
    EXPECT_EQ(JigsawManager::GetJigsawInfo(i)->m_Level, i);
  }
  EXPECT_EQ(JigsawManager::GetJigsawInfo(1)->m_Width, 7);
  EXPECT_EQ(JigsawManager::GetJigsawInfo(4)->m_Height, 8);
  // Levels just outside 0 to 4 give null, so a level read from content has to be checked before
  // use.
  EXPECT_EQ(JigsawManager::GetJigsawInfo(-1), nullptr);
  EXPECT_EQ(JigsawManager::GetJigsawInfo(5), nullptr);
}

}  // namespace
