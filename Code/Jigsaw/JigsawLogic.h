// One jigsaw: its grid of pieces, the shape of every piece side, the pieces
// still withheld, the sides joined, the groups of joined pieces, the rule that
// joins a dropped piece to a close neighbour, and the completion test.
//
//   JigsawLogic Jig;
//   Jig.GenerateJigsaw(9, 7, 5, 0.25f, 0.01f, 2, false, 14);   // 7 x 5, 14 withheld
//   Jig.UnlockAPiece();                                        // lowest withheld piece to the basket
//   Jig.UpdatePieces(pDropped, JigsawLogic::OP_CLEAR_LIFT | JigsawLogic::OP_JOIN_DROP, User);
//   if (Jig.Completed()) ...
//
// Board units: one piece pitch is 100 x m_PieceSize (25 units); pieces lie in
// the board plane (x, y) with z up; up is towards -y.  Angles are radians.
// Sides are numbered 0 up, 1 right, 2 down, 3 left.  A side's shape code is
// kind x 4 + side: kind 0 is flat, kinds 1 and 2, 3 and 4, ... fit each other.
#pragma once

#include <cstdint>

#include "QFMaths/QFVector.h"
#include "Util/ValueTypes.h"

// Number of piece shapes in each of the renderer's model sets: the cut draws
// the kind of every inner side modulo 2 x (shapes - 1), so at least two.
constexpr int32_t JIGSAW_NUM_PIECE_SHAPES = 6;
static_assert(JIGSAW_NUM_PIECE_SHAPES >= 2, "the cut needs at least one pair of fitting shapes");

// A piece rotation in radians as the engine's angle (4096 units to the turn):
// wrapped into one turn first, 0 for a value that is not finite, so that no
// float reaches an out-of-range integer conversion.
int32_t JigsawAngleToUnits(float fRadians);

struct JigsawHeader {
  static constexpr int32_t NUM_USERS = 4;

  // x scales the piece size and the snap radius, z the piece height.
  qfvector m_MultiplierScale{1.0f, 1.0f, 25.0f, 0.0f};
  uint32_t m_PrivateJigsawState = 0;  // the play state 0..14, through GetState/SetState
  int32_t m_JigsawRotation = 0;
  int16_t m_NumFittedSides = 0;  // joined sides, twice per joint
  int16_t m_NumFitSides = 0;     // sides with a neighbour, twice per inner joint
  int16_t m_Height = 0;
  int16_t m_Width = 0;
  float m_Unused1 = 0.0f;
  bool m_JigsawEnabled = false;
  bool m_Unused2 = false;
  bool m_Unused3 = false;
  bool m_Unused4 = false;
  uint32_t m_Time = 0;  // play time, milliseconds
  float m_PieceSize = 0.0f;
  float m_PieceHeight = 0.0f;
  uint32_t m_PieceSet = 0;  // the level 0..6: the renderer's model set
  int8_t m_UserNumberFittedPieces[NUM_USERS] = {};
  bool m_Changes = false;  // pieces moved or the jigsaw was reset; the renderer clears it
  bool m_Square = false;   // square pieces: every side flat
  uint8_t m_NumMissingPieces = 0;
  uint8_t m_NumGroups = 0;
};

class JigsawLogic : public JigsawHeader {
 public:
  // Piece flag bits.
  static constexpr uint16_t PF_JOINED_UP = 0x001;
  static constexpr uint16_t PF_JOINED_RIGHT = 0x002;
  static constexpr uint16_t PF_JOINED_DOWN = 0x004;
  static constexpr uint16_t PF_JOINED_LEFT = 0x008;
  static constexpr uint16_t PF_IN_BASKET = 0x010;  // unlocked and not yet joined
  static constexpr uint16_t PF_MISSING = 0x020;    // still withheld
  static constexpr uint16_t PF_WALK_NOT_VISITED = 0x040;
  static constexpr uint16_t PF_CHANGED = 0x080;  // the renderer must refresh it
  static constexpr uint16_t PF_WALK_DONE = 0x100;
  static constexpr uint16_t PF_LIFTED = 0x200;  // lifted with a picked group
  static constexpr uint16_t PF_PHYSICS_A = 0x400;
  static constexpr uint16_t PF_PHYSICS_B = 0x800;
  static constexpr uint16_t PF_MOVED = 0x1000;    // moved by the physics this frame
  static constexpr uint16_t PF_HELD_UP = 0x2000;  // held up by the scatter until dropped

  // Operation bits of UpdatePieces.
  static constexpr uint32_t OP_CLOSE_GROUP = 0x01;  // join sides closed inside the group, test completion
  static constexpr uint32_t OP_CARRY = 0x02;        // align the group to the piece
  static constexpr uint32_t OP_CLEAR_LIFT = 0x04;   // clear the lifted mark of the piece's group
  static constexpr uint32_t OP_JOIN_DROP = 0x08;    // try to join a neighbour
  static constexpr uint32_t OP_MARK_LIFT = 0x10;    // mark the group lifted
  static constexpr uint32_t OP_LIFT_HEIGHT = 0x20;  // compute the pick's lift height

