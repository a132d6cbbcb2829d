/*
 * Cuts a grid of jigsaw pieces, tracks which sides are joined and settles the board when a piece
 * is lifted, dropped or moved. GenerateJigsaw comes first: it allocates the grid, gives facing
 * sides fitting shapes and ends in ResetJigsaw, which lays out the pieces and picks the withheld
 * ones. After that UpdatePieces walks from one piece across joined sides, using two flag bits
 * stored in the pieces, so only one walk can be in progress at a time. Each joint adds two to
 * m_NumFittedSides, and the jigsaw is complete once that equals m_NumFitSides.
 */
#include "Jigsaw/JigsawLogic.h"

#include <cmath>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Jigsaw/JigsawAudio.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawManager.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Util/Units.h"
#include "Util/Util.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "JigsawLogic.cpp";
constexpr float PI = tUtil::PI;
constexpr float TWO_PI = tUtil::TWO_PI;
// Two piece centres closer than this fraction of a pitch x 100 may join.
constexpr float SNAP_FRACTION = 0.35f;
// Rumble of a join: full strength for 50 ms.
constexpr float JOIN_RUMBLE = 1.0f;
constexpr int32_t JOIN_RUMBLE_MS = 50;

// The kind that fits kind k: 1 and 2, 3 and 4, ... are pairs; flat has none.
uint8_t Complement(uint8_t Kind) {
  // Odd kinds pair with the next number and even kinds with the one before, so 3 gives 4 and 4
  // gives 3. Flat stays flat, which keeps square puzzles flat on both sides of a joint.
  if (Kind == 0) return 0;
  return (Kind & 1) ? static_cast<uint8_t>(Kind + 1) : static_cast<uint8_t>(Kind - 1);
}

// Half a turn round the four sides; the mask wraps it, so left (3) gives 5 & 3 = 1, right.
int32_t OppositeSide(int32_t Side) { return (Side + 2) & 3; }
}  // namespace

// The result is truncated, not rounded: 1 radian is 651.9 units and gives 651, while -1 radian
// wraps to 5.283 and gives 3444.
int32_t JigsawAngleToUnits(float fRadians) {
  if (!std::isfinite(fRadians)) return 0;
  float fWrapped = std::fmod(fRadians, TWO_PI);
  if (fWrapped < 0.0f) fWrapped += TWO_PI;
  return static_cast<int32_t>(fWrapped * 4096.0f / TWO_PI);
}

void JigsawLogic::Piece::Addfrotation(float fAdjustment) {
  m_fRotation += fAdjustment;
  // Whole turns go first, truncated towards zero, which leaves a value of either sign within one
  // turn; the tests below then lift a negative one. A sum of 7.0 becomes 0.717, and -0.5 becomes
  // 5.783.
  m_fRotation -= TWO_PI * std::trunc(m_fRotation / TWO_PI);
  if (m_fRotation > TWO_PI) m_fRotation -= TWO_PI;
  if (m_fRotation < 0.0f) m_fRotation += TWO_PI;
}

JigsawLogic::~JigsawLogic() { Reset(); }

void JigsawLogic::Reset() {
  QFDeleteArray(m_pieces);
  m_pieces = nullptr;
  // With the size at zero GetNumPieces returns 0, so the loops over the pieces do nothing while
  // m_pieces is null.
  m_Width = 0;
  m_Height = 0;
  m_Time = 0;
  // ResetJigsaw leaves these per-user counts standing; they are zeroed here.
  for (int8_t& Count : m_UserNumberFittedPieces) Count = 0;
}

