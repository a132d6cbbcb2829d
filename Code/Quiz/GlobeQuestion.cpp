/*
 * Turns a globe shared by all instances towards the places of a question and judges the answers to
 * it. Setup reads the locations and takes the node's present orientation as the starting point.
 * PlayAnimation and the timer in RunLogic call LookAtNext, which sets a goal quaternion through
 * LookAtPos and LookAt. Event 127 in TriggerQuestionAnim then moves the node one step at a time,
 * and UpdateWhileAnimating marks the place on the screen once the goal is reported as reached.
 */
#include "Quiz/GlobeQuestion.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "Audio/QuizSound.h"
#include "Globe/GlobeUtils.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Util/Util.h"

tMLControl3* tGlobeQuestion::m_pGlobeCtrl = nullptr;
tQFWorldNode_Base* tGlobeQuestion::m_pGlobeNode = nullptr;
// Stays at 1 until GetGlobeData finds a model with a usable extent.
float tGlobeQuestion::m_fGlobeRadius = 1.0f;
pquat tGlobeQuestion::m_OriginalQuat(1.0f, 0.0f, 0.0f, 0.0f);
pquat tGlobeQuestion::m_CurrentQ(1.0f, 0.0f, 0.0f, 0.0f);
// The orientation at the start of the turn. It stays fixed while m_CurrentQ moves from it to
// m_DesiredQ.
pquat tGlobeQuestion::m_TempQ(1.0f, 0.0f, 0.0f, 0.0f);
pquat tGlobeQuestion::m_DesiredQ(1.0f, 0.0f, 0.0f, 0.0f);
pvector tGlobeQuestion::m_vPosition(0.0f, 0.0f, 0.0f);
float tGlobeQuestion::m_fTime = 0.0f;
bool tGlobeQuestion::m_DestinationReached = false;

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;

constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
// A component of the turn counts as arrived within this much of the goal's
// magnitude.
constexpr float ARRIVAL_EPSILON = 0.001f;

// One number as "%f" reads it: blanks, an optional sign, then the number.
const char* ReadNumber(const char* p, float& rValue) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  // from_chars takes no leading plus, so it is skipped here. In "+-5" the plus is left in place,
  // so the read fails instead of giving -5.
  if (*p == '+' && p[1] != '-') ++p;
  // Reading stops at the first character that is not part of the number: "-1.29,36.82]" gives
  // -1.29 and a pointer to the comma. A number too large for a float is an error and returns null.
  const std::from_chars_result Result = std::from_chars(p, p + std::strlen(p), rValue);
  return Result.ec == std::errc() ? Result.ptr : nullptr;
}

// The text of stored answer n, or null for an answer the question lacks.
const char* StoredAnswerText(const tDBQuestion* pQuestion, int32_t n) {
  if (!pQuestion || n < 0 || n >= pQuestion->GetNumAnswers()) return nullptr;
  const tDBQuestion::tAnswer* pAnswer = pQuestion->GetAnswer(n);
  return pAnswer ? pAnswer->GetAnswerText() : nullptr;
}

}  // namespace

// The counter is an unsigned byte, so the first increment in LookAtNext takes 255 to 0 and the
// tour starts at the first location.
tGlobeQuestion::tGlobeQuestion() : m_Timer(0), m_CurrentLocation(255), m_pScreen(nullptr) {
  for (tLocation& rLocation : m_Locations) rLocation = {0.0f, 0.0f};
  m_AnimComplete = false;
  m_UpdatedAnim = false;
}

// The qualified name states that this class's own Release runs; virtual dispatch in a destructor
// goes no further down than this class.
tGlobeQuestion::~tGlobeQuestion() { tGlobeQuestion::Release(); }

bool tGlobeQuestion::ReadCoordinates(const char* pText, tLocation& rLocation) {
  if (!pText) return false;
  const char* pOpen = std::strchr(pText, '[');
  if (!pOpen) return false;
  float Latitude = 0.0f;
  float Longitude = 0.0f;
  const char* p = ReadNumber(pOpen + 1, Latitude);
  // The comma must follow the latitude directly: "[-1.29 ,36.82]" is refused, while blanks after
  // the comma are accepted.
  if (!p || *p != ',') return false;
  if (!ReadNumber(p + 1, Longitude)) return false;
  // from_chars also reads "inf" and "nan" as valid numbers, which would spoil every later vector
  // and quaternion.
  if (!std::isfinite(Latitude) || !std::isfinite(Longitude)) return false;
  rLocation = {Latitude, Longitude};
  return true;
}

