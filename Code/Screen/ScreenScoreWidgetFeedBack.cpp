// The score widgets' end-of-round feedback: the praise, blame and statistics
// lines cycled for the teams, and the good and bad award models handed to the
// best and worst teams.
#include <cstdio>

#include "Audio/SoundManager.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFText/QFText.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"

// Runs the end-of-round message cycle: each UpdateFeedBack call picks the next message worth
// showing, and ComposeFeedBackMessage writes its text and team markers to the shared data source.
// Takers ranks the round's scores and sets the award flags in the teams' round statistics, which
// the message choice, the award copies and CanSkipFeedBack then read. PrepareFeedBack must come
// before the first update of a round, since it rewinds the cycle and clears the two "given" flags.
// In the release build a menu action hands out the award models; otherwise UpdateFeedBack does so
// along with the first praise and blame messages. ReleaseEndRoundAwards empties the award
// containers again.
typedef tScreenScoreWidget tSW;

namespace {

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

constexpr const char* GOOD_TEMPLATE_PATH = "//menulib/main/score_widgets/gaward";
constexpr const char* BAD_TEMPLATE_PATH = "//menulib/main/score_widgets/baward";
constexpr const char* GOOD_CONTAINER_PATH = "//menulib/main/score_widgets/goodawards%d";
constexpr const char* BAD_CONTAINER_PATH = "//menulib/main/score_widgets/badawards%d";

// Here n is a position in the list of participating teams, not a team index. Widgets, statistics
// and containers go by the team's GetIndex(), so the two must not be mixed. An n out of range
// gives null.
tGameSessionTeam* ParticipatingTeam(int32_t n) {
  tGameSession* pSession = tGameSession::Get();
  return (n >= 0 && n < pSession->GetNumParticipatingTeams()) ? pSession->GetParticipatingTeam(n) : nullptr;
}

// Accepts null, so it can be chained straight onto ParticipatingTeam; callers test just the
// statistics pointer.
tPlayerStats* StatsOf(const tGameSessionTeam* pTeam) {
  return pTeam ? tQuizEngine::Instance()->GetRoundStats(static_cast<uint32_t>(pTeam->GetIndex())) : nullptr;
}

tMLBaseControl* FindByPath(const char* pPath) {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(pPath, false);
  // The reference from Find is given back at once, so callers get a borrowed pointer: they must
  // not DecRef it or keep it beyond the control's life.
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

tMLBaseControl* FindContainer(bool bGood, int32_t Team) {
  char Path[tSW::TEXT_SIZE];
  // Container names count from 1: team index 0 uses goodawards1 and badawards1.
  std::snprintf(Path, sizeof(Path), bGood ? GOOD_CONTAINER_PATH : BAD_CONTAINER_PATH, static_cast<int>(Team + 1));
  return FindByPath(Path);
}

// A copy of an award template, visible, with its hidden states' transitions
// reset (the checks are the caller's).
tMLBaseControl* CopyAward(tMLBaseControl* pTemplate) {
  tMLBaseControl* pCopy = pTemplate ? pTemplate->Copy("", "", true, "") : nullptr;
  if (!pCopy) return nullptr;
  pCopy->ResetNonVisibleTransitions(true);
  pCopy->SetVisible("true");
  return pCopy;
}

#if ORBIAN_RELEASE_BUILD
// A single team's share of the round's questions answered correctly, in
// whole percent (a round has 4 × (length setting + 2) questions).
uint32_t SingleTeamShare(const tPlayerStats* pStats) {
  // Unanswered questions count against the team, because the divisor is the whole round. With a
  // length setting of 1 there are 12 questions, so 7 correct give 700 / 12 = 58, the fraction
  // being dropped.
  const uint32_t Questions = 4u * (tQuizEngine::Instance()->GetRoundLength() + 2u);
  return pStats ? 100u * pStats->m_NumAnsweredCorrectly / Questions : 0u;
}
#endif

// The award takers of the round; with bMarkers their markers are shown.
int32_t Takers(bool bMarkers) {
  tMLDS* pDS = tSW::GetDataSource();
  int32_t Min = 0, Max = 0;
  const bool bEqual = tSW::AllScoresEqual(true, &Min, &Max);
  const int32_t NumTeams = tGameSession::Get()->GetNumParticipatingTeams();
#if ORBIAN_RELEASE_BUILD
  // A lone team has nobody to be compared with, so its own share decides: 6 of 12 correct is 50 %
  // and earns the good award, 5 of 12 is 41 % and earns the bad one.
  if (NumTeams == 1) {
    tGameSessionTeam* pTeam = ParticipatingTeam(0);
    tPlayerStats* pStats = StatsOf(pTeam);
    if (pStats && pTeam) {
      const bool bGood = SingleTeamShare(pStats) >= 50u;
      (bGood ? pStats->m_GoodAward : pStats->m_BadAward) = true;
      if (bMarkers && pDS) pDS->SetInteger(Id(bGood ? tSW::ID_EGFV : tSW::ID_EBFV), 1, pTeam->GetIndex());
    }
    // For a lone team this result follows the score, not the award just chosen, so UpdateFeedBack
    // and CanSkipFeedBack read the award flags instead.
    return Max >= 1 ? 2 : 1;
  }
#endif
  // Scores of 5, 3 and 0 give the first team the good award, the last the bad one and the middle
  // team neither. Tied teams share an award. Flags are set here but not cleared, so repeated calls
  // with unchanged scores are harmless.
  for (int32_t n = 0; n < NumTeams; ++n) {
    tGameSessionTeam* pTeam = ParticipatingTeam(n);
    tPlayerStats* pStats = StatsOf(pTeam);
    if (!pStats) continue;
    // When all teams are level, Min equals Max and both tests would match. The extra condition
    // sends a level round with points to the good branch and a level round without points to the
    // bad one.
    if (pStats->m_Score == Min && !(bEqual && Max >= 1)) {
      pStats->m_BadAward = true;
      if (bMarkers && pDS) pDS->SetInteger(Id(tSW::ID_EBFV), 1, pTeam->GetIndex());
    } else if (pStats->m_Score == Max) {
      pStats->m_GoodAward = true;
      if (bMarkers && pDS) pDS->SetInteger(Id(tSW::ID_EGFV), 1, pTeam->GetIndex());
    }
  }
  // The result tells which kinds were given: 0 when scores differ and both kinds exist, 1 when all
  // are level below one point (bad only), 2 when all are level with points (good only).
  if (!bEqual) return 0;
  return Max >= 1 ? 2 : 1;
}

// The value of statistics message 2 to 6 for a team.
int32_t MessageValue(int32_t Index, const tPlayerStats& rStats) {
  switch (Index) {
    case 2:
      return static_cast<int32_t>(rStats.m_HighestCorrectStreak);
    case 3:
      return static_cast<int32_t>(rStats.m_HishestIncorrectStreak);
    case 4:
      return static_cast<int32_t>(rStats.m_NumAnsweredCorrectly);
    case 5:
      return static_cast<int32_t>(rStats.m_NumAnsweredIncorrectly);
    default: {
#if ORBIAN_RELEASE_BUILD
      return static_cast<int32_t>(SingleTeamShare(&rStats));
#else
      // A team that answered nothing in the round has 0 %.
      const uint32_t Answered = rStats.m_NumAnsweredCorrectly + rStats.m_NumAnsweredIncorrectly;
      // Only answered questions count in this build: 3 right and 1 wrong give 75.
      return Answered ? static_cast<int32_t>(100u * rStats.m_NumAnsweredCorrectly / Answered) : 0;
#endif
    }
  }
}

// Indexed by m_FeedBackIndex, so the order is part of the cycle. Even entries go out as good
// messages and odd ones as bad; entries 0 and 1 concern the whole round, 2 to 6 a single team.
const char* const s_MessageIDs[7] = {"end_round_score_high", "end_round_score_low",   "CorrectStreak",
                                     "IncorrectStreak",      "NumAnsweredCorrectly",  "NumAnsweredIncorrectly",
                                     "PercentageAnsweredCorrectly"};

}  // namespace

#if ORBIAN_RELEASE_BUILD
int32_t tSW::FindEndRoundAwardTakers(bool bNoMarkers) { return Takers(!bNoMarkers); }
#else
int32_t tSW::FindEndRoundAwardTakers() { return Takers(true); }
#endif

// Clearing the "given" flags lets each kind of award be handed out once more, and makes
// CanSkipFeedBack hold the feedback until that has happened.
void tSW::PrepareFeedBack() {
  m_FeedBackIndex = 0;
  m_FeedBackTeam = 0;
  m_GoodAwardsGiven = false;
  m_BadAwardsGiven = false;
}

void tSW::ComposeFeedBackMessage() {
  tMLDS* pDS = s_pDS;
  if (!pDS) return;
  // Markers of the previous message are cleared for every widget first, as the code below only
  // switches markers on.
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    pDS->SetInteger(Id(ID_EGFV), 0, t);
    pDS->SetInteger(Id(ID_EBFV), 0, t);
  }
  const int32_t Index = m_FeedBackIndex;
  if (Index < 0 || Index > 6) return;
  const bool bGood = (Index % 2) == 0;
  tGameSessionTeam* pTeam = ParticipatingTeam(m_FeedBackTeam);
  tPlayerStats* pStats = StatsOf(pTeam);
  // A statistics message marks just the team it speaks of; the two round messages mark all award
  // takers through Takers.
  if (Index >= 2) {
    if (pTeam) pDS->SetInteger(Id(bGood ? ID_EGFV : ID_EBFV), 1, pTeam->GetIndex());
  } else {
    Takers(true);
  }
#if ORBIAN_RELEASE_BUILD
  pDS->SetInteger(Id(ID_STCV), Index >= 2 ? 1 : 0);
#else
  // Good and bad messages have separate visibility values, so the opposite kind is switched off
  // before the new one is shown.
  pDS->SetInteger(Id(bGood ? ID_EBMV : ID_EGMV), 0);
#endif
  tQFText* pText = tMain::GetMainText();
  char* pBuffer = bGood ? m_GoodMessage : m_BadMessage;
  const char* pMessage = "";
  if (pText) {
    if (Index >= 2) {
      pMessage = pStats ? pText->MessageToString(s_MessageIDs[Index], MessageValue(Index, *pStats)) : "";
    } else {
#if ORBIAN_RELEASE_BUILD
      // With one team, high and low score lines make no sense, so both round messages become its
      // percentage; index 0 or 1 still decides whether it appears as good or bad.
      if (tGameSession::Get()->GetNumParticipatingTeams() == 1) {
        tPlayerStats* pOnly = StatsOf(ParticipatingTeam(0));
        pMessage = pText->MessageToString(s_MessageIDs[6], static_cast<int32_t>(SingleTeamShare(pOnly)));
      } else {
        pMessage = pText->MessageLookUp(s_MessageIDs[Index]);
      }
#else
      pMessage = pText->MessageLookUp(s_MessageIDs[Index]);
#endif
    }
  }
  // Bounded to TEXT_SIZE, with a null lookup result becoming an empty string. The setters below
  // also make the message visible.
  QFFont_EncodeStringNCopy(pBuffer, pMessage ? pMessage : "", TEXT_SIZE);
  if (bGood)
    SetEndRoundGoodAwardMessage(pBuffer);
  else
    SetEndRoundBadAwardMessage(pBuffer);
}

