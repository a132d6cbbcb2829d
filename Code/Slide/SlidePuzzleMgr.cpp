/*
 * Owns the slide boards of all series in one flat list, tracks which one is active, and reads and
 * writes them as one saved chunk. A board is addressed in two ways: by series and puzzle number as
 * the content lists them, and by its place in the list, with FindPuzzleIndex() turning the first
 * into the second. The screen activates a board and then updates, pauses or restarts it through
 * the manager, and those calls do nothing while no board is active. The difficulty table joins the
 * parts, since creation, lookup and loading all take a board's size from its slot there.
 */
#include "Slide/SlidePuzzleMgr.h"

#include <new>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Jigsaw/JigsawParticle.h"
#include "MenuLib/MLControl3.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenGameOptions.h"
#include "Slide/SlidePuzzleAssets.h"
#include "XQMem/XQMem.h"

// One row serves every series: slots 0 and 1 are easy, 2 and 5 normal, 3 hard and 4 very hard. The
// order is part of the save format, because LoadData() works out each record's dimensions from its
// slot.
const tSlidePuzzle::tPuzzleDifficulty tSlidePuzzleMgr::aePuzzleDifficulties[PUZZLES_PER_SERIES] = {
    tSlidePuzzle::SLIDER_DIFF_EASY, tSlidePuzzle::SLIDER_DIFF_EASY,     tSlidePuzzle::SLIDER_DIFF_NORMAL,
    tSlidePuzzle::SLIDER_DIFF_HARD, tSlidePuzzle::SLIDER_DIFF_VERYHARD, tSlidePuzzle::SLIDER_DIFF_NORMAL,
};

namespace {
// The chunk's header fields; the boards' records follow it.
constexpr int32_t HDR_VERSION = 0;
constexpr int32_t HDR_NUM_PUZZLES = 4;
// One byte holds the flag; SaveData() zeroes the three after it.
constexpr int32_t HDR_INVERT_DPAD = 8;
// Changing the number of boards, the header or the record size stops the build here, instead of
// quietly shifting the layout of existing saves.
static_assert(tSlidePuzzleMgr::HEADER_SIZE + tSlidePuzzleMgr::NUM_PUZZLES * tSlidePuzzle::RECORD_SIZE == 2472,
              "one profile's chunk is 2,472 bytes");
// The sparks never jump by more than this in one frame (milliseconds).
constexpr uint32_t MAX_SPARK_STEP = 30;
}  // namespace

tSlidePuzzleMgr* tSlidePuzzleMgr::Instance() {
  // Built in static storage on first use and never destroyed, so no order of
  // destruction at exit can reach a dead manager.
  alignas(tSlidePuzzleMgr) static unsigned char s_Storage[sizeof(tSlidePuzzleMgr)];
  static tSlidePuzzleMgr* s_pManager = new (s_Storage) tSlidePuzzleMgr;
  return s_pManager;
}

// The order matters: RegisterSaveData() asserts that the boards exist. Nothing called from here
// may go through Instance(), since entering a static's initialisation again while it is running is
// undefined in C++.
tSlidePuzzleMgr::tSlidePuzzleMgr() {
  tSlidePuzzleAssets::Instance();
  CreatePuzzles();
  RegisterSaveData();
}

