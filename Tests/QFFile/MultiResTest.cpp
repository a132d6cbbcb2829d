/*
 * These tests cover variant names, which begin with "!" and stand for a list of candidate files.
 * Records supply the candidates: a folder record puts the name below "MultiRes/<record>/", and a
 * suffix record adds text before the extension. The records come from "MultiRes/Res.txt", from
 * text in memory or from single calls, and the display size, widescreen flag and id decide their
 * order. Opening a variant name tries the candidates in that order until one exists. The screen
 * description is a global, so the fixture saves and restores it around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"
#include "QFScreen/QFScreen.h"
#include "Support/FileLayerFixture.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

namespace {

class MultiRes : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    m_SavedScreen = __QFScreen;
  }
  void TearDown() override {
    // The global is put back before the base class tears down, the reverse of the order in SetUp.
    __QFScreen = m_SavedScreen;
    FileLayerTest::TearDown();
  }

  // Uses the text as "MultiRes/Res.txt" on the display given.
  void LoadRecords(const std::string& Text, int32_t Width, int32_t Height, bool bWidescreen) {
    // The display must be set before QFFile_InitMultiRes, which reads the file and orders the
    // records for that display at once.
    __QFScreen.Width = Width;
    __QFScreen.Height = Height;
    TestSettings_SetWideScreen(bWidescreen);
    m_Disc.Write("MultiRes/Res.txt", Text);
    RefreshDisc();
    QFFile_InitMultiRes();
  }

  // Every candidate of a variant name, in order.
  static std::vector<std::string> Candidates(const char* pName) {
    std::vector<std::string> Names;
    char Out[QFFILE_MAX_PATH];
    // A candidate that cannot be built keeps its place as "<skipped>", so indexes in the list
    // still match the records.
    for (int32_t i = 0; i < QFFile_MultiResCandidateCount(); ++i)
      Names.push_back(QFFile_MultiResCandidate(pName, i, Out, sizeof(Out)) ? Out : "<skipped>");
    return Names;
  }

  std::string ReadAll(const char* pName) {
    void* p = nullptr;
    int32_t n = QFFile_ReadAll(pName, XQMEM_NORMAL, &p, 0);
    // The text is built from the returned length and needs no final zero; a failed read gives an
    // empty string here. It is copied before the memory is released, and afterwards p is only
    // tested for null.
    std::string s(static_cast<char*>(p) ? static_cast<char*>(p) : "", size_t(n));
    tXQMem::Release(p);
    return p ? s : "<none>";
  }

  tMSScreen m_SavedScreen{};
};

typedef std::vector<std::string> Names;

TEST_F(MultiRes, ASuffixRecordNamesTheVariantOfAFile) {
  m_Disc.Write("fonts/title.fnt", "plain");
  m_Disc.Write("fonts/title_480.fnt", "480 lines");
  m_Disc.Write("fonts/title_480", "no extension");
  RefreshDisc();
  QFFile_MultiResAddPath("_480", 640, 480, 0, false, true);
  EXPECT_EQ(ReadAll("!fonts\\title.fnt"), "480 lines");
  // Without an extension the suffix goes to the end of the name.
  EXPECT_EQ(ReadAll("!fonts/title"), "no extension");
  EXPECT_EQ(ReadAll("fonts\\title.fnt"), "plain");
  // The result has lost its "!" but keeps its backslash; a name without "!" comes back as it is.
  EXPECT_STREQ(QFFile_StartMultiRes("!fonts\\title.fnt"), "fonts\\title_480.fnt");
  EXPECT_STREQ(QFFile_StartMultiRes("fonts\\title.fnt"), "fonts\\title.fnt");
  EXPECT_FALSE(QFFile_Exists("!fonts\\missing.fnt"));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MultiRes, WithoutRecordsAVariantNameIsTheNameItself) {
  m_Disc.Write("fonts/title.fnt", "plain");
  RefreshDisc();
  EXPECT_EQ(ReadAll("!fonts\\title.fnt"), "plain");
  EXPECT_EQ(QFFile_GetSize("!fonts\\title.fnt"), 5);
}

TEST_F(MultiRes, RecordsAreOrderedNearestFirst) {
  LoadRecords("640_480\nw854_480\nw1280_720\n\n", 854, 480, true);
  // The exact match comes first, then the next smaller record and then the next larger.
  EXPECT_EQ(Candidates("!x.tex"), (Names{"MultiRes/w854_480/x.tex", "MultiRes/640_480/x.tex", "MultiRes/w1280_720/x.tex"}));

  // The chosen folder is tried first and the others follow.
  m_Disc.Write("MultiRes/640_480/logo.tex", "640");
  m_Disc.Write("MultiRes/w1280_720/logo.tex", "1280");
  RefreshDisc();
  // The best folder has no logo yet, so the second candidate is served until the file is added to
  // the first.
  EXPECT_EQ(ReadAll("!logo.tex"), "640");
  m_Disc.Write("MultiRes/w854_480/logo.tex", "854");
  RefreshDisc();
  EXPECT_EQ(ReadAll("!logo.tex"), "854");

  // Choosing again reorders: best first, then below and above alternately.
  QFFile_SetResolution(1280, 720, true, 0);
  // Nothing is larger than 1280, so the rest follow downwards; for 640 below, nothing is smaller
  // and they follow upwards.
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/w1280_720/x", "MultiRes/w854_480/x", "MultiRes/640_480/x"}));
  QFFile_SetResolution(640, 480, false, 0);
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/640_480/x", "MultiRes/w854_480/x", "MultiRes/w1280_720/x"}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MultiRes, TiesGoToTheRequestedIdAndWidescreenFlag) {
  LoadRecords("640_480_1\n640_480_2\nw640_480_3\n\n", 0, 0, false);
  // All three records have the same size, so first the id decides. When widescreen is requested,
  // the flag outweighs the id: record 3 wins although id 2 was asked for.
  QFFile_SetResolution(640, 480, false, 2);
  EXPECT_EQ(Candidates("!x")[0], "MultiRes/640_480_2/x");
  QFFile_SetResolution(640, 480, true, 2);
  EXPECT_EQ(Candidates("!x")[0], "MultiRes/w640_480_3/x");

  // On a display wider than 1.5 a widescreen record wins a tie even when the
  // console asks for no widescreen.
  QFFile_ReleaseMultiRes();
  // 854 / 480 is about 1.78, so the widescreen record wins even though the requested id 1 belongs
  // to the other.
  LoadRecords("854_480_1\nw854_480_2\n\n", 0, 0, false);
  QFFile_SetResolution(854, 480, false, 1);
  EXPECT_EQ(Candidates("!x")[0], "MultiRes/w854_480_2/x");
}

TEST_F(MultiRes, TheStartUpRecordChoosesAndKeepsItsFolderName) {
  // The "!" before a line marks the start-up record, which beats the exact match for the 640 by
  // 480 display. Neither the mark nor the carriage returns become part of the folder name.
  LoadRecords("640_480\r\n!w854_480_2\r\n1280_720\r\n\r\n", 640, 480, false);
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/w854_480_2/x", "MultiRes/640_480/x", "MultiRes/1280_720/x"}));
}

TEST_F(MultiRes, TheLastLineNeedsALineEndAfterIt) {
  LoadRecords("640_480\n854_480", 640, 480, false);
  // The line without an end is dropped, not read as far as it goes.
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/640_480/x"}));
  EXPECT_EQ(m_Asserts.Contains("MultiRes/Res.txt must end in a blank line"), kAssertsOn);
  // Without asserts nothing is recorded, so there would be no last entry to examine.
  if (kAssertsOn) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
  }
}

TEST_F(MultiRes, NoDisplayAndUnreadableNumbersStillGiveAnOrder) {
  LoadRecords("640_480\nw854_480\nw1280_720\n", 0, 0, false);
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/640_480/x", "MultiRes/w854_480/x", "MultiRes/w1280_720/x"}));

  // A record whose numbers do not read has size 0 and is never chosen.
  QFFile_ReleaseMultiRes();
  LoadRecords("wide\n_\n854_480\n\n", 854, 480, false);
  // The two records of size 0 count as smaller than the chosen one and are taken backwards from
  // it, which puts "_" before "wide".
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/854_480/x", "MultiRes/_/x", "MultiRes/wide/x"}));
  QFFile_ReleaseMultiRes();
  LoadRecords("abc\nxyz\n", 854, 480, false);
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/abc/x", "MultiRes/xyz/x"}));
}

TEST_F(MultiRes, AddedRecordsGoLastAndCandidatesThatDoNotFitAreSkipped) {
  LoadRecords("640_480\n854_480\n", 640, 480, false);
  QFFile_MultiResAddPath("_480", 640, 480, 0, false, true);
  // The added record fits the display exactly but still goes last, since adding does not reorder.
  EXPECT_EQ(Candidates("!a.b"), (Names{"MultiRes/640_480/a.b", "MultiRes/854_480/a.b", "a_480.b"}));

  const std::string Long(250, 'n');
  const std::string Name = "!" + Long;
  // With the suffix the name has 254 characters and fits, while either folder candidate would need
  // 17 + 250 = 267.
  m_Disc.Write(Long + "_480", "fits");
  RefreshDisc();
  // "MultiRes/640_480/" + 250 characters is too long for a name: skipped.
  EXPECT_EQ(Candidates(Name.c_str())[0], "<skipped>");
  EXPECT_EQ(ReadAll(Name.c_str()), "fits");
}

TEST_F(MultiRes, RecordsCanBeGivenAsText) {
  const char kText[] = "w854_480\n640_480\n\n";
  char* pText = static_cast<char*>(tXQMem::Claim(sizeof(kText) - 1, XQMEM_NORMAL, __LINE__, "test"));
  std::memcpy(pText, kText, sizeof(kText) - 1);
  __QFScreen.Width = 640;
  __QFScreen.Height = 480;
  // The length is passed without the final zero, which was not copied, so parsing must stop by the
  // count.
  QFFile_ParseMultiRes(pText, sizeof(kText) - 1);
  EXPECT_EQ(Candidates("!x"), (Names{"MultiRes/640_480/x", "MultiRes/w854_480/x"}));
}

}  // namespace