bool JigsawLogic::GenerateJigsaw(int32_t JigsawIndex, int32_t Width, int32_t Height, float PieceSize,
                                 float PieceHeight, uint32_t PieceSet, bool bSquarePuzzel, int32_t NumMissingPieces) {
  // The old grid is released before the new size is checked, so a refused size leaves an empty
  // jigsaw, not the previous one.
  Reset();
  QFASSERT(m_pieces == nullptr, "jigsaw still has pieces");
  if (Width <= 0 || Height <= 0) return false;
  // Neighbours are byte indices with 255 meaning none.
  if (Width * Height >= MAX_PIECES) {
    QFFAILF("jigsaw %d has %d pieces", JigsawIndex, Width * Height);
    return false;
  }
  m_Square = bSquarePuzzel;
  m_NumMissingPieces = static_cast<uint8_t>(NumMissingPieces < 0 ? 0 : NumMissingPieces);
  m_PieceSet = PieceSet;
  m_PieceSize = PieceSize * m_MultiplierScale.X;
  m_PieceHeight = m_MultiplierScale.Z * PieceHeight;
  m_Height = static_cast<int16_t>(Height);
  m_Width = static_cast<int16_t>(Width);
  m_pieces = QFNewArray<Piece>(static_cast<size_t>(Width * Height), XQMEM_NORMAL, __LINE__, FILE_NAME);
  if (!m_pieces) {
    m_Width = 0;
    m_Height = 0;
    return false;
  }
  m_bUsingVideoBitmap = false;
  m_NumFitSides = 0;

  // Row by row, left to right, is required: each piece copies its up and left shapes from
  // neighbours that must already have drawn their down and right ones. m_NumFitSides counts a
  // joint once from each of its two pieces, so a 7 x 5 grid has 30 + 28 = 58 joints and 116 sides.
  for (int32_t r = 0; r < Height; ++r) {
    for (int32_t c = 0; c < Width; ++c) {
      const int32_t Index = r * Width + c;
      Piece& p = m_pieces[Index];
      p.m_JigsawIndex = static_cast<uint8_t>(JigsawIndex);
      if (r == 0) {
        p.m_Models[0] = 0;
        p.m_NeighbourIndex[0] = NO_NEIGHBOUR;
      } else {
        const Piece& Above = m_pieces[Index - Width];
        // Dividing a shape code by 4 gives back its kind. If the piece above has 14 on its down
        // side, that is kind 3, so this up side gets kind 4 and code 16.
        p.m_Models[0] = static_cast<uint8_t>(Complement(static_cast<uint8_t>(Above.m_Models[2] / 4)) * 4 + 0);
        p.m_NeighbourIndex[0] = static_cast<uint8_t>(Index - Width);
        ++m_NumFitSides;
      }
      if (r == Height - 1) {
        p.m_Models[2] = 2;
        p.m_NeighbourIndex[2] = NO_NEIGHBOUR;
      } else {
        p.m_Models[2] = GetRandomPiece(2);
        p.m_NeighbourIndex[2] = static_cast<uint8_t>(Index + Width);
        ++m_NumFitSides;
      }
      if (c == 0) {
        p.m_Models[3] = 3;
        p.m_NeighbourIndex[3] = NO_NEIGHBOUR;
      } else {
        const Piece& Left = m_pieces[Index - 1];
        p.m_Models[3] = static_cast<uint8_t>(Complement(static_cast<uint8_t>(Left.m_Models[1] / 4)) * 4 + 3);
        p.m_NeighbourIndex[3] = static_cast<uint8_t>(Index - 1);
        ++m_NumFitSides;
      }
      if (c == Width - 1) {
        p.m_Models[1] = 1;
        p.m_NeighbourIndex[1] = NO_NEIGHBOUR;
      } else {
        p.m_Models[1] = GetRandomPiece(1);
        p.m_NeighbourIndex[1] = static_cast<uint8_t>(Index + 1);
        ++m_NumFitSides;
      }
    }
  }
  return ResetJigsaw(true);
}

uint8_t JigsawLogic::GetRandomPiece(int32_t Part) {
  if (m_Square) return static_cast<uint8_t>(Part);
  const uint32_t Kinds = 2u * static_cast<uint32_t>(JIGSAW_NUM_PIECE_SHAPES - 1);
  // The added 1 keeps kind 0, flat, out of the draw. With 6 shapes there are 10 kinds, 1 to 10; a
  // draw of 23 gives kind 4, which for side 1 is code 17.
  const uint32_t Kind = static_cast<uint32_t>(QFAlgebra_StdRand()) % Kinds + 1u;
  return static_cast<uint8_t>(Kind * 4u + static_cast<uint32_t>(Part));
}

