// The puzzle select screen.
#include "Screen/ScreenPuzzleSelect.h"

#include <cstdio>
#include <cstring>

#include "Audio/SoundManager.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FEUtil.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawRender.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFVars.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "QFText/QFText.h"
#include "QFThread/QFMutex.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Screen/ScreenSeriesSelect.h"
#include "XQMem/XQMem.h"

// Lets the player pick one of up to seven puzzles of a series, shown as boxes that appear as their
// pictures load. ScreenEnter unpacks the series and puzzle type and, unless the player is coming
// back, has SelectPuzzles fill the slots. ScreenUpdate shows a box once its picture is ready, and
// for jigsaws and squares also runs the renderer's load and the unload on leaving. PuzzleSelectFn
// opens the chosen puzzle, and ScreenExit frees the pictures when the player goes back. The state
// is static and shared with the operations that other screens call, such as PreparePuzzle, which
// can fill a slot without this screen being entered.
tMLScreen* tScreenPuzzleSelect::m_pScreen = nullptr;
tMLDS* tScreenPuzzleSelect::m_pDS = nullptr;
int32_t tScreenPuzzleSelect::m_Series = 0;
tDBPackage::tDBPuzzleType tScreenPuzzleSelect::m_PuzzleType = tDBPackage::Jigsaw;
// Slots 0 up to this count were filled by SelectPuzzles. PreparePuzzle fills a slot without
// changing it, so the loops bounded by this count may not reach that slot.
int32_t tScreenPuzzleSelect::m_NumPuzzleInfo = 0;
// Set by the back button in a jigsaw or squares series. From the next update on, ScreenUpdate no
// longer starts a load and just waits for the unload.
bool tScreenPuzzleSelect::m_FlagLeaving = false;
// Stays set while a puzzle is open and the player returns, because ScreenEnter clears it on other
// entries only. On leaving it tells whether there is anything to unload.
bool tScreenPuzzleSelect::m_bRequestedFileLoad = false;
bool tScreenPuzzleSelect::m_bUnloadBegun = false;
// A slot, not a puzzle's index in the database; -1 while nothing is selected.
int32_t tScreenPuzzleSelect::m_SelectedIndex = -1;
// A null media item marks a slot as empty. The items belong to m_SliderImages, so these pointers
// must be cleared whenever that set is released.
tPuzzleInfo tScreenPuzzleSelect::m_PuzzleInfo[tScreenPuzzleSelect::NUM_SLOTS] = {};
tFEMediaItemSet tScreenPuzzleSelect::m_SliderImages;
char tScreenPuzzleSelect::m_ScreenTitle[tPuzzleInfo::TEXT_SIZE] = {};

namespace {

typedef tScreenPuzzleSelect tPS;

// The position ties a slot to its control in the screen file, and the names do not follow the slot
// numbers: slot 5 is "control23".
const char* const s_BoxControls[tPS::NUM_SLOTS] = {"control",  "control2",  "control3", "control4",
                                                    "control5", "control23", "control27"};
// Indexed by the series, not by the slot.
const char* const s_SeriesCodes[tPS::NUM_SERIES_CODES] = {"*s1", "*s2", "*s3", "*s4", "*s5", "*s6", "*s7"};

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }
int32_t SlotId(uint32_t FourCC, int32_t Slot) { return Id(tPS::SlotID(FourCC, Slot)); }

bool ValidSlot(int32_t Slot) { return Slot >= 0 && Slot < tPS::NUM_SLOTS; }

// Squares share the jigsaws' manager, renderer and screen, so the two types are treated alike
// wherever the sliding puzzle differs.
bool IsJigsawType() { return tPS::m_PuzzleType == tDBPackage::Jigsaw || tPS::m_PuzzleType == tDBPackage::Squares; }

