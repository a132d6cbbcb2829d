/*
 * Runs one frame of jigsaw play for each user's cursor and buttons. JigsawInputUpdate is the entry
 * point: it refreshes the pointer rays, derives button edges from the last frame's state, and then
 * lets UpdateState advance the current jigsaw by its state. Pointers must be read before buttons,
 * because an off-screen main pointer cancels presses. In the play state a press picks up or drops
 * the piece under a pointer, carried pieces follow their pointers, and physics and render data are
 * updated last. The picked pieces live in g_JigsawManager, while the per-user grab offsets and
 * button history are kept here.
 */
#include "Jigsaw/JigsawInput.h"

#include <cmath>

#include "Cursor/Cursor.h"
#include "Jigsaw/JigsawAudio.h"
#include "Jigsaw/JigsawCamera.h"
#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawCover.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawParticle.h"
#include "Jigsaw/JigsawPhysics.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "JigsawInput.cpp";
constexpr float TWO_PI = tUtil::TWO_PI;
constexpr float PI = tUtil::PI;
// Scatter: how far loose pieces move outwards, how high they are held.
constexpr float SCATTER_PUSH = 25.0f;
constexpr float SCATTER_LIFT = 2000.0f;
// Random multiples of this are added to the lift, at most 4 in the zone scatter and at most 9 in
// the outward scatter, so the pieces do not all start at one height.
constexpr float SCATTER_LIFT_STEP = 100.0f;
// One held-up piece is let go every this many ms of frame time.
constexpr uint32_t DROP_INTERVAL_MS = 50;
constexpr int32_t COVER_FADE_MS = 2000;
constexpr int32_t HINT_FADE_MS = 1000;
constexpr int32_t SPARKS_MS = 500;
// Auto-rotate straightens only rotations inside this range.
constexpr float STRAIGHT_MIN = 0.00001f;
// Slightly less than a full turn, so a rotation just short of it already counts as straight.
constexpr float STRAIGHT_MAX = 6.283175f;
constexpr uint32_t PICK_BUTTONS = tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_SELECT;
// Select is in this mask although no shortcut contains it: pressing it therefore breaks a sequence
// in progress instead of being ignored.
constexpr uint32_t DIRECTIONS = tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT | tQFInput::ACTION_UP |
                                tQFInput::ACTION_DOWN | tQFInput::ACTION_SELECT;

constexpr uint32_t L = tQFInput::ACTION_LEFT;
constexpr uint32_t R = tQFInput::ACTION_RIGHT;
constexpr uint32_t U = tQFInput::ACTION_UP;
constexpr uint32_t D = tQFInput::ACTION_DOWN;

bool IsScreenShown(const char* pName) { return tMLScreen::Find(pName, false) != nullptr; }
}  // namespace

// The development shortcuts (d-pad presses):
//   1  U U D D L R L R  U D U D L L R R   every jigsaw unlocked
//   2  L L R R U U D D  L R L R U D U D   every missing piece to the basket
//   3  D D U U R L R L  D U D U R R L L   the current jigsaw assembled
const uint32_t g_Test[JigsawInput::NUM_SHORTCUTS][JigsawInput::SHORTCUT_LENGTH] = {
    {U, U, D, D, L, R, L, R, U, D, U, D, L, L, R, R},
    {L, L, R, R, U, U, D, D, L, R, L, R, U, D, U, D},
    {D, D, U, U, R, L, R, L, D, U, D, U, R, R, L, L},
};

// Board point, at height 0, of the last carrying pointer that was handled. It is shared, so with
// several users carrying, the highest user index wins the frame.
float JigsawInput::s_fJigsawCursor[2] = {0.0f, 0.0f};

// Intersects the pointer's ray with the horizontal plane at height z, given as an upward normal
// and the distance -z. On false, rX and rY keep the caller's values, so they must not be taken as
// a hit.
bool JigsawInput::tPointer::OnPlane(float z, float& rX, float& rY) const {
  pvector Hit;
  float Distance = 0.0f;
  if (!m_bPresent ||
      !tJigsawPhysics::RayToPlaneIntersection(pvector(0.0f, 0.0f, 1.0f), -z, m_vRayStart, m_vRayDir, Hit, Distance))
    return false;
  rX = Hit.X;
  rY = Hit.Y;
  return true;
}

void JigsawInput::ReadPointers() {
  for (int32_t u = 0; u < NUM_USERS; ++u) {
    tPointer& r = m_Pointers[u];
    tCursor* pCursor = GetUserCursor(u);
    // Reset before the checks, so a user who has lost the cursor or has no current user reads as
    // not present instead of keeping last frame's ray.
    r = tPointer();
    if (!pCursor || tMenuLib::GetCurrentUser(u) < 0) continue;
    r.m_bPresent = true;
    r.m_bOffScreen = pCursor->IsCursorOffScreen();
    r.m_Buttons = pCursor->GetButtonStates();
    pCursor->GetCursorPosition(r.m_vScreen);
    // The cursor's ray runs in the engine's frame, whose y is the board's -y.
    qfvector Start, End;
    pCursor->GetPosition3DLine(Start, End, nullptr);
    r.m_vRayStart = pvector(Start.X, -Start.Y, Start.Z);
    // The y difference is negated as a whole to match the flipped start. For example, an engine
    // ray from y 10 to y 4 starts at -10 with direction +6 and so ends at -4, the flip of 4.
    r.m_vRayDir = pvector(End.X - Start.X, -(End.Y - Start.Y), End.Z - Start.Z);
    r.m_vRayDir.Normalise();
  }
}

