// The sound manager and its entities: names, the pool, playing, the poll's
// gates, listeners and swoosh, audio tags and channel volumes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <string>
#include <thread>

#include "AudioFixture.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "QFCamera/QFCamera.h"
#include "QFSnd/QFSndHandle.h"
#include "SaveGame/Profile.h"
#include "XQMem/XQMem.h"
#include "Platform/OS.h"
#include "Support/Fakes/FakeSoundNeighbours.h"

namespace {

// Tests the sound manager from the outside: it plays sounds, moves time on frame by frame and
// looks at the entity pool, the fake voices and the reports. SetUp leaves a running manager with
// its interface block loaded, the camera at the origin and the swoosh already holding an entity.
// Because music streams and the swoosh occupy entities too, tests compare the number held before
// and after a call instead of expecting fixed totals. Voices change state only when a test sets
// it, so the end or readiness of a sound is decided by the test and noticed in the next frame.
class SoundManager : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    WriteBlock("Sound/UI_GENERIC", {"UI_GENERIC_CAMERA_MOVE", "UI_GENERIC_NEXT_HORIZ", "UI_GENERIC_NEXT_VERT",
                                    "UI_GENERIC_PLACEBET_MEDL_1", "A"});
    StartRunning();
    ASSERT_NE(m_pSM, nullptr);
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/UI_GENERIC"), nullptr);
    // The swoosh reacts to camera movement between frames, so a known position and one frame give
    // the later tests a fixed starting point.
    QFCamera_GetCurrent()->Location = qfvector(0.0f, 0.0f, 0.0f);
    Frame();  // the swoosh takes its entity
  }
  void TearDown() override {
    for (tMLBaseControl* p : m_Controls) {
      // The data block was claimed by MakeControl, so it is released here, and the pointer is
      // cleared before the control is deleted. The base TearDown must come last, after everything
      // claimed from memory has gone back.
      if (p->m_pData) tXQMem::Release(p->m_pData);
      p->m_pData = nullptr;
      QFDelete(p);
    }
    AudioTest::TearDown();
  }
  // A control (not registered) with the sub text, or without one.
  tMLBaseControl* MakeControl(const char* pSubText, tMLBaseControl* pParent = nullptr,
                              tMLBaseControl::tCtrlType Type = tMLBaseControl::BASE) {
    tMLBaseControl* pCtrl = new (XQMEM_NORMAL, __LINE__, "SoundManagerTest.cpp") tMLBaseControl("c", nullptr, Type, false);
    m_Controls.push_back(pCtrl);
    if (pSubText) {
      const int32_t SubBytes = static_cast<int32_t>(std::strlen(pSubText)) + 1;
      // The buffer holds an empty text, which is one terminator, followed by the sub text with its
      // own. For "{#}" the sub text takes 4 bytes, so 5 bytes are claimed beyond the offset of
      // m_Buffer.
      const int32_t Bytes = static_cast<int32_t>(offsetof(tMLBaseControl::tData, m_Buffer)) + 1 + SubBytes;
      auto* pData = static_cast<tMLBaseControl::tData*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "sub text"));
      pData->m_SizeOfText = 1;
      pData->m_SizeOfSubText = static_cast<int16_t>(SubBytes);
      char* pBuffer = reinterpret_cast<char*>(pData) + offsetof(tMLBaseControl::tData, m_Buffer);
      pBuffer[0] = '\0';
      // The copy starts behind the empty text's terminator and includes the sub text's own,
      // matching the two sizes stored above.
      std::memcpy(pBuffer + 1, pSubText, static_cast<size_t>(SubBytes));
      pCtrl->m_pData = pData;
    }
    if (pParent) pCtrl->AddControlInside(pParent);
    return pCtrl;
  }
  // Controls made by MakeControl, kept so that TearDown can release each one with its data.
  std::vector<tMLBaseControl*> m_Controls;

  // Entities held by somebody (not free).
  int32_t Held() const {
    int32_t Count = 0;
    for (const tSoundEntity& e : tSoundManager::m_SoundEntities) Count += e.IsFree() ? 0 : 1;
    return Count;
  }
  // Entities whose handle plays the effect.
  int32_t Playing(const char* pName) const {
    int32_t Count = 0;
    for (tSoundEntity& e : tSoundManager::m_SoundEntities) {
      const char* pID = e.GetHandle() ? m_pSnd->GetEffectIDFromHandle(e.GetHandle()) : nullptr;
      // An entity that holds the effect but has not been started, such as a precached one, is not
      // counted.
      Count += (pID && std::string(pID) == pName && e.Started()) ? 1 : 0;
    }
    return Count;
  }
};