void RequestUpdate() {
  if (tPS::m_pScreen) tPS::m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

// The series of an index; null, without a report, when the package has none.
const tDBSeries* Series(int32_t Index) {
  tDBPackage& rPackage = tDBPackage::Get();
  return Index >= 0 && Index < rPackage.GetSeriesCount() ? rPackage.GetSeries(Index) : nullptr;
}

tDBPackage::tProgression& Progression() { return tDBPackage::Get().GetProgression(); }

// The series' puzzle count of a type, at most the seven slots.
int32_t BoxCount(const tDBSeries* pSeries, tDBPackage::tDBPuzzleType Type) {
  // Keeps the loops over boxes inside m_PuzzleInfo: a series with 9 puzzles gives 7, one with 4
  // gives 4.
  const int32_t Count = pSeries->GetPuzzleCount(Type);
  return Count < tPS::NUM_SLOTS ? Count : tPS::NUM_SLOTS;
}

// Copies an engine text into a slot buffer without splitting a character.
void CopyText(char* pDest, const char* pSrc) {
  QFFont_EncodeStringNCopy(pDest, pSrc ? pSrc : "", tPuzzleInfo::TEXT_SIZE);
}

// Appends to a slot buffer, never splitting a character.
void AppendText(char* pDest, const char* pSrc) {
  // The search stops at TEXT_SIZE - 1, so the room passed on below is at least 1 even when the
  // buffer is full or has no terminator.
  const size_t Used = strnlen(pDest, tPuzzleInfo::TEXT_SIZE - 1);
  QFFont_EncodeStringNCopy(pDest + Used, pSrc, static_cast<int32_t>(tPuzzleInfo::TEXT_SIZE - Used));
}

// Fills a slot anew from a puzzle record: its name, its first picture and
// the picture's media item (requested now).
void FillSlot(tPuzzleInfo& rInfo, const tDBPuzzle* pPuzzle, int32_t DbIndex) {
  CopyText(rInfo.m_PuzzleName, pPuzzle->GetName(tDBPackage::Get()));
  rInfo.m_PuzzleDbIndex = DbIndex;
  // Makes ScreenUpdate show the box as soon as the picture has loaded.
  rInfo.m_bAdded = false;
  rInfo.m_DBImageID = pPuzzle->GetImage(0);
  rInfo.m_pMediaItem = tPS::m_SliderImages.AddImage(rInfo.m_DBImageID, true);
}

// Whether a filled slot's box shows the padlock on its lid.
bool ShowsPadlock(const tPuzzleInfo& rInfo) {
  const tDBSeries* pSeries = Series(tPS::m_Series);
  if (!pSeries) return false;
  const int32_t Level = Progression().GetJigsawLevel(pSeries);
  if (tPS::m_PuzzleType == tDBPackage::Squares) {
#if ORBIAN_RELEASE_BUILD
    const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(rInfo.m_PuzzleDbIndex, tDBPackage::Squares);
#else
    const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(rInfo.m_PuzzleDbIndex, tDBPackage::Jigsaw);
#endif
    // A missing record counts as locked.
    return !pPuzzle || !Progression().IsSquarePuzzleUnlocked(pPuzzle);
  }
  // A series whose jigsaw level is past the last level has every jigsaw
  // open: the manager, asked about such a level, would answer locked.
  if (Level >= JigsawManager::NUM_LEVELS) return false;
  return g_JigsawManager.IsLocked(tPS::m_Series, Level, false);
}

// Leaving a jigsaw series: true once the renderer's files are no longer
// loading.  The unload starts once, and from then on only the loading flag
// is asked, since the renderer no longer reports its resources loaded.
bool UnloadDone() {
  tJigsawRender* pRender = tJigsawRender::Get();
  // An unload is not begun while the resources are still coming in. The caller polls again on the
  // next update.
  if (!tPS::m_bUnloadBegun && !pRender->AreResourcesLoaded()) return false;
  bool bDone = false;
  tQFMutex* pMutex = pRender->GetMutex();
  // The lock is tried without waiting so that the frame does not stall. If it is not obtained, the
  // answer stays false and the next update asks again.
  if (pMutex && pMutex->Lock(tQFMutex::WAIT_NONE)) {
    bDone = !pRender->IsLoadingFiles();
    pMutex->Unlock();
  }
  if (!tPS::m_bUnloadBegun) {
    tPS::m_bUnloadBegun = true;
    pRender->BeginUnloadingResources();
  }
  return bDone;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenPuzzleSelect::InitialisePreLoad() {
  if (m_pDS) return;
  m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  typedef tQFVars::tVar tV;
  // The box variables exist once per slot: the name and the id end in the
  // slot's digit (the first lid rectangle is plain "BoxUV").
  static const struct {
    int32_t m_Type;
    const char* m_pName;
    uint32_t m_ID;
  } s_BoxVars[] = {{tV::TYPE_CONSTPSTRING, "PuzzleName", ID_PUZZLE_NAME},  {tV::TYPE_INTEGER, "PuzzleVisible", ID_VISIBLE},
                   {tV::TYPE_INTEGER, "PuzzleContainer", ID_CONTAINER},   {tV::TYPE_INTEGER, "PuzzleLockedStatus", ID_LOCKED},
                   {tV::TYPE_CONSTPSTRING, "MissingPieces", ID_MISSING},  {tV::TYPE_CONSTPSTRING, "BestTime", ID_BEST_TIME},
                   {tV::TYPE_QF2DBOX, "BoxUV", ID_BOX_UV},                {tV::TYPE_CONSTPSTRING, "BoxTexture", ID_BOX_TEXTURE}};
  constexpr int32_t NUM_BOX_VARS = static_cast<int32_t>(sizeof(s_BoxVars) / sizeof(s_BoxVars[0]));
  // Eight box variables for seven slots make 56, and the model and title make 58. The list below
  // has one entry more for its end marker.
  constexpr int32_t NUM_VARS = NUM_BOX_VARS * NUM_SLOTS + 2;
  // Static, because the creation list holds pointers to these names. The longest,
  // "PuzzleLockedStatus" with its digit, takes 20 of the 24 characters.
  static char s_Names[NUM_BOX_VARS * NUM_SLOTS][24];
  static tQFVars::tVarCreationItem s_Vars[NUM_VARS + 1];
  int32_t n = 0;
  for (int32_t Var = 0; Var < NUM_BOX_VARS; ++Var) {
    for (int32_t Slot = 0; Slot < NUM_SLOTS; ++Slot, ++n) {
      // Slot 0 of the rectangle is "BoxUV" and slot 1 is "BoxUV1", while the other variables start
      // at 0, as in "PuzzleName0". With the plain format the extra slot argument is ignored.
      const bool bPlain = s_BoxVars[Var].m_ID == ID_BOX_UV && Slot == 0;
      std::snprintf(s_Names[n], sizeof(s_Names[n]), bPlain ? "%s" : "%s%d", s_BoxVars[Var].m_pName, static_cast<int>(Slot));
      s_Vars[n] = {s_BoxVars[Var].m_Type, s_Names[n], SlotID(s_BoxVars[Var].m_ID, Slot), 0};
    }
  }
  s_Vars[n++] = {tV::TYPE_CONSTPSTRING, "BoxModel", ID_BOX_MODEL, 0};
  s_Vars[n++] = {tV::TYPE_CONSTPSTRING, "TypeTitle", ID_TYPE_TITLE, 0};
  // The invalid type ends the list; n is not advanced, as this entry is not a variable.
  s_Vars[n] = {tV::TYPE_INVALID, nullptr, 0, 0};
  m_pDS->CreateVarsFromList(s_Vars);
  for (int32_t Slot = 0; Slot < NUM_SLOTS; ++Slot) {
    m_pDS->SetString(SlotId(ID_PUZZLE_NAME, Slot), "Puzzle Name");
    m_pDS->SetInteger(SlotId(ID_VISIBLE, Slot), 0);
    m_pDS->SetInteger(SlotId(ID_CONTAINER, Slot), 1);
  }
}

void tScreenPuzzleSelect::InitialisePreScreenFunctions() {
  tMLBaseControl::CreateFunction(SELECT_FN_PATH, PuzzleSelectFn);
}

void tScreenPuzzleSelect::InitialisePostLoad() {
  m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
  if (!m_pScreen) return;
  // The reference that came with Find is given back at once, so m_pScreen is a plain pointer that
  // does not keep the screen alive.
  m_pScreen->DecRef();
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, ScreenEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, ScreenUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, ScreenExit);
}

// ---------------------------------------------------------------------------
// Screen events
// ---------------------------------------------------------------------------
void* tScreenPuzzleSelect::ScreenEnter(tMLScreen*, int32_t Param, void*, void*, void*) {
  // The series is in the upper 16 bits and the type in bits 8 to 15; the low byte is not read
  // here. 0x00020100 gives series 2 and type 1. The unsigned cast keeps a set top bit from
  // producing a negative series.
  m_Series = static_cast<int32_t>(static_cast<uint32_t>(Param) >> 16);
  m_PuzzleType = static_cast<tDBPackage::tDBPuzzleType>((static_cast<uint32_t>(Param) >> 8) & 0xFF);
  m_FlagLeaving = false;
  m_bUnloadBegun = false;

  const char* pTitle = nullptr;
  switch (m_PuzzleType) {
    case tDBPackage::Jigsaw: pTitle = "select_jigsaw"; break;
    case tDBPackage::Squares: pTitle = "select_square"; break;
    case tDBPackage::SlidePuzzle: pTitle = "select_slider"; break;
    default: break;
  }
  // An unknown type shows this literal. A known type whose text cannot be looked up leaves the
  // previous title in place.
  const char* pText = "Missing Title";
  if (pTitle) {
    tQFText* pTable = tMain::GetMainText();
    pText = pTable ? pTable->MessageLookUp(pTitle) : nullptr;
  }
  if (pText) {
    CopyText(m_ScreenTitle, pText);
    if (m_pDS) m_pDS->SetString(Id(ID_TYPE_TITLE), m_ScreenTitle);
  }

  // Clears what an earlier series left behind. A sliding puzzle's boxes get no lock value later,
  // so this 0 is what lets PuzzleSelectFn open them.
  if (m_pDS) {
    for (int32_t Slot = 0; Slot < NUM_SLOTS; ++Slot) {
      m_pDS->SetInteger(SlotId(ID_LOCKED, Slot), 0);
      m_pDS->SetString(SlotId(ID_MISSING, Slot), "");
      m_pDS->SetString(SlotId(ID_BEST_TIME, Slot), "");
    }
  }

  // On the way back the slots are kept and marked as not shown, so ScreenUpdate sets their lids
  // again and judges the padlocks anew after what was just played. On other entries the slots are
  // emptied and chosen afresh.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    // Back from the chosen puzzle: the pictures are still loaded.
    for (int32_t Slot = 0; Slot < m_NumPuzzleInfo; ++Slot)
      if (m_PuzzleInfo[Slot].m_pMediaItem) m_PuzzleInfo[Slot].m_bAdded = false;
  } else {
    m_bRequestedFileLoad = false;
    for (int32_t Slot = 0; Slot < NUM_SLOTS; ++Slot) {
      if (m_pDS) {
        m_pDS->SetInteger(SlotId(ID_VISIBLE, Slot), 0);
        m_pDS->SetInteger(SlotId(ID_CONTAINER, Slot), 0);
      }
      // SelectPuzzles fills only slots without a media item, so a pointer left here would keep the
      // previous series' puzzle in the slot.
      m_PuzzleInfo[Slot].m_pMediaItem = nullptr;
    }
    SelectPuzzles();
  }

  // Done on the way back as well, so that a best time set in the puzzle just played appears on its
  // box.
  SetPuzzleStrings();
  RequestUpdate();

  const tDBSeries* pSeries = Series(m_Series);
  // Sliding puzzles have neither missing pieces nor locks, so their set-up ends here.
  if (!IsJigsawType() || !pSeries) return nullptr;
  const bool bSquares = m_PuzzleType == tDBPackage::Squares;
  const int32_t Count = BoxCount(pSeries, m_PuzzleType);
  for (int32_t o = 0; o < Count; ++o) {
    if (!bSquares) {
      // A jigsaw the manager does not hold has no missing pieces.
      const JigsawLogic* pJigsaw = JigsawManager::GetJigsaw(o, m_Series, false);
      const int32_t Missing = pJigsaw ? pJigsaw->GetNumMissingPieces() : 0;
      tQFText* pTable = tMain::GetMainText();
      const char* pMissing = pTable ? pTable->MessageToString("jigsaw_missing_pieces", Missing) : nullptr;
      // Without a translated text the box shows the text's key.
      CopyText(m_PuzzleInfo[o].m_Missing, pMissing ? pMissing : "jigsaw_missing_pieces");
      if (m_pDS) m_pDS->SetString(SlotId(ID_MISSING, o), m_PuzzleInfo[o].m_Missing);
    }
    bool bLocked = g_JigsawManager.IsLocked(m_Series, o, bSquares);
    // For squares the progression's answer replaces the manager's, and a missing record counts as
    // locked.
    if (bSquares) {
      const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(o, tDBPackage::Squares);
      bLocked = !pPuzzle || !Progression().IsSquarePuzzleUnlocked(pPuzzle);
    }
    if (m_pDS) m_pDS->SetInteger(SlotId(ID_LOCKED, o), bLocked ? 1 : 0);
  }
  return nullptr;
}