// The object is created on the first call, and later calls return the same one.
JigsawInput* JigsawInput::Get() {
  static JigsawInput* s_pInput = new (XQMEM_NORMAL, __LINE__, FILE_NAME) JigsawInput();
  return s_pInput;
}

// Collects what each user holds and leaves the edge detection to UpdateButtons. A user without a
// port or read data keeps 0, so buttons held in the last frame come out as released. The
// over-button flag is refreshed here too, because IsDropAllowed relies on it later in the frame.
bool JigsawInput::JigsawInputGetButtons() {
  uint32_t Held[NUM_USERS] = {};
  tQFInput* pInput = tQFInput::Get();
  for (int32_t u = 0; u < NUM_USERS; ++u) {
    const int32_t Port = tMenuLib::GetCurrentUser(u);
    if (Port >= 0 && pInput)
      if (tQFInput::tUser* pUser = pInput->GetUser(Port))
        if (const tQFInput::tReadData* pRead = pUser->ReadInput()) Held[u] = pRead->m_Pressed;
    m_Users[u].m_OverButton = IsUserOverFoundAreaButton(u) ? 1u : 0u;
  }
  UpdateButtons(Held);
  return true;
}

// Turns held buttons into edges by comparing them with the last frame. With last state 01 and held
// 11, pressed is 10 and released is 0. It must run once per frame, since a second call with the
// same input would find no new presses.
void JigsawInput::UpdateButtons(const uint32_t Held[NUM_USERS]) {
  // The main pointer off the screen clears everyone's presses.
  const bool bMainOff = m_Pointers[0].m_bPresent && m_Pointers[0].m_bOffScreen;
  for (int32_t u = 0; u < NUM_USERS; ++u) {
    JigsawUsers& r = m_Users[u];
    r.m_State = Held[u];
    r.m_Pressed = Held[u] & ~r.m_LastState;
    if (bMainOff) {
      r.m_Pressed = 0;
      r.m_State = 0;
    }
    // Computed from the state after the off-screen clearing and before m_LastState is overwritten.
    // While the main pointer is off the screen, held buttons are thus reported as released, and
    // one still held when it returns counts as a new press.
    r.m_Released = r.m_LastState & ~r.m_State;
    r.m_LastState = r.m_State;
  }
}

// The found_pieces control only has to exist. The hit test itself starts at the root of the jigsaw
// screen, so a hit on another control there counts as well.
bool JigsawInput::IsUserOverFoundAreaButton(int32_t UserIndex) {
  if (!tMLBaseControl::Find("//MenuLib/Main/jigsaw/found_pieces", false)) {
    QFFAIL("where has the control gone?");
    return false;
  }
  tMLScreen* pScreen = tMLScreen::Find("//Menulib/main/Jigsaw", false);
  tCursor* pCursor = GetUserCursor(UserIndex);
  if (!pScreen || !pScreen->GetRoot() || !pCursor) return false;
  tMLCursorInfo Info;
  if (!Info.InitCursor(pCursor)) return false;
  return pScreen->GetRoot()->HitTest(Info, false, UserIndex) != nullptr;
}

// Adds the present users to rCount without clearing it, so the caller supplies the starting value.
// Users marks a narrower set: those present who have also changed something since the start.
bool JigsawInput::GetActivelyPlayingUsers(int32_t Users[NUM_USERS], int32_t& rCount) {
  for (int32_t u = 0; u < NUM_USERS; ++u) {
    Users[u] = 0;
    if (!m_Pointers[u].m_bPresent) continue;
    ++rCount;
    Users[u] = m_Users[u].m_ChangedSinceInit ? 1 : 0;
  }
  return true;
}

// Prepares a picked piece for carrying; the pick must already be set in the manager. It returns
// false when there is nothing valid to carry or the pointer misses the plane, and UpdatePlay then
// cancels the pick.
bool JigsawInput::StorePickPoint(bool bSelect, uint32_t UserIndex) {
  JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(static_cast<int32_t>(UserIndex));
  if (!pPick || !pPick->valid()) return false;
  JigsawLogic* pJig = pPick->GetJigsaw();
  JigsawLogic::Piece* pPiece = pPick->GetPiece();
  if (!pJig) return false;
  // Done before the centre is measured, so the grab offset belongs to the height the pieces have
  // after this update.
  pJig->UpdatePieces(pPiece,
                     JigsawLogic::OP_CARRY | (bSelect ? JigsawLogic::OP_LIFT_HEIGHT | JigsawLogic::OP_MARK_LIFT : 0u),
                     UserIndex);
  JigsawUsers& r = m_Users[UserIndex];
  r.m_vOriginalIntersectpoint = pvector(0.0f, 0.0f, 0.0f);
  pvector Centre;
  float Spread = 0.0f;
  tJigsawPhysics::GetPieceGroupsCentreOfMass(pPiece->m_GroupIndex, Centre, Spread, false);
  if (!GetPieceSelectOffset(&Centre, pJig->GetPieceSize(), r.m_vOriginalIntersectpoint, UserIndex)) {
    QFFAIL("piece select offset error");
    return false;
  }
  // The original offset and rotation stay fixed for the whole carry. UpdateSelectedPieces derives
  // the current offset from them whenever the piece swings.
  r.m_vIntersectpoint = r.m_vOriginalIntersectpoint;
  r.m_OriginalRotation = pPiece->m_fRotation;
  // Makes the next carry update treat the pointer as moved, even if it is still at the place of
  // the last carry.
  r.m_bHasLastPointer = false;
  return true;
}