TEST_F(SoundManager, NamesAreCheckedBeforeAnyCopy) {
  const std::string Long63(63, 'A');
  const std::string Long64(64, 'A');
  // The limit of 64 includes the terminator: 63 characters pass, while 64 need 65 bytes, which is
  // the number in the report. Null and empty names share one report.
  struct {
    const char* m_pName;
    bool m_bEntity;
    const char* m_pReport;
  } const Cases[] = {
      {Long63.c_str(), true, nullptr},
      {Long64.c_str(), false, "SOUND ERROR: Effect Reference Name too long at 65, max is 64"},
      {nullptr, false, "SOUND ERROR: Effect Reference Name is invalid!"},
      {"", false, "SOUND ERROR: Effect Reference Name is invalid!"},
  };
  for (const auto& c : Cases) {
    m_Asserts.Clear();
    // No block has an effect of 63 letters, yet an entity is returned. Only the name's form
    // decides between null and an entity here, not whether the effect exists.
    tSoundEntity* pEntity = m_pSM->PlaySound(c.m_pName, false, false);
    // A null name is replaced by a word because a null character pointer must not be streamed into
    // the message.
    EXPECT_EQ(pEntity != nullptr, c.m_bEntity) << (c.m_pName ? c.m_pName : "null");
    if (c.m_pReport) {
      EXPECT_TRUE(AUDIO_REPORTED(c.m_pReport)) << m_Asserts.Describe();
    }
  }
}

TEST_F(SoundManager, AFullPoolGivesNullAfterItsReport) {
  // The running manager already holds some entities, so the loop fills only what is left of the
  // pool.
  const int32_t Before = Held();
  for (int32_t i = Before; i < tSoundManager::NUM_SOUND_ENTITIES; ++i)
    ASSERT_NE(m_pSM->PlaySound("NOSUCH#", false, true), nullptr) << i;
  // The pool is checked even for a known effect, and no frame runs in between that could free an
  // entity. The caller gets null and has to be ready for it.
  EXPECT_EQ(m_pSM->PlaySound("A", false, false), nullptr);
  EXPECT_TRUE(AUDIO_REPORTED("SOUND ERROR: Failed to claim sound entity!"));
}

TEST_F(SoundManager, PitchIsAppliedOnlyAboveZero) {
  tSoundEntity* pDown = m_pSM->PlaySound("A", nullptr, false, true, -2.0f);
  tSoundEntity* pUp = m_pSM->PlaySound("A", nullptr, false, true, 2.0f);
  ASSERT_TRUE(pDown && pUp);
  // A pitch of -2 leaves the attribute at 0, while 2 is passed on unchanged.
  EXPECT_EQ(Attribute(pDown->GetHandle(), "PITCH"), 0.0f);
  EXPECT_EQ(Attribute(pUp->GetHandle(), "PITCH"), 2.0f);
}

TEST_F(SoundManager, AnUnknownEffectGivesAnEntityThatTheNextPollFrees) {
  const int32_t Before = Held();
  tSoundEntity* pEntity = m_pSM->PlaySound("NOSUCH#", false, false);
  ASSERT_NE(pEntity, nullptr);
  EXPECT_FALSE(pEntity->GetIsValid());
  // The invalid entity still takes up a place in the pool until the next poll, so callers must not
  // keep its pointer beyond that.
  EXPECT_EQ(Held(), Before + 1);
  Frame();
  EXPECT_TRUE(pEntity->IsFree());
  EXPECT_EQ(Held(), Before);
}

TEST_F(SoundManager, EndedSoundsGoBackUnlessOwned) {
  // A sound that ran to its end and one that was cut off must be treated alike by the poll.
  for (tQFSnd::tState End : {tQFSnd::FINISHED, tQFSnd::INTERRUPTED}) {
    tSoundEntity* pFree = m_pSM->PlaySound("A", false, false);
    tSoundEntity* pOwned = m_pSM->PlaySound("A", false, true);
    ASSERT_TRUE(pFree && pOwned);
    Frame();
    EXPECT_FALSE(pFree->IsFree()) << "still playing";
    Voice(pFree)->m_State = End;
    Voice(pOwned)->m_State = End;
    Frame();
    EXPECT_TRUE(pFree->IsFree()) << End;
    EXPECT_FALSE(pOwned->IsFree()) << End;
    EXPECT_TRUE(pOwned->GetFinished(false));
    // An owned entity is never taken back by this poll, so its owner has to reset it. Here that
    // also empties it for the second round.
    pOwned->Reset();
  }
}

