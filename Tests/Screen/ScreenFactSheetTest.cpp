// The fact sheet: the globe beneath it, the background it keeps, the
// statistics of the opening fact file, the quiz paused under the options and
// the texts it is given.
#include <cstring>
#include <string>

#include "Cursor/Cursor.h"
#include "DB/DBFactFile.h"
#include "FE/FactFile.h"
#include "Globe/GlobeUtils.h"
#include "Main/BackgroundManager.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenFactSheet.h"
#include "ScreenFixture.h"
#include "Support/FreshContent.h"
#include "Support/Fakes/FakeQuizNeighbours.h"
#include "Support/GlobeMgrTestAccess.h"
#include "XQMem/XQMem.h"

namespace {

typedef tScreenFactSheet tFS;

// TILT_REQUEST is a bit number, so it is shifted into a mask before it is compared with the
// cursor's m_EnableTiltFlags word.
constexpr uint32_t TILT_BIT = 1u << tFS::TILT_REQUEST;

// The sheet is reached through static members, so what a test leaves in it outlasts the fixture
// object. Tests that fill its buffers therefore empty them again at their end.
class ScreenFactSheet : public ScreenFixture {
 protected:
  // The base runs first because it starts the menus that the helpers below use. Record 11 has four
  // statistics, but number 9 has no stat definition, and record 12 has none at all. Series 3 is
  // the known background that the sheet must put back on closing.
  void SetUp() override {
    ScreenFixture::SetUp();
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(
        "stat { stat_id 1 name_string_id \"Length\" type 0 metric_unit -1 }\n"
        "stat { stat_id 2 name_string_id \"Top speed\" type 0 imperial_unit 1 metric_unit 0 }\n"
        "stat { stat_id 3 name_string_id \"Habitat\" type 1 metric_unit -1 }\n"
        "fact_file { fact_file_id 11 name_string_id \"Lion\"\n"
        "  position { latitude 30.0 longitude 60.0 }\n"
        "  stat { stat_id 1 metric_value 2.5 string_id -1 }\n"
        "  stat { stat_id 2 metric_value 80.0 imperial_value 50.0 string_id -1 }\n"
        "  stat { stat_id 3 string_id \"Savannah\" }\n"
        "  stat { stat_id 9 metric_value 1.0 string_id -1 } }\n"
        "fact_file { fact_file_id 12 name_string_id \"Tern\" }\n",
        Error))
        << Error;
    tBackgroundManager::CreateBackgroundManager()->SetSeriesForTest(3);
  }
  // The fact file goes first, while the record it was initialised from is still loaded, and the
  // content is reset last. A test may already have released m_File or never filled it, so Release
  // has to accept both.
  void TearDown() override {
    m_File.Release();
    ScreenFixture::TearDown();
    FreshContent_Reset();
  }

  // The result is -1 while the screen is not open, which is how the tests tell that the globe has
  // come or gone.
  static int32_t IndexOf(const char* pName) { return tMenuLib::Get()->GetScreenIndex(Screen(pName)); }
  static int32_t Int(uint32_t ID) { return tFS::GetDataSource()->GetInteger(static_cast<int32_t>(ID)); }
  // Without an index this reads the source's current value, for a table the row last chosen with
  // SetIndex. With one it goes through the variable, which must exist because FindVar's result is
  // used unchecked. A null text becomes "<null>", since a std::string cannot be built from a null
  // pointer.
  static std::string Str(tMLDS* pDS, uint32_t ID, int32_t Index = -1) {
    const char* p = Index < 0 ? pDS->GetString(static_cast<int32_t>(ID))
                              : pDS->FindVar(static_cast<int32_t>(ID))->GetString(pDS->GetValues(), Index);
    return p ? p : "<null>";
  }
  // Opens the sheet over the current screen with that parameter.
  static void Open(int32_t Param) {
    tMenuLib::Get()->DoInsertScreen(Screen("fact_sheet"), tMLScreen::INSERT_LAST, Param, nullptr, false);
  }
  static void Close() { tMenuLib::Get()->RemoveScreen(Screen("fact_sheet"), nullptr); }
  // The globe's release clears the location window's image: a mark set
  // before shows whether it ran.
  static void MarkBound() { tGlobeMgrTestAccess::LocationInfo(tGlobeMgr::Instance()).m_nEpisodeImgAlpha = 99; }
  // This tells something only after MarkBound in the same test: the alpha may be 0 already, and
  // just the step from 99 to 0 proves a release.
  static bool Released() { return tGlobeMgrTestAccess::LocationInfo(tGlobeMgr::Instance()).m_nEpisodeImgAlpha == 0; }

  tFactFile m_File;
};

