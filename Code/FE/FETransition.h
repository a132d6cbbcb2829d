// The front end's camera transition into and out of the globe.  Only what
// the main cursor, the globe and the quiz engine call is declared so far.
#pragma once

#include <cstdint>

class tDBEpisode;
class tSoundEntity;
struct tTelegram;

// What the transition's callers' tests put in its place: while one is set,
// the transition runs no leg of its own, tells it of each leg begun and each
// camera height restored, and answers from it whether it runs.
class tFETransitionObserver {
 public:
  virtual ~tFETransitionObserver() = default;
  virtual void Began(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2) = 0;
  virtual void RestoredCameraHeight() = 0;
  virtual bool Transitioning() = 0;
  virtual bool GlobeTransitionInProgress() = 0;
};

class tFETransition {
 public:
  // Null: the transition runs its own legs.
  static void SetObserverForTest(tFETransitionObserver* pObserver);
  // The longest list of destination episodes.
  static constexpr int32_t MAX_EPISODES = 16;
  // From one screen kind to another (the quiz engine's tScreenEnum values),
  // through two window asset paths (null or empty: none), from a start
  // episode to one destination episode or to a list of them, with a
  // narration entity (null: none) that the transition then owns.
  void BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                       const tDBEpisode* pStartEpisode, const tDBEpisode* pEndEpisode, tSoundEntity* pNarration);
  void BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                       const tDBEpisode* pStartEpisode, const tDBEpisode* const* ppEpisodes, int32_t NumEpisodes,
                       tSoundEntity* pNarration);
  void CancelTransition();
  // The image path the transition holds for the globe's location window
  // (empty when none is set).
  bool IsWindowAssetPathSet();
  const char* GetWindowAssetPath();
  bool IsTransitioning();
  // Where the globe starts the running leg (null: no such episode).
  const tDBEpisode* GetStartEPisode();
  // A transition into or out of the globe runs (the globe then stands
  // still and its scales follow the camera as it moves).
  bool IsGlobeTransitionInProgress();
  void RestorePreviousCameraHeight();
  void SetReturnToQuizAssetPath(const char* pPath);
  // Once, after the start-up loads.
  void Initialise();
  // Advances the globe transition; the main cursor calls it once a frame
  // after its own update.
  void Update();
  // The screen the transition led to has entered: the transition ends there.
  void ScreenEnterAfterTransition();
  // Whether the globe's location window stays open when the globe is released.
  bool GetDoNotRemoveOrbianWindow();
  // A screen hands on menu user 0's released buttons (Msg_ReleasedButtons).
  bool HandleMessage(tTelegram& Msg);
};

extern tFETransition g_FETransition;
