// Home-location and geo-challenge questions, asked on the quiz's own small
// globe: the 3D control "globecontrol" of the screen "quiz_fake_globe".
//
// A geo-challenge question shows four places (each answer text carries its
// coordinates after a '[', hidden by the font's tag: "Nairobi [-1.29,36.82]")
// and turns the globe to each in turn, 2.5 s apart, highlighting the answer
// it faces; a fifth stored answer, when there is one, is the reason text.  A
// home-location question turns the globe to the place of its tag text
// ("[-2.3,34.8]") and takes only buttons 2 ("no") and 3 ("yes"), judged on
// stored answer 0.
//
// Coordinates are latitude then longitude in degrees, two numbers joined by
// "," right after the first '[', read in the "C" form whatever the process
// locale; a text where either is missing or not finite leaves the location
// as it was.  The globe's control and node are found by path and never held
// by reference: Setup forgets them before it looks, and every turn step
// without a node does nothing, so the answers work without the globe.
// The globe's orientation is shared by all globe questions (one globe per
// screen).  Main thread only.
#pragma once

#include <cstdint>

#include "Quiz/StandardQuestion.h"
#include "Util/ValueTypes.h"

class tMLControl3;
class tMLScreen;
class tQFWorldNode_Base;
struct qfcamera;

class tGlobeQuestion : public tStandardQuestion {
 public:
  static constexpr const char* SCREEN_PATH = "//MenuLib/Main/quiz_fake_globe";
  static constexpr const char* CONTROL_PATH = "//menulib/main/quiz_fake_globe/globecontrol";
  static constexpr const char* DATA_GROUP = "//quiz/geo_challenge/";
  static constexpr const char* CAMERA_ANIMATION = "camera pan_down_03";
  // The globe moves on to the next place after this many milliseconds.
  static constexpr uint32_t MOVE_ON_MS = 2500;
  // A turn's progress per screen update: 40 updates a turn.
  static constexpr float TURN_STEP = 0.025f;
  static constexpr float CAMERA_RETURN_SECONDS = 1.0f;
  static constexpr int32_t YES_BUTTON = 3;
  static constexpr int32_t NO_BUTTON = 2;
  // The second animation state of a home-location turn that has arrived.
  static constexpr int32_t HOME_ARRIVED_STATE = 5;

  struct tLocation {
    float m_Latitude;
    float m_Longitude;
  };

  tGlobeQuestion();
  ~tGlobeQuestion() override;

  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void Release() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  void HighlightCorrectAnswers() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;

  // Advances to the next location (3 wraps to 0) and aims at it.
  void LookAtNext();
  // Aims at a position in radians; Speed is the turn's starting progress.
  void LookAtPos(float Lat, float Long, float Speed);
  // The goal orientation that brings globe point vI in front of the camera.
  void LookAt(const pvector& vI, const qfcamera* pCam);
  // Turns desiredQ about the view axis so that the pole points up on screen.
  static void AlignPoles(pquat& desiredQ, const pvector& vAxis);
  // One step of the turn.
  static void UpdateGlobeRotation();

  // The globe model's node under the control's animation node: the first
  // child whose name begins with "globe" but not "globe_fr"; null without.
  static void GetGlobeNode();
  static void SetGlobeNode(tQFWorldNode_Base* pNode) { m_pGlobeNode = pNode; }
  // The radius of the "globe" model of the data group, when it and the node
  // exist; the current asset group is kept.
  static void GetGlobeData();
  // Reads "lat,long" right after the first '['; false (and nothing stored)
  // when the text has no '[' or either number is missing or not finite.
  static bool ReadCoordinates(const char* pText, tLocation& rLocation);

  // --- Readers ---
  const tLocation& GetLocation(int32_t n) const { return m_Locations[n & 3]; }
  uint8_t GetCurrentLocation() const { return m_CurrentLocation; }
  static tQFWorldNode_Base* GetGlobeNodeValue() { return m_pGlobeNode; }
  static float GetGlobeRadius() { return m_fGlobeRadius; }
  static const pquat& GetCurrentQ() { return m_CurrentQ; }
  static const pquat& GetDesiredQ() { return m_DesiredQ; }
  static float GetTurnTime() { return m_fTime; }
  static bool GetDestinationReached() { return m_DestinationReached; }

  // Test hook: every static back to its start-up value.
  static void ResetStatics();
  // Test hook: the turn as given (start, now, goal, progress).
  static void SetTurn(const pquat& TempQ, const pquat& CurrentQ, const pquat& DesiredQ, float fTime);

 private:
  bool IsHomeLocation() const { return GetQuestionType() == tDBQuestion::QUESTIONTYPE_HOMELOCATION; }
  // The screen's animation state becomes State; the engine's current
  // question screen is refreshed and the animation waits for its update.
  void SetGlobeScreenAnimation(int32_t State);
  static void RefreshQuestionScreen();

  tLocation m_Locations[NUM_ANSWER_SLOTS];
  // When the globe last moved on (milliseconds of QFSys_GetTime).
  uint32_t m_Timer;
  uint8_t m_CurrentLocation;
  tMLScreen* m_pScreen;

  static tMLControl3* m_pGlobeCtrl;
  static tQFWorldNode_Base* m_pGlobeNode;
  static float m_fGlobeRadius;
  static pquat m_OriginalQuat;
  static pquat m_CurrentQ;
  static pquat m_TempQ;
  static pquat m_DesiredQ;
  static pvector m_vPosition;
  static float m_fTime;
  static bool m_DestinationReached;
};
