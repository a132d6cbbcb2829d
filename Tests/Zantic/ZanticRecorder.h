// What the card game asks of its table and its screen, heard through their
// call traces, and a table whose animations each last a set number of
// frames: the real animation control over a tree of the test's own, loaded
// into "//zantic" with every group of the two tables (the camera's too).
// With 0 frames no tree is loaded: every animation is over at once and
// nothing reaches the pile but what the test puts there.
//
//   ZanticRecord_Reset();                  // no calls heard, animations of 2 frames
//   ZanticRecord_SetAnimUpdates(3);        // every animation lasts 3 updates
//   ... the game plays ...
//   EXPECT_EQ(ZanticRecord_State().m_AnimCalls[0], "Initialise 0");
//   EXPECT_EQ(ZanticPile(), 2u);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Screen/ZanticCardScreen.h"
#include "Support/TestAnims.h"
#include "Util/Units.h"
#include "Zantic/ZanticAnimControl.h"

struct ZanticRecordState {
  // "Initialise <series>", "Release", "PlayCardAnim <deck> <card> <anim>",
  // "PlayReselect <deck> <winner 0/1>", "PlayReselectToBox <deck>",
  // "PlayResolveToBox <deck>", "PlayBoxAnim <deck> <anim> <part> <inner 0/1>
  // <speed %.3f>", "PlayCelebrationCamAnim <n>", "SetDeckVisible <deck>
  // <0/1>", "SetAllCardsHidden <0/1>".
  std::vector<std::string> m_AnimCalls;
  // "DisplayHints <0/1> <hint>", "AddPlayerHintIcon <n>", ... as named.
  std::vector<std::string> m_ScreenCalls;
  int32_t m_Updates = 0;
  int32_t m_AnimUpdates = 2;
  // Run at each heard call of either kind.
  std::function<void(const std::string&)> m_OnCall;
};

inline ZanticRecordState& ZanticRecord_State() {
  static ZanticRecordState s_State;
  return s_State;
}

inline tZanticAnimControl* ZanticAnims() {
  if (!tZanticAnimControl::GetZanticAnimControl()) tZanticAnimControl::CreateZanticAnimControl();
  return tZanticAnimControl::GetZanticAnimControl();
}

// The cards lying on the table's pile (a test may set it).
inline uint32_t& ZanticPile() { return ZanticAnims()->m_NumCardsInResolveState; }

// Frames of the test tree's animations; their rate makes one update of the
// game's frame time move (frames - 1) / updates frames.
constexpr int32_t ZANTIC_TEST_FRAMES = 13;

inline void ZanticRecord_LoadTree(int32_t Updates) {
  std::vector<std::pair<std::string, std::vector<TestAnimDesc>>> Groups;
  TestAnimDesc Desc;
  Desc.m_NumFrames = ZANTIC_TEST_FRAMES;
  Desc.m_Fps = static_cast<float>(ZANTIC_TEST_FRAMES - 1) / static_cast<float>(Updates) * 1000.0f / g_fFrameTime;
  Desc.m_Roots = {{"prop", 0, 1}};
  for (const char* pName : tZanticAnimControl::s_ppCardAnimGroupNames) Groups.push_back({pName, {Desc}});
  for (int32_t i = 0; i < tZanticAnimControl::NUM_BOX_GROUPS; ++i) {
    const bool bParts = i % tZanticAnimControl::NUM_ANIMS_PER_BOX <= tZanticAnimControl::SELECTED;
    Groups.push_back({tZanticAnimControl::s_ppBoxAnimGroupNames[i],
                      bParts ? std::vector<TestAnimDesc>{Desc, Desc, Desc} : std::vector<TestAnimDesc>{Desc}});
  }
  Groups.push_back({"camera_celebration single_player", {Desc}});
  Groups.push_back({"camera_celebration four_player", {Desc}});
  ASSERT_NE(TestAnim_NewTree("zantic_anims", Groups, nullptr, "//zantic"), nullptr);
}

// Every animation started from now lasts Updates updates (0: none plays).
inline void ZanticRecord_SetAnimUpdates(int32_t Updates) {
  ZanticRecordState& rState = ZanticRecord_State();
  if (rState.m_AnimUpdates == Updates) return;
  if (rState.m_AnimUpdates > 0) TestAnim_Reset();
  if (Updates > 0) ZanticRecord_LoadTree(Updates);
  rState.m_AnimUpdates = Updates;
}

inline void ZanticRecord_Heard(std::vector<std::string>& rList, const char* pCall) {
  ZanticRecordState& rState = ZanticRecord_State();
  rList.push_back(pCall);
  if (rState.m_OnCall) rState.m_OnCall(pCall);
}

// No calls heard, no game's props, an empty pile, animations of 2 updates.
inline void ZanticRecord_Reset() {
  tZanticAnimControl::SetCallTrace(nullptr);
  tZanticCardScreen::SetCallTrace(nullptr);
  tZanticAnimControl* pAnims = ZanticAnims();
  if (pAnims->IsInitialised()) pAnims->Release();
  pAnims->m_NumCardsInResolveState = 0;
  TestAnim_Reset();
  ZanticRecord_State() = ZanticRecordState();
  ZanticRecord_State().m_AnimUpdates = 0;
  ZanticRecord_SetAnimUpdates(2);
  tZanticAnimControl::SetCallTrace([](const char* pCall) {
    if (std::string(pCall) == "Update") {
      ++ZanticRecord_State().m_Updates;
      return;
    }
    ZanticRecord_Heard(ZanticRecord_State().m_AnimCalls, pCall);
  });
  tZanticCardScreen::SetCallTrace([](const char* pCall) { ZanticRecord_Heard(ZanticRecord_State().m_ScreenCalls, pCall); });
}

// The traces off and the props released (the fixture's tear-down).
inline void ZanticRecord_End() {
  tZanticAnimControl::SetCallTrace(nullptr);
  tZanticCardScreen::SetCallTrace(nullptr);
  tZanticAnimControl* pAnims = ZanticAnims();
  if (pAnims->IsInitialised()) pAnims->Release();
  pAnims->m_NumCardsInResolveState = 0;
  TestAnim_Reset();
}
