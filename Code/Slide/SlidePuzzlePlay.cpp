// The sliding-tile board at play: its frame step through the states, the
// hint, player 1's buttons and pointer, restarts and going on and off the
// screen.
#include "Slide/SlidePuzzle.h"

#include "Audio/SoundManager.h"
#include "Audio/MusicManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "Jigsaw/JigsawParticle.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Slide/SlidePresentation.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleMgr.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* SLIDER_SCREEN = "//menulib/Main/Slider";
constexpr const char* SOUND_DRAG = "UI_PUZZLE_SLIDER_DRAG_1";
constexpr const char* SOUND_CLICK = "UI_PUZZLE_SLIDER_CLICK_1#";
// The camera is near enough the board for the results once past this point
// of its move.
constexpr float RESULTS_TRANSITION_POINT = 0.7f;
}  // namespace

// The trace hook gets the name even when no sound manager exists, so a trace shows what would have
// been played. GetIfCreated keeps a sound request from creating the manager as a side effect.
void tSlidePuzzle::PlaySound(const char* pName) {
  if (s_pSoundTrace) s_pSoundTrace(pName);
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound(pName, false, false);
}

// --- Hint ---

void tSlidePuzzle::ShowHint(bool bResetHintRelease) {
  // The latch lets one press toggle the view once: both toggles below set it, and Update clears it
  // when player 1 lets go of ACTION_BUTTON3. While it is set the call ends here, so even
  // bResetHintRelease has no effect.
  if (m_bWaitingForHintRelease) return;
  if (m_ePuzzleState == STATE_IN_PROGRESS) {
    if (m_pPuzzelModel) {
      Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_FINAL_IMAGE, true, FADE_RATE);
      Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_VISIBLE_PUZZLE_TILES, false, FADE_RATE);
    }
    // Leaving STATE_IN_PROGRESS is what stops moves while the picture is up, since only that
    // state's step reads the direction buttons and the pointer.
    m_ePuzzleState = STATE_VIEW_IMAGE;
    m_bWaitingForHintRelease = true;
  } else if (m_ePuzzleState == STATE_VIEW_IMAGE) {
    if (m_pPuzzelModel) {
      Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_FINAL_IMAGE, false, FADE_RATE);
      Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_VISIBLE_PUZZLE_TILES, true, FADE_RATE);
    }
    m_ePuzzleState = STATE_IN_PROGRESS;
    m_bWaitingForHintRelease = true;
  }
  // Reopens the latch that a toggle above has just closed, for a caller that wants the next
  // ShowHint to act without a button release in between.
  if (bResetHintRelease) m_bWaitingForHintRelease = false;
}

// --- The frame ---

void tSlidePuzzle::Update(bool bPaused) {
  if (!m_pPuzzelModel) return;
  const uint32_t Released = tMenuLib::Get()->GetReleasedButtons(0);
  if (Released & tQFInput::ACTION_BUTTON3) m_bWaitingForHintRelease = false;
  bool bSkipModel = false;
  switch (m_ePuzzleState) {
    case STATE_BEGIN: StepBegin(); break;
    case STATE_WAIT_FOR_USER: StepWaitForUser(bPaused, bSkipModel); break;
    case STATE_IN_PROGRESS: StepInProgress(bPaused); break;
    // The hint view makes the same play time call as the board in progress, not the stopped one of
    // the two states before the start.
    case STATE_VIEW_IMAGE: UpdatePlayTime(bPaused); break;
    case STATE_REPLACE_TILE: StepReplaceTile(bPaused); break;
    case STATE_VIEWING_SCORE: StepViewingScore(); break;
    case STATE_DISPLAY_IMAGE: StepDisplayImage(bPaused, bSkipModel); break;
    default: break;
  }
  // The model is tested again because a step can leave the screen, and going inactive deletes it.
  // bSkipModel also holds back the tile update for a step that asked for that.
  if (!bSkipModel && m_pPuzzelModel) Presentation().UpdateTiles(*m_pPuzzelModel);
}

// Lasts a single frame: it puts the bar and the flags in their starting condition and passes on to
// the wait. Restart(true) and a newly activated board both enter here.
void tSlidePuzzle::StepBegin() {
  UpdatePlayTime(true);
  Presentation().ShowNavBar(true);
  m_bWaitingForHintRelease = false;
  tScreenGameOptions::SetPauseOnReconnection(false);
  m_ePuzzleState = STATE_WAIT_FOR_USER;
}

