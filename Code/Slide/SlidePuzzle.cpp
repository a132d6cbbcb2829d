// The sliding-tile board: its cells, shuffle, timer and saved record.  The
// frame-by-frame play (states, buttons, pointer, activation) is in
// "SlidePuzzlePlay.cpp".
#include "Slide/SlidePuzzle.h"

#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSys/QFSys.h"
#include "Slide/SlidePresentation.h"
#include "XQMem/XQMem.h"

// Keeps a sliding board as a list of tile cells plus the gap's cell, and changes it only by
// swapping a tile with the gap. Initialise lays out the solved board and must come first, since it
// sets the size that the other steps read. RandomisePieces then walks the gap about with the same
// slides that play uses, so its result can always be solved. The slides end in MovePieceTo, which
// also tells the on-screen model when there is one. The timer adds up elapsed spans, and
// SavePuzzle and LoadPuzzle turn the board into a fixed-size record and back.
const uint8_t tSlidePuzzle::anPuzzleDimensions[SLIDER_DIFF_MAX][2] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}};
// These are limits at which the shuffle stops early, not promised results. On a 3×3 board the
// columns can add at most 12 to the tiles' distances and the rows 12 more, so 25 is not met there:
// the walk runs all its steps and the most disordered position found is used.
const uint32_t tSlidePuzzle::anPuzzleDifficulties[SLIDER_DIFF_MAX] = {25, 60, 120, 200};

tSlidePuzzle::tSoundTrace tSlidePuzzle::s_pSoundTrace = nullptr;
tSlidePresentation* tSlidePuzzle::s_pPresentation = nullptr;

tSlidePresentation& tSlidePuzzle::Presentation() {
  static tSlidePresentation s_Real;
  // The pointer is looked at on every call, so a replacement takes effect at once. It is never
  // deleted here and must outlive its use.
  return s_pPresentation ? *s_pPresentation : s_Real;
}

// The record's layout: a change that moves a field fails here, not in a
// player's saved game.
namespace {
// Byte offsets into the record. The play time takes bytes 4 to 7, and byte 11 belongs to no field
// and is saved as zero.
constexpr int32_t REC_WIDTH = 0;
constexpr int32_t REC_HEIGHT = 1;
constexpr int32_t REC_NUM_TILES = 2;
constexpr int32_t REC_MISSING_LOC = 3;
constexpr int32_t REC_PLAY_TIME = 4;
constexpr int32_t REC_GAP_START = 8;
constexpr int32_t REC_GAP_LOCATION = 9;
constexpr int32_t REC_MODIFIED = 10;
constexpr int32_t REC_TILES = 12;
static_assert(REC_TILES == tSlidePuzzle::RECORD_DATA_SIZE, "the tiles follow the 12 data bytes");
static_assert(tSlidePuzzle::RECORD_SIZE == 82, "a board's record holds the largest board's 35 tiles");
static_assert(sizeof(tSlidePuzzlePiece) == 2, "a piece is its two cells");
}  // namespace

tSlidePuzzle::tSlidePuzzle() = default;

tSlidePuzzle::~tSlidePuzzle() {
  DestroyPuzzleModel(nullptr);
  QFDeleteArray(m_PuzzlePieces);
}

uint8_t tSlidePuzzle::HomeCell(uint32_t nTile) const {
  // With the gap's home at cell 6 of a 3×3 board, tiles 0 to 5 belong in cells 0 to 5, and tiles 6
  // and 7 in cells 7 and 8.
  return static_cast<uint8_t>(nTile < m_PuzzleData.m_nMissingTileLoc ? nTile : nTile + 1);
}

uint32_t tSlidePuzzle::TileAt(uint8_t nCell) const {
  for (uint32_t t = 0; t < m_PuzzleData.m_nNumTiles; ++t)
    if (m_PuzzlePieces[t].m_nLocation == nCell) return t;
  // Reached for the gap's own cell and for a cell off the board; MovePieceTo relies on this to
  // refuse both.
  return m_PuzzleData.m_nNumTiles;
}

void tSlidePuzzle::CurrentCells(uint8_t* pCells) const {
  // The caller's buffer needs one byte more than the number of tiles, for the gap at the end.
  for (uint32_t t = 0; t < m_PuzzleData.m_nNumTiles; ++t) pCells[t] = m_PuzzlePieces[t].m_nLocation;
  pCells[m_PuzzleData.m_nNumTiles] = m_PuzzleData.m_MovablePiece.m_nLocation;
}

