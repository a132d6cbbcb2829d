// The sound manager with fake modules: the handle pool, Claim and Play,
// pausing and stopping, global volumes and their ramp, repeats, listeners,
// the asset-browser page and the silent device.
#include <gtest/gtest.h>

#include <cmath>

#include "QFSnd/QFSndData.h"
#include "QFAsset/QFAssetDebugList.h"
#include "Support/SoundFixture.h"
#include "Support/ToolDriver.h"
#include "XQMem/XQMem.h"

namespace {

// Two sound types, one for each fake module: A, B and C belong to the first and follow channel 0,
// ON_ONE belongs to the second and follows channel 1. That split lets the tests tell apart what
// reaches one channel or module and what reaches all.
class QFSndManager : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
    Qff.m_Types.push_back(StandardQff({0x4F544852}).m_Types[0]);  // the other module's type: VOLCHAN 1
    Qff.m_Types.back().m_Vars.m_Vars[1].m_Value = 1.0f;
    WriteQff(Qff);
    MakeManager();
    sndtool::Eid Eid = SimpleEid({"A", "B", "C"});
    Eid.m_Effects.push_back(SimpleEid({"ON_ONE"}, 0x4F544852).m_Effects[0]);
    WriteEid("Sound/Base", Eid);
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/Base"), nullptr);
  }
};

TEST_F(QFSndManager, FullPoolGivesNullAndChangesNothing) {
  // All the handles go to the same effect, so the first letter of each name later shows that B
  // took none of them over.
  for (int32_t i = 0; i < tQFSnd::NUM_HANDLES; ++i) ASSERT_NE(m_pSnd->Claim("A", 1.0f, 0), nullptr) << i;
  const int32_t Handles = static_cast<int32_t>(m_Module.m_Handles.size());
  tQFSnd_IHandle* pLast = m_pSnd->m_pLastClaimedHandle;
  EXPECT_EQ(m_pSnd->Claim("B", 1.0f, tQFSnd::CLAIM_START), nullptr);
  EXPECT_EQ(static_cast<int32_t>(m_Module.m_Handles.size()), Handles) << "no voice was claimed";
  EXPECT_EQ(m_pSnd->m_pLastClaimedHandle, pLast);
  for (int32_t i = 0; i < tQFSnd::NUM_HANDLES; ++i) EXPECT_EQ(m_pSnd->GetHandle(i)->GetEffect()->m_pName[0], 'A');
}

TEST_F(QFSndManager, FreeHandleSearchStartsAtTheLastClaimAndWraps) {
  // The first claim lands on handle 255's successor search start: 255 itself.
  tQFSnd_Handle* p0 = m_pSnd->Claim("A", 1.0f, 0);
  EXPECT_EQ(p0, m_pSnd->GetHandle(255));
  tQFSnd_Handle* p1 = m_pSnd->Claim("A", 1.0f, 0);
  EXPECT_EQ(p1, m_pSnd->GetHandle(0)) << "wraps to the first";
  tQFSnd_Handle* p2 = m_pSnd->Claim("A", 1.0f, 0);
  EXPECT_EQ(p2, m_pSnd->GetHandle(1));
  // Handle 255 is free again, but the search goes on behind handle 1 and takes 2; a released
  // handle is not the next one out.
  p0->Release();
  EXPECT_EQ(m_pSnd->Claim("A", 1.0f, 0), m_pSnd->GetHandle(2)) << "the search goes on from the last claim";
  // The module now refuses voices. Handle 3 is where the search would have ended, so a handle
  // marked as used before the voice was certain would show there.
  m_Module.m_bVoices = false;
  EXPECT_EQ(m_pSnd->Claim("A", 1.0f, 0), nullptr) << "no module voice: null";
  EXPECT_FALSE(m_pSnd->GetHandle(3)->IsUsed()) << "and the handle stays free";
  EXPECT_EQ(m_pSnd->Claim("NOSUCH", 1.0f, 0), nullptr);
}