void tSlidePuzzle::StepWaitForUser(bool, bool& rbSkipModel) {
  UpdatePlayTime(true);
  if (!(tMenuLib::Get()->GetReleasedButtons(0) & tQFInput::ACTION_BUTTON1)) return;
#if ORBIAN_RELEASE_BUILD
  // The main button on the Back control leaves the screen instead of
  // starting the board.
  if (Presentation().IsUserOverBackButton(0)) {
    tMLHistory::Prev(false, 1);
    // Going back leaves the screen the model belongs to, so its tiles are not updated for the rest
    // of this frame. The state stays as it is, and the board does not start.
    rbSkipModel = true;
    return;
  }
#else
  (void)rbSkipModel;
#endif
  Presentation().ShowStartPrompt(false);
  tScreenGameOptions::SetPauseOnReconnection(true);
  m_ePuzzleState = STATE_IN_PROGRESS;
}

void tSlidePuzzle::StepInProgress(bool bPaused) {
  UpdatePlayTime(bPaused);
  // Input waits until a running swap has ended, so a second move cannot start on tiles still in
  // motion. The finish test further down is outside this block and does not wait for the swap.
  if (!bPaused && !Presentation().SwappingTiles(*m_pPuzzelModel)) {
    const uint32_t Released = tMenuLib::Get()->GetReleasedButtons(0);
    // A released direction takes the frame, and the pointer is then not read. Directions act on
    // release, while the pointer needs the buttons held now to tell a drag from its end.
    if (Released & (tQFInput::ACTION_UP | tQFInput::ACTION_DOWN | tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT)) {
      HandleButtons(Released);
    } else {
      uint32_t Held = 0;
      // Held stays 0 when there is no user or no reading, which UpdatePointer takes as the button
      // being up, so a drag in progress ends.
      if (tQFInput::tUser* pUser = tQFInput::Get()->GetUser(0))
        if (const tQFInput::tReadData* pRead = pUser->ReadInput()) Held = pRead->m_Pressed;
      UpdateMouse(Held);
    }
  }
  // Everything below runs once per solved board, because the last line leaves this state. That
  // keeps the jingle and the progression entry from repeating each frame.
  if (bPaused || !IsPuzzleFinished()) return;
  Presentation().HideTips();
#if ORBIAN_RELEASE_BUILD
  // The pause menu's Restart entry goes at once.
  SetModified(false);
#endif
  GetJigsawParticle()->EnableParticles(true, 500);
  if (s_pSoundTrace) s_pSoundTrace("PlayRandomJingle");
  if (tSoundManager::GetIfCreated()) tSoundManager::GetMusicManager()->PlayRandomJingle(true, false);
  // Fades in the piece that was hidden for the gap, completing the picture. StepReplaceTile waits
  // for this fade before it swaps the tiles for the final image.
  Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_MISSING_TILE, true, FADE_RATE);
  if (m_pDBPuzzle) tDBPackage::Get().GetProgression().PuzzleCompleted(m_pDBPuzzle);
  tScreenGameOptions::SetPauseOnReconnection(false);
  m_ePuzzleState = STATE_REPLACE_TILE;
}

// Handles at most one direction per call; with Up and Left released together and no inversion,
// only the Up row runs. Each row names the slide opposite to its button, and m_pInvertDPad selects
// which mask is compared.
void tSlidePuzzle::HandleButtons(uint32_t Released) {
  // Tried in this order, the first that matches handled: the mask by the
  // direction convention, and the slide that moves a tile the pressed way.
  struct tButtonRow {
    uint32_t m_Mask;
    uint32_t m_InvertedMask;
    tTileMovement m_Slide;
  };
  static const tButtonRow s_Rows[] = {
      {tQFInput::ACTION_UP, tQFInput::ACTION_DOWN, SLIDER_MOVE_DOWN},
      {tQFInput::ACTION_DOWN, tQFInput::ACTION_UP, SLIDER_MOVE_UP},
      {tQFInput::ACTION_LEFT, tQFInput::ACTION_RIGHT, SLIDER_MOVE_RIGHT},
      {tQFInput::ACTION_RIGHT, tQFInput::ACTION_LEFT, SLIDER_MOVE_LEFT},
  };
  for (const tButtonRow& rRow : s_Rows) {
    if (!(Released & (*m_pInvertDPad ? rRow.m_InvertedMask : rRow.m_Mask))) continue;
    // A press during a pointer drag is dropped without a sound or a change, as the dragged tile is
    // already off its cell.
    if (m_bDragging) return;
    PlaySound(SOUND_DRAG);
    if (!SlideTile(rRow.m_Slide) && !m_PuzzleData.m_bModified) {
      // The first press of an untouched board that cannot move: the player
      // evidently expects the other convention.
      *m_pInvertDPad = !*m_pInvertDPad;
      // Example: Up on an untouched board, not inverted, tries SLIDER_MOVE_DOWN. If that fails the
      // convention flips and SLIDER_MOVE_UP is tried. Later Up presses reach that same slide
      // through the second row, whose inverted mask is ACTION_UP.
      SlideTile(GetOppositeMovement(rRow.m_Slide));
    }
    m_bPuzzleAltered = true;
    // Set whether or not a tile moved, so the convention can flip only on the first press. Restart
    // clears the flag and allows the flip again.
    m_PuzzleData.m_bModified = true;
    return;
  }
}