// The pointer is taken at the height of pPos, so the resulting offset has no z part. It fails on a
// null position, a user index out of range or a ray that misses that plane.
bool JigsawInput::GetPieceSelectOffset(pvector* pPos, float, qfvector& rOffsetPoint, uint32_t UserIndex) {
  if (!pPos || UserIndex >= NUM_USERS) return false;
  float x = 0.0f, y = 0.0f;
  if (!m_Pointers[UserIndex].OnPlane(pPos->Z, x, y)) return false;
  rOffsetPoint = *pPos - pvector(x, y, pPos->Z);
  return true;
}

// Sets how strongly a dragged piece swings, where q is the length of the grab offset divided by
// the reach of the group. Near the middle the effect is slight: 0.2 gives 0.04. Further out it
// grows quickly: 0.75 gives 1 / 0.5 - 0.25 = 1.75. There is a step at 0.3, from about 0.09 to
// about 0.5.
float JigsawInput::SwingWeight(float q) {
  if (q < 0.3f) return q * q;
  const float Rest = 1.0f - q;
  // A grab at the very edge (q = 1) would divide by zero.
  if (Rest <= 0.0f) return 0.0f;
  return 1.0f / std::sqrt(Rest) - Rest;
}

void JigsawInput::Straighten(JigsawLogic::Piece* pPiece, uint32_t Elapse) {
  const float Step = PI * static_cast<float>(Elapse) / 1000.0f;
  const float Rot = pPiece->m_fRotation;
  if (Rot < STRAIGHT_MIN || Rot > STRAIGHT_MAX) return;
  if (Rot < PI) {
    if (Rot - Step <= 0.0f)
      pPiece->m_fRotation = 0.0f;
    else
      pPiece->Addfrotation(-Step);
  } else {
    if (Rot + Step >= TWO_PI)
      pPiece->m_fRotation = 0.0f;
    else
      pPiece->Addfrotation(Step);
  }
}

// Moves each carried piece after its pointer and turns it, either by the drag or by auto-rotation.
// Both changes are gathered first, so UpdatePieces runs at most once per user and only when
// something changed.
void JigsawInput::UpdateSelectedPieces(uint32_t Elapse) {
  for (int32_t u = 0; u < NUM_USERS; ++u) {
    JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(u);
    if (!pPick->valid()) continue;
    JigsawLogic* pJig = pPick->GetJigsaw();
    JigsawLogic::Piece* pPiece = pPick->GetPiece();
    if (!pJig) continue;
    JigsawUsers& r = m_Users[u];
    bool bChanged = false;
    float BoardX = 0.0f, BoardY = 0.0f;
    if (m_Pointers[u].OnPlane(0.0f, BoardX, BoardY)) {
      s_fJigsawCursor[0] = BoardX;
      s_fJigsawCursor[1] = BoardY;
      const pvector2d Pointer(BoardX, BoardY);
      // A resting pointer leaves the piece alone, so the drag adds no further swing while the hand
      // is still.
      if (!r.m_bHasLastPointer || Pointer.X != r.m_vLastPointer.X || Pointer.Y != r.m_vLastPointer.Y) {
        r.m_vLastPointer = Pointer;
        r.m_bHasLastPointer = true;
        pPick->m_Changed = true;
        pvector Centre;
        float Spread = 0.0f;
        tJigsawPhysics::GetPieceGroupsCentreOfMass(pPiece->m_GroupIndex, Centre, Spread, false);
        const float Reach = pJig->GetPieceSize() + Spread;
        const pvector Handle = Centre + r.m_vIntersectpoint;
        const pvector Target(Pointer.X, Pointer.Y, Handle.Z);
        if (!g_JigsawManager.m_AutoRotate && Reach > 0.0f) {
          pvector Towards = -r.m_vIntersectpoint;
          Towards.Normalise();
          pvector Perp;
          tJigsawPhysics::CrossProduct(Perp, Towards, pvector(0.0f, 0.0f, 1.0f));
          Perp.Normalise();
          pvector Pull = Target - Handle;
          const float PullLength = tJigsawPhysics::LengthXY(Pull);
          Pull.Normalise();
          // Rounding can push the product of two unit vectors just past 1, where acos has no
          // result, hence the clamp.
          const float Dot = std::fmax(-1.0f, std::fmin(1.0f, tJigsawPhysics::DotProductXY(Pull, Perp)));
          // The angle is 0 when the pull runs along the line of the grab offset and reaches a
          // quarter turn when it runs across it. Pulls shorter than one piece size scale it down:
          // Dot 0.5 gives 1.047 - 1.571 = -0.524, and half a piece of pull makes that -0.262.
          const float Angle =
              (std::fabs(std::acos(Dot)) - PI / 2.0f) * std::fmin(PullLength / pJig->GetPieceSize(), 1.0f);
          const float q = std::sqrt(r.m_vIntersectpoint * r.m_vIntersectpoint) / Reach;
          const float w = SwingWeight(q);
          // The finite check keeps a degenerate pull or offset from writing a NaN into the
          // rotation, where it would stay.
          if (w > 0.0f && std::isfinite(Angle * w)) pPiece->Addfrotation(Angle * w);
          float Turn = std::fmod(pPiece->m_fRotation - r.m_OriginalRotation, TWO_PI);
          // Rotated afresh from the original offset by the total turn since the pick, so rounding
          // errors do not build up over a long drag.
          r.m_vIntersectpoint = r.m_vOriginalIntersectpoint;
          r.m_vIntersectpoint.RotateByRad(Turn);
        }
        pPiece->m_vPosition.X = Target.X + (pPiece->m_vPosition.X - Handle.X);
        pPiece->m_vPosition.Y = Target.Y + (pPiece->m_vPosition.Y - Handle.Y);
        bChanged = true;
      }
    }
    if (g_JigsawManager.m_AutoRotate) {
      const float Before = pPiece->m_fRotation;
      Straighten(pPiece, Elapse);
      bChanged = bChanged || Before != pPiece->m_fRotation;
    }
    if (bChanged) pJig->UpdatePieces(pPiece, JigsawLogic::OP_CARRY, static_cast<uint32_t>(u));
  }
}

