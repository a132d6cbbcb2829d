// Fact files: the first picture as a one-item set, the record binding, the
// release, and the table that turns fact files into screen parameters.
#include <gtest/gtest.h>

#include <string>

#include "DB/DBFactFile.h"
#include "FE/FactFile.h"
#include "FEFixture.h"
#include "QFBitmap/QFBitmap.h"

namespace {

class FactFile : public FETest {
 protected:
  // Fact file 11 with pictures 201 and 202 (201's file on the disc).
  void LoadFactFiles() {
    LoadContent(Picture(201, "images/1/201") + Picture(202, "images/1/202") +
                "fact_file { fact_file_id 11 name_string_id \"Lion\" picture_ids [201 202] }\n");
    WritePicture("images/1/201", "201");
  }
  static const tDBFactFile* Record(int32_t ID) { return tDBPackage::Get().GetFactFileByID(ID); }
};

TEST_F(FactFile, TheFirstPictureLoadsAsAOneItemSetAndReleaseClearsEverything) {
  LoadFactFiles();
  ASSERT_NE(Record(11), nullptr);
  ASSERT_EQ(Record(11)->GetImageCount(), 2);
  tFactFile File;
  EXPECT_EQ(File.GetSeriesID(), -1);
  File.Initialise(Record(11), 3);
  EXPECT_EQ(File.GetSeriesID(), 3);
  EXPECT_EQ(File.GetFactFile(), Record(11));
  ASSERT_NE(File.GetMediaSet(), nullptr);
  ASSERT_NE(File.GetMediaItem(), nullptr);
  EXPECT_EQ(File.GetMediaSet()->GetItemCount(), 1);
  EXPECT_EQ(File.GetMediaSet()->GetFirstItem(), File.GetMediaItem());
  EXPECT_EQ(File.GetMediaItem()->GetImageID(), 201);
  if (kAssertsOn) {
    EXPECT_NE(m_Asserts.Printed().find("Request load of fact file: images/1/201"), std::string::npos)
        << m_Asserts.Printed();
  }
  ASSERT_TRUE(Settle(*File.GetMediaSet()));
  ASSERT_TRUE(File.GetMediaItem()->IsLoaded());
  EXPECT_STREQ(File.GetMediaItem()->GetBitmap()->GetName(), "201");

  // Initialising again releases the set it holds and makes a new one.
  File.Initialise(Record(11));
  ASSERT_NE(File.GetMediaSet(), nullptr);
  EXPECT_EQ(File.GetMediaSet()->GetItemCount(), 1);
  ASSERT_TRUE(Settle(*File.GetMediaSet()));

  File.Release();
  EXPECT_EQ(File.GetMediaSet(), nullptr);
  EXPECT_EQ(File.GetMediaItem(), nullptr);
  EXPECT_EQ(File.GetFactFile(), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(FactFile, ARecordWithoutPicturesGetsNoSetAndANullRecordNothingAtAll) {
  LoadFactFiles();
  // The content packages give every fact file a picture: a record made
  // otherwise may have none.
  const tDBFactFile NoPictures;
  ASSERT_EQ(NoPictures.GetImageCount(), 0);
  tFactFile File;
  File.Initialise(&NoPictures, 2);
  EXPECT_EQ(File.GetFactFile(), &NoPictures);
  EXPECT_EQ(File.GetMediaSet(), nullptr);
  File.Release();
  EXPECT_EQ(File.GetFactFile(), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // A null record is reported, and nothing is read or claimed after it: a
  // set held before goes.
  File.Initialise(Record(11));
  ASSERT_NE(File.GetMediaSet(), nullptr);
  File.Initialise(nullptr);
  EXPECT_TRUE(Asserted("Invalid Pointer 'pFactfile' = 0x00000000")) << m_Asserts.Describe();
  EXPECT_EQ(File.GetFactFile(), nullptr);
  EXPECT_EQ(File.GetMediaSet(), nullptr);
  EXPECT_EQ(File.GetMediaItem(), nullptr);
}

TEST_F(FactFile, ScreenParametersNameOnlyLiveFactFiles) {
  tFactFile Files[tFactFile::MAX_LIVE + 1];
  EXPECT_EQ(tFactFile::ToParam(nullptr), 0);
  for (int32_t i = 0; i < tFactFile::MAX_LIVE; ++i) EXPECT_EQ(tFactFile::ToParam(&Files[i]), i + 1);
  // The same object keeps its number.
  EXPECT_EQ(tFactFile::ToParam(&Files[3]), 4);
  EXPECT_EQ(tFactFile::ParamToFactFile(4), &Files[3]);
  EXPECT_EQ(m_Asserts.Count(), 0);

  // The ninth finds the table full.
  EXPECT_EQ(tFactFile::ToParam(&Files[tFactFile::MAX_LIVE]), 0);
  if (kAssertsOn) {
    ASSERT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_ERROR);
  }

  // A released fact file's number names nothing, and its place is free again.
  Files[3].Release();
  EXPECT_EQ(tFactFile::ParamToFactFile(4), nullptr);
  EXPECT_EQ(tFactFile::ToParam(&Files[tFactFile::MAX_LIVE]), 4);
  for (int32_t Param : {0, -1, tFactFile::MAX_LIVE + 1, 1000, INT32_MIN})
    EXPECT_EQ(tFactFile::ParamToFactFile(Param), nullptr) << Param;
  // A destroyed one leaves the table too.
  {
    tFactFile Scoped;
    Files[0].Release();
    EXPECT_EQ(tFactFile::ToParam(&Scoped), 1);
  }
  EXPECT_EQ(tFactFile::ParamToFactFile(1), nullptr);
  for (tFactFile& rFile : Files) rFile.Release();
}

}  // namespace