void tSlidePuzzle::StepReplaceTile(bool bPaused) {
  if (bPaused || !Presentation().HaveFadesFinished(*m_pPuzzelModel)) return;
  Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_FINAL_IMAGE, true, FADE_RATE);
  Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_ALL_PUZZLE_TILES, false, FADE_RATE);
  m_bDoneBestScoreAnim = false;
  // Stays 0 when no series or puzzle is active (a negative index) or when no score is stored. The
  // signs must be tested before the casts, which would turn -1 into a huge index.
  uint32_t BestTime = 0;
  const tSlidePuzzleMgr* pMgr = tSlidePuzzleMgr::Instance();
  const int32_t Series = pMgr->GetActiveSeriesIndex();
  const int32_t Number = pMgr->GetActivePuzzleIndex();
  if (Series >= 0 && Number >= 0)
    if (const tProfileShared::tHighScore* pBest = tOrbianSaveSystem::Get()->GetProfileShared()->GetSliderHighScore(
            static_cast<uint32_t>(Series), static_cast<uint32_t>(Number)))
      BestTime = pBest->Time;
#if ORBIAN_RELEASE_BUILD
  tScreenPuzzleHUD::FinalizeResults(m_PuzzleData.m_nPlayTime, BestTime, m_bNewHighScore);
#else
  tScreenPuzzleHUD::FinalizeResults(m_PuzzleData.m_nPlayTime, BestTime, true);
#endif
  m_bDoneBestScoreAnim = true;
  // Starts the camera move whose progress StepViewingScore watches before it shows the results.
  Presentation().ZoomToSlider();
  m_ePuzzleState = STATE_VIEWING_SCORE;
}

void tSlidePuzzle::StepViewingScore() {
  tSlidePresentation& rShow = Presentation();
  // Both conditions must hold: the point strictly above 0.7 and the camera at rest. A pause does
  // not hold up this step, which takes no bPaused.
  if (rShow.GetTransitionPoint() <= RESULTS_TRANSITION_POINT || !rShow.CameraFinsihedMoving()) return;
  rShow.ZoomOutMoveCentre();
  tScreenPuzzleHUD::FadeInfo(true);
  Presentation().ShowStartPrompt(true);
  m_ePuzzleState = STATE_DISPLAY_IMAGE;
}

void tSlidePuzzle::StepDisplayImage(bool bPaused, bool& rbSkipModel) {
  // While the fades run this returns with rbSkipModel still false, so Update goes on updating the
  // tiles and the fades can end. Only after that is the model left alone.
  if (bPaused || !Presentation().HaveFadesFinished(*m_pPuzzelModel)) return;
  // The finished picture stands still until the player plays again.
  rbSkipModel = true;
  // Restart(false) goes straight into play, so this one press both leaves the results and starts
  // the next game.
  if ((tMenuLib::Get()->GetReleasedButtons(0) & tQFInput::ACTION_BUTTON1) && !m_bDragging) Restart(false);
}

// --- Restart ---