// Joined bits are dropped whether or not bWipeFlags is set, in step with the zeroed
// m_NumFittedSides. Without it the basket and withheld marks survive, so the pieces unlocked so
// far stay unlocked.
bool JigsawLogic::ResetJigsaw(bool bWipeFlags) {
  m_NumFittedSides = 0;
  SetState(0);
  m_JigsawRotation = 2048;
  m_Saved = false;
  m_Time = 0;
  m_Changes = true;
  const float S = GetPitch();
  const int32_t W = m_Width;
  const int32_t H = m_Height;
  for (int32_t r = 0; r < H; ++r) {
    for (int32_t c = 0; c < W; ++c) {
      Piece& p = m_pieces[r * W + c];
      if (bWipeFlags)
        p.m_PieceFlags = 0;
      else
        p.m_PieceFlags &= (PF_IN_BASKET | PF_MISSING);
      p.m_PieceFlags |= PF_CHANGED;
      p.m_fRotation = 0.0f;
      // Centres the grid on the origin. At a pitch of 25 and a width of 7, column 0 lies at -75,
      // column 3 at 0 and column 6 at 75.
      p.m_vPosition = pvector(S * (static_cast<float>(c) - static_cast<float>(W) / 2.0f) + S / 2.0f,
                              S * (static_cast<float>(r) - static_cast<float>(H) / 2.0f) + S / 2.0f, 0.0f);
      p.m_vSpeed = pvector(0.0f, 0.0f, 0.0f);
    }
  }
  if (bWipeFlags && m_pieces) {
    // Every jigsaw of one width withholds the same cells.
    QFAlgebra_StdSRand(static_cast<uint32_t>(m_Width));
    const int32_t N = GetNumPieces();
    // Inner pieces have four neighbours, so a grid two or fewer pieces wide or high has none. A 7
    // x 5 grid has 5 x 3 = 15.
    const int32_t Inner = (W > 2 && H > 2) ? (W - 2) * (H - 2) : 0;
    int32_t Count = m_NumMissingPieces;
    // The draw below looks for a free inner piece; asking for more than there
    // are would never end.
    if (Count > Inner) {
      QFFAILF("%d missing pieces asked of a jigsaw with %d inner pieces", Count, Inner);
      Count = Inner;
    }
    for (int32_t k = 0; k < Count; ++k) {
      // Draws again until it hits an inner piece not yet withheld, so the same piece is never
      // counted twice.
      for (;;) {
        const int32_t i = QFAlgebra_StdRand() % N;
        const Piece& p = m_pieces[i];
        bool bInner = true;
        for (uint8_t n : p.m_NeighbourIndex) bInner = bInner && n != NO_NEIGHBOUR;
        if (bInner && !(p.m_PieceFlags & PF_MISSING)) {
          m_pieces[i].m_PieceFlags |= PF_MISSING;
          break;
        }
      }
    }
  }
  return true;
}

bool JigsawLogic::IsJoinCandidate(const Piece* pPiece, int32_t Side, const Piece* pNeighbour) const {
  const float dx = pNeighbour->m_vPosition.X - pPiece->m_vPosition.X;
  const float dy = pNeighbour->m_vPosition.Y - pPiece->m_vPosition.Y;
  // At an x scale of 1 this is 35 board units between the two centres, whatever the piece size.
  const float Snap = SNAP_FRACTION * m_MultiplierScale.X * 100.0f;
  if (dx * dx + dy * dy >= Snap * Snap) return false;
  const float d = std::fabs(pPiece->m_fRotation - pNeighbour->m_fRotation);
  // Rotations may differ by less than 60 degrees. The second test covers a pair on either side of
  // the wrap: 0.1 and 6.2 differ by 6.1 but are nearly the same angle.
  if (!(d < PI / 3.0f || d > TWO_PI - PI / 3.0f)) return false;
  float a = std::atan2(dy, dx);
  if (a < 0.0f) a += TWO_PI;
  // Shifts the direction so that side 0 starts at zero and a straight neighbour falls inside its
  // side's quarter turn. For unrotated pieces, a neighbour directly to the right has angle 0,
  // becomes 112.5 degrees and lies in side 1's range of 90 to 180.
  a += PI / 2.0f + PI / 8.0f;
  if (a >= TWO_PI) a -= TWO_PI;
  float Lower = static_cast<float>(Side) * PI / 2.0f + pPiece->m_fRotation;
  float Upper = static_cast<float>(Side + 1) * PI / 2.0f + pPiece->m_fRotation;
  if (Lower >= TWO_PI) Lower -= TWO_PI;
  if (Upper > TWO_PI) Upper -= TWO_PI;
  return a >= Lower && a <= Upper;
}