TEST_F(SoundManager, ASoundNotReadyStartsInTheFirstPollThatFindsItReady) {
  tSoundEntity* pPlayed = m_pSM->PlaySound("A", false, true);
  ASSERT_NE(pPlayed, nullptr);
  EXPECT_TRUE(pPlayed->Started()) << "a ready voice starts at once";
  EXPECT_FALSE(pPlayed->GetFlagSet(tSoundEntity::SE_AUTOSTART_WHEN_READY));
  pPlayed->Reset();

  // What PlaySound leaves for a voice that is not ready yet.
  tSoundEntity* pWaiting = m_pSM->PreCacheSound("A", false, false);
  Voice(pWaiting)->m_State = tQFSnd::BUFFERING;
  pWaiting->SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
  Frame();
  EXPECT_FALSE(pWaiting->Started());
  EXPECT_EQ(Voice(pWaiting)->m_Starts, 0);
  // The poll starts the voice only when it finds both the flag and a ready state; the start count
  // of 1 shows that it happened once.
  Voice(pWaiting)->m_State = tQFSnd::READY;
  Frame();
  EXPECT_TRUE(pWaiting->Started());
  EXPECT_EQ(Voice(pWaiting)->m_Starts, 1);
}

TEST_F(SoundManager, StopFadesOnceWithTheAutomatedStop) {
  tSoundEntity* pEntity = m_pSM->PlaySound("A", false, true);
  ASSERT_NE(pEntity, nullptr);
  pEntity->SetAutomateStop(true, 500.0f, tQFSnd::AUTOMATION_EXP);
  pEntity->Stop();
  // The chosen curve shapes only the volume fade. The stop itself is placed at the end of the 500
  // ms, so the sound is not cut off before it is silent.
  EXPECT_EQ(Describe(pEntity->GetHandle()), (std::vector<std::string>{"VOL 0 500 EXP", "STOP 0 500 LIN"}));
  // The automation is emptied first, so that anything added by the second Stop would show up.
  pEntity->GetHandle()->ClearAutomation();
  pEntity->Stop();
  EXPECT_TRUE(Describe(pEntity->GetHandle()).empty()) << "a second Stop does nothing";

  tSoundEntity* pPlain = m_pSM->PlaySound("A", false, true);
  pPlain->Stop();
  EXPECT_EQ(Voice(pPlain)->m_Stops, 1) << "without the automated stop the handle stops at once";
  EXPECT_TRUE(Describe(pPlain->GetHandle()).empty());
}

TEST_F(SoundManager, StopAllInstancesFadesEveryEntityOfThatExactName) {
  tSoundEntity* p1 = m_pSM->PlaySound("UI_GENERIC_NEXT_VERT", false, true);
  tSoundEntity* p2 = m_pSM->PlaySound("UI_GENERIC_NEXT_VERT", false, true);
  tSoundEntity* pOther = m_pSM->PlaySound("UI_GENERIC_NEXT_HORIZ", false, true);
  EXPECT_TRUE(m_pSM->IsThereInstancesOf("UI_GENERIC_NEXT_VERT"));
  // The name asked for is only the beginning of the playing effects' names. A comparison by prefix
  // would wrongly count them and would also stop NEXT_HORIZ below.
  EXPECT_FALSE(m_pSM->IsThereInstancesOf("UI_GENERIC_NEXT"));
  EXPECT_FALSE(m_pSM->IsThereInstancesOf(nullptr));
  m_pSM->StopAllInstancesOf("UI_GENERIC_NEXT_VERT", true);
  for (tSoundEntity* p : {p1, p2})
    EXPECT_EQ(Describe(p->GetHandle()), (std::vector<std::string>{"VOL 0 1000 LIN", "STOP 0 1000 LIN"}));
  EXPECT_FALSE(pOther->Stopped());
}