// Switches the camera between the basket area, m_Viewing 0, and the board's origin, m_Viewing 1.
// Without basket pieces in the current series it goes to the board, whichever view was on.
void JigsawInput::ToggleBasketArea() {
  JigsawManager& rMgr = g_JigsawManager;
  pvector Target(0.0f, 0.0f, 0.0f);
  if (m_Viewing != 0 && rMgr.HaveBasketPiecesForSeries(rMgr.GetCurrentSeriesIndex())) {
    // The midpoint of the area: with corners at 100 and 300 this gives 200.
    Target = (rMgr.m_BasketAreaMax - rMgr.m_BasketArea) * 0.5f + rMgr.m_BasketArea;
    m_Viewing = 0;
  } else {
    m_Viewing = 1;
  }
  // The screen shows which view is on.
  if (tJigsawFrontend::m_pDS)
    tJigsawFrontend::m_pDS->SetInteger(static_cast<int32_t>(QFAsset_FourCC("ViFP")), m_Viewing == 0 ? 1 : 0);
  if (tCursor* pMain = GetUserCursor(0)) pMain->BeginCameraMoveOnPlane(pvector2d(Target.X, Target.Y));
}

// Returns the topmost piece under the pointer, or null. A slanted ray meets each height at a
// different x and y, so the pointer is projected anew for every piece. On equal heights the piece
// earlier in the sorted list stays chosen.
JigsawLogic::Piece* JigsawInput::FindHoverPiece(const tPointer& rPointer) {
  JigsawLogic::Piece* pBest = nullptr;
  const JigsawCollision& rCol = g_JigsawCollision;
  for (int32_t i = 0; i < rCol.m_TotalNumPieces; ++i) {
    JigsawLogic::Piece* p = rCol.m_ppPieceSortedIndices[i];
    const JigsawLogic* pJig = JigsawManager::GetJigsaw(p->m_JigsawIndex, JigsawManager::SERIES_DIRECT, false);
    // The pointer at the height of the piece's middle.
    float x = 0.0f, y = 0.0f;
    if (!pJig || !rPointer.OnPlane(p->m_vPosition.Z + 0.5f * pJig->GetPieceHeight(), x, y)) continue;
    // The y is negated here, undoing for this test the flip that ReadPointers made.
    if (!rCol.CheckPointInside(p, x, -y)) continue;
    if (!pBest || p->m_vPosition.Z > pBest->m_vPosition.Z) pBest = p;
  }
  return pBest;
}

// A drop is refused in three cases: a piece not flagged as in the basket lies over the basket area
// of a puzzle that is not square, the piece is in the border area, or the user's cursor is over a
// screen control.
bool JigsawInput::IsDropAllowed(const JigsawLogic::Piece* pPiece, uint32_t UserIndex) {
  JigsawManager& rMgr = g_JigsawManager;
  if (!rMgr.m_bIsSquarePuzzle && !(pPiece->m_PieceFlags & JigsawLogic::PF_IN_BASKET) && rMgr.IsInBasketArea(pPiece))
    return false;
  if (rMgr.IsInBorderArea(pPiece)) return false;
  if (m_Users[UserIndex].m_OverButton) return false;
  return true;
}