// Records one joint on both pieces, so the two bits and the count of two must change together.
// Both pieces leave the basket. Group indices and positions are left to UpdatePieces.
void JigsawLogic::JoinSides(Piece* pPiece, int32_t Side, Piece* pNeighbour, uint32_t UserIndex) {
  pPiece->m_PieceFlags |= SideBit(Side);
  pNeighbour->m_PieceFlags |= SideBit(OppositeSide(Side));
  m_NumFittedSides = static_cast<int16_t>(m_NumFittedSides + 2);
  if (UserIndex < NUM_USERS) ++m_UserNumberFittedPieces[UserIndex];
  pPiece->m_PieceFlags &= static_cast<uint16_t>(~PF_IN_BASKET);
  pNeighbour->m_PieceFlags &= static_cast<uint16_t>(~PF_IN_BASKET);
  JigsawAudio::PlaySound(JigsawAudio::jsPieceClick);
}

// Walks the group joined to pPiece and applies the operation bits to it. pPiece leads: its group
// index, and with OP_CARRY its rotation, position and speed, spread to the pieces reached.
void JigsawLogic::UpdatePieces(Piece* pPiece, uint32_t Operation, uint32_t UserIndex) {
  if (!pPiece || !m_pieces) return;
  const int32_t N = GetNumPieces();
  const float S = GetPitch();

  if (Operation & OP_LIFT_HEIGHT) {
    if (JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(static_cast<int32_t>(UserIndex))) {
      // Starts below the board so that the first piece sets the height. The result is the highest
      // top among all the pieces, the picked ones included.
      pPick->m_LiftHeight = -1.0f;
      for (int32_t i = 0; i < N; ++i) {
        const float Top = m_pieces[i].m_vPosition.Z + GetPieceHeight();
        if (Top > pPick->m_LiftHeight) pPick->m_LiftHeight = Top;
      }
    }
  }

  for (int32_t i = 0; i < N; ++i) {
    Piece& p = m_pieces[i];
    // A piece has one of three walk states: not visited, reached but waiting (neither bit set), or
    // done. Every piece must start as not visited, or marks from the last walk would steer this
    // one.
    p.m_PieceFlags = static_cast<uint16_t>((p.m_PieceFlags | PF_WALK_NOT_VISITED) & ~PF_WALK_DONE);
    if ((Operation & OP_CLEAR_LIFT) && p.m_GroupIndex == pPiece->m_GroupIndex)
      p.m_PieceFlags &= static_cast<uint16_t>(~PF_LIFTED);
  }
  // Clearing this one bit makes pPiece the only waiting piece, from which the walk starts.
  pPiece->m_PieceFlags = static_cast<uint16_t>((pPiece->m_PieceFlags & ~PF_WALK_NOT_VISITED) | PF_CHANGED);
  // The walk marks neighbours as it crosses a joint, so the starting piece has to be marked here.
  if (Operation & OP_MARK_LIFT) pPiece->m_PieceFlags |= PF_LIFTED;
  m_Changes = true;

  const bool bTryJoin = (Operation & OP_CLEAR_LIFT) && (Operation & OP_JOIN_DROP);
  for (;;) {
    Piece* pCur = nullptr;
    // Takes the waiting piece with the lowest index. Each round marks one piece done, so the walk
    // ends after at most N rounds.
    for (int32_t i = 0; i < N && !pCur; ++i)
      if (!(m_pieces[i].m_PieceFlags & (PF_WALK_NOT_VISITED | PF_WALK_DONE))) pCur = &m_pieces[i];
    if (!pCur) break;
    if (pCur->m_GroupIndex != pPiece->m_GroupIndex) pCur->m_GroupIndex = pPiece->m_GroupIndex;
    pCur->m_PieceFlags |= PF_WALK_DONE;
    for (int32_t s = 0; s < 4; ++s) {
      const uint8_t NIndex = pCur->m_NeighbourIndex[s];
      if (NIndex == NO_NEIGHBOUR || NIndex >= N) continue;
      Piece* pN = &m_pieces[NIndex];
      if (pCur->m_PieceFlags & SideBit(s)) {
        pN->m_PieceFlags &= static_cast<uint16_t>(~PF_WALK_NOT_VISITED);
        // A finished piece has already placed its own neighbours, so it must not be moved again.
        if (pN->m_PieceFlags & PF_WALK_DONE) continue;
        if (Operation & OP_CARRY) {
          if (pN->m_fRotation != pCur->m_fRotation) {
            pN->m_fRotation = pCur->m_fRotation;
            pN->m_PieceFlags |= PF_CHANGED;
          }
          // Turns side s into a direction on a board where up is -y. Without rotation, side 0
          // gives pi and a step of -S in y, and side 1 gives pi / 2 and a step of +S in x.
          const float Theta = PI - static_cast<float>(s) * PI / 2.0f + pCur->m_fRotation;
          const pvector Pos = pCur->m_vPosition + pvector(S * std::sin(Theta), S * std::cos(Theta), 0.0f);
          if (Pos.X != pN->m_vPosition.X || Pos.Y != pN->m_vPosition.Y || Pos.Z != pN->m_vPosition.Z) {
            pN->m_vPosition = Pos;
            pN->m_PieceFlags |= PF_CHANGED;
          }
          pN->m_vSpeed = pCur->m_vSpeed;
        }
        if (Operation & OP_MARK_LIFT) pN->m_PieceFlags |= PF_LIFTED;
      } else if (bTryJoin && IsJoinCandidate(pCur, s, pN)) {
        // A piece of this very group joins without merging two groups.
        const bool bOtherGroup = pN->m_GroupIndex != pCur->m_GroupIndex;
        // The joint must exist before the nested call, whose walk starts at pN and reaches the
        // dropped group through it.
        JoinSides(pCur, s, pN, UserIndex);
        // bOtherGroup had to be taken beforehand, as the nested walk gives both groups the same
        // index.
        if (bOtherGroup && m_NumGroups > 0) --m_NumGroups;
        const tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
        if (pProfile && pProfile->GetEnableRumble()) {
          const int32_t Port = tMenuLib::GetCurrentUser(static_cast<int32_t>(UserIndex));
          tQFInput* pInput = tQFInput::Get();
          if (Port >= 0 && pInput)
            if (tQFInput::tUser* pUser = pInput->GetUser(Port)) pUser->Vibrate(JOIN_RUMBLE, JOIN_RUMBLE_MS);
        }
        // pN leads here, so the dropped group lines up with the neighbour, not the other way
        // round. If pN is lifted, the joined pieces become lifted with it. OP_JOIN_DROP is not
        // passed on, so the nesting goes one level deep.
        UpdatePieces(pN, OP_CLOSE_GROUP | OP_CARRY | ((pN->m_PieceFlags & PF_LIFTED) ? OP_MARK_LIFT : 0u),
                     UserIndex);
        // The nested call has reset the walk marks this loop relies on, so the walk cannot go on.
        return;
      }
    }
  }

  if (Operation & OP_CLOSE_GROUP) {
    // Pieces visited by the walk belong to one group, so two neighbours among them are already in
    // place and their shared side can be closed. The last piece of a 2 x 2 jigsaw joins one side
    // by the drop and its other side here, bringing the count to 8 of 8.
    for (int32_t i = 0; i < N; ++i) {
      Piece* pCur = &m_pieces[i];
      if (pCur->m_PieceFlags & PF_WALK_NOT_VISITED) continue;
      for (int32_t s = 0; s < 4; ++s) {
        const uint8_t NIndex = pCur->m_NeighbourIndex[s];
        if (NIndex == NO_NEIGHBOUR || NIndex >= N || (pCur->m_PieceFlags & SideBit(s))) continue;
        Piece* pN = &m_pieces[NIndex];
        if (pN->m_PieceFlags & PF_WALK_NOT_VISITED) continue;
        JoinSides(pCur, s, pN, UserIndex);
      }
    }
    // Completion is tested with OP_CLOSE_GROUP alone; carrying or lifting a finished jigsaw does
    // not report it again.
    if (Completed()) OnCompleted(UserIndex);
  }
}

