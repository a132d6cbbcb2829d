// The globe transition, as far as it is built: no flight runs yet.  A
// leg whose end is the quiz's question screen changes to that screen, as the
// flight does when it lands there (the quiz engine opens every globe screen
// itself, and only the flight brings a quiz back to its questions between
// mini-rounds); every other leg lands as soon as it begins.
//
// The leg to the question screen lands once the main cursor's camera has
// settled on the screen the leg started from (the globe's own entry move):
// the flight takes the camera over for at least that long, and the question
// screen places the camera at once as it gains focus, which it must not do
// while another move is still running.  As with the flight, the transition
// runs until the menu library has changed to the screen it led to, so the
// quiz plays the next question's opening only after that screen has placed
// its camera.
#include "FE/FETransition.h"
#include "Cursor/Cursor.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"

tFETransition g_FETransition;

namespace {

// The quiz engine's tScreenEnum value of the question screen.
constexpr int32_t SCREEN_QUIZ = 5;
constexpr const char* QUESTION_SCREEN = "//MenuLib/Main/quiz_standard";

enum tLeg { LEG_NONE, LEG_WAITING_FOR_CAMERA, LEG_LANDED };
tLeg s_Leg = LEG_NONE;
tMLScreen* s_pLandedOn = nullptr;
tFETransitionObserver* s_pObserver = nullptr;
const tDBEpisode* s_pStartEpisode = nullptr;

void Begin(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2) {
  if (s_pObserver) {
    s_pObserver->Began(From, To, pWindowPath1, pWindowPath2);
    return;
  }
  s_Leg = To == SCREEN_QUIZ ? LEG_WAITING_FOR_CAMERA : LEG_NONE;
  // Lands at once when no camera is moving.
  g_FETransition.Update();
}

}  // namespace

void tFETransition::SetObserverForTest(tFETransitionObserver* pObserver) {
  s_pObserver = pObserver;
  s_Leg = LEG_NONE;
}

void tFETransition::Update() {
  if (s_Leg != LEG_WAITING_FOR_CAMERA) return;
  const tCursor* pCursor = GetUserCursor(0);
  if (pCursor && (pCursor->GetCameraMoveInProgress() || pCursor->GetPendingCameraMove())) return;
  // Screens live for the whole run: the lookup's reference is not kept.
  s_pLandedOn = tMLScreen::Find(QUESTION_SCREEN, false);
  if (!s_pLandedOn) {
    s_Leg = LEG_NONE;  // no screen to land on: the leg ends here
    return;
  }
  s_pLandedOn->DecRef();
  s_Leg = LEG_LANDED;
  tMenuLib::GoTo(s_pLandedOn, 0, false);
}
void tFETransition::BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                                    const tDBEpisode* pStartEpisode, const tDBEpisode*, tSoundEntity*) {
  s_pStartEpisode = pStartEpisode;
  Begin(From, To, pWindowPath1, pWindowPath2);
}
void tFETransition::BeginTransition(int32_t From, int32_t To, const char* pWindowPath1, const char* pWindowPath2,
                                    const tDBEpisode* pStartEpisode, const tDBEpisode* const*, int32_t,
                                    tSoundEntity*) {
  s_pStartEpisode = pStartEpisode;
  Begin(From, To, pWindowPath1, pWindowPath2);
}
bool tFETransition::IsWindowAssetPathSet() { return false; }
const char* tFETransition::GetWindowAssetPath() { return ""; }
void tFETransition::CancelTransition() {
  s_Leg = LEG_NONE;
  s_pStartEpisode = nullptr;
}
const tDBEpisode* tFETransition::GetStartEPisode() { return IsTransitioning() ? s_pStartEpisode : nullptr; }
bool tFETransition::IsTransitioning() {
  if (s_pObserver) return s_pObserver->Transitioning();
  // Landed once the menu library has made the change (or dropped it for
  // another).
  if (s_Leg == LEG_LANDED && tMenuLib::GetGoToScreen() != s_pLandedOn) s_Leg = LEG_NONE;
  return s_Leg != LEG_NONE;
}
bool tFETransition::IsGlobeTransitionInProgress() { return s_pObserver && s_pObserver->GlobeTransitionInProgress(); }
void tFETransition::RestorePreviousCameraHeight() {
  if (s_pObserver) s_pObserver->RestoredCameraHeight();
}
void tFETransition::SetReturnToQuizAssetPath(const char*) {}