void tSW::UpdateFeedBack() {
  const int32_t NumTeams = tGameSession::Get()->GetNumParticipatingTeams();
#if ORBIAN_RELEASE_BUILD
  // Must run before the choices below, as it sets the award flags they read. Markers are left
  // alone here because ComposeFeedBackMessage sets them for the message finally chosen.
  m_TakersResult = Takers(false);
  tPlayerStats* pOnly = NumTeams == 1 ? StatsOf(ParticipatingTeam(0)) : nullptr;
#else
  if (s_pDS) s_pDS->SetInteger(Id(ID_EBGV), 1);
  m_TakersResult = Takers(false);
#endif
  // Every index is passed at most a few times before one is shown; the bound
  // only guards against a cycle that shows nothing.
  for (int32_t Step = 0; Step < 64; ++Step) {
    if (m_FeedBackIndex >= 7 || m_FeedBackIndex < 0) m_FeedBackIndex = 0;
    const int32_t Index = m_FeedBackIndex;
    if (Index == 0) {
      // Moved on before the test so that a skipped message does not come up again on the next
      // pass.
      m_FeedBackIndex = 1;
#if ORBIAN_RELEASE_BUILD
      const bool bShow = NumTeams >= 2 ? m_TakersResult != 1 : (pOnly && pOnly->m_GoodAward);
#else
      // Praise is left out only when all teams are level without points, since nobody then holds a
      // good award.
      const bool bShow = m_TakersResult != 1;
#endif
      if (!bShow) continue;
      // ComposeFeedBackMessage reads the index from the member, so it is set back for the call and
      // then advanced again.
      m_FeedBackIndex = 0;
      ComposeFeedBackMessage();
      m_FeedBackIndex = 1;
#if !ORBIAN_RELEASE_BUILD
      // The message returns each time the cycle wraps, but the models must be added only once per
      // round.
      if (!m_GoodAwardsGiven) {
        GiveEndRoundAwards(true);
        m_GoodAwardsGiven = true;
      }
#endif
      break;
    }
    if (Index == 1) {
      m_FeedBackIndex = 2;
#if ORBIAN_RELEASE_BUILD
      const bool bShow = NumTeams >= 2 ? (m_TakersResult == 0 || m_TakersResult == 1) : (pOnly && pOnly->m_BadAward);
#else
      // Blame is left out only when all teams are level with points. For scores 5 and 3 the result
      // is 0 and both round messages are shown.
      const bool bShow = m_TakersResult != 2;
#endif
      if (!bShow) continue;
      m_FeedBackIndex = 1;
      ComposeFeedBackMessage();
      m_FeedBackIndex = 2;
#if !ORBIAN_RELEASE_BUILD
      if (!m_BadAwardsGiven) {
        GiveEndRoundAwards(false);
        m_BadAwardsGiven = true;
      }
#endif
      break;
    }
    tPlayerStats* pStats = StatsOf(ParticipatingTeam(m_FeedBackTeam));
    // Without statistics for the current team the cycle restarts from the first message, and this
    // call shows nothing new.
    if (!pStats) {
      m_FeedBackIndex = 0;
      m_FeedBackTeam = 0;
      return;
    }
    bool bShow = true;
    if (Index < 6) {
      const int32_t Value = MessageValue(Index, *pStats);
#if ORBIAN_RELEASE_BUILD
      // Streaks and counts below 2 are passed over in this build.
      bShow = Value >= 2;
#else
      bShow = Value != 1;
#endif
    }
#if ORBIAN_RELEASE_BUILD
    // A lone team already gets its percentage as its round message, so the separate one would
    // repeat it.
    if (Index == 6) bShow = NumTeams >= 2;
#endif
    if (bShow) ComposeFeedBackMessage();
    if (Index < 6) {
      m_FeedBackIndex = Index + 1;
    } else {
      // The next team starts at 2, as the round messages are not tied to a team. Two teams run 0,
      // 1, then 2 to 6 for the first, 2 to 6 for the second, and back to 0.
      m_FeedBackIndex = 2;
      if (++m_FeedBackTeam >= NumTeams) {
        m_FeedBackTeam = 0;
        m_FeedBackIndex = 0;
#if ORBIAN_RELEASE_BUILD
        // A lone team has only one of the two round messages, so the cycle returns straight to the
        // one matching its award.
        if (pOnly) m_FeedBackIndex = pOnly->m_BadAward ? 1 : 0;
#endif
      }
    }
    if (bShow) break;
  }
}

