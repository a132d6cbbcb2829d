// The front end's camera transition between the globe and the "window"
// screens: from a pin on the globe the camera flies into a window on the
// globe's surface that becomes the episode's video, a quiz question or a
// puzzle, and back out of such a window onto the globe, where the globe may
// turn to the next places and the camera fly into the next window.
//
//   g_FETransition.Initialise();                                   // start-up, once
//   g_FETransition.BeginTransition(SCREEN_GLOBE, SCREEN_EPISODE, nullptr, "", nullptr, pEpisode, pNarration);
//   g_FETransition.Update();                                       // the main cursor, once a frame
//
// One global object whose construction claims nothing: its state machine is
// claimed in Initialise; before that IsTransitioning answers false and
// Update does nothing.  Main thread only.
#pragma once

#include <cstdint>

#include "Messaging/MessageEntity.h"
#include "Messaging/StateMachine.h"
#include "Util/ValueTypes.h"

class tDBEpisode;
class tSoundEntity;
struct tQF2DBox;

// What the transition's callers' tests put in its place: while one is set,
// the transition runs no leg of its own, tells it of each leg begun, each
// camera height restored, each message and each screen entered after a leg,
// and answers from it whether it runs and keeps the location window.
class tFETransitionObserver {
 public:
  virtual ~tFETransitionObserver() = default;
  virtual void Began(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2) = 0;
  virtual void RestoredCameraHeight() = 0;
  virtual bool Transitioning() = 0;
  virtual bool GlobeTransitionInProgress() = 0;
  virtual void Received(int32_t Msg) = 0;
  virtual void ScreenEntered() = 0;
  virtual bool KeepsLocationWindow() = 0;
};

class tFETransition : public tMessageEntity {
 public:
  // The screen kinds a camera transition runs between (the quiz engine's
  // too).
  enum tScreenEnum : int32_t {
    SCREEN_NONE = 0,
    SCREEN_GLOBE = 1,
    SCREEN_QUIZ_GLOBE = 2,
    SCREEN_EPISODE = 3,
    SCREEN_HOME = 4,
    SCREEN_QUIZ = 5,
    SCREEN_SLIDER = 6,
    SCREEN_JIGSAW = 7
  };
  static bool IsGlobeScreen(int32_t Screen) { return Screen == SCREEN_GLOBE || Screen == SCREEN_QUIZ_GLOBE; }

  // The longest list of destination episodes.
  static constexpr int32_t MAX_EPISODES = 8;
  static constexpr int32_t ASSET_PATH_SIZE = 128;
  static constexpr float MOVE_SECONDS = 2.0f;
  static constexpr float MOVE_FOV = 0.644272f;
  // How far above the window's centre the camera aims, in window heights.
  static constexpr float WINDOW_LIFT = 0.35f;

  // The window a leg flies into or out of.
  struct tWindowInfo {
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    pvector m_vUp;
    pvector m_vRight;
    pvector m_vWindowPos;
    float m_fClosestDist = 0.0f;  // camera distance at which the window fills the view
    const tDBEpisode* m_pEpisode = nullptr;  // the single destination episode
    uint32_t m_TimeViewedMS = 0;
    bool m_bGlobeTransitionBegun = false;
    bool m_bNeedToRemoveGlobeLocationScreen = false;
  };
  // The way in, kept for the way out.
  struct tOrbianWindowInfo {
    pvector m_vCamDir;
    pvector m_vPos;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fWindowCamDist = 0.0f;
    float m_fCursorCameraHeight = 0.0f;
  };

  tFETransition();
  ~tFETransition() override;

  // Null: the transition runs its own legs.
  static void SetObserverForTest(tFETransitionObserver* pObserver);
  static tFETransitionObserver* GetObserverForTest();
  // Where the globe's window stands once centred, in place of the globe's
  // answer (null: the globe's).
  typedef bool (*tWindowPosFn)(pvector* pvPos, float* pWidth, float* pHeight);
  static void SetWindowPosSourceForTest(tWindowPosFn pFn);