void tSlidePuzzle::Initialise(tPuzzleDifficulty eDifficulty, tMissingPiecePosition eMissingPiece) {
  QFASSERT(eDifficulty >= SLIDER_DIFF_EASY && eDifficulty < SLIDER_DIFF_MAX, "Invalid slider difficulty");
  QFASSERT(eMissingPiece >= SLIDER_MISSING_TOPLEFT && eMissingPiece < SLIDER_MISSING_MAX,
           "Invalid slider missing piece position");
  // The difficulty indexes the size table: a board is never made of another.
  if (eDifficulty < SLIDER_DIFF_EASY || eDifficulty >= SLIDER_DIFF_MAX) return;
  const uint8_t Width = anPuzzleDimensions[eDifficulty][0];
  const uint8_t Height = anPuzzleDimensions[eDifficulty][1];
  m_PuzzleData.m_nPuzzleWidth = Width;
  m_PuzzleData.m_nPuzzleHeight = Height;
  m_PuzzleData.m_nNumTiles = static_cast<uint8_t>(Width * Height - 1);
  // Room for the largest board, so the array serves any size the board takes
  // later (a loaded record, another difficulty).
  if (!m_PuzzlePieces) m_PuzzlePieces = QFNewArray<tSlidePuzzlePiece>(MAX_TILES, XQMEM_NORMAL, __LINE__, "SlidePuzzle.cpp");
  // The corner as a cell number: on a 3×3 board top right is 2, bottom left 6 and bottom right 8,
  // which equals the number of tiles. Any other value falls back to the top left.
  switch (eMissingPiece) {
    case SLIDER_MISSING_TOPRIGHT: m_PuzzleData.m_nMissingTileLoc = static_cast<uint8_t>(Width - 1); break;
    case SLIDER_MISSING_BOTLEFT: m_PuzzleData.m_nMissingTileLoc = static_cast<uint8_t>(Width * (Height - 1)); break;
    case SLIDER_MISSING_BOTRIGHT: m_PuzzleData.m_nMissingTileLoc = m_PuzzleData.m_nNumTiles; break;
    default: m_PuzzleData.m_nMissingTileLoc = 0; break;
  }
  // HomeCell reads the gap's home, so this loop has to follow the switch above.
  for (uint32_t t = 0; t < m_PuzzleData.m_nNumTiles; ++t) m_PuzzlePieces[t].m_nLocation = HomeCell(t);
  m_PuzzleData.m_MovablePiece.m_nLocation = m_PuzzleData.m_nMissingTileLoc;
  m_PuzzleData.m_nPlayTime = 0;
}

uint32_t tSlidePuzzle::GetPuzzleDifficulty() const {
  const uint32_t Width = m_PuzzleData.m_nPuzzleWidth;
  if (!m_PuzzlePieces || Width == 0) return 0;
  uint32_t Disorder = 0;
  for (uint32_t t = 0; t < m_PuzzleData.m_nNumTiles; ++t) {
    const int32_t Cell = m_PuzzlePieces[t].m_nLocation;
    const int32_t Home = HomeCell(t);
    // Column and row distances are taken apart from the cell numbers. With width 3, a tile at cell
    // 5 whose home is cell 0 is two columns and one row away and adds 3. The gap itself is not
    // counted.
    const int32_t dx = Cell % static_cast<int32_t>(Width) - Home % static_cast<int32_t>(Width);
    const int32_t dy = Cell / static_cast<int32_t>(Width) - Home / static_cast<int32_t>(Width);
    Disorder += static_cast<uint32_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
  }
  return Disorder;
}