void tSlidePuzzle::Restart(bool ShowPrompt) {
  if (!m_PuzzlePieces) return;
#if ORBIAN_RELEASE_BUILD
  if (m_ePuzzleState == STATE_VIEW_IMAGE) {
    // Tiles back before the reset; the toggle must not wait for the hint
    // button's release.
    m_bWaitingForHintRelease = false;
    ShowHint(false);
  }
#endif
  // From the results the final image is still covering the board, so its fades are reversed here
  // and the results panel and prompt are taken away.
  if (m_ePuzzleState == STATE_DISPLAY_IMAGE) {
    if (m_pPuzzelModel) {
      Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_FINAL_IMAGE, false, FADE_RATE);
      Presentation().FadeTile(*m_pPuzzelModel, tSlidePuzzleModel::FADE_VISIBLE_PUZZLE_TILES, true, FADE_RATE);
    }
    tScreenPuzzleHUD::FadeInfo(false);
    Presentation().ShowStartPrompt(false);
  }
  tScreenPuzzleHUD::ResetSwapScoreAnims();
  Presentation().SetSlideHUDInfo();
  m_Saved = false;
#if ORBIAN_RELEASE_BUILD
  m_bNewHighScore = false;
#endif
  // Pieces and gap must be back at their start cells before CurrentCells is called below, as the
  // model is rebuilt from those cells.
  for (uint32_t t = 0; t < m_PuzzleData.m_nNumTiles; ++t) m_PuzzlePieces[t].m_nLocation = m_PuzzlePieces[t].m_nStartLocation;
  m_PuzzleData.m_MovablePiece.m_nLocation = m_PuzzleData.m_MovablePiece.m_nStartLocation;
  m_PuzzleData.m_nPlayTime = 0;
  if (ShowPrompt) {
    m_ePuzzleState = STATE_BEGIN;
  } else {
    // Skipping the prompt also skips StepWaitForUser, which would otherwise turn this on when play
    // starts.
    tScreenGameOptions::SetPauseOnReconnection(true);
    m_ePuzzleState = STATE_IN_PROGRESS;
  }
  m_nStartPlayTime = m_nLastMouseUpdate = QFSys_GetTime();
  if (m_pPuzzelModel) {
    uint8_t Cells[MAX_TILES + 1];
    CurrentCells(Cells);
    Presentation().ResetPuzzle(*m_pPuzzelModel, m_PuzzleData.m_nPuzzleWidth, m_PuzzleData.m_nPuzzleHeight, Cells);
    // The piece numbered m_nNumTiles, one past the last movable tile, stands for the gap and is
    // hidden again after the reset. The solved board had faded it in.
    Presentation().ShowPiece(*m_pPuzzelModel, m_PuzzleData.m_nNumTiles, false);
  }
  m_bPuzzleAltered = true;
  m_PuzzleData.m_bModified = false;
}

// --- The pointer ---

void tSlidePuzzle::UpdateMouse(uint32_t nButtons) {
  if (!m_pPuzzelModel || !m_pSlideCtrl) return;
  tMLScreen* pScreen = tMLScreen::Find(SLIDER_SCREEN, false);
  if (!pScreen) return;
  // The screen is wanted only as proof that it exists, so the reference is given back at once and
  // the pointer is not used again.
  pScreen->DecRef();
  tMLCursorInfo Cursor;
  if (!Cursor.InitCursor(GetUserCursor(0))) return;
  // Brings the cursor into the space of the control's node, so that positions follow the board
  // wherever it stands. Y changes sign on the way to UpdatePointer.
  if (tQFWorldNode_List* pNode = m_pSlideCtrl->GetAnimNode()) Cursor.TransformCursor(pNode->GetWorldMatrix());
  UpdatePointer(nButtons, Cursor.GetX(), -Cursor.GetY());
}