// On a refused drop nothing changes and the user goes on carrying the piece. Joining is requested
// only for a piece of the current jigsaw. Dragging, which was switched off at the pick-up, is
// enabled again here.
bool JigsawInput::DropPiece(uint32_t UserIndex) {
  JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(static_cast<int32_t>(UserIndex));
  JigsawLogic::Piece* pPiece = pPick->GetPiece();
  JigsawLogic* pJig = pPick->GetJigsaw();
  if (!pPiece || !pJig || !IsDropAllowed(pPiece, UserIndex)) return false;
  const bool bCurrent = pJig == g_JigsawManager.GetCurrentJigsaw();
  pJig->UpdatePieces(pPiece, JigsawLogic::OP_CLEAR_LIFT | (bCurrent ? JigsawLogic::OP_JOIN_DROP : 0u), UserIndex);
  pPick->reset();
  if (tCursor* pCursor = GetUserCursor(static_cast<int32_t>(UserIndex))) pCursor->SetEnableDragging(true);
  JigsawAudio::PlaySound(JigsawAudio::jsPieceDrop);
  return true;
}

void JigsawInput::UpdatePlay(uint32_t Elapse) {
  JigsawManager& rMgr = g_JigsawManager;
  for (int32_t u = 0; u < NUM_USERS; ++u) {
    JigsawManager::PickedPiece* pPick = rMgr.GetPiecePicked(u);
    JigsawUsers& r = m_Users[u];
    const tPointer& rPointer = m_Pointers[u];
    if (!rPointer.m_bPresent) continue;
    tCursor* pCursor = GetUserCursor(u);
    if (pPick->valid() && pCursor) pCursor->KeepCursorActive();
    if (!r.m_ChangedSinceInit &&
        (rPointer.m_Buttons != r.m_ui32ButtonState ||
         (rPointer.m_vScreen.X != r.m_sdv2dPosition.X && rPointer.m_vScreen.Y != r.m_sdv2dPosition.Y)))
      r.m_ChangedSinceInit = true;
    JigsawLogic::Piece* pHover = FindHoverPiece(rPointer);
    if (pCursor)
      pCursor->SetCursorType(pHover && !pPick->valid() ? tCursor::tCursorType_HandOpen : tCursor::tCursorType_Pointer);
    // Only a new press counts, so one press either picks up or drops, and holding the button does
    // not alternate between the two.
    if (!(r.m_Pressed & PICK_BUTTONS)) continue;
    if (!pPick->valid()) {
      if (pHover && !(pHover->m_PieceFlags & JigsawLogic::PF_LIFTED)) {
        // The pick has to be set first because StorePickPoint looks the piece up through the
        // manager. If that fails, the pick is undone below.
        pPick->SetPiece(pHover);
        if (StorePickPoint(true, static_cast<uint32_t>(u))) {
          if (pCursor) pCursor->SetEnableDragging(false);
          JigsawAudio::PlaySound(JigsawAudio::jsPiecePickup);
        } else {
          pPick->reset();
        }
      }
    } else {
      DropPiece(static_cast<uint32_t>(u));
    }
  }
  UpdateSelectedPieces(Elapse);
  JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
  // Tested after the drops, so a join that finishes the picture takes effect in the same frame.
  // Leaving the play state here also makes UpdateState skip the shortcuts.
  if (pJig && pJig->Completed()) {
    pJig->BeginMove(nullptr);
    pJig->SetState(JigsawManager::STATE_GLIDING);
    g_jigsawparticle.EnableParticles(true, SPARKS_MS);
#if ORBIAN_RELEASE_BUILD
    // The finished picture's movie plays on to its end.
    g_JigsawVideoManager.PlayToEnd();
#endif
  }
  tJigsawPhysics::UpdatePhysics(Elapse);
  tJigsawRender::Get()->UpdatePieceData();
}

void JigsawInput::ClearShortcuts() {
  for (int32_t& Progress : m_ShortcutProgress) Progress = 0;
}

// Follows the sequences side by side, fed with the presses of all users together. Frames without a
// direction or select press change nothing, and there is no time limit. Two directions pressed in
// one frame form a combined value that matches no step.
void JigsawInput::UpdateShortcuts(uint32_t PressedUnion) {
  const uint32_t Press = PressedUnion & DIRECTIONS;
  if (!Press) return;
  for (int32_t k = 0; k < NUM_SHORTCUTS; ++k) {
    int32_t& Progress = m_ShortcutProgress[k];
    if (Press == g_Test[k][Progress])
      ++Progress;
    else
      Progress = Press == g_Test[k][0] ? 1 : 0;
    if (Progress < SHORTCUT_LENGTH) continue;
    // Must be reset before the next press, since Progress indexes the table and would otherwise
    // point past its row.
    Progress = 0;
    if (k == 0) {
      g_JigsawManager.m_AllJigsawsUnlocked = true;
    } else if (k == 1) {
      g_JigsawManager.UnlockAllMissingPieces();
    } else if (JigsawLogic* pJig = g_JigsawManager.GetCurrentJigsaw()) {
      pJig->BuildJigsaw();
    }
  }
}