void tSlidePuzzle::RandomisePieces(tPuzzleDifficulty eDifficulty, uint32_t nPuzzleIdx) {
  if (!m_PuzzlePieces || eDifficulty < SLIDER_DIFF_EASY || eDifficulty >= SLIDER_DIFF_MAX) return;
  // The difficulty sets only the step limit (1000 to 4000) and the target here; the board's size
  // is the one Initialise gave it.
  const uint32_t MaxSteps = (static_cast<uint32_t>(eDifficulty) + 1) * 1000;
  const uint32_t Target = anPuzzleDifficulties[eDifficulty];
  const uint32_t NumTiles = m_PuzzleData.m_nNumTiles;
  uint32_t Best = 0;
  uint32_t D = 0;
  // The tiles' cells, then the gap's.
  uint8_t* pSnapshot = QFNewArray<uint8_t>(NumTiles + 1, XQMEM_NORMAL, __LINE__, "SlidePuzzle.cpp");
  CurrentCells(pSnapshot);
  tTileMovement Last = SLIDER_MOVE_MAX;
  // Seeded by the board, so every profile starts from the same positions.
  QFAlgebra_SetRand(nPuzzleIdx + MaxSteps);
  for (uint32_t Step = 0; Step < MaxSteps; ++Step) {
    uint32_t r;
    if (Last == SLIDER_MOVE_MAX) {
      r = QFAlgebra_Rnd(4);
    } else {
      // One of the three directions that do not undo the last step.
      r = QFAlgebra_Rnd(3);
      // Last holds the direction that would undo the previous step, and numbers from it upwards
      // shift by one to leave it out. After a move up, Last is down (1), so 0, 1 and 2 become up,
      // left and right.
      if (r >= static_cast<uint32_t>(Last)) ++r;
    }
    SlideTile(static_cast<tTileMovement>(r));  // a slide into an edge still counts as a step
    Last = GetOppositeMovement(static_cast<tTileMovement>(r));
    D = GetPuzzleDifficulty();
    if (D >= Target) break;
    // Equal disorder also replaces the snapshot, so the latest of equally good positions is kept.
    if (D >= Best) {
      Best = D;
      CurrentCells(pSnapshot);
    }
  }
  // True only when the walk ran out of steps in a position less disordered than the best one seen.
  // A walk that met the target stops with Best still below D and keeps its current position.
  if (Best > D) {
    for (uint32_t t = 0; t < NumTiles; ++t) m_PuzzlePieces[t].m_nLocation = pSnapshot[t];
    m_PuzzleData.m_MovablePiece.m_nLocation = pSnapshot[NumTiles];
  }
  // This has to come before the start cells are recorded, so that a board starts with its gap at
  // home. These extra slides can change the disorder measured above.
  MoveHiddenTileBack();
  for (uint32_t t = 0; t < NumTiles; ++t) m_PuzzlePieces[t].m_nStartLocation = m_PuzzlePieces[t].m_nLocation;
  m_PuzzleData.m_MovablePiece.m_nStartLocation = m_PuzzleData.m_MovablePiece.m_nLocation;
  QFDeleteArray(pSnapshot);
}

void tSlidePuzzle::MoveHiddenTileBack() {
  const int32_t Width = m_PuzzleData.m_nPuzzleWidth;
  if (!m_PuzzlePieces || Width == 0) return;
  const int32_t Gap = m_PuzzleData.m_MovablePiece.m_nLocation;
  const int32_t Home = m_PuzzleData.m_nMissingTileLoc;
  const int32_t dx = Gap % Width - Home % Width;
  const int32_t dy = Gap / Width - Home / Width;
  // Only the loops with a positive count run. With width 3, a gap at cell 5 and its home at 6, dx
  // is 2 and dy is -1: two slides left and one down take it through 4 and 3 to 6.
  for (int32_t i = 0; i < dx; ++i) SlideLeft();
  for (int32_t i = 0; i < -dx; ++i) SlideRight();
  for (int32_t i = 0; i < dy; ++i) SlideUp();
  for (int32_t i = 0; i < -dy; ++i) SlideDown();
}

bool tSlidePuzzle::SlideUp() {
  const uint32_t Gap = m_PuzzleData.m_MovablePiece.m_nLocation;
  if (!m_PuzzlePieces || Gap < m_PuzzleData.m_nPuzzleWidth) return false;
  MovePieceTo(static_cast<uint8_t>(Gap - m_PuzzleData.m_nPuzzleWidth));
  return true;
}

