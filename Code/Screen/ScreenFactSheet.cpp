/*
 * Drives the fact sheet screen. The setters copy fact lines and picture paths into static buffers
 * and publish them through the sheet's data source, while a second data source builds the
 * statistics rows from the shown record. Opening the screen turns its parameter into that record,
 * puts the globe screen in place and records in two flags how far this got. Each update then moves
 * the globe only if it was bound, and closing uses the same flags to undo the set-up. The focus
 * handlers work apart from this and only pause or resume a running quiz.
 */
#include "Screen/ScreenFactSheet.h"

#include <cstring>

#include "Cursor/Cursor.h"
#include "DB/DBFactFile.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "FE/FEGallery.h"
#include "FE/FactFile.h"
#include "Globe/GlobeMgr.h"
#include "Main/BackgroundManager.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/MessageEntity.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

tMLScreen* tScreenFactSheet::m_pScreen = nullptr;
// Looked up on the first opening and kept. A failed lookup leaves it null, so the next opening
// searches again.
tMLScreen* tScreenFactSheet::m_pGlobeScreen = nullptr;
tMLDS* tScreenFactSheet::m_pFactSheetDS = nullptr;
tScreenFactSheet::tFactStatsDS* tScreenFactSheet::m_pFactStatsDS = nullptr;
const tDBFactFile* tScreenFactSheet::m_pFactFile = nullptr;
// Holds 95 characters and the terminator. SetImage sets the data source's variable again after
// each change to this buffer.
char tScreenFactSheet::m_MediaPath[PATH_SIZE] = "";
char tScreenFactSheet::m_FactStrings[NUM_FACTS][FACT_SIZE] = {};
// The series to put back on closing; -1 means that none is saved.
int32_t tScreenFactSheet::m_BackgroundSeriesID = -1;
bool tScreenFactSheet::s_bGlobeScreenOpened = false;
// Can be true only while s_bGlobeScreenOpened is true too, because OnEnter binds the globe inside
// the branch that inserts its screen.
bool tScreenFactSheet::s_bGlobeBound = false;

namespace {

typedef tScreenFactSheet tFS;

// Fact file places are in degrees and the globe is turned in radians: 90 degrees becomes about
// 1.5708.
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
constexpr uint32_t SHEET_BUTTONS = tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK;

// The statistics rows share one value buffer: a table reads a row's
// variables before it asks for the next.
char s_StatValue[tScreenFactSheet::STAT_VALUE_SIZE] = "";

// The variable IDs are unsigned four-character codes, while the data source's calls here are given
// signed numbers.
int32_t Id(uint32_t ID) { return static_cast<int32_t>(ID); }

// Publishes 1 only for a shown record with at least one statistic. It reads m_pFactFile, so the
// handlers call it after they change that pointer.
void SetStatsFlag() {
  const tDBFactFile* pFactFile = tFS::GetShownFactFile();
  if (tMLDS* pDS = tFS::GetDataSource()) pDS->SetInteger(Id(tFS::ID_FFHS), pFactFile && pFactFile->GetNumStats() > 0 ? 1 : 0);
}

}  // namespace

tScreenFactSheet::tFactStatsDS::tFactStatsDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  typedef tQFVars::tVar tV;
  static const tQFVars::tVarCreationItem s_Vars[] = {{tV::TYPE_CONSTPSTRING, "Name", ID_NAME, 0},
                                                      {tV::TYPE_CONSTPSTRING, "Value", ID_VALU, 0},
                                                      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  // These defaults stand until SetIndex first finds a statistic.
  SetString(Id(ID_NAME), "Stat");
  SetString(Id(ID_VALU), "0");
}

void tScreenFactSheet::tFactStatsDS::SetIndex(int32_t Index, tMLTableR*) {
  // An index without a statistic returns early and leaves the previous row's texts in the
  // variables.
  const tDBFactFileStat* pStat = m_pFactFile ? m_pFactFile->GetStat(Index) : nullptr;
  if (!pStat) return;
  // Emptied first, so that a statistic that writes no text doesn't show the value of the row
  // before it.
  s_StatValue[0] = '\0';
  pStat->GetValue(s_StatValue, STAT_VALUE_SIZE);
  // The value comes from the record, but the name comes from the package's definition with the
  // same ID. An ID without a definition gives a row with an empty name and its value.
  const tDBStat* pDBStat = tDBPackage::Get().GetStatByID(pStat->GetID());
  const char* pName = pDBStat ? pDBStat->GetName() : nullptr;
  SetString(Id(ID_NAME), pName ? pName : "");
  SetString(Id(ID_VALU), s_StatValue);
}

// Without a shown record the table has no rows; the count passed in is not used.
int32_t tScreenFactSheet::tFactStatsDS::GetNumIndices(int32_t) { return m_pFactFile ? m_pFactFile->GetNumStats() : 0; }