void* tScreenPuzzleSelect::ScreenUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  m_SliderImages.Update();
  // Stays true when the remaining boxes are shown during this same pass, so the renderer's load
  // below can start in the update that shows the last one.
  bool bAllShown = true;
  for (int32_t Slot = 0; Slot < m_NumPuzzleInfo && Slot < NUM_SLOTS; ++Slot) {
    tPuzzleInfo& rInfo = m_PuzzleInfo[Slot];
    if (rInfo.m_bAdded) continue;
    if (!rInfo.m_pMediaItem || !rInfo.m_pMediaItem->IsLoaded()) {
      bAllShown = false;
      continue;
    }
    tQFBitmap* pBitmap = rInfo.m_pMediaItem->GetBitmap();
    // A locked puzzle still waits for its own picture to load, and then the padlock takes that
    // picture's place on the lid.
    if (IsJigsawType() && ShowsPadlock(rInfo)) pBitmap = tJigsawRender::Get()->GetPadLockBitmap();
    ShowPuzzleControl(Slot, pBitmap);
  }

  // The rest concerns the renderer's files, which a sliding puzzle does not use; its back button
  // is left to the menus.
  if (!IsJigsawType()) return nullptr;
  tMenuLib* pMenu = tMenuLib::Get();
  const uint32_t Released = pMenu->GetReleasedButtons(0);
  if (!m_FlagLeaving) {
    // The renderer's files are requested once, after the box pictures. The manager is told the
    // series and the kind of puzzle first, so that both are in place when loading begins.
    if (bAllShown && !m_bRequestedFileLoad) {
      m_bRequestedFileLoad = true;
      g_JigsawManager.m_SeriesIndex = m_Series;
      g_JigsawManager.m_bIsSquarePuzzle = m_PuzzleType == tDBPackage::Squares;
      tJigsawRender::Get()->BeginLoadingResources();
    }
    if (Released & tQFInput::ACTION_BACK) {
      // Nothing is unloaded in this update. The next one takes the leaving path below, even if the
      // button is not pressed again.
      m_FlagLeaving = true;
      // Taken out so that the menus do not go back before the unload.
      pMenu->SetReleasedButtons(0, Released & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
    }
    return nullptr;
  }
#if !ORBIAN_RELEASE_BUILD
  // In this build the other buttons are swallowed too while the unload is awaited.
  pMenu->SetReleasedButtons(0, 0);
#endif
  // If no load was requested there is nothing to unload and the screen goes back at once.
  // Otherwise UnloadDone is polled on each update until it answers true.
  if (!m_bRequestedFileLoad || UnloadDone()) tMLHistory::Prev(false, 1);
  return nullptr;
}