  // From one screen kind to another, through two window asset paths (null:
  // none; each cut at 127 bytes, reported), from a start episode to one
  // destination episode or to a list of them (at most MAX_EPISODES kept,
  // reported; a negative count is 0), with a narration entity (null: none).
  void BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                       const tDBEpisode* pStartEpisode, const tDBEpisode* pEndEpisode, tSoundEntity* pNarration);
  void BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                       const tDBEpisode* pStartEpisode, const tDBEpisode* const* ppEpisodes, int32_t NumEpisodes,
                       tSoundEntity* pNarration);
  // Back to idle from any state.
  void CancelTransition();
  bool IsWindowAssetPathSet();
  const char* GetWindowAssetPath();
  const char* GetReturnToQuizAssetPath() const { return m_ReturnToQuizAssetPath; }
  bool IsTransitioning();
  const tDBEpisode* GetStartEPisode();
  const tDBEpisode* const* GetEpisodePointers(int32_t* pCount) const;
  tSoundEntity* GetNarrationEntity() const { return m_pNarrationEntity; }
  const tWindowInfo& GetWindowInfo() const { return m_ShowImageInfo; }
  const tOrbianWindowInfo* GetPrevWindowInfo() const { return m_bPrevWindowInfoSet ? &m_PrevWindowInfo : nullptr; }
  int32_t GetCurrentDest() const { return m_CurrentDest; }
  int32_t GetNextDest() const { return m_NextDest; }
  // The current state's description (empty before Initialise).
  const char* GetStateDescription() const;
  // A transition into or out of the globe runs.
  bool IsGlobeTransitionInProgress();
  bool MovingTowardsWindow() const { return !IsGlobeScreen(m_CurrentDest); }
  // Cursor 0's camera height back to the way-in record's (filled from the
  // globe screen's defaults when none is kept; unchanged when there are
  // none).
  void RestorePreviousCameraHeight(bool bQuizGlobe);
  void SetReturnToQuizAssetPath(const char* pPath);
  // Once, at start-up.
  void Initialise();
  // Runs the current state; the main cursor calls it once a frame.
  void Update();
  // The screen the transition led to has entered: the location screen goes
  // when the leg asked for it.
  void ScreenEnterAfterTransition();
  // Whether the globe's location window stays open when the globe is released.
  bool GetDoNotRemoveOrbianWindow();
  bool HandleMessage(tTelegram& Msg) override;
  void ResetAfterTransition();
  void GotoEpisodeScreenToViewVideo();

  // The window's video box for a projected window of fProjW × fProjH (screen
  // fractions) at eased progress t.
  static void CalcVideoBox(tQF2DBox* pBox, float fProjW, float fProjH, float t, bool bTowardsWindow,
                           bool bWideScreen);

  // The states' work (each state calls its owner's).
  void EnterIdle();
  void EnterPreMove();
  void ExecutePreMove();
  void EnterMoveToWindow();
  void StepMoveToWindow();
  void ExecuteGlobeRotate();

 private:
  // The state machine claimed (once), idle.
  void ClaimStateMachine();
  void BeginGlobeToWindowTransition(bool bTowardsWindow, int32_t CurrentScreen);
  bool TakeWindowTowards(pvector* pvPos, float* pfWidth, float* pfHeight, const pvector& vDir);
  void ReturnCameraToGlobeScreen(int32_t CurrentScreen);
  void EndLeg();
  void ChangeScreen(const char* pPath, int32_t Param);

  tStateMachine<tFETransition>* m_pStateMachine = nullptr;
  int32_t m_CurrentDest = SCREEN_NONE;
  int32_t m_NextDest = SCREEN_NONE;
  const tDBEpisode* m_pStartEpisode = nullptr;
  const tDBEpisode* m_pEpisodes[MAX_EPISODES] = {};
  int32_t m_NumEpisodes = 0;
  char m_WindowAssetPath[ASSET_PATH_SIZE] = "";
  char m_WindowAssetPath2[ASSET_PATH_SIZE] = "";
  char m_ReturnToQuizAssetPath[ASSET_PATH_SIZE] = "";
  bool m_bWindowAssetPathSet = false;
  bool m_bGlobeTransition = false;
  tWindowInfo m_ShowImageInfo;
  tOrbianWindowInfo m_PrevWindowInfo;
  bool m_bPrevWindowInfoSet = false;
  tSoundEntity* m_pNarrationEntity = nullptr;
  tSoundEntity* m_pNarrationDuplicate = nullptr;  // part of the record, never used
};

extern tFETransition g_FETransition;