void tScreenFactSheet::InitialisePreLoad() {
  // A repeated call ends here once the sheet's data source exists.
  if (m_pFactSheetDS) return;
  m_pFactSheetDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  if (m_pFactSheetDS) {
    typedef tQFVars::tVar tV;
    // The last number of an entry is its array size: FactsArray gets one slot for each fact line,
    // the plain variables 0.
    static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {{tV::TYPE_CONSTPSTRING, "SeriesName", ID_FSNA, 0, 0},
                                                        {tV::TYPE_CONSTPSTRING, "FactFileName", ID_FFNA, 0, 0},
                                                        {tV::TYPE_CONSTPSTRING, "LongDescription", ID_LDES, 0, 0},
                                                        {tV::TYPE_CONSTPSTRING, "ImagePath", ID_IMPA, 0, 0},
                                                        {tV::TYPE_QF2DBOX, "ImageRectFactFile1", ID_IRF1, 0, 0},
                                                        {tV::TYPE_QF2DBOX, "ImageRectFactFile2", ID_IRF2, 0, 0},
                                                        {tV::TYPE_QF2DBOX, "ImageRectFactFile3", ID_IRF3, 0, 0},
                                                        {tV::TYPE_QF2DBOX, "ImageRectFactFile4", ID_IRF4, 0, 0},
                                                        {tV::TYPE_INTEGER, "FactFileHasStats", ID_FFHS, 0, 0},
                                                        {tV::TYPE_INTEGER, "FactFileCorrectVis", ID_FFCV, 0, 0},
                                                        {tV::TYPE_CONSTPSTRINGARRAY, "FactsArray", ID_FFFA, 0, NUM_FACTS},
                                                        {tV::TYPE_INVALID, nullptr, 0, 0, 0}};
    m_pFactSheetDS->CreateVarsFromList(s_Vars);
    m_pFactSheetDS->SetString(Id(ID_FSNA), "Series Name");
    m_pFactSheetDS->SetString(Id(ID_FFNA), "Factfile name");
    m_pFactSheetDS->SetString(Id(ID_LDES), "FactSheet Contents here");
    // The setters also work before this call, as they fill the buffers and skip the missing data
    // source. Whatever they stored by then is published here and in the loop below.
    m_pFactSheetDS->SetString(Id(ID_IMPA), m_MediaPath);
    m_pFactSheetDS->SetInteger(Id(ID_FFHS), 0);
    for (int32_t n = 0; n < NUM_FACTS; ++n) m_pFactSheetDS->SetString(Id(ID_FFFA), m_FactStrings[n], n);
  }
  // Tested on its own: if the sheet's data source could not be made, a later call comes this far
  // again and must not make a second table source.
  if (!m_pFactStatsDS) m_pFactStatsDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tFactStatsDS(STATS_DS_PATH, true);
  tScreenUtil::CreatePictureRenderFn(IMAGE_RENDER_PATH);
}

void tScreenFactSheet::InitialisePostLoad() {
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  // Without the screen no handler is bound.
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OnEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, OnGainFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, OnLoseFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, OnUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, OnLeave);
}

void tScreenFactSheet::SetFactString(int32_t FactNum, const char* pText) {
  const bool bInRange = FactNum >= 0 && FactNum < NUM_FACTS;
  QFASSERTL(bInRange, ASSERT_IMPORTANT, "FactNum is out of bound!");
  // The assertion only reports, so this return is what keeps a bad number from writing outside the
  // array.
  if (!bInRange) return;
  QFFont_EncodeStringNCopy(m_FactStrings[FactNum], pText ? pText : "", FACT_SIZE);
  if (m_pFactSheetDS) m_pFactSheetDS->SetString(Id(ID_FFFA), m_FactStrings[FactNum], FactNum);
}

void tScreenFactSheet::SetImage(int32_t, const char* pPath) {
  if (!pPath) pPath = "";
  const size_t Length = std::strlen(pPath);
  // 95 characters still fit with the terminator; 96 or more take the other branch.
  if (Length < static_cast<size_t>(PATH_SIZE)) {
    QFFont_EncodeStringNCopy(m_MediaPath, pPath, PATH_SIZE);
  } else {
    // Too long for the buffer: the comma-separated paths that fit whole are
    // kept, so that no cut path names another picture.
    QFFAILF("6;Fact sheet picture list of %d characters keeps the whole paths that fit",
            static_cast<int32_t>(Length));
    // Ends as the position of the last comma among the first 96 characters. With commas at 40 and
    // 90 in a list of 130 characters, Keep is 90: characters 0 to 89 stay and the comma itself
    // goes. With no comma there it stays 0 and the picture path becomes empty.
    size_t Keep = 0;
    // A comma at 95 is still usable, since the 95 characters before it and the terminator fill the
    // buffer exactly.
    for (size_t i = 0; i < static_cast<size_t>(PATH_SIZE); ++i)
      if (pPath[i] == ',') Keep = i;
    std::memcpy(m_MediaPath, pPath, Keep);
    m_MediaPath[Keep] = '\0';
  }
  if (m_pFactSheetDS) m_pFactSheetDS->SetString(Id(ID_IMPA), m_MediaPath);
}

const char* tScreenFactSheet::GetFactString(int32_t FactNum) {
  // The pointer leads into the live buffer, so the text behind it changes with the next
  // SetFactString for that number.
  return FactNum >= 0 && FactNum < NUM_FACTS ? m_FactStrings[FactNum] : "";
}