TEST_F(QFSndManager, PlayReusesTheEffectsHandle) {
  tQFSnd_Handle* pFirst = m_pSnd->Play("A", 1.0f, tQFSnd::CLAIM_START);
  FakeModHandle* pVoice = m_Module.LastHandle();
  ASSERT_NE(pFirst, nullptr);
  tQFSnd_Handle* pSecond = m_pSnd->Play("A", 1.0f, tQFSnd::CLAIM_START);
  EXPECT_EQ(pSecond, pFirst);
  EXPECT_EQ(pVoice->m_Releases, 1) << "the first sound is released before the second starts";
  EXPECT_EQ(m_pSnd->Stop("A", 0), pSecond);
  EXPECT_EQ(m_Module.LastHandle()->m_Stops, 1);
  EXPECT_STREQ(m_pSnd->GetEffectIDFromHandle(pSecond), "A");
  EXPECT_EQ(m_pSnd->GetEffectIDFromHandle(nullptr), nullptr);

  tQFSnd_Handle* pClaimed = m_pSnd->Claim("B", 1.0f, 0);
  m_pSnd->ReleaseTempHandles();
  EXPECT_FALSE(pSecond->IsValid()) << "a Play handle is temporary";
  EXPECT_TRUE(pClaimed->IsValid()) << "a claimed one is not";
  // The effect has to forget its handle too: a pointer left here would name a handle that another
  // effect may have claimed by then.
  EXPECT_EQ(m_pSnd->FindEffect("A")->m_pCurHandle, nullptr);
}

TEST_F(QFSndManager, PauseAllAndStopAll) {
  m_pSnd->Claim("A", 1.0f, 0);
  FakeModHandle* pA = m_Module.LastHandle();
  m_pSnd->Claim("B", 1.0f, 0);
  FakeModHandle* pB = m_Module.LastHandle();
  m_pSnd->PauseAll("A", true);
  EXPECT_EQ(pA->m_Pauses, std::vector<bool>{true});
  EXPECT_TRUE(pB->m_Pauses.empty());
  // A name that is not found is treated like no name at all, hence A's second pause and B's first.
  m_pSnd->PauseAll("NOT_LOADED", true);
  EXPECT_EQ(pA->m_Pauses.size(), 2u) << "an unknown name pauses every used handle";
  EXPECT_EQ(pB->m_Pauses.size(), 1u);
  // Only the difference counts here, since loading the block has already collected garbage.
  const int32_t Garbage = m_Module.m_Garbage;
  m_pSnd->StopAll("B", 0);
  EXPECT_EQ(pB->m_Stops, 1);
  EXPECT_EQ(pA->m_Stops, 0);
  EXPECT_EQ(m_Module.m_Garbage, Garbage) << "a found effect collects no garbage";
  m_pSnd->StopAll(nullptr, 100);
  EXPECT_EQ(pA->m_Stops, 1);
  EXPECT_EQ(pB->m_Stops, 2);
  EXPECT_EQ(m_Module.m_Garbage, Garbage + 1);
  EXPECT_EQ(m_Extra.m_Garbage, 2) << "every module: after the load and now";
}

TEST_F(QFSndManager, GlobalVolumeRamp) {
  // From 1.0 the way to 0.995 is 0.005, less than one step of 0.01, so a single poll arrives at
  // the target exactly.
  EXPECT_EQ(m_pSnd->SetGlobalVolume_Automated(0, 0.995f), tQFSnd::ERR_OK);
  m_pSnd->Poll();
  EXPECT_EQ(m_pSnd->GetGlobalVolume(0), 0.995f) << "within 0.01: snapped";
  m_pSnd->SetGlobalVolume(0, 1.0f);
  m_pSnd->SetGlobalVolume_Automated(0, 0.5f);
  EXPECT_EQ(m_pSnd->GetGlobalVolume(0), 1.0f) << "the target alone";
  m_pSnd->Poll();
  EXPECT_NEAR(m_pSnd->GetGlobalVolume(0), 0.99f, 1e-6);
  m_pSnd->Poll();
  EXPECT_NEAR(m_pSnd->GetGlobalVolume(0), 0.98f, 1e-6);
  int32_t Polls = 2;
  float Previous = m_pSnd->GetGlobalVolume(0);
  while (m_pSnd->GetGlobalVolume(0) != 0.5f && Polls < 200) {
    m_pSnd->Poll();
    ++Polls;
    const float Now = m_pSnd->GetGlobalVolume(0);
    if (Now != 0.5f) EXPECT_NEAR(Previous - Now, 0.01f, 1e-5) << "steps of 0.01 until the snap";
    else EXPECT_LE(Previous - Now, 0.0100001f) << "the snap is within 0.01";
    Previous = Now;
  }
  EXPECT_EQ(m_pSnd->GetGlobalVolume(0), 0.5f);
  // From 1.0 to 0.5 there are 50 steps of 0.01. Rounding in the repeated subtraction can move the
  // snap by one poll, hence 49 to 51.
  EXPECT_GE(Polls, 49);
  EXPECT_LE(Polls, 51);
  EXPECT_EQ(m_pSnd->GetGlobalVolume(1), 1.0f) << "other channels stay";
}