void* tScreenPuzzleSelect::ScreenExit(tMLScreen*, int32_t, void*, void*, void*) {
  // Opening a puzzle takes the other branch and keeps the pictures, which the puzzle's screen can
  // ask for and which ScreenEnter expects on the way back.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    // The lids are switched to the default picture before ReleasePuzzle, so that they do not go on
    // naming pictures that are about to be released.
    for (int32_t Slot = 0; Slot < NUM_SLOTS; ++Slot) SetPuzzleBoxImage(Slot, -1, nullptr);
    ReleasePuzzle();
    tScreenGameOptions::SetCurrentSeries(-1);
  } else {
    tScreenGameOptions::SetCurrentSeries(m_Series);
  }
  return nullptr;
}

void tScreenPuzzleSelect::PuzzleSelectFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION || !m_pDS || !pCtrl) return;
  const int32_t Slot = pCtrl->GetSelectFnParam();
  // A box of the screen file with a parameter outside the slots does nothing.
  if (!ValidSlot(Slot)) return;
  // Reads the same variable that ScreenEnter wrote for the box, so what can be opened agrees with
  // the lock status given to the screen.
  if (m_pDS->GetInteger(SlotId(ID_LOCKED, Slot)) != 0) {
    if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound(LOCKED_SOUND, false, false);
    return;
  }
  // Passes the puzzle's index in the database and not the slot, since the slots are ordered by
  // level and the two can differ. The mask keeps the series within 16 bits.
  const int32_t Param = tScreenSeriesSelect::MakeParam(m_Series & 0xFFFF, m_PuzzleType, m_PuzzleInfo[Slot].m_PuzzleDbIndex);
  // Set before the change of screen, so that the next screen can ask for the selected puzzle's
  // picture.
  m_SelectedIndex = Slot;
  tMenuLib::GoTo(IsJigsawType() ? JIGSAW_SCREEN_PATH : SLIDER_SCREEN_PATH, Param, false);
}

