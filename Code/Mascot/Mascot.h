// The frog mascot: a skinned frog model posed by one state graph per
// animation mode, driven by two state machines (its command states and its
// movement animation states) and, for the main mascot, a walking brain.
//
//   tMascot* pFrog = tMascot::GetMascot();          // the main mascot (with its AI)
//   pFrog->LoadAssets();                             // start-up: queues its three packages
//   ...
//   if (pFrog->IsLoaded()) pFrog->SetPosition(tMascot::GetDefaultMascotPosition());
//   pFrog->UpdateAnimation(nullptr);                 // every frame, in this order
//   pFrog->Update();
//
//   tMascot* pTeamFrog = tMascot::CreateMascot();    // a score widget's frog
//   pTeamFrog->Initialise(tMascot::MODE_QUIZ);
//   pTeamFrog->SetMascotColour(tMascot::MASCOT_RED);
//   pTeamFrog->Play(tMascot::QUIZ_ANSWER_RIGHT_STATE, 0);
//   delete pTeamFrog;                                // releases what it holds
//
// A mascot that is not initialised (or whose set-up failed on bad data) is
// inert: its per-frame steps, commands, looks, colour and mode changes do
// nothing, its queries answer false and it has no node.  So any code can
// call the main mascot before its packages are on the disc.
//
// Threads: the main mascot is initialised by its animation package's custom
// loader on the loading thread; the main thread reaches what that set-up
// made only after IsLoaded has answered true (the loaded flag is stored with
// release and read with acquire ordering).  Every other operation belongs to
// the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Audio/MascotSound.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"
#include "Zantic/ZanticMgr.h"

class tMascotAI;
template <typename T>
class tStateMachine;
class tQFAnim;
class tQFAnimTree;
class tQFModel;
class tQFStateGraph;
class tQFWorldNode_List;

class tMascot {
 public:
  enum tAnimationMode : int32_t {
    MODE_CURRENT = -1,  // only as an argument: the current mode
    MODE_GLOBAL = 0,    // the menus
    MODE_ZANTIC = 1,    // the card game
    MODE_TEAMSELECT = 2,
    MODE_QUIZ = 3,  // the score widgets
    MODE_MAX = 4,
  };
  enum tLookDirection : int32_t { LEFT = 0, RIGHT = 1, STRAIGHT = 2 };
  enum tMascotColour : int32_t {
    MASCOT_DEFAULT = 0,
    MASCOT_RED = 1,
    MASCOT_BLUE = 2,
    MASCOT_YELLOW = 3,
    MASCOT_GREEN = 4,
    MASCOT_MAX = 5,
  };
  enum tCommandState : int32_t {
    DO_NOTHING_STATE = 0,
    ZA_GO_FWD_STATE = 1,
    ZA_GO_BACK_STATE = 2,
    ZA_JUMP_CARD_STATE = 3,
    ZA_OFF_CARD_STATE = 4,
    ZA_JUMP_CARD_AND_POINT_STATE = 5,
    ZA_BE_SAD_STATE = 6,
    ZA_BE_SAD_SHORT_STATE = 7,
    ZA_BE_NORMAL_STATE = 8,
    ZA_BE_HAPPY_STATE = 9,
    ZA_BE_NEUTRAL_STATE = 10,
    ZA_RESOLVE_TO_BOX_STATE = 11,
    ZA_ROUND_WIN_STATE = 12,
    ZA_ROUND_LOSE_STATE = 13,
    ZA_ROUND_DRAW_STATE = 14,
    ZA_GAME_OVER_STATE = 15,
    ZA_GAME_CELEBRATION_STATE = 16,
    ZA_YAWN_STATE = 17,
    ZA_START_GAME_JUMP_OFF_STATE = 18,
    ZA_JUMPING_STATE = 19,
    ZA_POINTING_STATE = 20,
    QUIZ_CLICKED_STATE = 21,
    QUIZ_ANSWER_RIGHT_STATE = 22,
    QUIZ_ANSWER_WRONG_STATE = 23,
    QUIZ_SCREEN_OFF_STATE = 24,
    QUIZ_SCREEN_ON_NEUTRAL_STATE = 25,
    QUIZ_SCREEN_ON_ROUND_WIN_STATE = 26,
    QUIZ_SCREEN_ON_GAME_WIN_STATE = 27,
    QUIZ_SCREEN_ON_ROUND_LOSE_STATE = 28,
    QUIZ_SCREEN_ON_GAME_LOSE_STATE = 29,
    QUIZ_YAWN_STATE = 30,
    QUIZ_BE_HAPPY_STATE = 31,
    QUIZ_BE_NORMAL_STATE = 32,
    TEAM_SELECT_IDLE_STATE = 33,
    TEAM_SELECT_HOVER_STATE = 34,
    TEAM_SELECT_MULTI_HOVER_STATE = 35,
    TEAM_SELECT_YAWN_STATE = 36,
    NUM_COMMAND_STATES = 37,
  };