// Turns the held button into press, drag and release. m_bDragging marks that a press is open, and
// m_nDragLocation is the cell it began on, negative when there was none; such a press still runs
// to its release but moves nothing.
void tSlidePuzzle::UpdatePointer(uint32_t nButtons, float fPosX, float fPosY) {
  if (!m_pPuzzelModel) return;
  const uint32_t Now = QFSys_GetTime();
  const uint32_t Elapsed = QFSys_TimeDiff(m_nLastMouseUpdate, Now);
  if (Elapsed < MOUSE_STEP_TIME) return;
  // Adding the elapsed time brings the mark up to Now. Calls that come too early return above
  // without touching it, so short frames add up until a step is due.
  m_nLastMouseUpdate += Elapsed;
  if (nButtons & tQFInput::ACTION_BUTTON1) {
    if (m_bDragging) {
      // The offset is measured from the point of the press, not from the last step, so MovePieceBy
      // receives the whole distance each time.
      UpdateDrag(fPosX - m_vDragLoc.X, fPosY - m_vDragLoc.Y);
    } else {
      m_nDragLocation = Presentation().GetPositionNum(*m_pPuzzelModel, fPosX, fPosY, m_PuzzleData.m_nPuzzleWidth,
                                                      m_PuzzleData.m_nPuzzleHeight);
      m_vDragLoc.X = fPosX;
      m_vDragLoc.Y = fPosY;
      m_bDragging = true;
      m_nMouseDown = Now;
      PlaySound(SOUND_CLICK);
    }
  } else if (m_bDragging) {
    if (m_nDragLocation >= 0) {
      // A press shorter than CLICK_TIME is a click and forces the tile into the gap however little
      // it moved. After a longer one FinishMoveTiles decides whether the tile goes in.
      if (QFSys_TimeDiff(m_nMouseDown, Now) < CLICK_TIME) {
        FinishDrag(true);
#if !ORBIAN_RELEASE_BUILD
        QFDebug_Printf("Mouse clicked\n");
#endif
      } else {
        FinishDrag(false);
      }
      m_bPuzzleAltered = true;
      m_PuzzleData.m_bModified = true;
    }
    PlaySound(SOUND_DRAG);
    m_bDragging = false;
  }
}

namespace {
// Whether the cell is an orthogonal neighbour of the gap, and along which
// axis it moves into it.
enum tNeighbour { NOT_NEIGHBOUR, NEIGHBOUR_ACROSS, NEIGHBOUR_UP_DOWN };
// The column and row tests stop a match across the board's edge. With width 3 and the gap at cell
// 3, cell 2 is Gap - 1 but lies at the end of the row above, so it is refused; cell 4 is across,
// cells 0 and 6 are up and down.
tNeighbour GapNeighbour(int32_t Cell, int32_t Gap, int32_t Width, int32_t Height) {
  if (Cell < 0 || Width <= 0) return NOT_NEIGHBOUR;
  const int32_t Column = Gap % Width;
  const int32_t Row = Gap / Width;
  if ((Cell == Gap - 1 && Column != 0) || (Cell == Gap + 1 && Column != Width - 1)) return NEIGHBOUR_ACROSS;
  if ((Cell == Gap - Width && Row != 0) || (Cell == Gap + Width && Row != Height - 1)) return NEIGHBOUR_UP_DOWN;
  return NOT_NEIGHBOUR;
}
}  // namespace

// Drops the part of the movement that is not along the line to the gap, so a tile cannot be pulled
// diagonally. A cell not beside the gap stays put.
void tSlidePuzzle::UpdateDrag(float fPosX, float fPosY) {
  switch (GapNeighbour(m_nDragLocation, m_PuzzleData.m_MovablePiece.m_nLocation, m_PuzzleData.m_nPuzzleWidth,
                       m_PuzzleData.m_nPuzzleHeight)) {
    case NEIGHBOUR_ACROSS: MovePieceBy(m_nDragLocation, fPosX, 0.0f); break;
    case NEIGHBOUR_UP_DOWN: MovePieceBy(m_nDragLocation, 0.0f, fPosY); break;
    default: break;
  }
}

void tSlidePuzzle::MovePieceBy(int32_t nLocationIdx, float fXMov, float fYMov) {
  // Cells are stored in a uint8_t, so a larger index would wrap in the cast below and name another
  // cell.
  if (!m_pPuzzelModel || nLocationIdx < 0 || nLocationIdx > 255) return;
  const uint32_t Tile = TileAt(static_cast<uint8_t>(nLocationIdx));
  if (Tile >= m_PuzzleData.m_nNumTiles) return;
  Presentation().MoveTiles(*m_pPuzzelModel, Tile, m_PuzzleData.m_nNumTiles, fXMov, fYMov);
}

void tSlidePuzzle::FinishDrag(bool bForceSwap) {
  if (m_nDragLocation < 0) return;
  FinishPieceDrag(m_nDragLocation, bForceSwap);
}