void tGlobeQuestion::LoadData() {
  tStandardQuestion::LoadData();
  if (!m_pAnswerIndex) return;
  // For the four places, slot n must hold stored answer n, because Setup fills m_Locations in
  // stored order and the arrival state is looked up by location number.
  const int32_t Fixed = IsHomeLocation() ? 2 : NUM_ANSWER_SLOTS;
  for (int32_t Slot = 0; Slot < Fixed; ++Slot) m_pAnswerIndex[Slot] = static_cast<uint32_t>(Slot);
}

void tGlobeQuestion::Setup() {
  tStandardQuestion::Setup();
  if (IsHomeLocation()) {
    tQS::SetAnswerString(YES_BUTTON, MainText("question_yes"));
    tQS::SetAnswerString(NO_BUTTON, MainText("question_no"));
    const char* pText = m_pQuestion ? m_pQuestion->GetQuestionText() : nullptr;
    tQS::SetQuestionString(pText ? pText : "");
    // A home-location question whose tag text cannot be read aims at latitude 0, longitude 0.
    tLocation Home = {0.0f, 0.0f};
    ReadCoordinates(m_pQuestion ? m_pQuestion->GetTagString() : nullptr, Home);
    // All four entries are the same place, so LookAtNext can keep cycling without the globe
    // leaving home.
    for (tLocation& rLocation : m_Locations) rLocation = Home;
    const char* pReason = StoredAnswerText(m_pQuestion, 0);
    tQS::SetReasonString(pReason ? pReason : "");
  } else {
    for (int32_t i = 0; i < NUM_ANSWER_SLOTS; ++i) ReadCoordinates(StoredAnswerText(m_pQuestion, i), m_Locations[i]);
    // The fifth stored answer carries the explanation; without it there is
    // no reason to show.
    const char* pReason = StoredAnswerText(m_pQuestion, NUM_ANSWER_SLOTS);
    tQS::SetReasonString(pReason ? pReason : "");
  }

  if (!m_pScreen) {
    m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
    QFASSERT(m_pScreen, "quiz fake globe screen not found");
    // Only whether it exists is kept: the screen set owns it.
    if (m_pScreen) m_pScreen->DecRef();
  }

  // A screen set made again since the last question has new controls: the
  // cached ones are found afresh.
  m_pGlobeCtrl = nullptr;
  m_pGlobeNode = nullptr;
  GetGlobeNode();
  if (m_pGlobeNode) {
    // A copy, so the node itself keeps its scale. The axes are the columns of the matrix, and they
    // need unit length for the quaternion to describe a pure rotation.
    msmatrix Rotation = *m_pGlobeNode->GetLocator().GetMatrix();
    // The node's scale is taken out of its three axes.
    for (int32_t Col = 0; Col < 3; ++Col) {
      pvector vAxis(Rotation.m44[0][Col], Rotation.m44[1][Col], Rotation.m44[2][Col]);
      vAxis.Normalise();
      Rotation.m44[0][Col] = vAxis.X;
      Rotation.m44[1][Col] = vAxis.Y;
      Rotation.m44[2][Col] = vAxis.Z;
    }
    QFQuat_CreateQuat(&Rotation, &m_OriginalQuat);
    // Start, present and goal are equal, so a step taken before the first LookAtNext leaves the
    // globe as it stands.
    m_CurrentQ = m_OriginalQuat;
    m_TempQ = m_OriginalQuat;
    m_DesiredQ = m_OriginalQuat;
    GetGlobeData();
  }
}

void tGlobeQuestion::GetGlobeNode() {
  if (!m_pGlobeCtrl) {
    tMLBaseControl* pCtrl = tMLBaseControl::Find(CONTROL_PATH, false);
    if (pCtrl) pCtrl->DecRef();
    m_pGlobeCtrl = tMLControl3::Cast(pCtrl);
  }
  // The control is cached but the node is searched for on every call, so a child that has gone is
  // not used again.
  m_pGlobeNode = nullptr;
  tQFWorldNode_List* pAnimNode = m_pGlobeCtrl ? m_pGlobeCtrl->GetAnimNode() : nullptr;
  if (!pAnimNode) return;
  for (tQFWorldNode_Base* pChild = pAnimNode->GetFirst(); pChild; pChild = pAnimNode->GetNext()) {
    const char* pName = pChild->GetName();
    if (strncasecmp(pName, "globe", 5) == 0 && strncasecmp(pName, "globe_fr", 8) != 0) {
      m_pGlobeNode = pChild;
      return;
    }
  }
}