void tSlidePuzzleMgr::CreatePuzzles() {
  // Allocated once. Later calls, from ResetData() or for an empty save slot, set up the same
  // boards again, so pointers to them stay valid.
  if (!m_PuzzleList) m_PuzzleList = QFNewArray<tSlidePuzzle>(NUM_PUZZLES, XQMEM_NORMAL, __LINE__, "SlidePuzzleMgr.cpp");
  if (!m_PuzzleList) return;
  m_Data.m_nNumPuzzles = NUM_PUZZLES;
  for (int32_t i = 0; i < NUM_PUZZLES; ++i) {
    // The list runs series by series. Board 8 is slot 8 % 6 = 2 of series 1, a normal board.
    const tSlidePuzzle::tPuzzleDifficulty eDifficulty = aePuzzleDifficulties[i % PUZZLES_PER_SERIES];
    tSlidePuzzle& rBoard = m_PuzzleList[i];
    // All boards point at the manager's single flag, so a value loaded later reaches them without
    // another call.
    rBoard.SetInvertDPadFlag(&m_Data.m_InvertDPad);
    rBoard.Initialise(eDifficulty, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
    // The index goes in with the difficulty, and LoadData() makes the same call when it has to
    // replace a record.
    rBoard.RandomisePieces(eDifficulty, static_cast<uint32_t>(i));
    // Cleared last, so that setting up and shuffling do not leave a fresh board marked as changed
    // by the player.
    rBoard.SetModified(false);
  }
}

void tSlidePuzzleMgr::RegisterSaveData() {
  QFASSERT(m_PuzzleList, "slide puzzles have not been created");
  tOrbianSaveSystem::Get()->RegisterSaveData(tOrbianSaveSystem::SID_SlidePuzzle, GetSaveDataSize(), SAVE_VERSION, nullptr,
                                             ResetData, SaveData, LoadData, "SliderPuzzle", true, nullptr);
}

// The size registered with the save system, and the least that SaveData() will write into.
int32_t tSlidePuzzleMgr::GetSaveDataSize() const {
  return HEADER_SIZE + NUM_PUZZLES * static_cast<int32_t>(tSlidePuzzle::GetPuzzleSize());
}

// --- The active board ---

int32_t tSlidePuzzleMgr::FindPuzzleIndex(int32_t nSeries, int32_t nPuzzle) const {
  // Turns a series and a puzzle number from the content into a place in the list, or -1. The
  // series must lie within both the list and the content, which may hold fewer.
  if (nSeries < 0 || nSeries >= NUM_SERIES || nSeries >= tDBPackage::Get().GetSeriesCount() || nPuzzle < 0) return -1;
  const tDBSeries* pSeries = tDBPackage::Get().GetSeries(nSeries);
  if (!pSeries) return -1;
  const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(nPuzzle, tDBPackage::SlidePuzzle);
  if (!pPuzzle) return -1;
  const int32_t Level = pPuzzle->GetLevel();
  // The k-th puzzle of a level takes the k-th slot of that level's size.
  int32_t Count = 0;
  // Counts the earlier puzzles of the same level, which is how many matching slots have to be
  // passed over.
  for (int32_t k = 0; k < nPuzzle; ++k) {
    const tDBPuzzle* pEarlier = pSeries->GetPuzzle(k, tDBPackage::SlidePuzzle);
    if (pEarlier && pEarlier->GetLevel() == Level) ++Count;
  }
  // The second easy puzzle of series 2 has a Count of 1: slot 0 matches and lowers it to 0, then
  // slot 1 matches and gives 2 * 6 + 1 = 13. A third easy puzzle would run out of slots and give
  // -1.
  for (int32_t Slot = 0; Slot < PUZZLES_PER_SERIES; ++Slot) {
    if (aePuzzleDifficulties[Slot] != Level - 1) continue;
    if (Count == 0) return nSeries * PUZZLES_PER_SERIES + Slot;
    --Count;
  }
  return -1;
}

void tSlidePuzzleMgr::SetActivePuzzle(int32_t nSeries, bool bResetState, int32_t nPuzzle, tQFBitmap* pBitmap,
                                      int32_t ImageID) {
  const bool bWanted = nSeries != -1 && nPuzzle != -1;
  // A puzzle that selects no board (none in the content, or a level of no
  // slot) activates none.
  const int32_t Target = bWanted ? FindPuzzleIndex(nSeries, nPuzzle) : -1;
  // Asking for the board that is already active changes nothing: the bitmap, the image and the
  // reset request are all ignored.
  if (Target == m_nActivePuzzleIdx) return;
  // The options screen is told the series even when no board was found for the puzzle.
  if (nSeries != -1) tScreenGameOptions::SetCurrentSeries(nSeries);
  // The old board is let go while the index still points at it, before the new one is looked up
  // and activated.
  if (tSlidePuzzle* pActive = GetActivePuzzle()) pActive->SetActive(false, bResetState, m_pSlideCtrl, m_pWorldNode, nullptr, -1);
  tSlidePuzzle* pBoard = GetPuzzle(Target);
  if (!pBoard) {
    m_nActivePuzzleIdx = m_nActivePuzzleNum = m_nActivePuzzleSeries = -1;
    return;
  }
  pBoard->SetActive(true, bResetState, m_pSlideCtrl, m_pWorldNode, pBitmap, ImageID);
  m_nActivePuzzleIdx = Target;
  // The content's puzzle number is kept beside the list index because the two differ: number 2 of
  // a series may sit in slot 1.
  m_nActivePuzzleNum = nPuzzle;
  m_nActivePuzzleSeries = nSeries;
  // A finished board has nothing left to play, so opening it with a reset begins a new game.
  if (bResetState && pBoard->IsPuzzleFinished()) pBoard->Restart(true);
}

tSlidePuzzle* tSlidePuzzleMgr::GetActivePuzzle() { return GetPuzzle(m_nActivePuzzleIdx); }

void tSlidePuzzleMgr::SetWorldNode(tMLControl3* pSlideCtrl) {
  m_pSlideCtrl = pSlideCtrl;
  // Holds the control's animation node, while the particles are given its world node by the
  // screen.
  m_pWorldNode = pSlideCtrl ? pSlideCtrl->GetAnimNode() : nullptr;
}

void tSlidePuzzleMgr::Update(bool bPaused) {
  if (m_nActivePuzzleIdx == -1) return;
  tSlidePuzzle* pBoard = GetActivePuzzle();
  QFASSERT(pBoard, "Invalid puzzle index in tSlidePuzzleMgr::Update()");
  if (!pBoard) return;
  // Only the board is told about the pause; the sparks below go on moving.
  pBoard->Update(bPaused);
  const uint32_t Now = QFSys_GetTime();
  // The first update has no earlier time to measure from and counts as 0.
  uint32_t Elapsed = m_bUpdated ? QFSys_TimeDiff(m_nLastUpdate, Now) : 0;
  // The limit matters after a gap, such as returning to the screen: 5,000 ms since the last update
  // moves the sparks by 30 ms.
  if (Elapsed > MAX_SPARK_STEP) Elapsed = MAX_SPARK_STEP;
  m_nLastUpdate = Now;
  m_bUpdated = true;
  GetJigsawParticle()->UpdateParticles(static_cast<int32_t>(Elapsed));
}

void tSlidePuzzleMgr::PauseTimer(bool bPaused) {
  // Focus can change while no board is active, so that case returns quietly ahead of the assert.
  if (m_nActivePuzzleIdx == -1) return;
  tSlidePuzzle* pBoard = GetActivePuzzle();
  QFASSERT(pBoard, "Invalid puzzle index in tSlidePuzzleMgr::PauseTimer()");
  if (pBoard) pBoard->PauseTimer(bPaused);
}

void tSlidePuzzleMgr::ShowHint(bool bResetHintRelease) {
  if (tSlidePuzzle* pBoard = GetActivePuzzle()) pBoard->ShowHint(bResetHintRelease);
}

bool tSlidePuzzleMgr::ViewingHighScore() {
  const tSlidePuzzle* pBoard = GetActivePuzzle();
  return pBoard && pBoard->ViewingHighScore();
}

bool tSlidePuzzleMgr::ActivePuzzleModified() {
  const tSlidePuzzle* pBoard = GetActivePuzzle();
  return pBoard && pBoard->GetModified();
}

// SlidePuzzleExit() asks this to decide on the autosave, whereas the Restart entry goes by the
// modified flag.
bool tSlidePuzzleMgr::ActivePuzzleAltered() {
  const tSlidePuzzle* pBoard = GetActivePuzzle();
  return pBoard && pBoard->PuzzleAltered();
}

// Static, so that the menu library can hold it as a plain function. It ignores the action, unlike
// the hint function, and finds the board active at the time of the call.
void tSlidePuzzleMgr::ResetFunc(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {
  if (tSlidePuzzle* pBoard = Instance()->GetActivePuzzle()) pBoard->Restart(true);
}

// --- The saved chunk ---

void tSlidePuzzleMgr::ResetData(void*) { Instance()->CreatePuzzles(); }

void tSlidePuzzleMgr::SaveData(void* _pSaveData, int32_t nSize, void*) {
  tSlidePuzzleMgr* pMgr = Instance();
  if (!pMgr->m_PuzzleList) return;
  const int32_t Expected = pMgr->GetSaveDataSize();
  // Written only into a slot of the chunk's whole size.
  QFASSERT(_pSaveData && nSize >= Expected, "Invalid size in tSlidePuzzleMgr::SaveData()");
  if (!_pSaveData || nSize < Expected) return;
  uint8_t* pOut = static_cast<uint8_t*>(_pSaveData);
  // Numbers are stored big-endian whatever the machine's own order, and LoadData() reads them the
  // same way.
  ByteOrder_StoreBE32(pOut + HDR_VERSION, pMgr->m_Data.m_nVersion);
  ByteOrder_StoreBE32(pOut + HDR_NUM_PUZZLES, pMgr->m_Data.m_nNumPuzzles);
  pOut[HDR_INVERT_DPAD] = pMgr->m_Data.m_InvertDPad ? 1 : 0;
  // The padding is written too, so no stale bytes of the buffer end up in the save.
  pOut[HDR_INVERT_DPAD + 1] = pOut[HDR_INVERT_DPAD + 2] = pOut[HDR_INVERT_DPAD + 3] = 0;
  int32_t Offset = HEADER_SIZE;
  for (int32_t i = 0; i < NUM_PUZZLES; ++i) {
    uint32_t Size = 0;
    pMgr->m_PuzzleList[i].SavePuzzle(pOut + Offset, Size);
    // Advances by what the board reports it wrote, while LoadData() steps by the fixed record
    // size. The two have to agree, which the assert after the loop checks.
    Offset += static_cast<int32_t>(Size);
  }
  QFASSERT(Offset == Expected, "Invalid size in tSlidePuzzleMgr::SaveData()");
}

bool tSlidePuzzleMgr::LoadData(const void* _pLoadData, int32_t nSize, void*) {
  tSlidePuzzleMgr* pMgr = Instance();
  const uint8_t* pIn = static_cast<const uint8_t*>(_pLoadData);
  // Without a whole header there is nothing to take over.
  if (!pIn || nSize < HEADER_SIZE) {
    QFFAIL("Incorrect file size in tSlidePuzzleMgr::LoadData()");
    return false;
  }
  // A slot that was never written (a profile that has not saved yet) holds
  // only zeros: its boards are the fresh ones, as a reset makes them.
  bool bEmpty = true;
  // Stops at the first byte that is not zero, so a used slot is normally recognised early.
  for (int32_t i = 0; i < nSize && bEmpty; ++i) bEmpty = pIn[i] == 0;
  if (bEmpty) {
    pMgr->CreatePuzzles();
    return true;
  }
  // Refused before anything is changed: on a version mismatch the boards and the D-pad flag keep
  // their present values.
  if (ByteOrder_LoadBE32(pIn + HDR_VERSION) != SAVE_VERSION) {
    QFFAIL("Incorrect file version in tSlidePuzzleMgr::LoadData()");
    return false;
  }
  // Kept unsigned until it has been limited. A damaged count of 0xFFFFFFFF then becomes
  // NUM_PUZZLES, where a signed value would turn into -1.
  const uint32_t StoredCount = ByteOrder_LoadBE32(pIn + HDR_NUM_PUZZLES);
  pMgr->m_Data.m_InvertDPad = pIn[HDR_INVERT_DPAD] != 0;
  if (!pMgr->m_PuzzleList) pMgr->CreatePuzzles();
  if (!pMgr->m_PuzzleList) return false;
  // The list never holds more than its thirty boards; a shorter chunk loads
  // the boards it has.
  const int32_t Count = StoredCount < static_cast<uint32_t>(NUM_PUZZLES) ? static_cast<int32_t>(StoredCount) : NUM_PUZZLES;
  const int32_t RecordSize = static_cast<int32_t>(tSlidePuzzle::GetPuzzleSize());
  int32_t Offset = HEADER_SIZE;
  // Goes over the whole list, not just the stored count, so that boards without a record are set
  // up as well.
  for (int32_t i = 0; i < NUM_PUZZLES; ++i) {
    tSlidePuzzle& rBoard = pMgr->m_PuzzleList[i];
    const tSlidePuzzle::tPuzzleDifficulty eDifficulty = aePuzzleDifficulties[i % PUZZLES_PER_SERIES];
    // The dimensions come from the slot's difficulty rather than from the save, and LoadPuzzle()
    // is given them along with the record.
    const uint8_t Width = tSlidePuzzle::anPuzzleDimensions[eDifficulty][0];
    const uint8_t Height = tSlidePuzzle::anPuzzleDimensions[eDifficulty][1];
    // The bottom-left cell, counting row by row from the top: on a board 4 wide and 4 high it is 4
    // * 3 = 12. This matches the SLIDER_MISSING_BOTLEFT used for fresh boards.
    const uint8_t GapHome = static_cast<uint8_t>(Width * (Height - 1));
    bool bLoaded = false;
    // A record is read only if it fits whole in the data; a chunk cut short leaves its last boards
    // to the fresh set-up below.
    if (i < Count && Offset + RecordSize <= nSize) {
      bLoaded = rBoard.LoadPuzzle(pIn + Offset, Width, Height, GapHome);
      // Moves on even when the record was rejected, so one damaged board does not shift those
      // after it.
      Offset += RecordSize;
    }
    if (bLoaded) continue;
    // A damaged or missing record: the board starts as it was made.
#if !ORBIAN_RELEASE_BUILD
    if (i < Count) QFDebug_Printf("tSlidePuzzleMgr::LoadData(): board %d is not a valid board; it starts afresh\n", i);
#endif
    // The same three steps as in CreatePuzzles(), with the same index, for this one board. They
    // also overwrite whatever a failed load left in it.
    rBoard.Initialise(eDifficulty, tSlidePuzzle::SLIDER_MISSING_BOTLEFT);
    rBoard.RandomisePieces(eDifficulty, static_cast<uint32_t>(i));
    rBoard.SetModified(false);
  }
  // Also trips on bytes left over after the last record read, though the boards loaded by then are
  // kept.
  QFASSERT(Offset == nSize, "Incorrect file size in tSlidePuzzleMgr::LoadData()");
  return true;
}