void JigsawLogic::OnCompleted(uint32_t) {
  // Played before the lookups, so a missing series or puzzle record does not silence it.
  if (tMusicManager* pMusic = tSoundManager::GetMusicManager()) pMusic->PlayRandomJingle(true, false);
  tDBPackage& rDB = tDBPackage::Get();
  const tDBSeries* pSeries = rDB.GetSeries(g_JigsawManager.GetCurrentSeriesIndex());
  if (!pSeries) return;
  const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(g_JigsawManager.GetCurrentProgressionIndex(),
                                                m_Square ? tDBPackage::Squares : tDBPackage::Jigsaw);
  if (!pPuzzle) return;
  int32_t Joiners = 0;
  for (int8_t Count : m_UserNumberFittedPieces)
    if (Count > 0) ++Joiners;
  int32_t Users[NUM_USERS] = {};
  int32_t Present = 0;
  JigsawInput::Get()->GetActivelyPlayingUsers(Users, Present);
  // Counts as multiplayer when at least two users have made joins and at least two are playing
  // now.
  if (Joiners > 1 && Present > 1) rDB.GetProgression().CompletedMultiplayerJigsaw(nullptr);
  rDB.GetProgression().PuzzleCompleted(pPuzzle);
}

// Joins every side of the pieces that are not withheld, then aligns them to piece 0. The closing
// UpdatePieces also tests completion, so a full build goes through OnCompleted as user 0.
void JigsawLogic::BuildJigsaw() {
  const int32_t N = GetNumPieces();
  if (N == 0) return;
  for (int32_t i = 0; i < N; ++i) {
    Piece& p = m_pieces[i];
    if (p.m_PieceFlags & PF_MISSING) continue;
    for (int32_t s = 0; s < 4; ++s) {
      // The first piece of a joint sets both bits, so the second one skips it here and the joint
      // is counted once.
      if (p.m_PieceFlags & SideBit(s)) continue;
      p.m_PieceFlags &= static_cast<uint16_t>(~PF_IN_BASKET);
      const uint8_t NIndex = p.m_NeighbourIndex[s];
      if (NIndex == NO_NEIGHBOUR || NIndex >= N) continue;
      Piece& n = m_pieces[NIndex];
      if (!(n.m_PieceFlags & PF_MISSING)) n.m_PieceFlags &= static_cast<uint16_t>(~PF_IN_BASKET);
      p.m_PieceFlags |= SideBit(s);
      n.m_PieceFlags |= SideBit(OppositeSide(s));
      m_NumFittedSides = static_cast<int16_t>(m_NumFittedSides + 2);
      // Completed tests for equality, so a count that ran past the total would never match.
      if (m_NumFittedSides > m_NumFitSides) m_NumFittedSides = m_NumFitSides;
    }
  }
  BuildGroups();
  UpdatePieces(&m_pieces[0], OP_CLOSE_GROUP | OP_CARRY, 0);
}