TEST_F(SoundManager, GetFinishedWarnsForAnEntityThePollMayTakeBack) {
  // The last argument leaves the entity without SE_NO_AUTO_RESET. The poll may free such an entity
  // at any frame and hand it to another sound, so asking it later could give the answer for the
  // wrong one.
  tSoundEntity* pEntity = m_pSM->PlaySound("A", false, false);
  ASSERT_TRUE(pEntity && pEntity->Started());
  EXPECT_FALSE(pEntity->GetFinished(false));
  EXPECT_TRUE(AUDIO_REPORTED(
      "SOUND ERROR: Calling GetFinished() on a SE without the flag SE_NO_AUTO_RESET set is dangerous."));
  m_Asserts.Clear();
  pEntity->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  pEntity->GetFinished(false);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(SoundManager, FlagsAreSetAndRemovedOneBitAtATime) {
  tSoundEntity Entity;
  EXPECT_TRUE(Entity.IsFree());
  // Use with a null handle takes the entity into use with nothing to play, so only the flags are
  // tested.
  Entity.Use(nullptr);
  Entity.SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  Entity.SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
  Entity.SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
  // The two flags are the bits 1 and 2, giving 3 together. Setting the same flag twice must not
  // change the sum, as adding would.
  EXPECT_EQ(Entity.GetFlags(), 3u);
  Entity.RemoveFlag(tSoundEntity::SE_NO_AUTO_RESET);
  // Removing a flag that is already gone must leave the other bit alone; toggling would set it
  // again and give 3.
  Entity.RemoveFlag(tSoundEntity::SE_NO_AUTO_RESET);
  EXPECT_EQ(Entity.GetFlags(), 1u);
  EXPECT_TRUE(Entity.RunFinishedCheck(true)) << "no handle: finished";
  Entity.Reset();
  EXPECT_TRUE(Entity.IsFree());
  EXPECT_EQ(Entity.GetFlags(), 0u);
}

TEST_F(SoundManager, ThePrecacheWaitEndsForEveryHandleThatCannotBecomeReady) {
  EXPECT_FALSE(tSoundManager::BlockUntilPrecacheComplete(nullptr));
  tSoundEntity* pNone = m_pSM->PreCacheSound("NOSUCH#", false, false);
  EXPECT_FALSE(tSoundManager::BlockUntilPrecacheComplete(pNone));
  tSoundEntity* pReady = m_pSM->PreCacheSound("A", false, false);
  EXPECT_TRUE(tSoundManager::BlockUntilPrecacheComplete(pReady));
  Voice(pReady)->m_State = tQFSnd::INTERRUPTED;
  EXPECT_FALSE(tSoundManager::BlockUntilPrecacheComplete(pReady)) << "an ended handle is not waited for";

  tSoundEntity* pStuck = m_pSM->PreCacheSound("A", false, false);
  // A voice that stays in this state never becomes ready, so only the time limit can end the wait.
  Voice(pStuck)->m_State = tQFSnd::BUFFERING;
  const uint32_t Before = QFSys_GetTime();
  bool bReady;
  {
    // The wait blocks this thread, so the clock has to be moved on by the pusher meanwhile. The
    // braces end the pusher before the results are checked.
    ClockPusher Pusher(*m_pClock);
    bReady = tSoundManager::BlockUntilPrecacheComplete(pStuck);
  }
  EXPECT_FALSE(bReady);
  EXPECT_GE(QFSys_TimeDiff(Before, QFSys_GetTime()), tSoundManager::PRECACHE_LIMIT_MS);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("not ready after 5000 ms", true)) << m_Asserts.Describe();
}

TEST_F(SoundManager, ListenersFollowTheCameraEveryPoll) {
  // Two different positions are used, so a matrix that was set once and never updated would fail
  // in the second round.
  for (const qfvector& Where : {qfvector(10.0f, -20.0f, 30.0f), qfvector(-1.0f, 2.0f, -3.0f)}) {
    QFCamera_GetCurrent()->Location = Where;
    Frame();
    msmatrix Expected = *QFMatrix_GetUnity();
    QFMatrix_CreateIT(&Expected, Where.X, Where.Y, Where.Z);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(tQFSndI::m_Listeners[i].m_Active, 1) << i;
      // The matrices are compared byte by byte, not within a tolerance, so the expected one must
      // be built by the same calculation as the listener's.
      EXPECT_EQ(std::memcmp(&tQFSndI::m_Listeners[i].m_Matrix, &Expected, sizeof(Expected)), 0) << i;
    }
  }
}