  // The packages' group and base path, and the frog model.
  static constexpr const char* ASSET_GROUP = "//mascot";
  static constexpr const char* BASE_PATH = "home/mascot/mascot";
  static constexpr const char* MODEL_PATH = "//mascot/mascot";
  // The marker of a re-colourable name and the colours' texture suffixes.
  static constexpr const char* COLOUR_MARKER = "!1!";
  static const char* const COLOUR_SUFFIX[MASCOT_MAX];
  // Angles of the integer Euler form: 4,096 units to the turn.
  static constexpr int32_t ANGLE_UNITS = 4096;
  static constexpr float LOOK_STEP = 0.05f;
  static constexpr float ANXIETY_STEP = 0.05f;
  static constexpr float GLANCE_TIMER_MS = 5000.0f;
  static constexpr float ZANTIC_IDLE_VALUE = 0.2f;
  // The low five node flag bits of the frog's world node.
  static constexpr uint32_t NODE_FLAGS = 16;

  // Called with every command and variable the mascot's states hand a graph
  // (Kind "command" or "variable"; Value 0 for commands), before the graph
  // takes it: the tests watch the command states through it.
  typedef void (*tGraphTrace)(const tMascot* pMascot, const char* pKind, const char* pName, float Value);
  static void SetGraphTrace(tGraphTrace pTrace) { s_pGraphTrace = pTrace; }

  // --- Class operations ---
  static tMascot* GetMascot();
  static tMascot* CreateMascot();
  static qfvector GetDefaultMascotPosition();
  // The card game's slot of a deck position (release build's slide).
  static qfvector GetZanticMascotPosition(tZanticMgr::tMascotPosition ePos);
  static int32_t GetSharedRefCount() { return m_iSharedRefCount; }
  static tQFAnimTree* GetSharedAnimTree(tAnimationMode Mode);

  tMascot();
  ~tMascot();
  tMascot(const tMascot&) = delete;
  tMascot& operator=(const tMascot&) = delete;

  // --- Loading and set-up ---
  void LoadAssets();
  bool IsLoaded();
  void Initialise(tAnimationMode Mode);
  // Initialised and usable (not inert).
  bool IsReady() const { return Ready(); }

  // --- Modes ---
  void SetAnimationMode(tAnimationMode Mode);
  tAnimationMode GetAnimationMode() const { return m_CurrentAnimMode; }
  tQFStateGraph* GetStateGraph(tAnimationMode Mode);

  // --- Per frame ---
  void UpdateAnimation(const msmatrix* pMatrix);
  void Update();

  // --- Commands ---
  void Play(tCommandState State, int32_t Parameter);
  void SetCommandState(tCommandState State) { m_CommandState = State; }
  tCommandState GetCommandState() const { return m_CommandState; }
  int32_t GetCommandParameter() const { return m_CommandParameter; }
  void Look(tLookDirection Direction, bool bRandom);