void JigsawLogic::BuildGroups() {
  const int32_t N = GetNumPieces();
  for (int32_t i = 0; i < N; ++i) m_pieces[i].m_GroupIndex = NO_GROUP;
  int32_t Next = 0;
  // Indices are handed right and down, to pieces the loop has yet to reach. In a fully joined grid
  // piece 0 passes group 0 on to all the others and m_NumGroups ends at 1.
  for (int32_t i = 0; i < N; ++i) {
    Piece& p = m_pieces[i];
    if (p.m_GroupIndex == NO_GROUP) p.m_GroupIndex = static_cast<uint8_t>(Next++);
    if ((p.m_PieceFlags & PF_JOINED_RIGHT) && p.m_NeighbourIndex[1] < N)
      m_pieces[p.m_NeighbourIndex[1]].m_GroupIndex = p.m_GroupIndex;
    if ((p.m_PieceFlags & PF_JOINED_DOWN) && p.m_NeighbourIndex[2] < N)
      m_pieces[p.m_NeighbourIndex[2]].m_GroupIndex = p.m_GroupIndex;
  }
  m_NumGroups = static_cast<uint8_t>(Next);
}

bool JigsawLogic::UnlockAPiece() {
  const int32_t N = GetNumPieces();
  for (int32_t i = 0; i < N; ++i)
    if (m_pieces[i].m_PieceFlags & PF_MISSING) return UnlockPiece(i);
  return false;
}

bool JigsawLogic::UnlockPiece(int32_t Index) {
  if (!m_pieces || Index < 0 || Index >= GetNumPieces()) return false;
  Piece& p = m_pieces[Index];
  // Withheld becomes in the basket; the other flags are kept.
  p.m_PieceFlags = static_cast<uint16_t>((p.m_PieceFlags & ~PF_MISSING) | PF_IN_BASKET);
  QFDebug_Printf("unlocking piece %i\n", Index);
  return true;
}