TEST_F(QFSndManager, GlobalVolumesMarkTheirHandles) {
  tQFSnd_IHandle* pA = static_cast<tQFSnd_IHandle*>(m_pSnd->Claim("A", 1.0f, 0));
  tQFSnd_IHandle* pOne = static_cast<tQFSnd_IHandle*>(m_pSnd->Claim("ON_ONE", 1.0f, 0));
  // Claims leave their values to be sent; the poll clears both marks so that the next ones come
  // from the volume change.
  m_pSnd->Poll();
  ASSERT_FALSE(pA->m_VarsChanged);
  ASSERT_FALSE(pOne->m_VarsChanged);
  EXPECT_EQ(m_pSnd->SetGlobalVolume(1, 0.25f), tQFSnd::ERR_OK);
  EXPECT_FALSE(pA->m_VarsChanged);
  EXPECT_TRUE(pOne->m_VarsChanged) << "only the handles of channel 1";
  m_pSnd->Poll();
  EXPECT_EQ(m_pSnd->SetGlobalVolume(-1, 0.5f), tQFSnd::ERR_OK);
  EXPECT_TRUE(pA->m_VarsChanged);
  EXPECT_TRUE(pOne->m_VarsChanged);
  for (int32_t c = 0; c < tQFSnd::NUM_CHANNELS; ++c) EXPECT_EQ(m_pSnd->GetGlobalVolume(c), 0.5f);
  // Channels run from 0 to 15. For setting, −1 means all of them, which −2 does not; for reading
  // there is no such meaning, and −1 gives 0 just as 16 does.
  for (int32_t Bad : {16, -2, 1000}) {
    EXPECT_EQ(m_pSnd->SetGlobalVolume(Bad, 0.1f), tQFSnd::ERR_VALUEOUTOFRANGE) << Bad;
    EXPECT_EQ(m_pSnd->SetGlobalVolume_UpdateAuto(Bad, 0.1f), tQFSnd::ERR_VALUEOUTOFRANGE) << Bad;
    EXPECT_EQ(m_pSnd->SetGlobalVolume_Automated(Bad, 0.1f), tQFSnd::ERR_VALUEOUTOFRANGE) << Bad;
  }
  EXPECT_EQ(m_pSnd->GetGlobalVolume(16), 0.0f);
  EXPECT_EQ(m_pSnd->GetGlobalVolume(-1), 0.0f);
}

TEST_F(QFSndManager, RepeatingHandleRestartsWhenFinished) {
  m_pSnd->Claim("A", 1.0f, tQFSnd::CLAIM_REPEAT | tQFSnd::CLAIM_START);
  FakeModHandle* pVoice = m_Module.LastHandle();
  EXPECT_EQ(pVoice->m_Starts, 1);
  m_pSnd->Poll();
  EXPECT_EQ(pVoice->m_Starts, 1);
  // The fake voice is finished by hand, and the restart has to come from the next poll; the poll
  // before, with the sound not yet finished, started nothing.
  pVoice->m_State = tQFSnd::FINISHED;
  m_pSnd->Poll();
  EXPECT_EQ(pVoice->m_Starts, 2);
  m_pSnd->Claim("B", 1.0f, tQFSnd::CLAIM_START);
  FakeModHandle* pOnce = m_Module.LastHandle();
  pOnce->m_State = tQFSnd::FINISHED;
  m_pSnd->Poll();
  EXPECT_EQ(pOnce->m_Starts, 1) << "without the repeat flag it stays finished";
  EXPECT_EQ(m_Module.m_Polls, 3) << "every module polls with the manager";
}