bool tSlidePuzzle::SlideDown() {
  const uint32_t Gap = m_PuzzleData.m_MovablePiece.m_nLocation;
  // The first cell of the bottom row is the limit: 6 on a 3×3 board, so a gap at 6, 7 or 8 cannot
  // go down.
  if (!m_PuzzlePieces || Gap >= static_cast<uint32_t>(m_PuzzleData.m_nPuzzleWidth) * (m_PuzzleData.m_nPuzzleHeight - 1))
    return false;
  MovePieceTo(static_cast<uint8_t>(Gap + m_PuzzleData.m_nPuzzleWidth));
  return true;
}

bool tSlidePuzzle::SlideLeft() {
  const uint32_t Gap = m_PuzzleData.m_MovablePiece.m_nLocation;
  if (!m_PuzzlePieces || m_PuzzleData.m_nPuzzleWidth == 0 || Gap % m_PuzzleData.m_nPuzzleWidth == 0) return false;
  MovePieceTo(static_cast<uint8_t>(Gap - 1));
  return true;
}

bool tSlidePuzzle::SlideRight() {
  const uint32_t Gap = m_PuzzleData.m_MovablePiece.m_nLocation;
  // The last column is where the next cell number starts a new row: cells 2, 5 and 8 at width 3.
  if (!m_PuzzlePieces || m_PuzzleData.m_nPuzzleWidth == 0 || (Gap + 1) % m_PuzzleData.m_nPuzzleWidth == 0) return false;
  MovePieceTo(static_cast<uint8_t>(Gap + 1));
  return true;
}

bool tSlidePuzzle::SlideTile(tTileMovement eMovement) {
  switch (eMovement) {
    case SLIDER_MOVE_UP: return SlideUp();
    case SLIDER_MOVE_DOWN: return SlideDown();
    case SLIDER_MOVE_LEFT: return SlideLeft();
    case SLIDER_MOVE_RIGHT: return SlideRight();
    default: return false;
  }
}

tSlidePuzzle::tTileMovement tSlidePuzzle::GetOppositeMovement(tTileMovement eMovement) {
  switch (eMovement) {
    case SLIDER_MOVE_UP: return SLIDER_MOVE_DOWN;
    case SLIDER_MOVE_DOWN: return SLIDER_MOVE_UP;
    case SLIDER_MOVE_LEFT: return SLIDER_MOVE_RIGHT;
    case SLIDER_MOVE_RIGHT: return SLIDER_MOVE_LEFT;
    // No movement has no opposite, so it stays no movement.
    default: return SLIDER_MOVE_MAX;
  }
}

void tSlidePuzzle::MovePieceTo(uint8_t nLocationIdx) {
  const uint32_t Tile = TileAt(nLocationIdx);
  // Nothing checks that the cell is next to the gap; the four slides pass only neighbours, and
  // another caller must see to that itself.
  if (Tile >= m_PuzzleData.m_nNumTiles) return;
  // The tile must take the gap's cell before the next line overwrites it.
  m_PuzzlePieces[Tile].m_nLocation = m_PuzzleData.m_MovablePiece.m_nLocation;
  m_PuzzleData.m_MovablePiece.m_nLocation = nLocationIdx;
  // The model addresses the gap as the tile after the last.
  if (m_pPuzzelModel) Presentation().SwapTiles(*m_pPuzzelModel, Tile, m_PuzzleData.m_nNumTiles);
}

bool tSlidePuzzle::IsPuzzleFinished() {
  if (!m_PuzzlePieces) return false;
  // The gap needs no test of its own: with every tile at home, only its home cell is left.
  for (uint32_t t = 0; t < m_PuzzleData.m_nNumTiles; ++t)
    if (m_PuzzlePieces[t].m_nLocation != HomeCell(t)) return false;
  // With a model on screen, the board does not count as finished while the presentation still
  // reports tiles swapping.
  return !m_pPuzzelModel || !Presentation().SwappingTiles(*m_pPuzzelModel);
}

// --- The play timer ---

void tSlidePuzzle::AddToPlayTime(uint32_t Elapsed) {
  const uint32_t Old = m_PuzzleData.m_nPlayTime;
  const uint32_t Sum = Old + Elapsed;
  // A wrap of the sum, or more than the HUD can show, holds at 99:59:59.
  m_PuzzleData.m_nPlayTime = (Sum < Old || Sum > MAX_PLAY_TIME) ? MAX_PLAY_TIME : Sum;
}