void tGlobeQuestion::GetGlobeData() {
  tQFAssetGroupKeeper Keep;
  if (!tQFAssetPool::SetGroup("//") || !tQFAssetPool::SetGroup(DATA_GROUP)) return;
  tQFModel* pModel = tQFModel::Find("globe");
  if (pModel) pModel->DecRef();
  if (!pModel || !m_pGlobeNode) return;
  const tQFModel::tBounds* pBounds = pModel->GetBound();
  if (!pBounds) return;
  // Half the box's width in X: a box from -2 to 2 gives a radius of 2.
  const float Radius = (pBounds->GetBoxMax().X - pBounds->GetBoxMin().X) * 0.5f;
  // A model without extent would aim at the centre: the radius stays.
  if (std::isfinite(Radius) && Radius > 0.0f) m_fGlobeRadius = Radius;
}

void tGlobeQuestion::RefreshQuestionScreen() {
  if (tMLScreen* pScreen = tQuizEngine::Instance()->GetCurrentQuestionScreen()) pScreen->AddUpdate(2);
}

void tGlobeQuestion::LookAtNext() {
  ++m_CurrentLocation;
  // Covers the step past the last location: 3 becomes 4 and then 0.
  if (m_CurrentLocation > 3) m_CurrentLocation = 0;
  const tLocation& rLocation = m_Locations[m_CurrentLocation];
  // Locations are kept in degrees and LookAtPos takes radians: a longitude of 36.82 becomes about
  // 0.643. Starting at progress 0 gives a full turn.
  LookAtPos(rLocation.m_Latitude * DEGREES_TO_RADIANS, rLocation.m_Longitude * DEGREES_TO_RADIANS, 0.0f);
  if (tMLScreen* pScreen = tMLScreen::Find(m_CurrentScreen, false)) {
    pScreen->AddUpdate(2);
    pScreen->DecRef();
  }
}

void tGlobeQuestion::LookAtPos(float Lat, float Long, float Speed) {
  GetGlobeNode();
  if (m_pGlobeNode) {
    const msmatrix* pWorld = m_pGlobeNode->GetWorldMatrix();
    // The fourth column holds the node's world translation. X is stored negated, and LookAt
    // subtracts this position from the camera's.
    if (pWorld) m_vPosition = pvector(-pWorld->m44[0][3], pWorld->m44[1][3], pWorld->m44[2][3]);
  }
  pvector vI;
  // Longitude comes first here, the reverse of the order in LookAtPos.
  tGlobeUtils::ConvertLonLatToGlobePos(Long, Lat, m_fGlobeRadius, vI);
  m_fTime = Speed;
  m_DestinationReached = false;
  // Clears the mark of the place just left. UpdateWhileAnimating sets the next one when
  // m_DestinationReached turns true again.
  tQS::SetAnimationStateTwo(0, false);
  RefreshQuestionScreen();
  LookAt(vI, tMenuLib::Get()->GetCamera());
}

void tGlobeQuestion::LookAt(const pvector& vI, const qfcamera* pCam) {
  // Without a camera the previous start and goal stay in force.
  if (!pCam) return;
  // Points from the globe to the camera; AlignPoles needs it at unit length.
  pvector vDir = pvector(pCam->Location) - m_vPosition;
  vDir.Normalise();
  m_DesiredQ = pvector::GetRotation(vI, vDir);
  // The turn starts from the orientation now on show, so a goal that changes in mid-turn causes no
  // jump.
  m_TempQ = m_CurrentQ;
  AlignPoles(m_DesiredQ, vDir);
}

void tGlobeQuestion::AlignPoles(pquat& desiredQ, const pvector& vAxis) {
  const pvector vFwd = vAxis;
  // Builds a screen-up direction at right angles to the view. vAxis must not be parallel to the Y
  // axis, or this cross product has no length.
  pvector vRight = pvector(0.0f, -1.0f, 0.0f) ^ vFwd;
  vRight.Normalise();
  pvector vUp = vFwd ^ vRight;
  vUp.Normalise();
  pvector vPole(0.0f, 0.0f, -1.0f);
  vPole.Rotate(desiredQ);
  // Removes the part of the pole that lies along the view, leaving it in the same plane as vUp.
  // The correction is then a turn about the view axis, which keeps the chosen place facing the
  // camera.
  vPole -= vFwd * (vFwd * vPole);
  const pquat Correction = pvector::GetRotation(vPole, vUp);
  desiredQ = Correction * desiredQ;
}