bool tSW::CanSkipFeedBack() {
#if ORBIAN_RELEASE_BUILD
  if (tGameSession::Get()->GetNumParticipatingTeams() == 1) {
    // Called for its side effect: the award flags tested below must be up to date.
    Takers(false);
    tPlayerStats* pStats = StatsOf(ParticipatingTeam(0));
    if (!pStats) return true;
    if (pStats->m_BadAward) return m_BadAwardsGiven;
    if (pStats->m_GoodAward) return m_GoodAwardsGiven;
    return true;
  }
#endif
  // Only the kinds that have takers are waited for; a level round has one kind, and waiting for
  // the other would block the skip for good.
  const int32_t Result = Takers(false);
  if (Result == 1) return m_BadAwardsGiven;
  if (Result == 2) return m_GoodAwardsGiven;
  return m_BadAwardsGiven && m_GoodAwardsGiven;
}

// A missing template gives no award of its kind; a missing container or a
// failed copy skips that team.
void tSW::GiveEndRoundAwards(bool Good) {
  // Both templates are looked up whichever kind is wanted, so a missing one is reported on the
  // first call.
  tMLBaseControl* pGood = FindByPath(GOOD_TEMPLATE_PATH);
  tMLBaseControl* pBad = FindByPath(BAD_TEMPLATE_PATH);
  QFASSERTF(pGood != nullptr, "Award control %s not found", GOOD_TEMPLATE_PATH);
  QFASSERTF(pBad != nullptr, "Award control %s not found", BAD_TEMPLATE_PATH);
  tMLBaseControl* pTemplate = Good ? pGood : pBad;
  if (!pTemplate) return;
  const int32_t NumTeams = tGameSession::Get()->GetNumParticipatingTeams();
  for (int32_t n = 0; n < NumTeams; ++n) {
    tGameSessionTeam* pTeam = ParticipatingTeam(n);
    tPlayerStats* pStats = StatsOf(pTeam);
    if (!pStats || !(Good ? pStats->m_GoodAward : pStats->m_BadAward)) continue;
    char Path[TEXT_SIZE];
    std::snprintf(Path, sizeof(Path), Good ? GOOD_CONTAINER_PATH : BAD_CONTAINER_PATH,
                  static_cast<int>(pTeam->GetIndex() + 1));
    tMLBaseControl* pContainer = FindByPath(Path);
    QFASSERTF(pContainer != nullptr, "control %s not found", Path);
    if (!pContainer) continue;
    tMLBaseControl* pCopy = GetCopyOfEndRoundAward(pTemplate);
    QFASSERT(pCopy != nullptr, Good ? "Copy of good award control failed" : "Copy of bad award control failed");
    if (!pCopy) continue;
    pCopy->AddControlInside(pContainer);
  }
}