void tSlidePuzzle::UpdatePlayTime(bool bPaused) {
  if (!m_bActive) return;
  const uint32_t Now = QFSys_GetTime();
  if (!bPaused) AddToPlayTime(QFSys_TimeDiff(m_nStartPlayTime, Now));
  // The start moves on even while paused, so paused time is dropped instead of being added by the
  // next unpaused call.
  m_nStartPlayTime = Now;
}

void tSlidePuzzle::PauseTimer(bool bPaused) {
  if (m_ePuzzleState != STATE_IN_PROGRESS && m_ePuzzleState != STATE_VIEW_IMAGE) return;
  const uint32_t Now = QFSys_GetTime();
  // Pausing banks the time since the last mark; resuming only sets a new mark. With the mark at
  // 1000, a pause at 1500 adds 500, and a resume at 9000 adds nothing for the gap between.
  if (bPaused) AddToPlayTime(QFSys_TimeDiff(m_nStartPlayTime, Now));
  m_nStartPlayTime = Now;
}

// --- The saved record ---

void tSlidePuzzle::SavePuzzle(uint8_t* pSaveData, uint32_t& nSize) const {
  // The buffer must hold all 82 bytes. Clearing it first gives unused tile slots a fixed value: a
  // 3×3 board fills bytes 12 to 27 and leaves 28 to 81 zero.
  std::memset(pSaveData, 0, RECORD_SIZE);
  pSaveData[REC_WIDTH] = m_PuzzleData.m_nPuzzleWidth;
  pSaveData[REC_HEIGHT] = m_PuzzleData.m_nPuzzleHeight;
  pSaveData[REC_NUM_TILES] = m_PuzzleData.m_nNumTiles;
  pSaveData[REC_MISSING_LOC] = m_PuzzleData.m_nMissingTileLoc;
  ByteOrder_StoreBE32(pSaveData + REC_PLAY_TIME, m_PuzzleData.m_nPlayTime);
  pSaveData[REC_GAP_START] = m_PuzzleData.m_MovablePiece.m_nStartLocation;
  pSaveData[REC_GAP_LOCATION] = m_PuzzleData.m_MovablePiece.m_nLocation;
  pSaveData[REC_MODIFIED] = m_PuzzleData.m_bModified ? 1 : 0;
  // Without a piece array only the data bytes are filled in, yet the size reported is still the
  // full record.
  const uint32_t NumTiles = m_PuzzlePieces && m_PuzzleData.m_nNumTiles <= MAX_TILES ? m_PuzzleData.m_nNumTiles : 0;
  for (uint32_t t = 0; t < NumTiles; ++t) {
    pSaveData[REC_TILES + 2 * t] = m_PuzzlePieces[t].m_nStartLocation;
    pSaveData[REC_TILES + 2 * t + 1] = m_PuzzlePieces[t].m_nLocation;
  }
  nSize = RECORD_SIZE;
}

namespace {

// Whether an arrangement (each piece's cell, the gap last) puts one piece in
// every cell and can be reached by slides from the solved board: the
// permutation taking each piece's home cell to its cell must have the parity
// of the gap's taxicab distance from home.
bool ReachableArrangement(const uint8_t* pCells, const uint8_t* pHomes, uint32_t Count, uint32_t Width) {
  uint8_t Perm[tSlidePuzzle::MAX_TILES + 1];
  bool Taken[tSlidePuzzle::MAX_TILES + 1] = {};
  for (uint32_t p = 0; p < Count; ++p) {
    // The range test must come first, as the cell then indexes Taken. Refusing repeats means Count
    // pieces fill Count cells, so Perm is complete and each walk below returns to where it began.
    if (pCells[p] >= Count || Taken[pCells[p]]) return false;
    Taken[pCells[p]] = true;
    Perm[pHomes[p]] = pCells[p];
  }
  bool Seen[tSlidePuzzle::MAX_TILES + 1] = {};
  uint32_t Cycles = 0;
  for (uint32_t c = 0; c < Count; ++c) {
    if (Seen[c]) continue;
    ++Cycles;
    for (uint32_t i = c; !Seen[i]; i = Perm[i]) Seen[i] = true;
  }
  // A permutation of Count items with Cycles cycles takes Count - Cycles swaps. Each slide is one
  // swap and moves the gap one cell, so both parities flip together. On a 3×3 board, one slide
  // from solved gives 8 cycles, parity 1 and distance 1, which passes; two tiles exchanged with
  // the gap at home give parity 1 and distance 0, which fails.
  const uint32_t Parity = (Count - Cycles) & 1;
  const uint32_t Gap = pCells[Count - 1];
  const uint32_t Home = pHomes[Count - 1];
  const int32_t dx = static_cast<int32_t>(Gap % Width) - static_cast<int32_t>(Home % Width);
  const int32_t dy = static_cast<int32_t>(Gap / Width) - static_cast<int32_t>(Home / Width);
  const uint32_t Distance = static_cast<uint32_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
  return Parity == (Distance & 1);
}

}  // namespace