// ---------------------------------------------------------------------------
// The boxes
// ---------------------------------------------------------------------------
void tScreenPuzzleSelect::SelectPuzzles() {
  const tDBSeries* pSeries = Series(m_Series);
  if (!pSeries) {
    QFFAIL("series not set correctly");
    return;
  }
  const int32_t Count = BoxCount(pSeries, m_PuzzleType);
  m_NumPuzzleInfo = 0;

  int32_t HighestLevel = 0;
  for (int32_t n = 0; n < Count; ++n) {
    const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(n, m_PuzzleType);
    if (!pPuzzle) {
      QFFAILF("5;tDBPuzzle info not available (puzzle type: %d index: %d)", static_cast<int>(m_PuzzleType),
              static_cast<int>(n));
      return;
    }
    if (pPuzzle->GetLevel() > HighestLevel) HighestLevel = pPuzzle->GetLevel();
  }

  for (int32_t Level = 0; Level <= HighestLevel; ++Level) {
    for (int32_t n = 0; n < Count; ++n) {
      const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(n, m_PuzzleType);
      if (!pPuzzle) {
        QFFAILF("5;tDBPuzzle info not available (puzzle type: %d index: %d)", static_cast<int>(m_PuzzleType),
                static_cast<int>(n));
        return;
      }
      if (pPuzzle->GetLevel() != Level) continue;
      // A puzzle without a picture takes no slot, so the filled slots stay contiguous.
      if (pPuzzle->GetNumImages() < 1) {
        QFFAIL("5;No images returned for DB puzzle instance");
        continue;
      }
      const int32_t Slot = m_NumPuzzleInfo;
      tPuzzleInfo& rInfo = m_PuzzleInfo[Slot];
      if (!rInfo.m_pMediaItem) {
        if (m_pDS) m_pDS->SetInteger(SlotId(ID_CONTAINER, Slot), 1);
        // SetPuzzleStrings uses this index to find the slot's variables, separately from the
        // database index that FillSlot stores.
        rInfo.m_PuzzleArrayIndex = Slot;
        FillSlot(rInfo, pPuzzle, n);
      }
      ++m_NumPuzzleInfo;
    }
  }
}