TEST_F(SoundManager, TimeLimitedScrollSoundsPlayOncePer750ms) {
  // A gap of 5 frames is 500 ms and falls inside the 750 ms limit, so one sound plays. 8 frames
  // are 800 ms, so both play.
  struct {
    int32_t m_GapFrames;  // of 100 ms
    int32_t m_Plays;
  } const Cases[] = {{5, 1}, {8, 2}};
  for (const auto& c : Cases) {
    // One second passes first, so the gate left shut by the previous case is open again.
    Frames(10);
    int32_t Plays = 0;
    // The count is taken right before and right after each call. Entities freed during the frames
    // in between therefore do not distort the number of plays.
    const int32_t Held0 = Held();
    m_pSM->PlayScrollSound(false, true, true);
    Plays += Held() - Held0;
    Frames(c.m_GapFrames);
    const int32_t Held1 = Held();
    m_pSM->PlayScrollSound(false, true, true);
    Plays += Held() - Held1;
    EXPECT_EQ(Plays, c.m_Plays) << c.m_GapFrames;
  }
  Frames(10);
  const int32_t Held0 = Held();
  m_pSM->PlayScrollSound(false, false, false);
  m_pSM->PlayScrollSound(false, false, false);
  EXPECT_EQ(Held() - Held0, 2) << "without the time limit it always plays";
  // A call without the time limit ignores the gate but still shuts it, so a limited call right
  // after it would be refused.
  EXPECT_FALSE(m_pSM->GetCanScroll()) << "and closes the gate";
}

TEST_F(SoundManager, TwoHighlightsWithin150msPlayOne) {
  tMLBaseControl* pCtrl = MakeControl("{#UI_GENERIC_NEXT_VERT#}");
  m_pSM->PlayAmbientHighlight(pCtrl);
  EXPECT_EQ(Playing("UI_GENERIC_NEXT_VERT"), 1);
  Frame(100.0f);
  m_pSM->PlayAmbientHighlight(pCtrl);
  EXPECT_EQ(Playing("UI_GENERIC_NEXT_VERT"), 1) << "100 ms later: the gate is shut";
  // 200 ms have now passed since the first sound. The refused call at 100 ms did not extend the
  // wait. The count of 2 includes the first sound, which is still playing.
  Frame(100.0f);
  m_pSM->PlayAmbientHighlight(pCtrl);
  EXPECT_EQ(Playing("UI_GENERIC_NEXT_VERT"), 2) << "200 ms later";
}

TEST_F(SoundManager, TheSwooshSwellsWhileTheCameraMoves) {
  tSoundEntity* pSwoosh = m_pSM->GetSwoosh();
  ASSERT_NE(pSwoosh, nullptr);
  EXPECT_TRUE(pSwoosh->Started());
  // A move of 50 along a single axis within one frame is enough to start the swoosh.
  QFCamera_GetCurrent()->Location = qfvector(0.0f, 50.0f, 0.0f);
  Frame();
  EXPECT_TRUE(m_pSM->GetSwooshing());
  EXPECT_EQ(Describe(pSwoosh->GetHandle()), std::vector<std::string>{"VOL 1 20 LIN"});
  // Each axis moves by 49 from the last position, which is about 85 in a straight line, yet the
  // swoosh fades out. The limit applies to each axis, not to the distance.
  QFCamera_GetCurrent()->Location = qfvector(49.0f, 99.0f, -49.0f);
  Frame();
  EXPECT_FALSE(m_pSM->GetSwooshing());
  EXPECT_EQ(Describe(pSwoosh->GetHandle()), std::vector<std::string>{"VOL 0 1000 LIN"});
}


