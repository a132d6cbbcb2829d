/*
 * Replaces the card table and its screen with one static state, in which calls are logged as text
 * and animations are plain countdowns. The play methods log first and then queue a countdown
 * through Start; Update ticks the countdowns and adds to the pile when a resolving one ends. The
 * game reads back whether anything is playing and how big the pile is.
 */
#include "Support/Fakes/FakeZanticNeighbours.h"

#include <cstdio>

#include "Screen/ZanticCardScreen.h"
#include "Zantic/ZanticAnimControl.h"

FakeZanticState& FakeZantic_State() {
  static FakeZanticState s_State;
  return s_State;
}

// The whole state is replaced, m_OnCall included, so set the hook after a reset and do not reset
// from inside it.
void FakeZantic_Reset() { FakeZantic_State() = FakeZanticState(); }

namespace {

void RecordAnim(const std::string& rCall) {
  FakeZanticState& rState = FakeZantic_State();
  rState.m_AnimCalls.push_back(rCall);
  // The hook runs once the call is stored and before Start, so an m_AnimUpdates it sets already
  // applies to this animation.
  if (rState.m_OnCall) rState.m_OnCall(rCall);
}

void RecordScreen(const std::string& rCall) {
  FakeZanticState& rState = FakeZantic_State();
  rState.m_ScreenCalls.push_back(rCall);
  if (rState.m_OnCall) rState.m_OnCall(rCall);
}

void Start(bool bResolves) {
  FakeZanticState& rState = FakeZantic_State();
  // Nothing is queued for a length of zero or less, so a resolving card is on the pile before the
  // play call returns.
  if (rState.m_AnimUpdates <= 0) {
    if (bResolves) ++rState.m_Pile;
    return;
  }
  // The two vectors grow and shrink together, because Update reads both at the same index.
  rState.m_Playing.push_back(rState.m_AnimUpdates);
  rState.m_Resolves.push_back(bResolves);
}

std::string Num(int32_t n) { return std::to_string(n); }

}  // namespace

// --- The animation control ---

void tZanticAnimControl::Initialise(int32_t SeriesIdx) {
  // The table is emptied before the call is logged, so the hook sees it empty; the logs and
  // m_Updates are kept.
  FakeZanticState& rState = FakeZantic_State();
  rState.m_Playing.clear();
  rState.m_Resolves.clear();
  rState.m_Pile = 0;
  RecordAnim("Initialise " + Num(SeriesIdx));
}

void tZanticAnimControl::Release() {
  FakeZanticState& rState = FakeZantic_State();
  rState.m_Playing.clear();
  rState.m_Resolves.clear();
  rState.m_Pile = 0;
  RecordAnim("Release");
}

void tZanticAnimControl::Update() {
  FakeZanticState& rState = FakeZantic_State();
  ++rState.m_Updates;
  // The index moves on just when an entry stays, since erasing shifts the next one into its place.
  // From {1, 2}, the first ends and the second still drops to 1 in the same call.
  for (size_t i = 0; i < rState.m_Playing.size();) {
    if (--rState.m_Playing[i] > 0) {
      ++i;
      continue;
    }
    if (rState.m_Resolves[i]) ++rState.m_Pile;
    rState.m_Playing.erase(rState.m_Playing.begin() + static_cast<std::ptrdiff_t>(i));
    rState.m_Resolves.erase(rState.m_Resolves.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void tZanticAnimControl::PlayCardAnim(tDeckType Deck, tCardType Card, tCardAnimType Anim) {
  RecordAnim("PlayCardAnim " + Num(Deck) + " " + Num(Card) + " " + Num(Anim));
  Start(Anim == RESOLVE);
}

void tZanticAnimControl::PlayReselect(tDeckType Deck, bool Winner) {
  RecordAnim("PlayReselect " + Num(Deck) + " " + Num(Winner ? 1 : 0));
  Start(false);
}

void tZanticAnimControl::PlayReselectToBox(tDeckType Deck) {
  RecordAnim("PlayReselectToBox " + Num(Deck));
  Start(false);
}

void tZanticAnimControl::PlayResolveToBox(tDeckType Deck) {
  RecordAnim("PlayResolveToBox " + Num(Deck));
  // The pile empties at the call, not at the animation's end; a RESOLVE still counting down adds
  // its card afterwards.
  FakeZantic_State().m_Pile = 0;
  Start(false);
}

void tZanticAnimControl::PlayBoxAnim(tDeckType Deck, tBoxAnimType Anim, uint32_t AnimIndex, bool InnerFlaps,
                                     float Speed) {
  char Text[96];
  // The speed has three decimals, so an expected text reads like "PlayBoxAnim 0 1 2 1 1.000".
  std::snprintf(Text, sizeof(Text), "PlayBoxAnim %d %d %u %d %.3f", static_cast<int>(Deck), static_cast<int>(Anim),
                AnimIndex, InnerFlaps ? 1 : 0, static_cast<double>(Speed));
  RecordAnim(Text);
  Start(false);
}

void tZanticAnimControl::PlayCelebrationCamAnim(uint32_t NumPlayers) {
  RecordAnim("PlayCelebrationCamAnim " + Num(static_cast<int32_t>(NumPlayers)));
  Start(false);
}

bool tZanticAnimControl::IsAnyAnimationPlaying() { return !FakeZantic_State().m_Playing.empty(); }

uint32_t tZanticAnimControl::GetNumCardsInResolvedState() { return FakeZantic_State().m_Pile; }

void tZanticAnimControl::SetDeckVisible(tDeckType Deck, bool Visible) {
  RecordAnim("SetDeckVisible " + Num(Deck) + " " + Num(Visible ? 1 : 0));
}

void tZanticAnimControl::SetAllCardsHidden(bool Hidden) { RecordAnim("SetAllCardsHidden " + Num(Hidden ? 1 : 0)); }

// --- The card-game screen ---

void tZanticCardScreen::DisplayHints(bool bShow, HINT_TEXT Hint) {
  // Screen calls go to their own list, so their order relative to the animation calls shows just
  // through m_OnCall.
  RecordScreen("DisplayHints " + Num(bShow ? 1 : 0) + " " + Num(Hint));
}
void tZanticCardScreen::AddPlayerHintIcon(int32_t Player) { RecordScreen("AddPlayerHintIcon " + Num(Player)); }
void tZanticCardScreen::RemovePlayerHintIcon(int32_t Player) { RecordScreen("RemovePlayerHintIcon " + Num(Player)); }
void tZanticCardScreen::DisplayIntro(bool bShow) { RecordScreen("DisplayIntro " + Num(bShow ? 1 : 0)); }
void tZanticCardScreen::DisplayEndGamePrompt(bool bShow) { RecordScreen("DisplayEndGamePrompt " + Num(bShow ? 1 : 0)); }
void tZanticCardScreen::InitScreenDS() { RecordScreen("InitScreenDS"); }
void tZanticCardScreen::HideRoundNumbers() { RecordScreen("HideRoundNumbers"); }
void tZanticCardScreen::UpdateRoundNumber() { RecordScreen("UpdateRoundNumber"); }
void tZanticCardScreen::DisplaySuddenDeath() { RecordScreen("DisplaySuddenDeath"); }
void tZanticCardScreen::DisplayWinningDeck() { RecordScreen("DisplayWinningDeck"); }