// Builds each filled slot's best-time text in m_Name: the label, a line break, then the time and
// the player's name on lines of their own, or dashes when there is no time. It needs
// m_NumPuzzleInfo and the slots as SelectPuzzles left them.
void tScreenPuzzleSelect::SetPuzzleStrings() {
  tOrbianSaveSystem* pSave = GetSaveData();
  const tProfileShared* pShared = pSave ? pSave->GetProfileShared() : nullptr;
  tQFText* pTable = tMain::GetMainText();
  const char* pLabel = pTable ? pTable->MessageLookUp("best_time_label") : nullptr;
  for (int32_t Slot = 0; Slot < m_NumPuzzleInfo && Slot < NUM_SLOTS; ++Slot) {
    tPuzzleInfo& rInfo = m_PuzzleInfo[Slot];
    if (!rInfo.m_pMediaItem) continue;
    CopyText(rInfo.m_Name, pLabel ? pLabel : "best_time_label");
    AppendText(rInfo.m_Name, "\n");
    const tProfileShared::tHighScore* pBest = nullptr;
    // Both signs are checked before the casts, because -1 would turn into a huge unsigned index.
    if (pShared && m_Series >= 0 && rInfo.m_PuzzleDbIndex >= 0) {
      const uint32_t Series = static_cast<uint32_t>(m_Series);
      const uint32_t Level = static_cast<uint32_t>(rInfo.m_PuzzleDbIndex);
      switch (m_PuzzleType) {
        case tDBPackage::Jigsaw: pBest = pShared->GetJigsawHighScore(Series, Level); break;
        case tDBPackage::Squares: pBest = pShared->GetSquareHighScore(Series, Level); break;
        case tDBPackage::SlidePuzzle: pBest = pShared->GetSliderHighScore(Series, Level); break;
        default: break;
      }
    }
    // An entry never set holds time 0.
    if (pBest && pBest->Time != 0) {
      char Time[16];
      // The stored time is in milliseconds and the formatter takes seconds: 83500 becomes 83 and
      // reads "00:01:23". Fractions of a second are dropped.
      tScreenPuzzleHUD::GetTimeString(Time, pBest->Time / 1000, false);
      AppendText(rInfo.m_Name, Time);
      AppendText(rInfo.m_Name, "\n");
      // The stored name is a fixed array that may fill its whole length without a terminator,
      // hence the copy with one character more.
      char Name[sizeof(pBest->Name) + 1];
      std::memcpy(Name, pBest->Name, sizeof(pBest->Name));
      Name[sizeof(pBest->Name)] = '\0';
      AppendText(rInfo.m_Name, Name);
    } else {
      AppendText(rInfo.m_Name, "--:--:--");
    }
    if (m_pDS && ValidSlot(rInfo.m_PuzzleArrayIndex)) {
      m_pDS->SetString(SlotId(ID_BEST_TIME, rInfo.m_PuzzleArrayIndex), rInfo.m_Name);
      m_pDS->SetString(SlotId(ID_PUZZLE_NAME, rInfo.m_PuzzleArrayIndex), rInfo.m_PuzzleName);
    }
  }
}

void tScreenPuzzleSelect::ShowPuzzleControl(int32_t CtrlIndex, tQFBitmap* pBitmap) {
  if (!ValidSlot(CtrlIndex)) return;
  // The lid is set before the box is made visible, so that the box does not appear with its
  // earlier picture.
  SetPuzzleBoxImage(CtrlIndex, m_Series, pBitmap);
  if (m_pDS) m_pDS->SetInteger(SlotId(ID_VISIBLE, CtrlIndex), 1);
  RequestUpdate();
  // Keeps ScreenUpdate from setting this lid again on the following updates.
  m_PuzzleInfo[CtrlIndex].m_bAdded = true;
  // A box has just become visible, so the mascot's list of controls is refreshed; without a mascot
  // or its AI this is skipped.
  tMascot* pMascot = tMascot::GetMascot();
  if (tMascotAI* pAI = pMascot ? pMascot->GetAI() : nullptr) pAI->RefreshControlList();
}