#if !ORBIAN_RELEASE_BUILD
TEST_F(SoundManager, AudioTagsOfSubTexts) {
  // The ambience's highlights, for the fallback.
  WriteBlock("Sound/AMBIENCE_MAIN_MENU", {"AMBIENCE_FX", "AMBIENCE_HIGHLIGHTS_1", "AMBIENCE_HIGHLIGHTS_2"});
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  pMusic->ForceTitleMusic(false);
  tAmbienceGenerator* pGen = tMusicManager::GetAmbienceGenerator();
  // The generator is sent to another ambience and back now that the main menu's block exists on
  // disk, and the test goes on only once a block is current.
  pGen->SwitchAmbience(tAmbienceGenerator::tAmbienceGenerator_KX);
  pGen->SwitchAmbience(tAmbienceGenerator::tAmbienceGenerator_MAINMENU);
  FakeBackground_Show(5);
  Frames(3);
  ASSERT_NE(pGen->GetCurrentBlock(), nullptr);
  // 64 characters are one too many for a name with its terminator. The string must outlive the
  // table, which keeps only a pointer to the built tag.
  const std::string Long(64, 'X');
  const std::string LongTag = "{#" + Long + "}";
  // A tag opens with "{#" and ends at "}", with an optional "#" before it. Without a complete tag,
  // an ambience highlight plays instead. A complete tag with an empty or overlong name gives a
  // report and plays nothing, not even the fallback.
  struct {
    const char* m_pSubText;
    const char* m_pPlays;  // null: nothing
    const char* m_pReport;
  } const Cases[] = {
      {"{#UI_GENERIC_NEXT_VERT#}", "UI_GENERIC_NEXT_VERT", nullptr},
      {"see {#UI_GENERIC_NEXT_HORIZ} here", "UI_GENERIC_NEXT_HORIZ", nullptr},
      {"{#}", nullptr, "SOUND ERROR: Effect Reference Name is invalid!"},
      {"{#ABC", "AMBIENCE_HIGHLIGHTS_", nullptr},
      {"a{b}c", "AMBIENCE_HIGHLIGHTS_", nullptr},
      {LongTag.c_str(), nullptr, "SOUND ERROR: Audio tag in tool tip text is too long!"},
  };
  for (const auto& c : Cases) {
    m_Asserts.Clear();
    // 300 ms pass the highlight gate's 150 ms, so the case before cannot silence this one.
    Frames(3);  // the gate opens
    tMLBaseControl* pCtrl = MakeControl(c.m_pSubText);
    pCtrl->SetSelectFnParam(1);
    int32_t Before[256];
    // The pool's state is noted before the call, so that only entities taken by this highlight are
    // looked at afterwards.
    for (int32_t i = 0; i < 256; ++i) Before[i] = tSoundManager::m_SoundEntities[i].IsFree() ? 0 : 1;
    m_pSM->PlayAmbientHighlight(pCtrl);
    std::string Played;
    for (int32_t i = 0; i < 256; ++i) {
      tSoundEntity& e = tSoundManager::m_SoundEntities[i];
      if (Before[i] || e.IsFree()) continue;
      const char* pID = m_pSnd->GetEffectIDFromHandle(e.GetHandle());
      // Names are joined, so an unexpected sound shows up as extra text when nothing should play.
      Played += pID ? pID : "(none)";
    }
    if (c.m_pPlays) {
      // Only the beginning is compared, because the fallback rows leave open which numbered
      // highlight was picked.
      EXPECT_EQ(Played.rfind(c.m_pPlays, 0), 0u) << c.m_pSubText << " played " << Played;
    } else {
      EXPECT_EQ(Played, "") << c.m_pSubText;
    }
    if (c.m_pReport) {
      EXPECT_TRUE(m_Asserts.Contains(c.m_pReport)) << c.m_pSubText << m_Asserts.Describe();
    }
  }
}

TEST_F(SoundManager, TheFallbackIndexComesFromTheRowTheControlOrItsArenaOffset) {
  tMLDS* pDS = new (XQMEM_NORMAL, __LINE__, "SoundManagerTest.cpp") tMLDS("ds", false);
  tMLBaseControl* pCtrl = MakeControl(nullptr);
  // The address is taken relative to the arena's base, so the seed does not depend on where the
  // arena lies. An offset of 288, for example, gives 288 / 16 = 18.
  EXPECT_EQ(tSoundManager::GetHighlightSeed(pCtrl),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pCtrl) - HostOSGetArenaBase()) >> 4)
      << "no row, no parameter: the arena offset";
  pCtrl->SetSelectFnParam(7);
  EXPECT_EQ(tSoundManager::GetHighlightSeed(pCtrl), 7u);
  tMLBaseControl* pTable = MakeControl(nullptr, pCtrl, tMLBaseControl::TABLE);
  tMLBaseControl* pHidden = MakeControl(nullptr, pTable, tMLBaseControl::TABLER);
  pHidden->SetVariable(nullptr, pDS);
  // If the search went into the nested table, this 99 would appear instead of the control's own 7.
  pHidden->SetSelectFnParam(99);
  EXPECT_EQ(tSoundManager::GetHighlightSeed(pCtrl), 7u) << "a nested table is skipped";
  tMLBaseControl* pBox = MakeControl(nullptr, pCtrl);
  // This row has no data source. The row inside it has one and would give 55, so the null result
  // shows that the search does not go below a bare row.
  tMLBaseControl* pBare = MakeControl(nullptr, pBox, tMLBaseControl::TABLER);
  tMLBaseControl* pInside = MakeControl(nullptr, pBare, tMLBaseControl::TABLER);
  pInside->SetVariable(nullptr, pDS);
  pInside->SetSelectFnParam(55);
  EXPECT_EQ(pCtrl->FindDataStoreRow(), nullptr) << "a row without a data source is not searched";
  // The search passes through the plain box and past the bare row to this sibling. Its 12 then
  // takes precedence over the 7 on the control itself.
  tMLBaseControl* pRow = MakeControl(nullptr, pBox, tMLBaseControl::TABLER);
  pRow->SetVariable(nullptr, pDS);
  pRow->SetSelectFnParam(12);
  EXPECT_EQ(pCtrl->FindDataStoreRow(), pRow);
  EXPECT_EQ(tSoundManager::GetHighlightSeed(pCtrl), 12u);
  // The controls live on until TearDown, so they are detached from the data store before it is
  // deleted.
  for (tMLBaseControl* p : {pHidden, pInside, pRow}) p->SetVariable(nullptr, nullptr);
  QFDelete(pDS);
}
#endif