void tSlidePuzzle::FinishPieceDrag(int32_t nLocationIdx, bool bForceSwap) {
  if (!m_pPuzzelModel || nLocationIdx < 0 || nLocationIdx > 255) return;
  // A cell away from the gap has nothing to move into.
  if (GapNeighbour(nLocationIdx, m_PuzzleData.m_MovablePiece.m_nLocation, m_PuzzleData.m_nPuzzleWidth,
                   m_PuzzleData.m_nPuzzleHeight) == NOT_NEIGHBOUR)
    return;
  const uint32_t Tile = TileAt(static_cast<uint8_t>(nLocationIdx));
  if (Tile >= m_PuzzleData.m_nNumTiles) return;
  // The model must accept the move before the cells change. On refusal the tile keeps its cell and
  // the gap stays where it was.
  if (!Presentation().FinishMoveTiles(*m_pPuzzelModel, bForceSwap)) return;
  // The model animates the tile into the gap itself.
  m_PuzzlePieces[Tile].m_nLocation = m_PuzzleData.m_MovablePiece.m_nLocation;
  // The gap's old cell has to be handed to the tile first, since this overwrites it. With the gap
  // at 4 and the tile at 3, the tile gets 4 and the gap 3.
  m_PuzzleData.m_MovablePiece.m_nLocation = static_cast<uint8_t>(nLocationIdx);
}

// --- On and off the screen ---

void tSlidePuzzle::SetActive(bool bActive, bool bResetState, tMLControl3* pSlideCtrl, tQFWorldNode_List* pWorldNode,
                             tQFBitmap* pBitmap, int32_t ImageID) {
  // Repeated calls with the same value do nothing, so the model and the image registration are not
  // set up or taken down twice.
  if (bActive == m_bActive) return;
  if (bActive) {
    tScreenPuzzleHUD::FadeInfo(false);
    m_pSlideCtrl = pSlideCtrl;
    if (!m_pPuzzelModel) {
      CreatePuzzleModel(pSlideCtrl, pWorldNode, pBitmap, ImageID);
      tScreenGallery::RegisterTaggableImage(ImageID, tScreenGameOptions::GetCurrentSeries());
      // The state is reset only along with a newly made model; otherwise the board resumes in the
      // state it was left in.
      if (bResetState) m_ePuzzleState = STATE_BEGIN;
    }
    m_nStartPlayTime = m_nLastMouseUpdate = QFSys_GetTime();
    m_bDragging = false;
    m_bPuzzleAltered = false;
    m_bDoneBestScoreAnim = false;
  } else {
    // Uses the ID passed now, not a remembered one, so the caller must give the same ImageID as
    // when it activated the board.
    tScreenGallery::UnregisterTaggableImage(ImageID);
    DestroyPuzzleModel(pWorldNode);
    m_pSlideCtrl = nullptr;
  }
  m_bActive = bActive;
}

void tSlidePuzzle::CreatePuzzleModel(tMLControl3* pSlideCtrl, tQFWorldNode_List* pWorldNode, tQFBitmap* pBitmap,
                                     int32_t ImageID) {
  if (!m_PuzzlePieces) return;
  // 100 units for the 3×3 board up to 200 for the 6×6.
  if (pSlideCtrl) pSlideCtrl->SetInternalSize(static_cast<float>(m_PuzzleData.m_nPuzzleHeight / 3 * 100), 0.0f, 0.0f);
  m_pPuzzelModel = new (XQMEM_NORMAL, __LINE__, "SlidePuzzle.cpp") tSlidePuzzleModel;
  if (!m_pPuzzelModel) return;
  Presentation().SetPuzzleImageBitmap(*m_pPuzzelModel, pBitmap, ImageID);
  // One entry more than MAX_TILES leaves room for the gap beside the largest set of tiles.
  uint8_t Cells[MAX_TILES + 1];
  CurrentCells(Cells);
  Presentation().CreatePuzzle(*m_pPuzzelModel, pWorldNode, m_PuzzleData.m_nPuzzleWidth, m_PuzzleData.m_nPuzzleHeight,
                              Cells, m_PuzzleData.m_MovablePiece.m_nStartLocation);
  Presentation().ShowPiece(*m_pPuzzelModel, m_PuzzleData.m_nNumTiles, false);
}

void tSlidePuzzle::DestroyPuzzleModel(tQFWorldNode_List* pWorldNode) {
  if (!m_pPuzzelModel) return;
  // The model must let go of the world node before it is deleted. The null pointer afterwards
  // makes Update return early and lets SetActive build a new model.
  Presentation().ReleasePuzzle(*m_pPuzzelModel, pWorldNode);
  QFDelete(m_pPuzzelModel);
  m_pPuzzelModel = nullptr;
}