void tGlobeQuestion::UpdateGlobeRotation() {
  if (!m_pGlobeNode) return;
  // The arrival test compares magnitudes on one side only, as the turn has
  // always done: it may report arrival before the turn has ended.
  if (std::fabs(m_CurrentQ.X) - std::fabs(m_DesiredQ.X) < ARRIVAL_EPSILON &&
      std::fabs(m_CurrentQ.Y) - std::fabs(m_DesiredQ.Y) < ARRIVAL_EPSILON &&
      std::fabs(m_CurrentQ.Z) - std::fabs(m_DesiredQ.Z) < ARRIVAL_EPSILON)
    m_DestinationReached = true;
  // Interpolates from the fixed start, not from the previous result, so the eased progress alone
  // decides the orientation.
  QFQuat_Interpolate(&m_TempQ, &m_DesiredQ, tUtil::EaseInOut(m_fTime), &m_CurrentQ);
  m_fTime += TURN_STEP;
  // Keeps the progress within 0 to 1. Once it is 1, later steps write the goal again.
  if (m_fTime > 1.0f) m_fTime = 1.0f;

  tQFLocator& rLocator = m_pGlobeNode->GetLocator();
  // Copied by value, because SetMatrix below replaces the matrix and the old translation is still
  // needed.
  const msmatrix Old = *rLocator.GetMatrix();
  const qfvector* pScale = rLocator.GetScale();
  const float Scale[3] = {pScale ? pScale->X : 1.0f, pScale ? pScale->Y : 1.0f, pScale ? pScale->Z : 1.0f};
  msmatrix M = Old;
  QFQuat_CreateMatrix(&m_CurrentQ, &M);
  for (int32_t Row = 0; Row < 3; ++Row) {
    // Puts back, column by column, the scale that a pure rotation lacks; without it the globe
    // would change size on its first step.
    for (int32_t Col = 0; Col < 3; ++Col) M.m44[Row][Col] *= Scale[Col];
    M.m44[Row][3] = Old.m44[Row][3];
  }
  rLocator.SetMatrix(&M, 0);
  m_pGlobeNode->SetDirty();
}

void tGlobeQuestion::SetTurn(const pquat& TempQ, const pquat& CurrentQ, const pquat& DesiredQ, float fTime) {
  m_TempQ = TempQ;
  m_CurrentQ = CurrentQ;
  m_DesiredQ = DesiredQ;
  m_fTime = fTime;
  m_DestinationReached = false;
}

void tGlobeQuestion::ResetStatics() {
  const pquat Identity(1.0f, 0.0f, 0.0f, 0.0f);
  m_pGlobeCtrl = nullptr;
  m_pGlobeNode = nullptr;
  m_fGlobeRadius = 1.0f;
  m_OriginalQuat = Identity;
  m_vPosition = pvector(0.0f, 0.0f, 0.0f);
  SetTurn(Identity, Identity, Identity, 0.0f);
}

void tGlobeQuestion::RunLogic() {
  tStandardQuestion::RunLogic();
  const uint32_t Now = QFSys_GetTime();
  // The unsigned difference stays right when the millisecond clock wraps round to 0.
  if (Now - m_Timer > MOVE_ON_MS) {
    m_Timer = Now;
    LookAtNext();
  }
}

void tGlobeQuestion::SetGlobeScreenAnimation(int32_t State) {
  tQS::SetAnimationState(State, false);
  RefreshQuestionScreen();
  // Both flags are cleared so that an end event belonging to the previous state cannot complete
  // this one.
  m_AnimComplete = false;
  m_UpdatedAnim = false;
}

void tGlobeQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  tQuizEngine* pEngine = tQuizEngine::Instance();
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
      pEngine->PlayCameraAnimation(CAMERA_ANIMATION);
      m_HasCameraStarted = true;
      SetGlobeScreenAnimation(1);
      break;
    case QA_TYPE_MAIN_OFF:
      pEngine->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      tQS::SetAnimationStateTwo(0, false);
      SetGlobeScreenAnimation(8);
      break;
    case QA_TYPE_INTER_ON:
      LookAtNext();
      // Restarting the clock here gives the first place its full 2500 ms before RunLogic moves on.
      m_Timer = QFSys_GetTime();
      SetGlobeScreenAnimation(2);
      break;
    case QA_TYPE_INTER_OFF:
      SetGlobeScreenAnimation(4);
      break;
    case QA_TYPE_IDLE_PLAY:
      // Home location shows only "no" and "yes".
      pEngine->ShowAnswerAndQuesiton(!IsHomeLocation(), true);
      break;
    default:
      break;
  }
}

