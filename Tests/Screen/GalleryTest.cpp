// The player's picture lists, their saved chunk and the gallery screen's
// taggable pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Screen/Gallery.h"
#include "Screen/ScreenGallery.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "Support/FreshContent.h"
#include "Support/MainTestHook.h"

namespace {

// Checks the picture list by itself, its fixed-size saved form, and the screen's static functions
// around a player's list and an offered one. The base fixture loads five series and records
// reports. Chunk builds saved bytes by hand while Write has a list produce them, so reading and
// writing are each held against the layout: big-endian words, first a count, then an id and a
// series index for each picture.
typedef std::vector<uint8_t> tBytes;

// A content database of five series (indices 0 to 4).
class GalleryTestBase : public FileLayerTest {
 protected:
  // Pictures are added with series indices, not series_id values: series_id 1 is index 0 and 5 is
  // index 4, so 40 lies outside. Reports are cleared last, so that a test counts only its own.
  void SetUp() override {
    FileLayerTest::SetUp();
    tMainTestHook::SetLanguagePrefix("enGB");
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText("series { series_id 1 }\nseries { series_id 2 }\nseries { series_id 3 }\n"
                                      "series { series_id 4 }\nseries { series_id 5 }\n",
                                      Error))
        << Error;
    ASSERT_EQ(tDBPackage::Get().GetSeriesCount(), 5);
    m_Asserts.Clear();
  }
  void TearDown() override {
    FreshContent_Reset();
    FileLayerTest::TearDown();
  }

  static tBytes Write(const tGallery& rGallery) {
    // Starting from 0xCD instead of zeros makes a byte that WriteToBuffer leaves alone show up
    // where a test expects zeros.
    tBytes Bytes(tGallery::CHUNK_SIZE, 0xCD);
    rGallery.WriteToBuffer(Bytes.data(), tGallery::CHUNK_SIZE);
    return Bytes;
  }
  // Index counts 32-bit words, not bytes. Word 0 is the count; pair k, from 0, has its id in word
  // 1 + 2k and its series in word 2 + 2k, so the hundredth id is word 199.
  static int32_t Word(const tBytes& rBytes, size_t Index) {
    return static_cast<int32_t>(ByteOrder_LoadBE32(rBytes.data() + 4 * Index));
  }
  // A chunk of n and the pairs given.
  static tBytes Chunk(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& rPairs) {
    // n is stored as given and need not match rPairs, so that a test can make a chunk with a false
    // count. The pairs must fit in the chunk, and the words after them stay zero.
    tBytes Bytes(tGallery::CHUNK_SIZE, 0);
    ByteOrder_StoreBE32(Bytes.data(), static_cast<uint32_t>(n));
    for (size_t k = 0; k < rPairs.size(); ++k) {
      ByteOrder_StoreBE32(Bytes.data() + 4 + 8 * k, static_cast<uint32_t>(rPairs[k].first));
      ByteOrder_StoreBE32(Bytes.data() + 8 + 8 * k, static_cast<uint32_t>(rPairs[k].second));
    }
    return Bytes;
  }
  static std::vector<int32_t> TaggedIds(const tGallery& rGallery) {
    std::vector<int32_t> Ids;
    for (int32_t i = 0; i < rGallery.GetImageCount(false); ++i)
      if (rGallery.GetImage(i)->bTagged) Ids.push_back(rGallery.GetImage(i)->imageId);
    return Ids;
  }

  AssertRecorder m_Asserts;
};

class GalleryList : public GalleryTestBase {};
class GalleryChunk : public GalleryTestBase {};
class ScreenGallery : public GalleryTestBase {
 protected:
  void SetUp() override {
    // The lists are reached through static functions and outlive a test, so they are reset before
    // use and again in TearDown, while the series content is still loaded.
    GalleryTestBase::SetUp();
    tScreenGallery::CreateLists();
    tScreenGallery::ResetGallery(nullptr);
  }
  void TearDown() override {
    tScreenGallery::ResetGallery(nullptr);
    GalleryTestBase::TearDown();
  }
};

