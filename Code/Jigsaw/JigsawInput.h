// Up to four players' pointers and buttons turned into picks, drags and drops
// of jigsaw pieces; its frame function also runs the jigsaw's play flow.
//
//   JigsawInput::Get()->JigsawInputUpdate(Elapse);   // once a frame on the jigsaw screen
#pragma once

#include <cstdint>

#include "Jigsaw/JigsawLogic.h"
#include "Util/ValueTypes.h"

class JigsawInput {
 public:
  static constexpr int32_t NUM_USERS = 4;
  // Presses of the development shortcuts' sequences.
  static constexpr int32_t SHORTCUT_LENGTH = 16;
  static constexpr int32_t NUM_SHORTCUTS = 3;

  struct JigsawUsers {
    pvector m_vOriginalIntersectpoint;  // grab offset at pick-up
    pvector m_vIntersectpoint;          // current grab offset
    float m_OriginalRotation = 0.0f;
    uint32_t m_State = 0;     // held (tQFInput::tAction bits)
    uint32_t m_Pressed = 0;   // newly pressed
    uint32_t m_Released = 0;  // released
    uint32_t m_LastState = 0;
    uint32_t m_OverButton = 0;
    pvector2d m_sdv2dPosition;
    uint32_t m_ui32ButtonState = 0;
    bool m_ChangedSinceInit = false;
    // Ours: the pointer at this user's last drag frame.
    pvector2d m_vLastPointer;
    bool m_bHasLastPointer = false;
  };

  // A piece's scatter record, from the scatter set-up until the pieces settle.
  struct tScatter {
    pvector direction;
    float speed = 0.0f;
    float distance = 0.0f;
    float maxdistance = 0.0f;
    float movedelay = 0.0f;
    float speedtimeup = 0.0f;
    float speedtimedown = 0.0f;
    bool moved = false;
  };

  // One user's pointer as read at the start of a frame: on the board, as a
  // ray in board units (y running the board's way), and the cursor's own
  // button state and screen position.
  struct tPointer {
    bool m_bPresent = false;  // the user has a cursor and an input user
    bool m_bOffScreen = false;
    pvector m_vRayStart;
    pvector m_vRayDir;
    uint32_t m_Buttons = 0;
    pvector2d m_vScreen;
    // Where the ray meets the board plane at height z; false when it runs
    // along the plane.
    bool OnPlane(float z, float& rX, float& rY) const;
  };

  static JigsawInput* Get();

  // Reads every user's pointer from the cursors.
  void ReadPointers();

  bool JigsawInputGetButtons();
  // The button words of the frame from each user's held buttons.
  void UpdateButtons(const uint32_t Held[NUM_USERS]);
  bool IsUserOverFoundAreaButton(int32_t UserIndex);
  bool GetActivelyPlayingUsers(int32_t Users[NUM_USERS], int32_t& rCount);
  bool StorePickPoint(bool bSelect, uint32_t UserIndex);
  bool GetPieceSelectOffset(pvector* pPos, float fRadius, qfvector& rOffsetPoint, uint32_t UserIndex);
  void UpdateSelectedPieces(uint32_t Elapse);
  void ToggleBasketArea();
  void JigsawInputUpdate(uint32_t Elapse);

  // The play state's work for every user, and what follows it.
  void UpdatePlay(uint32_t Elapse);
  // One state's work of a frame.
  void UpdateState(JigsawLogic* pJigsaw, uint32_t Elapse);
  // The scatter of the current jigsaw's loose pieces (state 1).
  void Scatter(JigsawLogic* pJigsaw);
#if ORBIAN_RELEASE_BUILD
  // The scatter over the screen's scatter zone (outer rectangle less the
  // inner one), without the shuffle pass.
  void ScatterIntoZone(JigsawLogic* pJigsaw);
#endif
  void FreeScatter();
  // The development shortcuts: presses of directions matched against three
  // fixed sequences.
  void UpdateShortcuts(uint32_t PressedUnion);
  void ClearShortcuts();
  // The piece under a user's pointer (highest first, the first in the
  // collision list's order on ties); null for none.
  JigsawLogic::Piece* FindHoverPiece(const tPointer& rPointer);
  // Whether a held piece may be dropped where it is.
  bool IsDropAllowed(const JigsawLogic::Piece* pPiece, uint32_t UserIndex);
  // Drops a user's held piece (true) or refuses it (false).
  bool DropPiece(uint32_t UserIndex);
  // The straightening of held pieces with auto-rotate.
  static void Straighten(JigsawLogic::Piece* pPiece, uint32_t Elapse);
  // The swing weight of a grab at fraction q of the group's reach.
  static float SwingWeight(float q);

  JigsawUsers m_Users[NUM_USERS];
  int32_t m_Viewing = 1;
  bool m_DoneBestScoreAnim = false;
  uint32_t m_ShowHideCoverButton = 0x40;

  static float s_fJigsawCursor[2];

  // Ours.
  tPointer m_Pointers[NUM_USERS];
  tScatter* m_pScatter = nullptr;
  int32_t m_ScatterCount = 0;
  uint32_t m_DropAccumulator = 0;
  uint32_t m_PressedUnion = 0;
  int32_t m_ShortcutProgress[NUM_SHORTCUTS] = {};
  bool m_bFinalShown = false;

 private:
  JigsawInput() = default;
};

// The development shortcuts: three sequences of 16 direction presses
// (tQFInput::tAction bits).
extern const uint32_t g_Test[JigsawInput::NUM_SHORTCUTS][JigsawInput::SHORTCUT_LENGTH];