// Only a failed copy gives null. The model checks are assertions and do not alter what is
// returned.
tMLBaseControl* tSW::GetCopyOfEndRoundAward(tMLBaseControl* pTemplate) {
  tMLBaseControl* pCopy = CopyAward(pTemplate);
  if (!pCopy) return nullptr;
  tMLControl3* p3 = tMLControl3::Cast(pCopy);
  QFASSERT(p3 != nullptr, "6;Created ML control isn't a Control3");
  QFASSERT(!p3 || p3->GetModel(0) != nullptr, "5;Control3 has no model");
  return pCopy;
}

void tSW::ReleaseEndRoundAwards() {
  // Covers every widget, not just the participating teams. The inner loop relies on Unlink taking
  // the child out of its container, so that GetChild moves on to the next and finally returns
  // null.
  for (int32_t Team = 0; Team < NUM_TEAMS; ++Team)
    for (bool bGood : {true, false}) {
      tMLBaseControl* pContainer = FindContainer(bGood, Team);
      if (!pContainer) continue;
      while (tMLBaseControl* pChild = pContainer->GetChild()) {
        pChild->Unlink();
        pChild->ReleaseWithChildren();
      }
    }
}

void tSW::ShowEndRoundAwards(int32_t Team, bool bShow) {
  if (!IsTeam(Team)) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_ERAV), bShow ? 1 : 0, Team);
  Refresh();
}