// Works out a lid's picture, rectangle and texture text, and hands them to SetBoxModels. A null
// bitmap selects the default picture, and a series of -1 the marker form. The slot's record is
// written only at the end, so an early return leaves the lid as it was.
void tScreenPuzzleSelect::SetPuzzleBoxImage(int32_t CtrlIndex, int32_t Series, tQFBitmap* pBitmap) {
  if (!ValidSlot(CtrlIndex)) {
    QFFAIL("6;Invalid puzzle index");
    return;
  }
  tPuzzleInfo& rInfo = m_PuzzleInfo[CtrlIndex];
  // The slot's image id belongs to its own bitmap, so the default picture goes without one.
  const int32_t ImageID = pBitmap ? rInfo.m_DBImageID : -1;

  char Path[tPuzzleInfo::TEXT_SIZE];
  std::snprintf(Path, sizeof(Path), "%s/%s", SCREEN_PATH, s_BoxControls[CtrlIndex]);
  // The control is looked up only to confirm that the box exists on the screen; its reference is
  // returned and it is not used again.
  tMLBaseControl* pControl = tMLBaseControl::Find(Path, false);
  if (!pControl) {
    QFFAILF("6;Failed to find control (\"%s\")", s_BoxControls[CtrlIndex]);
    return;
  }
  pControl->DecRef();

  // A series without a code of its own takes the marker form.
  if (Series != -1 && (Series < 0 || Series >= NUM_SERIES_CODES)) {
    QFFAIL("6;Invalid series index");
    Series = -1;
  }

  // Kept apart from pBitmap so that only the reference obtained here is released, and not the
  // caller's bitmap.
  tQFBitmap* pDefault = nullptr;
  if (!pBitmap) {
    char DefaultPath[tPuzzleInfo::TEXT_SIZE];
    std::snprintf(DefaultPath, sizeof(DefaultPath), "%s%s", DEFAULT_LID_GROUP, DEFAULT_LID_NAME);
    pDefault = tQFAssetPool::Find<tQFBitmap>(DefaultPath);
    if (!pDefault) {
      QFFAIL("6;Default puzzle box image not found");
      return;
    }
    pBitmap = pDefault;
  }

  tUVTransform UV;
  // Sliding puzzles are cropped to a square and the other types to 3:2.
  tFEUtil::CalcUVTransformImageID(&UV, pBitmap, ImageID,
                                  m_PuzzleType == tDBPackage::SlidePuzzle ? DB_ASPECT_RATIO_1_1 : DB_ASPECT_RATIO_3_2);
  // A bitmap 512 wide with a sprite width of 400 gives 1.28. A sprite width of 0 gives 1, which
  // avoids a division by zero.
  const float ku = pBitmap->GetSpriteWidth() > 0
                       ? static_cast<float>(pBitmap->GetWidth()) / static_cast<float>(pBitmap->GetSpriteWidth())
                       : 1.0f;
  const float kv = pBitmap->GetSpriteHeight() > 0
                       ? static_cast<float>(pBitmap->GetHeight()) / static_cast<float>(pBitmap->GetSpriteHeight())
                       : 1.0f;
  // The transform's offset and size become two corners. With an offset of 0.25, a scale of 0.5 and
  // a factor of 1.28, the left edge is 0.32 and the right edge 0.32 + 0.64 = 0.96.
  tQF2DBox Box;
  Box.TopLeft.X = UV.m_fTransU * ku;
  Box.TopLeft.Y = UV.m_fTransV * kv;
  Box.BotRight.X = Box.TopLeft.X + UV.m_fScaleU * ku;
  Box.BotRight.Y = Box.TopLeft.Y + UV.m_fScaleV * kv;

  const char* pModel = IsJigsawType() ? BOX_MODEL : SLIDER_BOX_MODEL;

  char AssetPath[tPuzzleInfo::TEXT_SIZE];
  AssetPath[0] = '\0';
  // The path is read while the default picture's reference is still held; the release has to come
  // after this.
  pBitmap->GetPath(AssetPath, sizeof(AssetPath));
  // The lid keeps no reference to the default picture.
  if (pDefault) pDefault->DecRef();

  // Built in a local buffer first, so that a text that does not fit leaves m_ImagePath intact.
  // Series 2 gives "*s3," followed by the path, and -1 gives "!1!," followed by it.
  char Texture[tPuzzleInfo::TEXT_SIZE];
  const int Needed = Series < 0 ? std::snprintf(Texture, sizeof(Texture), "!1!,%s", AssetPath)
                                : std::snprintf(Texture, sizeof(Texture), "%s,%s", s_SeriesCodes[Series], AssetPath);
  // snprintf returns the length the whole text needs without its terminator, so a result equal to
  // the buffer size already means that it was cut.
  if (Needed < 0 || Needed >= static_cast<int>(sizeof(Texture))) {
    // A cut path would name another picture: the lid stays as it was.
    QFFAIL("6;Puzzle box texture text does not fit");
    return;
  }
  // The extra character is the terminator.
  std::memcpy(rInfo.m_ImagePath, Texture, static_cast<size_t>(Needed) + 1);
  rInfo.UVTransform2 = Box;
  SetBoxModels(pModel, rInfo.m_ImagePath, rInfo.UVTransform2, CtrlIndex);
}

// The rectangle and the texture have a variable per slot, but the model has a single one shared by
// the boxes, so the last call decides the model for the whole screen.
void tScreenPuzzleSelect::SetBoxModels(const char* szModel, const char* szTexture, const tQF2DBox& rBox,
                                       int32_t Index) {
  if (!ValidSlot(Index) || !m_pDS) return;
  m_pDS->SetQF2DBox(SlotId(ID_BOX_UV, Index), &rBox);
  m_pDS->SetString(Id(ID_BOX_MODEL), szModel);
  m_pDS->SetString(SlotId(ID_BOX_TEXTURE, Index), szTexture);
  RequestUpdate();
}

// ---------------------------------------------------------------------------
// Operations for other screens
// ---------------------------------------------------------------------------
bool tScreenPuzzleSelect::PreparePuzzle(int32_t nSeriesIdx, int32_t nPuzzleIdx, int32_t nPuzzleType) {
  m_Series = nSeriesIdx;
  m_SelectedIndex = nPuzzleIdx;
  m_PuzzleType = static_cast<tDBPackage::tDBPuzzleType>(nPuzzleType);
  const tDBSeries* pSeries = Series(nSeriesIdx);
  // The puzzle index is the slot: only the seven slots exist.
  if (!pSeries || !ValidSlot(nPuzzleIdx)) return false;
  if (pSeries->GetPuzzleCount(m_PuzzleType) < nPuzzleIdx) return false;
  const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(nPuzzleIdx, m_PuzzleType);
  if (!pPuzzle || pPuzzle->GetNumImages() < 1) return false;
  tPuzzleInfo& rInfo = m_PuzzleInfo[nPuzzleIdx];
  // A slot that already has a media item is kept as it is, and its picture is not requested again.
  if (!rInfo.m_pMediaItem) FillSlot(rInfo, pPuzzle, nPuzzleIdx);
  return true;
}