bool tSlidePuzzle::LoadPuzzle(const uint8_t* pLoadData, uint8_t nExpectedWidth, uint8_t nExpectedHeight,
                              uint8_t nExpectedMissingLoc) {
  // The record is outside input: only a board of its slot's shape, with one
  // piece in every cell and both arrangements reachable, is taken over.
  const uint8_t Width = pLoadData[REC_WIDTH];
  const uint8_t Height = pLoadData[REC_HEIGHT];
  const uint8_t NumTiles = pLoadData[REC_NUM_TILES];
  const uint8_t MissingLoc = pLoadData[REC_MISSING_LOC];
  if (Width != nExpectedWidth || Height != nExpectedHeight || MissingLoc != nExpectedMissingLoc) return false;
  const uint32_t Cells = static_cast<uint32_t>(Width) * Height;
  // These bounds keep the loops below inside the 36-entry arrays, and the lower one also rules out
  // a zero width, by which ReachableArrangement divides.
  if (Cells < 4 || Cells > MAX_TILES + 1 || NumTiles != Cells - 1 || MissingLoc >= Cells) return false;
  uint8_t Homes[MAX_TILES + 1];
  uint8_t Start[MAX_TILES + 1];
  uint8_t Current[MAX_TILES + 1];
  for (uint32_t t = 0; t < NumTiles; ++t) {
    // The rule of HomeCell is repeated because that method reads the board's own data, which still
    // describes the old board here.
    Homes[t] = static_cast<uint8_t>(t < MissingLoc ? t : t + 1);
    Start[t] = pLoadData[REC_TILES + 2 * t];
    Current[t] = pLoadData[REC_TILES + 2 * t + 1];
  }
  Homes[NumTiles] = MissingLoc;
  Start[NumTiles] = pLoadData[REC_GAP_START];
  Current[NumTiles] = pLoadData[REC_GAP_LOCATION];
  if (!ReachableArrangement(Start, Homes, Cells, Width) || !ReachableArrangement(Current, Homes, Cells, Width))
    return false;

  // No member is written before this point and no check can fail after it, which is how a refused
  // record leaves the board alone.
  DestroyPuzzleModel(nullptr);
  QFDeleteArray(m_PuzzlePieces);
  // Full size even for a small board, because Initialise keeps an existing array when it later
  // sets up a larger one.
  m_PuzzlePieces = QFNewArray<tSlidePuzzlePiece>(MAX_TILES, XQMEM_NORMAL, __LINE__, "SlidePuzzle.cpp");
  m_PuzzleData.m_nPuzzleWidth = Width;
  m_PuzzleData.m_nPuzzleHeight = Height;
  m_PuzzleData.m_nNumTiles = NumTiles;
  m_PuzzleData.m_nMissingTileLoc = MissingLoc;
  const uint32_t PlayTime = ByteOrder_LoadBE32(pLoadData + REC_PLAY_TIME);
  m_PuzzleData.m_nPlayTime = PlayTime > MAX_PLAY_TIME ? MAX_PLAY_TIME : PlayTime;
  m_PuzzleData.m_MovablePiece.m_nStartLocation = Start[NumTiles];
  m_PuzzleData.m_MovablePiece.m_nLocation = Current[NumTiles];
  m_PuzzleData.m_bModified = pLoadData[REC_MODIFIED] != 0;
  for (uint32_t t = 0; t < NumTiles; ++t) {
    m_PuzzlePieces[t].m_nStartLocation = Start[t];
    m_PuzzlePieces[t].m_nLocation = Current[t];
  }
  return true;
}