bool tGlobeQuestion::UpdateWhileAnimating() {
  if (m_DestinationReached && (m_CurrentAnimation == QA_TYPE_IDLE_PLAY || m_CurrentAnimation == QA_TYPE_INTER_ON)) {
    if (IsHomeLocation()) {
      tQS::SetAnimationStateTwo(HOME_ARRIVED_STATE, false);
    } else if (m_pAnswerIndex && m_CurrentLocation < NUM_ANSWER_SLOTS) {
      // States count from 1, since 0 means no mark: location 2 with stored index 2 shows state 3.
      tQS::SetAnimationStateTwo(static_cast<int32_t>(m_pAnswerIndex[m_CurrentLocation]) + 1, false);
    }
    if (tMLScreen* pScreen = tMLScreen::Find(m_CurrentScreen, false)) {
      pScreen->AddUpdate(2);
      pScreen->DecRef();
    }
  }
  // Set only after PlayAnimation has been followed by an update; until then TriggerQuestionAnim
  // ignores end events.
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    // The opening chains into the inter animation, and that into idle play. The update that makes
    // each change reports false.
    case QA_TYPE_MAIN_ON:
      if (!m_AnimComplete) return true;
      PlayAnimation(QA_TYPE_INTER_ON);
      return false;
    case QA_TYPE_INTER_ON:
      if (!m_AnimComplete) return true;
      PlayAnimation(QA_TYPE_IDLE_PLAY);
      return false;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      return !m_AnimComplete;
    default:
      return false;
  }
}

void tGlobeQuestion::TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t) {
  if (EventID == -1) {
    if (!m_UpdatedAnim) return;
    // The inter animations complete only on the control whose select
    // parameter is 1.
    const bool bInter = m_CurrentAnimation == QA_TYPE_INTER_ON || m_CurrentAnimation == QA_TYPE_INTER_OFF;
    if (!bInter || SelectParam == 1) m_AnimComplete = true;
  } else if (EventID == 127 && m_CurrentAnimation != QA_TYPE_MAIN_ON) {
    // The node is looked up again before each step, and without one UpdateGlobeRotation returns at
    // once.
    GetGlobeNode();
    UpdateGlobeRotation();
  }
}

void tGlobeQuestion::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (!IsHomeLocation()) {
    tStandardQuestion::SelectAnswer(AnswerNum, TeamIndex);
    return;
  }
  if (!IsTeam(TeamIndex) || AnswerNum < 1 || AnswerNum > NUM_ANSWER_SLOTS) return;
  // The sound plays for all four buttons and also for a team that has already answered; only what
  // follows is limited to yes and no.
  tQuizEngine::Instance()->GetQuizSound()->PlaySelectedAnswer(AnswerNum, TeamIndex, false);
  if (AnswerNum != YES_BUTTON && AnswerNum != NO_BUTTON) return;
  if (!m_TeamComplete[TeamIndex]) {
    const bool bCorrect = IsStoredAnswerCorrect(0);
    // Stored answer 0 says whether "yes" is right. If it is correct, button 3 scores and button 2
    // does not; if it is wrong, the reverse holds.
    m_AnsweredCorrect[TeamIndex] = (bCorrect && AnswerNum == YES_BUTTON) || (!bCorrect && AnswerNum == NO_BUTTON);
    m_ChosenAnswerIndex[TeamIndex] =
        m_pAnswerIndex ? static_cast<int32_t>(m_pAnswerIndex[AnswerNum - 1]) : AnswerNum - 1;
    m_ChosenAnswerNum[TeamIndex] = AnswerNum;
    SetTeamComplete(TeamIndex);
  }
  CheckQuestionComplete();
}

void tGlobeQuestion::HighlightCorrectAnswers() {
  if (!IsHomeLocation()) {
    tStandardQuestion::HighlightCorrectAnswers();
    return;
  }
  tQS::SetAnswerHighlighted(IsStoredAnswerCorrect(0) ? YES_BUTTON : NO_BUTTON, false, tQS::tHighLight_Correct);
}

void tGlobeQuestion::Release() {
  tStandardQuestion::Release();
  // The controls may go with their screen set before the next question.
  m_pGlobeCtrl = nullptr;
  m_pGlobeNode = nullptr;
}