TEST_F(QFSndManager, ClaimClampsItsVolume) {
  // A volume outside 0 to 1 does not make the claim fail: it is brought to the nearer limit, 1.5
  // to 1.0 and −0.5 to 0.0.
  tQFSnd_Handle* p = m_pSnd->Claim("A", 1.5f, 0);
  ASSERT_NE(p, nullptr);
  float Vol = 0.0f;
  ASSERT_TRUE(p->GetAttribute("VOL", &Vol));
  EXPECT_EQ(Vol, 1.0f);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Invalid volume level (1.500) (should be between 0.0f and 1.0f)"))
      << m_Asserts.Describe();
#endif
  p = m_pSnd->Claim("A", -0.5f, 0);
  ASSERT_TRUE(p->GetAttribute("VOL", &Vol));
  EXPECT_EQ(Vol, 0.0f);
}

TEST_F(QFSndManager, Listeners) {
  msmatrix Camera = *QFMatrix_GetUnity();
  Camera.mat.X = 5.0f;
  m_pSnd->SetListener(-1, &Camera);
  for (const tQFSnd_Listener& l : tQFSndI::m_Listeners) {
    EXPECT_EQ(l.m_Active, 1);
    // The matrix kept here is the inverse of the camera's: with no rotation, a camera at X 5 moves
    // the world by −5.
    EXPECT_EQ(l.m_WorldToListener.mat.X, -5.0f);
  }
  m_pSnd->SetListener(-1, nullptr);
  for (const tQFSnd_Listener& l : tQFSndI::m_Listeners) {
    EXPECT_EQ(l.m_Active, 0);
    EXPECT_EQ(l.m_WorldToListener.mat.X, -5.0f) << "the stored matrices stay in use";
  }
  m_pSnd->SetListener(2, &Camera);
  EXPECT_EQ(tQFSndI::m_Listeners[2].m_Active, 1);
  EXPECT_EQ(tQFSndI::m_Listeners[1].m_Active, 0);
  Camera.mat.X = 9.0f;
  // There are four listeners, 0 to 3. The camera moved to 9 first, so a write that hit the last
  // one instead would be seen.
  m_pSnd->SetListener(4, &Camera);
  EXPECT_NE(tQFSndI::m_Listeners[3].m_Matrix.mat.X, 9.0f) << "listener 4 does not exist";
  qfvector Velocity(1.0f, 2.0f, 3.0f);
  m_pSnd->SetListenerVelocity(1, &Velocity);
  EXPECT_EQ(tQFSndI::m_Listeners[1].m_Velocity.Y, 2.0f);
  // Unlike SetListener, the velocity has no −1 for all listeners, so listener 0 keeps its 0.
  m_pSnd->SetListenerVelocity(-1, &Velocity);
  m_pSnd->SetListenerVelocity(4, &Velocity);
  EXPECT_EQ(tQFSndI::m_Listeners[0].m_Velocity.Y, 0.0f) << "negative and large listeners are refused";
  EXPECT_EQ(m_pSnd->FindListener(&Velocity), &tQFSndI::m_Listeners[0]);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("Invalid listener"), 3);
#endif
}

TEST_F(QFSndManager, AssetBrowserPageListsAndPlaysEffects) {
  // The page, sorted by name: down to the second row, A plays it, B leaves.
  ToolDriver Driver;
  Driver.Hold(0, 2);
  Driver.Press(KPAD_BUTTON_DOWN);
  Driver.Press(KPAD_BUTTON_A);
  Driver.Press(KPAD_BUTTON_B);
  std::vector<std::string> Rows;
  // Debug does not return until the page is left, so the rows are read from inside, on a frame
  // when the list is running; once Rows is filled, the callback returns at once.
  Driver.OnFrame([&](size_t) {
    if (!Rows.empty() || !tQFAssetDebugList::GetRunning()) return;
    for (const tQFAssetDebugList::tRow* p = tQFAssetDebugList::GetRunning()->GetFirstRow(); p; p = p->m_pNext)
      Rows.push_back(p->GetString(0));
  });
  // The pointer is static and shared by the tests in the program, so it is put back as soon as the
  // page returns.
  tQFSnd* pSaved = tQFSnd::m_pQFSnd;
  tQFSnd::m_pQFSnd = m_pSnd;
  EXPECT_EQ(m_pSnd->Debug(nullptr), tQFAssetDebugList::RETTYPE_NONE);
  tQFSnd::m_pQFSnd = pSaved;
  EXPECT_LT(Driver.Frame(), Driver.Length() + 5) << "B left the page";
  EXPECT_EQ(Rows, (std::vector<std::string>{"A", "B", "C", "ON_ONE"}));
  ASSERT_NE(m_pSnd->FindEffect("B")->m_pCurHandle, nullptr) << "choosing row B played it";
  EXPECT_EQ(m_Module.LastHandle()->m_Starts, 1);
}