  static constexpr uint8_t NO_NEIGHBOUR = 255;
  static constexpr uint8_t NO_GROUP = 255;
  static constexpr int32_t MAX_PIECES = 128;  // pieces of one jigsaw stay below

  struct PieceHeader {
    pvector m_vPosition;
    pvector m_vSpeed;
    float m_fRotation = 0.0f;  // radians in [0, 2 pi]
    uint16_t m_PieceFlags = 0;
    uint8_t m_GroupIndex = NO_GROUP;
    uint8_t m_JigsawIndex = 0;
  };

  struct Piece : PieceHeader {
    static constexpr int32_t MAX_BOXES = 5;
    uint8_t m_NeighbourIndex[4] = {NO_NEIGHBOUR, NO_NEIGHBOUR, NO_NEIGHBOUR, NO_NEIGHBOUR};
    uint8_t m_Models[4] = {};         // shape code per side
    uint8_t m_ModelInstance[4] = {};  // the renderer's instance slot per side
    int32_t m_iNumBoundingBoxes = 0;
    qfvector m_avBoundingBoxesMin[MAX_BOXES] = {};
    qfvector m_avBoundingBoxesMax[MAX_BOXES] = {};
    float m_fRadius = 0.0f;

    // Adds to the rotation and wraps it into [0, 2 pi].
    void Addfrotation(float fAdjustment);
    // The first collision box's height.
    float GetHeight() const { return m_avBoundingBoxesMax[0].Z - m_avBoundingBoxesMin[0].Z; }
  };

  struct tMoveInfo {
    float m_fTime = 0.0f;
    float m_fRotationStart = 0.0f;
    float m_fRotationEnd = 0.0f;
    pvector m_vPosStart;
    pvector m_vPosEnd;
    bool m_bMoving = false;
  };

  constexpr JigsawLogic() = default;
  ~JigsawLogic();
  JigsawLogic(const JigsawLogic&) = delete;
  JigsawLogic& operator=(const JigsawLogic&) = delete;

  bool GenerateJigsaw(int32_t JigsawIndex, int32_t Width, int32_t Height, float PieceSize, float PieceHeight,
                      uint32_t PieceSet, bool bSquarePuzzel, int32_t NumMissingPieces);
  // Lays every piece in its home cell; with bWipeFlags also forgets every
  // join and withholds the missing pieces anew.  Always true.
  bool ResetJigsaw(bool bWipeFlags);
  // Frees the pieces and clears the size, the time and the join counts.
  void Reset();
  uint8_t GetRandomPiece(int32_t Part);
  void UpdatePieces(Piece* pPiece, uint32_t Operation, uint32_t UserIndex);
  void BuildJigsaw();
  void BuildGroups();
  // Unlocks the missing piece with the lowest index into the basket; false
  // when none is missing.
  bool UnlockAPiece();
  bool UnlockPiece(int32_t Index);

  int32_t GetNumPieces() const { return m_Width * m_Height; }
  int32_t GetNumBasketPieces() const;
  int32_t GetNumMissingPieces() const;
  bool Completed() const { return m_NumFittedSides == m_NumFitSides; }
  int32_t PercentCompleted() const;
  float GetPieceSize() const { return 100.0f * m_PieceSize; }
  float GetPieceHeight() const { return 100.0f * m_PieceHeight; }
  float GetHeighestPoint() const;
  bool PlayerAssistedInJigsaw(int32_t User) const;

  // The glide of an assembled jigsaw to the centre (the argument is unused).
  void BeginMove(pvector* pUnused);
  void UpdateMove();
  bool IsMoveComplete() const { return !m_Move.m_bMoving; }
  bool SetJisgawPosition(const pvector* pvPos, float fRotation);

  bool GetScoreSaved() const { return m_Saved; }
  void SetScoreSaved(bool bSaved) { m_Saved = bSaved; }
  uint32_t GetState() const { return m_PrivateJigsawState; }
  void SetState(uint32_t State) { m_PrivateJigsawState = State; }

  Piece* GetPiece(int32_t Index) {
    return m_pieces && Index >= 0 && Index < GetNumPieces() ? &m_pieces[Index] : nullptr;
  }
  const Piece* GetPiece(int32_t Index) const {
    return m_pieces && Index >= 0 && Index < GetNumPieces() ? &m_pieces[Index] : nullptr;
  }
  int32_t GetPieceIndex(const Piece* pPiece) const { return static_cast<int32_t>(pPiece - m_pieces); }
  // Side pitch in board units.
  float GetPitch() const { return 100.0f * m_PieceSize; }
  static uint16_t SideBit(int32_t Side) { return static_cast<uint16_t>(1u << Side); }

  Piece* m_pieces = nullptr;
  bool m_Saved = false;
  bool m_bUsingVideoBitmap = false;
  tMoveInfo m_Move;

 private:
  void JoinSides(Piece* pPiece, int32_t Side, Piece* pNeighbour, uint32_t UserIndex);
  bool IsJoinCandidate(const Piece* pPiece, int32_t Side, const Piece* pNeighbour) const;
  void OnCompleted(uint32_t UserIndex);
};