TEST_F(SoundManager, TriggerAmbienceHighlightPlaysIndexModuloCountOnlyWhenAllowed) {
  // OTHER sits between the highlights to show that indices count only matching effects: index 1 is
  // AMBIENCE_HIGHLIGHTS_2, although it is the fourth entry of the block.
  WriteBlock("Sound/AMBIENCE_KX", {"AMBIENCE_FX", "AMBIENCE_HIGHLIGHTS_1", "OTHER", "AMBIENCE_HIGHLIGHTS_2",
                                   "AMBIENCE_HIGHLIGHTS_3"});
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  tAmbienceGenerator* pGen = tMusicManager::GetAmbienceGenerator();
  tSoundManager::TriggerAmbienceHighlight(0);
  EXPECT_EQ(Playing("AMBIENCE_HIGHLIGHTS_1"), 0) << "no block";
  pMusic->ForceTitleMusic(false);
  FakeBackground_Show(0);
  Frames(3);
  ASSERT_NE(pGen->GetCurrentBlock(), nullptr);
  EXPECT_EQ(pGen->GetNumHighlightsFromBlock(), 3);
  EXPECT_STREQ(pGen->GetEffectFromIndex(1), "AMBIENCE_HIGHLIGHTS_2");
  EXPECT_EQ(pGen->GetEffectFromIndex(3), nullptr);
  // The index wraps round the three highlights, 7 mod 3 = 1, so any seed finds a sound as long as
  // the block has highlights.
  tSoundManager::TriggerAmbienceHighlight(7);  // 7 mod 3
  EXPECT_EQ(Playing("AMBIENCE_HIGHLIGHTS_2"), 1);
  pMusic->ForceTitleMusic(true);
  tSoundManager::TriggerAmbienceHighlight(0);
  EXPECT_EQ(Playing("AMBIENCE_HIGHLIGHTS_1"), 0) << "title music";
  pMusic->ForceTitleMusic(false);
  pMusic->UseQuizAmbience(true);
  tSoundManager::TriggerAmbienceHighlight(0);
  EXPECT_EQ(Playing("AMBIENCE_HIGHLIGHTS_1"), 0) << "quiz ambience";
  pMusic->UseQuizAmbience(false);
  // The same call that was silent under title music and quiz ambience now plays, so those zeros
  // came from the two conditions and not from the index.
  tSoundManager::TriggerAmbienceHighlight(0);
  EXPECT_EQ(Playing("AMBIENCE_HIGHLIGHTS_1"), 1);
}