// Scatter calls this before allocating, so repeated scatters do not leak the earlier array. The
// pointer and count are cleared with it so nothing refers to freed memory.
void JigsawInput::FreeScatter() {
  QFDeleteArray(m_pScatter);
  m_pScatter = nullptr;
  m_ScatterCount = 0;
}

#if ORBIAN_RELEASE_BUILD
void JigsawInput::ScatterIntoZone(JigsawLogic* pJig) {
  const pvector& rTL = tJigsawFrontend::m_vOuterTopLeft;
  const pvector& rInTL = tJigsawFrontend::m_vInnerTopLeft;
  const pvector& rInBR = tJigsawFrontend::m_vInnerBottomRight;
  // Whole units: the zone was checked to be at least one unit each way and
  // not covered by its inner rectangle.
  const int32_t W = static_cast<int32_t>(tJigsawFrontend::m_vOuterBottomRight.X - rTL.X);
  const int32_t H = static_cast<int32_t>(tJigsawFrontend::m_vOuterBottomRight.Y - rTL.Y);
  const uint16_t Out = JigsawLogic::PF_MISSING | JigsawLogic::PF_IN_BASKET;
  for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
    JigsawLogic::Piece& p = pJig->m_pieces[i];
    if (p.m_PieceFlags & Out) continue;
    float X = 0.0f, Y = 0.0f;
    // Draws points until one lies outside the inner rectangle; points on its edge are accepted.
    // With a left edge of 10 and W of 50, X falls between 10 and 59.
    do {
      X = rTL.X + static_cast<float>(QFAlgebra_StdRand() % W);
      Y = rTL.Y + static_cast<float>(QFAlgebra_StdRand() % H);
    } while (X > rInTL.X && X < rInBR.X && Y > rInTL.Y && Y < rInBR.Y);
    p.m_vPosition = pvector(X, Y, SCATTER_LIFT + SCATTER_LIFT_STEP * static_cast<float>(QFAlgebra_StdRand() % 5));
    p.m_PieceFlags |= JigsawLogic::PF_CHANGED | JigsawLogic::PF_HELD_UP;
    p.Addfrotation(TWO_PI * static_cast<float>(QFAlgebra_StdRand() % 1000) / 1000.0f);
    m_pScatter[i].moved = true;
  }
  pJig->m_Changes = true;
}
#endif

// Spreads the pieces in play and leaves them held up for the dropping state. A valid zone in
// release builds takes the whole job; otherwise pieces are pushed outwards, lifted and turned, and
// then their positions are shuffled. Missing and basket pieces are left untouched.
void JigsawInput::Scatter(JigsawLogic* pJig) {
  FreeScatter();
  const int32_t N = pJig->GetNumPieces();
  m_pScatter = QFNewArray<tScatter>(static_cast<size_t>(N), XQMEM_NORMAL, __LINE__, FILE_NAME);
  if (!m_pScatter) return;
  m_ScatterCount = N;
  const uint16_t Out = JigsawLogic::PF_MISSING | JigsawLogic::PF_IN_BASKET;
#if ORBIAN_RELEASE_BUILD
  if (tJigsawFrontend::IsScatterZoneValid()) {
    ScatterIntoZone(pJig);
    return;
  }
#endif
  for (int32_t i = 0; i < N; ++i) {
    JigsawLogic::Piece& p = pJig->m_pieces[i];
    if (p.m_PieceFlags & Out) continue;
    pvector Dir(p.m_vPosition.X, p.m_vPosition.Y, 0.0f);
    // A piece exactly at the origin has no outward direction, so it is sent along x rather than
    // normalising a zero vector.
    if (Dir.X == 0.0f && Dir.Y == 0.0f) Dir = pvector(1.0f, 0.0f, 0.0f);
    Dir.Normalise();
    // Halved after normalising, so the spread is flatter in y. A piece at (30, 40) gets direction
    // (0.6, 0.4) and moves by (15, 10) to (45, 50).
    Dir.Y *= 0.5f;
    m_pScatter[i].direction = Dir;
    p.m_vPosition += Dir * SCATTER_PUSH;
    p.m_vPosition.Z += SCATTER_LIFT + SCATTER_LIFT_STEP * static_cast<float>((QFAlgebra_StdRand() % 100) / 10);
    p.m_PieceFlags |= JigsawLogic::PF_CHANGED;
    p.Addfrotation(TWO_PI * static_cast<float>(QFAlgebra_StdRand() % 1000) / 1000.0f);
    m_pScatter[i].moved = false;
  }
  // Swaps each piece with a random one that has not had its turn. Earlier pieces are already
  // marked as moved, so the partner has a higher index, and it is left unmarked to be swapped
  // again in its own turn.
  for (int32_t i = 0; i < N; ++i) {
    JigsawLogic::Piece& pi = pJig->m_pieces[i];
    if ((pi.m_PieceFlags & Out) || m_pScatter[i].moved) continue;
    int32_t j = QFAlgebra_StdRand() % N;
    bool bWrapped = false;
    bool bFound = false;
    for (;;) {
      const JigsawLogic::Piece& pj = pJig->m_pieces[j];
      // The flag test comes first because pieces out of play never had their scatter entry filled
      // in.
      if (!(pj.m_PieceFlags & Out) && !m_pScatter[j].moved && j != i) {
        bFound = true;
        break;
      }
      if (++j >= N) {
        // The search wraps round once, so every index is tried before it gives up, whatever the
        // random start was.
        if (bWrapped) break;
        bWrapped = true;
        j = 0;
      }
    }
    // Reached by the last piece in play, which has no partner left and keeps the position that
    // earlier swaps gave it.
    if (!bFound) break;
    JigsawLogic::Piece& pj = pJig->m_pieces[j];
    const pvector Tmp = pi.m_vPosition;
    pi.m_vPosition = pj.m_vPosition;
    pj.m_vPosition = Tmp;
    m_pScatter[i].moved = true;
  }
  for (int32_t i = 0; i < N; ++i)
    if (!(pJig->m_pieces[i].m_PieceFlags & Out)) pJig->m_pieces[i].m_PieceFlags |= JigsawLogic::PF_HELD_UP;
  pJig->m_Changes = true;
}