bool tScreenPuzzleSelect::IsSelectedPuzzleReady() {
  if (!ValidSlot(m_SelectedIndex)) return false;
  // Advances the loading here, so a caller can poll this method while ScreenUpdate is not running.
  m_SliderImages.Update();
  const tFEMediaItem* pItem = m_PuzzleInfo[m_SelectedIndex].m_pMediaItem;
  return pItem && pItem->IsLoaded();
}

// szPath must have room for TEXT_SIZE characters. It is left untouched when the answer is false,
// which includes a picture that is still loading.
bool tScreenPuzzleSelect::GetSelectedPuzzleImagePath(char* szPath) {
  if (!szPath || !ValidSlot(m_SelectedIndex)) return false;
  const tFEMediaItem* pItem = m_PuzzleInfo[m_SelectedIndex].m_pMediaItem;
  if (!pItem || !pItem->IsLoaded()) return false;
  pItem->GetPath(szPath, tPuzzleInfo::TEXT_SIZE);
  return true;
}

void tScreenPuzzleSelect::GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID) {
  // The results are cleared first, so each early return leaves null and -1. Either pointer may be
  // null when the caller does not want that value.
  if (ppBitmap) *ppBitmap = nullptr;
  if (pImageID) *pImageID = -1;
  if (!ValidSlot(m_SelectedIndex)) {
    QFFAIL("6;No currently selected puzzle");
    return;
  }
  if (m_PuzzleType != tDBPackage::SlidePuzzle) {
    QFFAIL("5;Method called for puzzle type other than slider");
    return;
  }
  tPuzzleInfo& rInfo = m_PuzzleInfo[m_SelectedIndex];
  if (!rInfo.m_pMediaItem || !rInfo.m_pMediaItem->IsLoaded()) return;
  if (ppBitmap) *ppBitmap = rInfo.m_pMediaItem->GetBitmap();
  if (pImageID) *pImageID = rInfo.m_DBImageID;
}

// Drops the pictures and the slots' pointers to them together, since the pointers would otherwise
// outlive the set's hold on the items. m_NumPuzzleInfo keeps its value, so the loops over slots
// rely on their test for a null item.
void tScreenPuzzleSelect::ReleasePuzzle() {
  m_SliderImages.Release();
  m_SelectedIndex = -1;
  for (tPuzzleInfo& rInfo : m_PuzzleInfo) rInfo.m_pMediaItem = nullptr;
}

bool tScreenPuzzleSelect::UnlockPuzzles() {
  tDBPackage& rPackage = tDBPackage::Get();
  for (int32_t Type = 0; Type < tDBPackage::TotalPuzzleTypes; ++Type) {
    for (int32_t Index = 0; Index < JigsawManager::NUM_SERIES; ++Index) {
      const tDBSeries* pSeries = Series(Index);
      // A package with fewer series has nothing to unlock there.
      if (!pSeries) continue;
      const int32_t Count = pSeries->GetPuzzleCount(tDBPackage::Squares);
      for (int32_t n = 0; n < Count; ++n)
        if (const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(n, tDBPackage::Squares))
          rPackage.GetProgression().SquarePuzzleUnlocked(pPuzzle);
    }
  }
  // The squares above are unlocked in the progression, where ScreenEnter looks them up; this call
  // covers the manager's own locks. The boxes' lock variables are not rewritten here, so an open
  // screen takes up the change when it is next entered.
  g_JigsawManager.UnlockEverything();
  return true;
}

// Level is compared with the puzzle's database index, not with the level that orders the boxes.
// False means either that the picture is ready or that no filled slot holds the puzzle;
// GetLoadedPuzzleBitmap tells the two apart.
bool tScreenPuzzleSelect::IsPuzzleBitmapLoading(int32_t Level) {
  for (int32_t Slot = 0; Slot < m_NumPuzzleInfo && Slot < NUM_SLOTS; ++Slot) {
    const tPuzzleInfo& rInfo = m_PuzzleInfo[Slot];
    if (rInfo.m_PuzzleDbIndex != Level || !rInfo.m_pMediaItem) continue;
    if (rInfo.m_pMediaItem->IsLoaded()) return false;
    // Gives the loading a chance to finish now, so that a caller waiting in a loop gets ahead.
    m_SliderImages.Update();
    return !rInfo.m_pMediaItem->IsLoaded();
  }
  return false;
}

tQFBitmap* tScreenPuzzleSelect::GetLoadedPuzzleBitmap(int32_t Level) {
  for (int32_t Slot = 0; Slot < m_NumPuzzleInfo && Slot < NUM_SLOTS; ++Slot) {
    const tPuzzleInfo& rInfo = m_PuzzleInfo[Slot];
    if (rInfo.m_PuzzleDbIndex != Level) continue;
    // Null stands for a picture still loading as well as for a puzzle in no slot, so a caller who
    // wants to wait asks IsPuzzleBitmapLoading first.
    return rInfo.m_pMediaItem && rInfo.m_pMediaItem->IsLoaded() ? rInfo.m_pMediaItem->GetBitmap() : nullptr;
  }
  return nullptr;
}