const char* tScreenFactSheet::GetImage() { return m_MediaPath; }

void* tScreenFactSheet::OnEnter(tMLScreen*, int32_t Param1, void*, void*, void*) {
  if (!m_pGlobeScreen) {
    m_pGlobeScreen = tMLScreen::Find(GLOBE_SCREEN_PATH, false);
    QFASSERT(m_pGlobeScreen, "globe screen not found");
  }
  tBackgroundManager* pBackground = tBackgroundManager::GetBackgroundManager();
  // Cleared before anything is set up, so that a missing globe leaves both false and OnLeave skips
  // those steps.
  s_bGlobeScreenOpened = false;
  s_bGlobeBound = false;
  if (m_pGlobeScreen) {
    tMenuLib::Get()->InsertScreen(m_pGlobeScreen, GLOBE_SCREEN_INDEX, false);
    s_bGlobeScreenOpened = true;
    if (pBackground) {
      // Must be read before the next line changes the series, or closing would restore the globe's
      // own background.
      m_BackgroundSeriesID = pBackground->GetBackgroundSeriesID();
      pBackground->SetBackgroundForSeries(GLOBE_BACKGROUND_SERIES);
    }
    tQFWorldNode_Base* pAnimNode = nullptr;
    tQFWorldNode_Base* pWorldNode = nullptr;
    // Both nodes are needed to bind the globe. Without them its screen stays inserted but is
    // neither updated nor released from here.
    if (tScreenGlobeMenu::FindGlobeControlNodes(&pAnimNode, &pWorldNode) && pAnimNode && pWorldNode) {
      tGlobeMgr::Instance()->Initialise(pAnimNode, pWorldNode, false, false, false, false);
      s_bGlobeBound = true;
    }
  }

  // The fact file of the parameter: the globe turns to its first place and
  // its record's statistics fill the table.
  const tFactFile* pFactFile = tFactFile::ParamToFactFile(Param1);
  m_pFactFile = pFactFile ? pFactFile->GetFactFile() : nullptr;
  // The globe may only be turned after Initialise above. A record without positions leaves it as
  // it is.
  if (m_pFactFile && s_bGlobeBound && m_pFactFile->GetNumPositions() > 0)
    tGlobeMgr::Instance()->SetNewLookAt(m_pFactFile->GetLongitude(0) * DEGREES_TO_RADIANS,
                                        m_pFactFile->GetLatitude(0) * DEGREES_TO_RADIANS);
  SetStatsFlag();

  // Held off until OnLeave gives the same request back.
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableTilt(TILT_REQUEST, false);
  return nullptr;
}

void* tScreenFactSheet::OnUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  if (s_bGlobeBound) tGlobeMgr::Instance()->UpdateGlobe(false, false);
  // Select and Back reach the episode's picture strip, which may be showing
  // a picture over the sheet.
  if (tMenuLib::Get()->GetReleasedButtons(0) & SHEET_BUTTONS) {
    // Only the buttons of user 0 were tested, and the telegram carries no data about which of the
    // two was released.
    tTelegram Msg(0, 0, Msg_ReleasedButtons, nullptr);
    tScreenEpisode::GetGalleryInstance()->HandleMessage(Msg);
  }
  return nullptr;
}

void* tScreenFactSheet::OnLeave(tMLScreen*, int32_t, void*, void*, void*) {
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableTilt(TILT_REQUEST, true);
  // Drops the picture paths so that the next opening doesn't start with this sheet's picture; the
  // fact lines stay until they are overwritten.
  SetImage(0, "");
  // Only what the opening set up is undone.
  if (s_bGlobeBound) tGlobeMgr::Instance()->Release(true);
  if (s_bGlobeScreenOpened && m_pGlobeScreen) tMenuLib::Get()->RemoveScreen(m_pGlobeScreen, nullptr);
  s_bGlobeBound = false;
  s_bGlobeScreenOpened = false;
  QFASSERTF(m_BackgroundSeriesID != -1, "Inavalid m_BackgroundSeriesID=%d", m_BackgroundSeriesID);
  if (m_BackgroundSeriesID != -1) {
    if (tBackgroundManager* pBackground = tBackgroundManager::GetBackgroundManager())
      pBackground->SetBackgroundForSeries(m_BackgroundSeriesID);
    m_BackgroundSeriesID = -1;
  }
  // Cleared before the flag is set again, so that the table reports no rows and the flag becomes
  // 0.
  m_pFactFile = nullptr;
  SetStatsFlag();
  return nullptr;
}

void* tScreenFactSheet::OnGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  // Undoes the pause that OnLoseFocus made for the options.
  if (pEngine->isQuizRunning()) pEngine->PauseQuiz(false);
  return nullptr;
}

void* tScreenFactSheet::OnLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  // Looks at the screen being changed to, so a change to a screen other than the options leaves
  // the quiz running.
  if (pEngine->isQuizRunning() && tScreenUtil::IsOptionsScreen(tMLHistory::GetChangeScreenTo()))
    pEngine->PauseQuiz(true);
  return nullptr;
}