TEST_F(SoundManager, ProfileLevelsGoThroughTheOptionCurves) {
  EXPECT_FALSE(tSoundManager::SetProfileLevels(nullptr));
  // Builds a curve of ten points for the volume steps 0 to 9. With 0.10 and 0.01, step 5 gives
  // 0.10 + 5 * 0.01 = 0.15.
  auto Curve = [](float First, float Step) {
    std::vector<float> Values;
    for (int32_t i = 0; i < 10; ++i) Values.push_back(First + Step * static_cast<float>(i));
    return Values;
  };
  // The four ranges do not overlap, so a level taken from the wrong curve or written to the wrong
  // channel gives a visibly different value.
  FakeCurves_Set("SoundFX Range", Curve(0.10f, 0.01f));
  FakeCurves_Set("Ambience Range", Curve(0.20f, 0.01f));
  FakeCurves_Set("Music Range", Curve(0.30f, 0.01f));
  FakeCurves_Set("Narration Range", Curve(0.40f, 0.01f));
  tProfile Profile;
  Profile.SetEffectsVolume(5);
  Profile.SetMusicVolume(0);
  Profile.SetNarrationVolume(9);
  EXPECT_TRUE(tSoundManager::SetProfileLevels(&Profile));
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[0], 0.15f);
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[1], 0.20f) << "the ambience follows the music step";
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[2], 0.30f);
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[3], 0.49f);
  // Each curve is read once, in channel order: effects, ambience, music, narration.
  const std::vector<std::string> Lookups = FakeCurves_Lookups();
  EXPECT_EQ(Lookups, (std::vector<std::string>{"Audio/SoundFX Range/5", "Audio/Ambience Range/0",
                                                "Audio/Music Range/0", "Audio/Narration Range/9"}));
  // Damaged curves of "Options.ini" are held to the volume's range.
  FakeCurves_Set("SoundFX Range", std::vector<float>(10, std::nanf("")));
  // A value above the range ends at 1, and one below it at 0. The curve that is not a number also
  // has to give 0, since such a value would pass through plain comparisons unnoticed.
  FakeCurves_Set("Music Range", std::vector<float>(10, 1.5f));
  FakeCurves_Set("Ambience Range", std::vector<float>(10, -0.5f));
  tSoundManager::SetProfileLevels(&Profile);
  EXPECT_EQ(m_pSnd->m_fGVLAutomation[0], 0.0f);
  EXPECT_EQ(m_pSnd->m_fGVLAutomation[1], 0.0f);
  EXPECT_EQ(m_pSnd->m_fGVLAutomation[2], 1.0f);
}

TEST_F(SoundManager, IdlePollsClaimNothing) {
  FakeBackground_Show(5);
  Frames(30);  // the title music has faded in
  // The level is taken only after 3000 ms, when the start-up fades are over. From then on, 100
  // frames must leave the used memory exactly the same.
  const int32_t Used = tXQMem::UsedMem(0, true);
  Frames(100);
  EXPECT_EQ(tXQMem::UsedMem(0, true), Used);
}

TEST_F(SoundManager, CreateAndGetReportMisuse) {
  // A second Create reports the misuse but still returns the existing manager, so the caller does
  // not end up with null.
  EXPECT_EQ(tSoundManager::Create(), m_pSM);
  EXPECT_TRUE(AUDIO_REPORTED("SOUND ERROR: Sound Manager Already Initialised! You cannot create another instance!"));
  tSoundManager::TestReset();
  // TestReset has done away with the manager, so the fixture's pointer is cleared to keep later
  // code from using it.
  m_pSM = nullptr;
  m_Asserts.Clear();
  EXPECT_EQ(tSoundManager::Get(), nullptr);
  EXPECT_TRUE(AUDIO_REPORTED(
      "SOUND ERROR: Sound Manager not created yet. Use tSoundManager::Create() first to create an instance!"));
}
}  // namespace

// A manager whose sound blocks lack the swoosh.
class SoundManagerNoSwoosh : public AudioTest {};

TEST_F(SoundManagerNoSwoosh, AMissingSwooshIsTriedEachFrameAndHoldsNoEntity) {
  StartRunning();
  // Each music stream holds one entity, so this is the whole expected use of the pool while the
  // swoosh is missing.
  const int32_t Streams = static_cast<int32_t>(tSoundManager::GetMusicManager()->GetNumStreams());
  for (int32_t i = 0; i < 3; ++i) {
    Frame();
    int32_t Held = 0;
    for (const tSoundEntity& e : tSoundManager::m_SoundEntities) Held += e.IsFree() ? 0 : 1;
    // The swoosh is tried again in each frame. A failed try that kept its entity would raise this
    // count by one per frame and slowly fill the pool.
    EXPECT_EQ(Held, Streams) << "frame " << i;
    EXPECT_EQ(m_pSM->GetSwoosh(), nullptr);
  }
  // The block is written and loaded only now, while the manager is running, so the next frame's
  // try succeeds without a restart.
  WriteBlock("Sound/UI_GENERIC", {"UI_GENERIC_CAMERA_MOVE"});
  ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/UI_GENERIC"), nullptr);
  Frame();
  EXPECT_NE(m_pSM->GetSwoosh(), nullptr) << "found once its block is loaded";
}