TEST_F(ScreenFactSheet, OpeningShowsTheGlobeTurnedToTheFactFileAndLeavingRestoresWhatWasThere) {
  GoTo("quiz_start");
  // The picture is set before opening so that the empty string expected after Close shows a real
  // change.
  tFS::SetImage(0, "\\q\\201");
  m_File.Initialise(tDBPackage::Get().GetFactFileByID(11), 1);
  Open(tFactFile::ToParam(&m_File));
  EXPECT_NE(IndexOf("globe"), -1);
  EXPECT_EQ(tBackgroundManager::GetBackgroundManager()->GetGoToBackgroundSeriesID(), tFS::GLOBE_BACKGROUND_SERIES);
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  tMLBaseControl* pCtrl = Control("globe", "globecontrol");
  ASSERT_NE(pCtrl, nullptr);
  EXPECT_EQ(static_cast<tQFWorldNode_Base*>(tGlobeMgrTestAccess::GlobeNode(pGlobe)), tMLControl3::GetAnimNode(pCtrl));
  EXPECT_FALSE(tGlobeMgrTestAccess::IsQuizGlobe(pGlobe));
  EXPECT_FALSE(tGlobeMgrTestAccess::ShowsExtras(pGlobe));
  // Turned to the fact file's place, in radians.
  pvector Expected;
  const float Rad = 3.14159265358979f / 180.0f;
  // Longitude comes first here, while the content text gives latitude first. The 60 and 30 degrees
  // become about 1.047 and 0.524 radians.
  tGlobeUtils::ConvertLonLatToGlobePos(60.0f * Rad, 30.0f * Rad, pGlobe->GetGlobeRadius(), Expected);
  const pvector& rLast = tGlobeMgrTestAccess::LastLoc(pGlobe);
  EXPECT_NEAR(rLast.X, Expected.X, 1e-3f);
  EXPECT_NEAR(rLast.Y, Expected.Y, 1e-3f);
  EXPECT_NEAR(rLast.Z, Expected.Z, 1e-3f);
  EXPECT_TRUE(Cursor()->m_EnableTiltFlags & TILT_BIT);

  MarkBound();
  Close();
  EXPECT_TRUE(Released());
  EXPECT_EQ(IndexOf("globe"), -1);
  EXPECT_EQ(tBackgroundManager::GetBackgroundManager()->GetGoToBackgroundSeriesID(), 3);
  EXPECT_STREQ(tFS::GetImage(), "");
  EXPECT_FALSE(Cursor()->m_EnableTiltFlags & TILT_BIT);
  EXPECT_EQ(m_Asserts.CountContaining("m_BackgroundSeriesID"), 0) << m_Asserts.Describe();
}

TEST_F(ScreenFactSheet, AMissingGlobeControlIsNeitherBoundNorReleased) {
  tQFAssetGroup* pControls = tQFAssetPool::GetGroup("//MenuLib/Main/globe");
  ASSERT_NE(pControls, nullptr);
  tMLScreen::Release(pControls);
  // The root is cleared along with the released group, so the screen keeps no pointer to its
  // former controls and a search for globecontrol finds nothing.
  Screen("globe")->SetRoot(nullptr);
  // Marked before Open, so the check after Close covers both steps: neither opening nor closing
  // may run the release.
  MarkBound();
  Open(0);
  EXPECT_NE(IndexOf("globe"), -1) << "the screen itself opens";
  EXPECT_EQ(tGlobeMgrTestAccess::GlobeNode(tGlobeMgr::Instance()), nullptr);
  Close();
  EXPECT_FALSE(Released());
  EXPECT_EQ(IndexOf("globe"), -1);
  EXPECT_EQ(tBackgroundManager::GetBackgroundManager()->GetGoToBackgroundSeriesID(), 3);
}

TEST_F(ScreenFactSheet, TheStatisticsTableListsTheOpeningFactFilesRecord) {
  const tDBFactFile* pRecord = tDBPackage::Get().GetFactFileByID(11);
  m_File.Initialise(pRecord, 1);
  Open(tFactFile::ToParam(&m_File));
  EXPECT_EQ(Int(tFS::ID_FFHS), 1);
  tFS::tFactStatsDS* pStats = tFS::GetStatsDataSource();
  // Statistic 9 counts as a row although it has no definition; its name is then expected to be
  // empty, as the last entry of Names shows.
  ASSERT_EQ(pStats->GetNumIndices(0), 4);
  const char* Names[] = {"Length", "Top speed", "Habitat", ""};
  for (int32_t i = 0; i < 4; ++i) {
    char Value[tFS::STAT_VALUE_SIZE];
    // The expected text comes from the record itself, so the test holds whichever unit the record
    // chooses, for instance 80 or 50 for the top speed.
    pRecord->GetStat(i)->GetValue(Value, sizeof(Value));
    // The row has to be chosen before the two reads below, which take the current row's values.
    pStats->SetIndex(i, nullptr);
    EXPECT_EQ(Str(pStats, tFS::ID_NAME), Names[i]) << i;
    EXPECT_EQ(Str(pStats, tFS::ID_VALU), Value) << i;
  }
  Close();
  EXPECT_EQ(pStats->GetNumIndices(0), 0);

  // A record without statistics, a released fact file's number and no
  // parameter at all show no table.
  tFactFile Tern;
  Tern.Initialise(tDBPackage::Get().GetFactFileByID(12));
  Open(tFactFile::ToParam(&Tern));
  EXPECT_EQ(Int(tFS::ID_FFHS), 0);
  EXPECT_EQ(pStats->GetNumIndices(0), 0);
  Close();
  // The number is taken while the file is live and used after its release, so the sheet must
  // notice that it no longer leads to a fact file.
  const int32_t Param = tFactFile::ToParam(&m_File);
  m_File.Release();
  Open(Param);
  EXPECT_EQ(tFS::GetShownFactFile(), nullptr);
  EXPECT_EQ(Int(tFS::ID_FFHS), 0);
  Close();
}