// Handles one state per call, so a state set here is acted on in the next frame. The usual round
// is scatter, cover fade, drop, settle and play, then the finished picture glides, the cover and
// camera show it, and a press starts over.
void JigsawInput::UpdateState(JigsawLogic* pJig, uint32_t Elapse) {
  JigsawManager& rMgr = g_JigsawManager;
  JigsawCover* pCover = GetJigsawCover();
  JigsawCamera* pCamera = GetJigsawCamera();
  switch (pJig->GetState()) {
    case JigsawManager::STATE_WAIT_START:
      break;
    case JigsawManager::STATE_SCATTER:
      Scatter(pJig);
      pCover->FadeCover(false, COVER_FADE_MS);
      pJig->SetState(JigsawManager::STATE_COVER_FADING);
      break;
    case JigsawManager::STATE_COVER_FADING:
      pCover->FadeCover(false, COVER_FADE_MS);
      pJig->SetState(JigsawManager::STATE_WAIT_COVER);
      break;
    case JigsawManager::STATE_WAIT_COVER:
      if (pCover->IsFadeComplete()) {
        g_JigsawVideoManager.RestartVideo();
        for (JigsawManager::PickedPiece& rPick : rMgr.m_PickedPiece) rPick.reset();
        JigsawAudio::PlaySound(JigsawAudio::jsScatterPieces);
        m_DropAccumulator = 0;
        pJig->SetState(JigsawManager::STATE_DROPPING);
      }
      break;
    case JigsawManager::STATE_DROPPING: {
      tJigsawPhysics::UpdatePhysics(Elapse);
      m_DropAccumulator += Elapse;
      bool bHeld = false;
      // Time left over carries on to the next frame, so the rate does not depend on the frame
      // length. A frame of 120 ms releases two pieces, lowest index first, and keeps 20 ms.
      for (; m_DropAccumulator >= DROP_INTERVAL_MS; m_DropAccumulator -= DROP_INTERVAL_MS) {
        for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
          if (pJig->m_pieces[i].m_PieceFlags & JigsawLogic::PF_HELD_UP) {
            pJig->m_pieces[i].m_PieceFlags &= static_cast<uint16_t>(~JigsawLogic::PF_HELD_UP);
            break;
          }
        }
      }
      for (int32_t i = 0; i < pJig->GetNumPieces(); ++i)
        bHeld = bHeld || (pJig->m_pieces[i].m_PieceFlags & JigsawLogic::PF_HELD_UP);
      pJig->m_Changes = true;
      // Play waits until no piece is held up and the physics reports rest, so pieces cannot be
      // picked while still falling.
      if (!bHeld && tJigsawPhysics::AllPiecesAtRest()) pJig->SetState(JigsawManager::STATE_SETTLE);
      break;
    }
    case JigsawManager::STATE_SETTLE:
      FreeScatter();
      for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) pJig->m_pieces[i].m_vSpeed.Z = 0.0f;
      pJig->SetState(JigsawManager::STATE_PLAY);
      break;
    case JigsawManager::STATE_PLAY: {
      UpdatePlay(Elapse);
      // UpdatePlay may just have finished the jigsaw and changed its state, so the state is read
      // again before shortcuts are accepted.
      if (pJig->GetState() == JigsawManager::STATE_PLAY) UpdateShortcuts(m_PressedUnion);
#if ORBIAN_RELEASE_BUILD
      // The success sparks follow the picture as it is moved about.
      pvector vCentre;
      float MassLength = 0.0f;
      if (pJig->GetNumPieces() > 0) {
        tJigsawPhysics::GetPieceGroupsCentreOfMass(pJig->m_pieces[0].m_GroupIndex, vCentre, MassLength, true);
        g_jigsawparticle.MoveParticles(&vCentre);
      }
#endif
      break;
    }
    case JigsawManager::STATE_PICTURE_SHOWN: {
      bool bPressed = false;
      for (const JigsawUsers& r : m_Users) bPressed = bPressed || (r.m_Pressed & m_ShowHideCoverButton);
      if (bPressed) {
        bool bIn = false;
        pCover->IsFadeComplete(&bIn);
        if (bIn) pCover->FadeCover(false, COVER_FADE_MS);
        pJig->SetState(JigsawManager::STATE_COVER_SETTLING);
      }
      break;
    }
    // Waits for the fade and then branches on two facts. With the cover in, a complete jigsaw goes
    // on to the camera and an incomplete one shows its picture. With the cover out, an incomplete
    // jigsaw returns to play and a complete one is scattered again.
    case JigsawManager::STATE_COVER_SETTLING: {
      pCover->UpdatecoverPosition(pJig);
      bool bIn = false;
      if (!pCover->IsFadeComplete(&bIn)) break;
      if (bIn && pJig->Completed()) {
        pCamera->ZoomToJigsaw();
        pJig->SetState(JigsawManager::STATE_CAMERA_IN);
      } else if (bIn) {
        pJig->SetState(JigsawManager::STATE_PICTURE_SHOWN);
      } else {
        pCover->RemoveModel();
        if (!pJig->Completed()) {
          pJig->SetState(JigsawManager::STATE_PLAY);
        } else {
          for (JigsawManager::PickedPiece& rPick : rMgr.m_PickedPiece) rPick.reset();
          pJig->SetState(JigsawManager::STATE_SCATTER);
        }
      }
      break;
    }
    case JigsawManager::STATE_GLIDING:
      pJig->UpdateMove();
      if (pJig->IsMoveComplete()) {
        // The flag limits SetJigsawInfo to one call per completion; it is cleared when a new round
        // starts from the play-again state.
        if (!m_DoneBestScoreAnim) {
          m_DoneBestScoreAnim = true;
          tJigsawFrontend::SetJigsawInfo();
        }
        pCover->FadeCover(true, COVER_FADE_MS);
        pJig->SetState(JigsawManager::STATE_COVER_SETTLING);
      }
      break;
    case JigsawManager::STATE_CAMERA_IN:
      if (pCamera->CameraFinsihedMoving()) {
        pCamera->EndNonScreenCameraMove();
        pCamera->ZoomToJigsaw();
        pJig->SetState(JigsawManager::STATE_CAMERA_TURNING);
      }
      break;
    case JigsawManager::STATE_CAMERA_TURNING:
      if (pCamera->CameraFinsihedMoving()) {
        pCamera->ZoomOutMoveCentre();
        pJig->SetState(JigsawManager::STATE_PLAY_AGAIN);
      }
      break;
    // Presses are ignored until the camera has stopped. ResetJigsaw comes before the scatter
    // state, so the next round scatters pieces that have been reset.
    case JigsawManager::STATE_PLAY_AGAIN: {
      if (!pCamera->CameraFinsihedMoving()) break;
      pCover->UpdatecoverPosition(pJig);
      bool bPressed = false;
      for (const JigsawUsers& r : m_Users) bPressed = bPressed || (r.m_Pressed & tQFInput::ACTION_BUTTON1);
      if (bPressed) {
        m_DoneBestScoreAnim = false;
        rMgr.ResetJigsaw(pJig);
        pJig->SetState(JigsawManager::STATE_SCATTER);
      }
      break;
    }
    case JigsawManager::STATE_HINT_REQUESTED:
      pCover->UpdatecoverPosition(pJig);
      pCover->FadeCover(true, HINT_FADE_MS);