  // --- Queries by the graph's current node ---
  bool IsIdling(tAnimationMode Mode, bool bGameWon);
  bool IsHidden();
  bool IsSad();
  bool CanSwapMascot();
  bool CanTriggerOffCard();

  void SetMascotColour(tMascotColour Colour);
  tMascotColour GetMascotColour() const { return m_Colour; }

  // Development build: one flag.  Release build: the second flag selects
  // the start-menu walk (changed only when enabling with an AI).
  void SetEnableAI(bool bEnable);
#if ORBIAN_RELEASE_BUILD
  void SetEnableAI(bool bEnable, bool bStartMenu);
#endif
  bool GetEnableAI() const { return m_IsAIEnabled; }
  // Stops the AI (the mascot stops where it is) and hides the mascot: for
  // the screens it neither walks nor shows on.
  void StopAIAndHide();
  void SetEnableRender(bool bEnable) { m_IsRenderEnabled = bEnable; }
  bool GetEnableRender() const { return m_IsRenderEnabled; }
  void SetPosition(const qfvector& rPos);
  void Stop();

  // --- Accessors ---
  tMascotAI* GetAI() const { return m_pAI; }
  void SetAI(tMascotAI* pAI);
  tStateMachine<tMascot>* GetStateMachine() const { return m_pFSM_States; }
  tStateMachine<tMascot>* GetAnimStateMachine() const { return m_pFSM_AnimStates; }
  qfvector GetCurrentLocation() const { return m_CurrentLocation; }
  qfvector GetCurrentDirection() const { return m_Direction; }
  float GetRotateAngle() const { return m_RotateAngle; }
  void SetRotateAngle(float Angle) { m_RotateAngle = Angle; }
  tQFWorldNode_List* GetNode() const { return Ready() ? m_pNode : nullptr; }
  tQFModel* GetModel() const { return Ready() ? m_pModel : nullptr; }
  tMascotSound* GetMascotSound() { return &m_MascotSound; }
  float GetZanticIdleControlVarValue() const { return ZANTIC_IDLE_VALUE; }
  int32_t GetFrogIndex() const { return m_FrogIndex; }
  int32_t GetRootIndex(int32_t Which) const { return (Which == 0 || Which == 1) ? m_RootIndex[Which] : -1; }
  tQFDisplayFrame& GetDisplayFrame() { return m_DisplayFrame; }
  float GetCurrentLookDirValue() const { return m_CurrentLookDirValue; }
  float GetTargetLookDirValue() const { return m_TargetLookDirValue; }
  tLookDirection GetPrimaryLookDirection() const { return m_PrimaryLookDirection; }
  float GetNextRandomLookTimer() const { return m_NextRandomLookTimer; }
  tLMFile* GetLoad(int32_t Index) const { return (Index >= 0 && Index < 3) ? m_pLMFiles[Index] : nullptr; }

  void Release();

  // --- Helpers of the states (main thread) ---
  // The current mode's graph and whether its newest state is the node of
  // that name (node identity).
  tQFStateGraph* CurrentGraph() { return Ready() ? GetStateGraph(MODE_CURRENT) : nullptr; }
  bool IsNode(tQFStateGraph* pGraph, const char* pNodeName) const;
  bool IsCurrentNode(const char* pNodeName) { return IsNode(CurrentGraph(), pNodeName); }
  // Sends a command to a graph; a null graph takes nothing.
  void SendCommand(tQFStateGraph* pGraph, const char* pCommand) const;
  void SendCommand(const char* pCommand) { SendCommand(CurrentGraph(), pCommand); }
  // Sets a graph's control variable; a graph without it is reported in the
  // development build and nothing changes.
  void SetVariable(tQFStateGraph* pGraph, const char* pName, float Value) const;
  void SetVariable(const char* pName, float Value) { SetVariable(CurrentGraph(), pName, Value); }
  // A control variable's value and maximum (0 when the graph lacks it).
  float GetVariable(const char* pName);
  float GetVariableMax(const char* pName);