TEST_F(ScreenFactSheet, TheOptionsOverARunningQuizPauseItUntilTheSheetHasFocusAgain) {
  FakeQuiz_Start(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
  tQuizEngine* pEngine = tQuizEngine::Instance();
  ASSERT_TRUE(pEngine->isQuizRunning());
  // The handlers are called directly, without a real screen change, so the destination that
  // decides about the pause is set by hand. The fixture's reset clears it again.
  tMLHistory::m_spChangeScreenTo = Screen("results");
  tFS::OnLoseFocus(Screen("fact_sheet"), 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(pEngine->IsPaused()) << "another screen pauses nothing";
  tMLHistory::m_spChangeScreenTo = Screen("options");
  tFS::OnLoseFocus(Screen("fact_sheet"), 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(pEngine->IsPaused());
  tFS::OnGainFocus(Screen("fact_sheet"), 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(pEngine->IsPaused());
}

TEST_F(ScreenFactSheet, FactsAndPictureListsAreKeptWholeWithinTheirBuffers) {
  tFS::SetFactString(3, "Lions sleep");
  // NUM_FACTS is the first index past the end and -1 the last before the start, so both edges of
  // the range are tried.
  tFS::SetFactString(tFS::NUM_FACTS, "none");
  tFS::SetFactString(-1, "none");
  EXPECT_STREQ(tFS::GetFactString(3), "Lions sleep");
  EXPECT_STREQ(tFS::GetFactString(tFS::NUM_FACTS), "");
  EXPECT_EQ(Str(tFS::GetDataSource(), tFS::ID_FFFA, 3), "Lions sleep");
  if (kAssertsOn) {
    // Three calls above use an index out of range, but two messages are expected, matching the two
    // writes. The read just answers with an empty string.
    ASSERT_EQ(m_Asserts.CountContaining("FactNum is out of bound!"), 2) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_IMPORTANT);
  }
  // The refused texts must not have landed in a neighbouring slot either.
  for (int32_t n = 0; n < tFS::NUM_FACTS; ++n) EXPECT_STREQ(tFS::GetFactString(n), n == 3 ? "Lions sleep" : "") << n;

  // 600 bytes of two-byte characters keep 511 bytes at most, ending whole.
  std::string Long;
  for (int32_t i = 0; i < 300; ++i) Long += "\xC3\x40";
  tFS::SetFactString(0, Long.c_str());
  // A plain cut at 511 bytes would split the 256th character after its first byte. Dropping that
  // half leaves 255 characters of two bytes, which is 510.
  EXPECT_EQ(std::strlen(tFS::GetFactString(0)), 510u);

  // A list of 120 characters keeps the whole paths that fit.
  m_Asserts.Clear();
  // Messages of the earlier steps were dropped just above, so the single one counted below belongs
  // to this list.
  std::string List;
  for (int32_t i = 0; i < 9; ++i) List += std::string(i ? "," : "") + "\\gallery\\" + std::to_string(2001 + i);
  // Nine paths of 13 characters and eight commas make 9 * 13 + 8 = 125.
  ASSERT_EQ(List.size(), 125u);
  tFS::SetImage(0, List.c_str());
  const std::string Kept = tFS::GetImage();
  // Six paths and the five commas between them take 6 * 14 - 1 = 83 characters. A seventh path
  // would bring it to 97, so the list ends after the sixth without a trailing comma.
  EXPECT_EQ(Kept, List.substr(0, 6 * 14 - 1)) << Kept;
  EXPECT_EQ(Str(tFS::GetDataSource(), tFS::ID_IMPA), Kept);
  if (kAssertsOn) {
    ASSERT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_ERROR);
  }
  // A shorter list must replace the long one completely, with no rest of it behind the new end.
  tFS::SetImage(0, "\\gallery\\2001");
  EXPECT_STREQ(tFS::GetImage(), "\\gallery\\2001");
  // The facts are static and would still be there for a later test, so the two slots filled here
  // are emptied.
  tFS::SetFactString(0, "");
  tFS::SetFactString(3, "");
}

}  // namespace