void tSW::SetAllEndRoundAwardsVisible(bool bVisible) {
  if (s_pDS) {
    for (int32_t t = 0; t < NUM_TEAMS; ++t) s_pDS->SetInteger(Id(ID_ERAV), bVisible ? 1 : 0, t);
    s_pDS->SetInteger(Id(ID_EGMV), bVisible ? 1 : 0);
    s_pDS->SetInteger(Id(ID_EBMV), bVisible ? 1 : 0);
#if !ORBIAN_RELEASE_BUILD
    s_pDS->SetInteger(Id(ID_EBGV), bVisible ? 1 : 0);
#endif
  }
  Refresh();
}

void tSW::SetEndRoundGoodAwardMessage(const char* pMessage) {
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_EGMV), 1);
    s_pDS->SetString(Id(ID_ERGM), pMessage ? pMessage : "");
  }
  Refresh();
}

void tSW::SetEndRoundBadAwardMessage(const char* pMessage) {
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_EBMV), 1);
    s_pDS->SetString(Id(ID_ERBM), pMessage ? pMessage : "");
  }
  Refresh();
}

#if ORBIAN_RELEASE_BUILD
// Makes the award action callable from the menu. UpdateFeedBack hands out nothing in this build,
// so the action is what sets the "given" flags CanSkipFeedBack waits for.
void tSW::InitialiseNonDependantFunctions() { tMLBaseControl::CreateFunction(GIVE_AWARDS_PATH, GiveEndRoundAwardsAction); }