  // The custom loader of the animation package (loading thread).
  static tLMFileResult CustomMascotLoader(tLMCustomLoadParams& rParams);

 private:
  bool Ready() const { return m_bReady.load(std::memory_order_acquire); }
  // The animation set-up from the first animation of the global tree's
  // "idle" group; false (mascot left inert) on unusable data.
  bool InitialiseAnimation(tQFAnim* pAnim);
  void CopyMarkedMaterials();
  // The display frame's position and rotation, and its placing matrix.
  void Place(const qfvector& rPosition, const qfquat& rRotation);
  void Animate(const msmatrix* pMatrix);
  void ApplyMorphTargets();
  void DoLook(tLookDirection Direction, bool bRandom);
  void UpdateLook();
  void UpdateAnxiety();
  void UpdateColourAnimVariable();
  // The graph of a mode: the shared one, or a copy "%s_%d" when the shared
  // asset is referenced three or more times.  Null when it is missing.
  tQFStateGraph* FindModeGraph(tAnimationMode Mode);
  bool DoSetAnimationMode(tAnimationMode Mode);
  void SetUpMode(tAnimationMode Mode);
  void ReleaseMode(int32_t Mode);
  bool QueryNode(tAnimationMode Mode, const char* pNodeName);

 public:
  // Fields in the order of the design.
  tMascotAI* m_pAI;
  int32_t m_RootIndex[2];
  tStateMachine<tMascot>* m_pFSM_AnimStates;
  tStateMachine<tMascot>* m_pFSM_States;
  tQFWorldNode_List* m_pNode;
  tQFModel* m_pModel;
  tQFStateGraph* m_pStateGraph[MODE_MAX];
  tAnimationMode m_CurrentAnimMode;
  tQFDisplayFrame m_DisplayFrame;
  msmatrix** m_ppSubAnimStack;
  int32_t m_nModels;
  int32_t m_nSubAnims;
  qfquat m_vAnimOrientation;
  std::atomic<bool> m_bLoadingComplete;
  qfvector m_CurrentLocation;
  qfvector m_Direction;
  float m_RotateAngle;
  tLMFile* m_pLMFiles[3];
  tCommandState m_CommandState;
  int32_t m_ZanticTestCommand;
  int32_t m_CommandParameter;
  float m_TargetLookDirValue;
  float m_CurrentLookDirValue;
  tLookDirection m_PrimaryLookDirection;
  float m_NextRandomLookTimer;
  float m_CurrentAnxietyValue;
  float m_TargetAnxietyValue;
  int32_t m_AnxietyPercent;
  int32_t m_FrogIndex;
  tMascotColour m_Colour;
  tMascotSound m_MascotSound;
  bool m_IsAIEnabled;
  bool m_IsRenderEnabled;

  // Class-wide data.
  static tMascot* m_pGlobalMascot;
  static int32_t m_iSharedRefCount;
  static tQFAnimTree* m_pAnimTree[MODE_MAX];
  static const qfvector& DefaultMascotPosition();
  static const qfvector& ZanticBottom();
  static const qfvector& ZanticTop();

 private:
  // Set (release ordering) when the set-up succeeded: the mascot is not inert.
  std::atomic<bool> m_bReady;
  // The shared tree of each mode this mascot holds a reference on.
  tQFAnimTree* m_pHeldTree[MODE_MAX];
  // The mode's graph is this frog's own copy.
  bool m_bGraphCopy[MODE_MAX];
  // The model and node are this frog's own (frog 1 on).
  bool m_bOwnModel;
  bool m_bOwnNode;
  // The origin the pose was built under this frame.
  msmatrix m_Origin;
  bool m_bInitialised;
  static tGraphTrace s_pGraphTrace;
};