TEST_F(QFSndManager, SilentDevice) {
  // The silent device takes these calls and keeps nothing: a volume is accepted with ERR_OK and
  // still reads 0, and channel 99 is accepted too, where the real manager answers
  // ERR_VALUEOUTOFRANGE.
  tQFSndNull Null;
  EXPECT_EQ(Null.Claim("A", 1.0f, 2), nullptr);
  EXPECT_EQ(Null.Play("A", 1.0f, 2), nullptr);
  EXPECT_EQ(Null.Stop("A", 0), nullptr);
  EXPECT_EQ(Null.LoadSoundBlock("Sound/Base"), nullptr);
  EXPECT_EQ(Null.GetFirstBlock(), nullptr);
  EXPECT_EQ(Null.GetEffect(0), nullptr);
  EXPECT_EQ(Null.FindEffect("A"), nullptr);
  EXPECT_EQ(Null.GetEffectIDFromHandle(nullptr), nullptr);
  EXPECT_EQ(Null.SetGlobalVolume(3, 0.5f), tQFSnd::ERR_OK);
  EXPECT_EQ(Null.SetGlobalVolume_Automated(99, 0.5f), tQFSnd::ERR_OK);
  EXPECT_EQ(Null.SetGlobalVolume_UpdateAuto(3, 0.5f), tQFSnd::ERR_OK);
  EXPECT_EQ(Null.GetGlobalVolume(3), 0.0f);
  EXPECT_EQ(Null.GetSoundBlockSize(), 0);
  EXPECT_EQ(Null.Debug(nullptr), 2);
  EXPECT_EQ(Null.GetSoundMode(), QFSYS_STEREO) << "the console setting when it was made";
  Null.Poll();
  Null.PauseAll(nullptr, true);
  Null.StopAll(nullptr, 0);
}

TEST_F(QFSndManager, WithoutAPlatformTheManagerFails) {
  DeleteManager();
  // SetFactory hands back the old factory, which is kept for the end because the setting outlives
  // this test.
  tQFSnd_Platform::tFactory pOld = tQFSnd_Platform::SetFactory([](tQFSndI*) -> tQFSnd_Platform* { return nullptr; });
  tQFSnd::m_InitialisationFailed = false;
  tQFSndI* p = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "QFSndManagerTest.cpp") tQFSndI();
  EXPECT_TRUE(tQFSnd::m_InitialisationFailed);
  EXPECT_EQ(p->GetPlatform(), nullptr);
  QFDelete(p);
  tQFSnd_Platform::SetFactory(pOld);
  tQFSnd::m_InitialisationFailed = false;
}

TEST_F(QFSndManager, DestructionDeletesBlocksAndClosesThePlatform) {
  tQFSnd_Handle* p = m_pSnd->Claim("A", 1.0f, 0);
  // The voice is the fake module's and not the manager's, so its counter can still be read once
  // the manager is gone.
  FakeModHandle* pVoice = m_Module.LastHandle();
  ASSERT_NE(p, nullptr);
  DeleteManager();
  EXPECT_EQ(pVoice->m_Releases, 1);
  // Three for A, B and C; ON_ONE was given to the other module.
  EXPECT_EQ(m_Module.EffectsReleased(), 3);
  EXPECT_EQ(m_Platform.m_CloseDowns, 1);
}

}  // namespace