void tSW::SetShowTheftPrompt(bool bShow) {
  if (s_pDS) s_pDS->SetInteger(Id(ID_STPR), bShow ? 1 : 0);
  Refresh();
}
void tSW::SetEndRoundGradientBGVisible(bool bVisible) {
  if (s_pDS) s_pDS->SetInteger(Id(ID_EBGV), bVisible ? 1 : 0);
}
void tSW::SetQuizCompleteParticlesVisible(bool bVisible) {
  if (s_pDS) s_pDS->SetInteger(Id(ID_SQCP), bVisible ? 1 : 0);
}
// Hiding the messages also stops GiveEndRoundAwardsAction, which hands out a kind only while its
// message value is set.
void tSW::TurnOffMessages() {
  if (!s_pDS) return;
  s_pDS->SetInteger(Id(ID_EGMV), 0);
  s_pDS->SetInteger(Id(ID_EBMV), 0);
}

// The control's select value is the kind: 0 the bad awards, 1 the good ones;
// each kind is handed out once while its message shows.
void tSW::GiveEndRoundAwardsAction(tMLBaseControl* pCtrl, tMLBaseControl*, tAction, int32_t, void*) {
  // A null control gives -1, which matches neither kind and ends in the refusal sound.
  const int32_t Kind = pCtrl ? pCtrl->GetSelectFnParam() : -1;
  tMLDS* pDS = s_pDS;
  if (Kind == 0 && !m_BadAwardsGiven && pDS && pDS->GetInteger(Id(ID_EBMV))) {
    PlayEffect("UI_GAMES_QUIZ_ANSWER_INCORRECT#");
    // Set before the template and containers are looked up, so the kind counts as given even if no
    // model could be placed, and the feedback can still be skipped.
    m_BadAwardsGiven = true;
  } else if (Kind == 1 && !m_GoodAwardsGiven && pDS && pDS->GetInteger(Id(ID_EGMV))) {
    PlayEffect("UI_GAMES_QUIZ_ANSWER_CORRECT#");
    m_GoodAwardsGiven = true;
  } else {
    PlayEffect("UI_GENERIC_MULTISELECT_3_2");
    return;
  }
  const bool bGood = Kind == 1;
  tMLBaseControl* pTemplate = FindByPath(bGood ? GOOD_TEMPLATE_PATH : BAD_TEMPLATE_PATH);
  const int32_t NumTeams = tGameSession::Get()->GetNumParticipatingTeams();
  // The template test sits in the loop condition: without a template no copies are made, yet the
  // screen update below is still requested.
  for (int32_t n = 0; n < NumTeams && pTemplate; ++n) {
    tGameSessionTeam* pTeam = ParticipatingTeam(n);
    tPlayerStats* pStats = StatsOf(pTeam);
    if (!pStats || !(bGood ? pStats->m_GoodAward : pStats->m_BadAward)) continue;
    tMLBaseControl* pContainer = FindContainer(bGood, pTeam->GetIndex());
    if (!pContainer) continue;
    if (tMLBaseControl* pCopy = CopyAward(pTemplate)) pCopy->AddControlInside(pContainer);
  }
  if (s_pScreen) s_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}
#else
void tSW::InitialiseNonDependantFunctions() {}
#endif