TEST_F(GalleryList, TagsCountOnceAndUnknownIdsChangeNothing) {
  tGallery Gallery;
  Gallery.AddImage(10, 0, false);
  EXPECT_TRUE(Gallery.GetChangesMade());
  Gallery.ResetChangesMade();
  Gallery.TagImage(10, true);
  Gallery.TagImage(10, true);
  EXPECT_EQ(Gallery.GetImageCount(true), 1) << "tagging twice counts once";
  EXPECT_TRUE(Gallery.IsTagged(10));
  Gallery.ResetChangesMade();
  Gallery.TagImage(99, true);
  EXPECT_FALSE(Gallery.GetChangesMade()) << "an id not in the list";
  EXPECT_FALSE(Gallery.IsTagged(99));
  // Adding an id again takes over the new tag state: 10 was tagged, comes back with false, and the
  // tagged count falls from 1 to 0.
  Gallery.AddImage(10, 0, false);
  EXPECT_EQ(Gallery.GetImageCount(false), 1) << "the same id is one entry";
  EXPECT_EQ(Gallery.GetImageCount(true), 0);
  EXPECT_EQ(Gallery.GetImage(1), nullptr);
  EXPECT_EQ(Gallery.GetImage(-1), nullptr);
  Gallery.RemoveImage(10);
  EXPECT_EQ(Gallery.GetImageCount(false), 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(GalleryList, MergingAddsTaggedAndRemovesUntaggedPictures) {
  tGallery User, Offered;
  User.AddImage(1, 0, true);
  User.AddImage(2, 1, true);
  Offered.AddImage(2, 1, false);
  Offered.AddImage(3, 4, true);
  // Each offered picture decides for its own id: 3 is tagged and joins the list, 2 is untagged and
  // leaves it, and 1 is not offered and stays. Series 0 and 4 remain, so the mask is 1 + 16 = 17.
  User.MergeGallery(&Offered);
  EXPECT_EQ(TaggedIds(User), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(User.GetImageCount(false), 2) << "the untagged picture left the list";
  EXPECT_EQ(User.GetSeriesWithTaggedImages(), (1u << 0) | (1u << 4));
}

TEST_F(GalleryList, ASeriesOutsideTheDatabaseIsReportedAndKept) {
  tGallery Gallery;
  Gallery.AddImage(7, 40, true);
  EXPECT_EQ(m_Asserts.Contains("Invalid Series ID"), kAssertsOn);
  EXPECT_EQ(Gallery.GetImageCount(true), 1);
  EXPECT_EQ(Gallery.GetSeriesWithTaggedImages(), 0u) << "no bit beyond 31";
  Gallery.AddImage(8, -1, true);
  EXPECT_EQ(Gallery.GetSeriesWithTaggedImages(), 0u) << "a negative id sets no bit";
  const tBytes Bytes = Write(Gallery);
  EXPECT_EQ(Word(Bytes, 0), 2);
  EXPECT_EQ(Word(Bytes, 2), 40) << "saved again";
}

TEST_F(GalleryChunk, OnlyTaggedPicturesAreWrittenInListOrderWithZerosAfter) {
  tGallery Gallery;
  Gallery.AddImage(101, 0, true);
  Gallery.AddImage(102, 1, false);
  Gallery.AddImage(103, 2, true);
  Gallery.AddImage(104, 3, false);
  Gallery.AddImage(105, 4, true);
  const tBytes Bytes = Write(Gallery);
  EXPECT_EQ(Word(Bytes, 0), 3);
  EXPECT_EQ((std::vector<int32_t>{Word(Bytes, 1), Word(Bytes, 2), Word(Bytes, 3), Word(Bytes, 4), Word(Bytes, 5),
                                  Word(Bytes, 6)}),
            (std::vector<int32_t>{101, 0, 103, 2, 105, 4}));
  // Three pairs end at byte 4 + 3 * 8 = 28.
  for (size_t i = 28; i < Bytes.size(); ++i) ASSERT_EQ(Bytes[i], 0) << "byte " << i;

  tGallery Loaded;
  Loaded.ReadFromBuffer(Bytes.data(), tGallery::CHUNK_SIZE);
  EXPECT_EQ(TaggedIds(Loaded), (std::vector<int32_t>{101, 103, 105}));
  EXPECT_EQ(Loaded.GetImageCount(true), 3);
  EXPECT_FALSE(Loaded.GetChangesMade());
}

TEST_F(GalleryChunk, OnlyTheNewestHundredAreKept) {
  tGallery Gallery;
  // Ids run from 1000 to 1149; dropping the oldest 50 leaves 1050 as the first pair and 1149 as
  // the hundredth.
  for (int32_t i = 0; i < 150; ++i) Gallery.AddImage(1000 + i, i % 5, true);
  const tBytes Bytes = Write(Gallery);
  EXPECT_EQ(Word(Bytes, 0), 100);
  EXPECT_EQ(Word(Bytes, 1), 1050) << "the last 100, oldest first";
  EXPECT_EQ(Word(Bytes, 199), 1149);
}

// Counts that do not match what the pairs hold load as the entries they make,
// and the chunk is written back without stale pairs.
TEST_F(GalleryChunk, StoredCountsAreHeldToWhatTheListHolds) {
  struct tCase {
    const char* m_pName;
    tBytes m_Chunk;
    int32_t m_Count;
  };
  // A negative count loads nothing, and a repeated id makes one entry. With a count of 1000 over
  // one pair, reading runs on into the zeros: 9 is one entry, the first zero pair makes id 0 in
  // series 0, and further zero pairs repeat that id, which gives 2.
  const tCase Cases[] = {
      {"negative n", Chunk(-5, {{1, 0}}), 0},
      {"one id three times", Chunk(3, {{7, 1}, {7, 1}, {7, 1}}), 1},
      {"n beyond 100 over one pair and zeros", Chunk(1000, {{9, 2}}), 2},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pName);
    tGallery Gallery;
    Gallery.ReadFromBuffer(rCase.m_Chunk.data(), tGallery::CHUNK_SIZE);
    EXPECT_EQ(Gallery.GetImageCount(true), rCase.m_Count);
    EXPECT_EQ(Gallery.GetImageCount(true), static_cast<int32_t>(TaggedIds(Gallery).size()));
    const tBytes Bytes = Write(Gallery);
    EXPECT_EQ(Word(Bytes, 0), rCase.m_Count);
    for (size_t i = 4 + 8 * static_cast<size_t>(rCase.m_Count); i < Bytes.size(); ++i)
      ASSERT_EQ(Bytes[i], 0) << "byte " << i;
  }
}

TEST_F(GalleryChunk, AnotherSizeIsReportedAndNotRead) {
  tGallery Gallery;
  const tBytes Bytes = Chunk(1, {{5, 0}});
  // A count and a hundred pairs take 4 + 100 * 8 = 804 bytes, so 803 is one short; the list stays
  // empty although the bytes hold a usable pair.
  Gallery.ReadFromBuffer(Bytes.data(), 803);
  EXPECT_EQ(Gallery.GetImageCount(false), 0);
  EXPECT_EQ(m_Asserts.Contains("Incorrect table size!"), kAssertsOn);
}

TEST_F(ScreenGallery, OfferedPicturesFollowTheUsersTags) {
  tScreenGallery::GetUserGallery()->AddImage(11, 0, true);
  tScreenGallery::GetUserGallery()->AddImage(12, 3, true);
  // Series 0 and 3 give 1 + 8 = 9. The player's own pictures offer nothing for tagging; that takes
  // a registered one.
  EXPECT_EQ(tScreenGallery::GetTaggedImageSeriesFlags(), 0x9u);
  EXPECT_FALSE(tScreenGallery::HasTaggableImages());
  tScreenGallery::RegisterTaggableImage(11, 0);
  tScreenGallery::RegisterTaggableImage(13, 2, 1);
  EXPECT_TRUE(tScreenGallery::HasTaggableImages());
  EXPECT_TRUE(tScreenGallery::GetTaggableGallery()->IsTagged(11)) << "tagged as in the player's gallery";
  EXPECT_FALSE(tScreenGallery::GetTaggableGallery()->IsTagged(13));
  tScreenGallery::UnregisterTaggableImage(11);
  EXPECT_EQ(tScreenGallery::GetTaggableGallery()->GetImageCount(false), 1);
  tScreenGallery::UnregisterAllTaggableImages();
  EXPECT_FALSE(tScreenGallery::HasTaggableImages());
}

TEST_F(ScreenGallery, TheNewestOfferedPictureIsTheFirstAndAnEmptyCacheIsReady) {
  tFEMainGallery Wall;
  tGallery Offered;
  EXPECT_EQ(Wall.GetFirstImageIDFromGallery(&Offered), -1);
  Offered.AddImage(21, 0, false);
  Offered.AddImage(22, 0, false);
  EXPECT_EQ(Wall.GetFirstImageIDFromGallery(&Offered), 22);
  // With nothing cached the answer is still true, so code that polls it does not wait forever.
  EXPECT_TRUE(tScreenGallery::IsPreCachedFirstImageReady());
  EXPECT_EQ(m_Asserts.Contains("IsPreCachedFirstImageReady but PreCacheFirstImage either not called or failed"), kAssertsOn);
}

TEST_F(ScreenGallery, TheChunkCallbacksSaveAndLoadThePlayersGallery) {
  tScreenGallery::GetUserGallery()->AddImage(31, 1, true);
  tBytes Bytes(tGallery::CHUNK_SIZE, 0);
  tScreenGallery::SaveGallery(Bytes.data(), tGallery::CHUNK_SIZE, nullptr);
  const tBytes Before = Bytes;
  // Emptying the list between save and load proves that the picture comes back from the bytes.
  tScreenGallery::ResetGallery(nullptr);
  EXPECT_EQ(tScreenGallery::GetUserGallery()->GetImageCount(false), 0);
  EXPECT_TRUE(tScreenGallery::LoadGallery(Bytes.data(), tGallery::CHUNK_SIZE, nullptr));
  EXPECT_TRUE(tScreenGallery::GetUserGallery()->IsTagged(31));
  EXPECT_EQ(Bytes, Before) << "the load handler does not change its input";
}

}  // namespace