int32_t JigsawLogic::GetNumBasketPieces() const {
  int32_t Count = 0;
  for (int32_t i = 0; i < GetNumPieces(); ++i)
    if (m_pieces[i].m_PieceFlags & PF_IN_BASKET) ++Count;
  return Count;
}

int32_t JigsawLogic::GetNumMissingPieces() const {
  int32_t Count = 0;
  for (int32_t i = 0; i < GetNumPieces(); ++i)
    if (m_pieces[i].m_PieceFlags & PF_MISSING) ++Count;
  return Count;
}

int32_t JigsawLogic::PercentCompleted() const {
  const int32_t N = GetNumPieces();
  if (N == 0) return 0;
  QFASSERT(m_NumGroups <= N, "more groups than pieces");
  // A single group counts as none, so that a finished jigsaw gives 100. For 35 pieces, 35 groups
  // give 0 and 10 groups give 71.
  const int32_t G = m_NumGroups >= 2 ? m_NumGroups : 0;
  return 100 * (N - G) / N;
}

float JigsawLogic::GetHeighestPoint() const {
  // Starts at one piece's thickness, which is also the answer when there are no pieces.
  float Highest = GetPieceHeight();
  for (int32_t i = 0; i < GetNumPieces(); ++i) {
    const float Top = m_pieces[i].m_vPosition.Z + GetPieceHeight();
    if (Top > Highest) Highest = Top;
  }
  return Highest;
}

bool JigsawLogic::PlayerAssistedInJigsaw(int32_t User) const {
  return User >= 0 && User < NUM_USERS && m_UserNumberFittedPieces[User] > 0;
}

void JigsawLogic::BeginMove(pvector*) {
  const int32_t N = GetNumPieces();
  if (N == 0) return;
  m_Move.m_fTime = 0.0f;
  m_Move.m_fRotationStart = m_pieces[0].m_fRotation;
  m_Move.m_fRotationEnd = 0.0f;
  // The first and last pieces are opposite corners, so their midpoint is the centre of the jigsaw,
  // provided it is assembled.
  m_Move.m_vPosStart = (m_pieces[0].m_vPosition + m_pieces[N - 1].m_vPosition) * 0.5f;
  m_Move.m_vPosEnd = pvector(0.0f, 0.0f, 0.0f);
  m_Move.m_bMoving = true;
}

void JigsawLogic::UpdateMove() {
  if (!m_Move.m_bMoving) return;
  m_Move.m_fTime += g_fInvFrameTime;
  // A second of frame periods summed in floats can fall a hair short of 1.
  if (m_Move.m_fTime >= 1.0f - 1e-5f) {
    m_Move.m_fTime = 1.0f;
    // Only later calls are stopped; this one still goes on to set the final pose.
    m_Move.m_bMoving = false;
  }
  const float e = tUtil::EaseInOut(m_Move.m_fTime);
  const pvector Pos = m_Move.m_vPosStart + (m_Move.m_vPosEnd - m_Move.m_vPosStart) * e;
  const float Rot = m_Move.m_fRotationStart + e * (m_Move.m_fRotationEnd - m_Move.m_fRotationStart);
  SetJisgawPosition(&Pos, Rot);
}

bool JigsawLogic::SetJisgawPosition(const pvector* pvPos, float fRotation) {
  if (!m_pieces || !pvPos) return false;
  const float S = GetPitch();
  // From the jigsaw's centre to that of piece 0, before rotation: (-75, -50) for a 7 x 5 grid at a
  // pitch of 25, the same cell ResetJigsaw gives it.
  pvector Offset(S / 2.0f - S * static_cast<float>(m_Width) / 2.0f, S / 2.0f - S * static_cast<float>(m_Height) / 2.0f,
                 0.0f);
  Offset.RotateByRad(fRotation);
  m_pieces[0].m_vPosition = *pvPos + Offset;
  m_pieces[0].m_fRotation = fRotation;
  // The carry follows joined sides, so pieces not connected to piece 0 stay where they are.
  UpdatePieces(&m_pieces[0], OP_CARRY, 0);
  return true;
}