#if ORBIAN_RELEASE_BUILD
      pCamera->ZoomToCover();
#endif
      pJig->SetState(JigsawManager::STATE_HINT_SHOWN);
      break;
    // Carried pieces and physics keep running during the hint, but nothing can be picked up or
    // dropped. No case in this switch leaves this state.
    case JigsawManager::STATE_HINT_SHOWN:
      UpdateSelectedPieces(Elapse);
      tJigsawPhysics::UpdatePhysics(Elapse);
      tJigsawRender::Get()->UpdatePieceData();
      break;
    default:
      break;
  }
}

void JigsawInput::JigsawInputUpdate(uint32_t Elapse) {
  JigsawLogic* pJig = g_JigsawManager.GetCurrentJigsaw();
  if (!pJig) return;
  ReadPointers();
  JigsawInputGetButtons();
  // Shortcut progress lasts only within play, so a sequence cannot be started there and finished
  // after another state.
  if (pJig->GetState() != JigsawManager::STATE_PLAY) ClearShortcuts();
  m_PressedUnion = 0;
  for (const JigsawUsers& r : m_Users) m_PressedUnion |= r.m_Pressed;
  tJigsawRender* pRender = tJigsawRender::Get();
  if (!pRender->m_AddedToScene) {
    if (g_JigsawManager.m_LeavingJigsaw) return;
    pRender->AddPieceModelsToJigsawNode(false);
  }
  // Placed after the button update, so the press history stays current during loading and a button
  // held throughout does not register as a new press afterwards.
  if (tJigsawFrontend::m_bLoadingResources) return;
  UpdateState(pJig, Elapse);
}
