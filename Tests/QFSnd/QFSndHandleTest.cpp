// Sound handles with a fake module handle and a fake clock: attributes, what
// reaches the module, automation (also across the clock's wrap) and the
// generic 3D model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QFSnd/QFSndData.h"
#include "Support/SoundFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Each test starts with a manager that has loaded two effects: PLAIN with the type's variables
// alone, and OWN with variables of its own besides. The tests then read a handle's public members
// directly, next to the calls the fake module voice has recorded.
class QFSndHandle : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
    std::vector<sndtool::Var>& Vars = Qff.m_Types[0].m_Vars.m_Vars;
    // These four join the standard type's variables as slots 5 to 8, which is why an effect's own
    // variables start at slot 9. Their flags differ, so the tests can tell which flag blocks a
    // write and which sends a value.
    Vars.push_back(SoundVar("FIXED", QFSND_VAR_READONLY, "FIXD", 3.0f));
    Vars.push_back(SoundVar("RMOT", QFSND_VAR_TOMODULE, "RMOT", 0.0f));
    Vars.push_back(SoundVar("PAN", 0, "PAN", 0.0f));
    Vars.push_back(SoundVar("DEP", QFSND_VAR_DEPEND_A | QFSND_VAR_DEPEND_B, "DEP", 0.0f));
    WriteQff(Qff);
    MakeManager();
    sndtool::Eid Eid = SimpleEid({"PLAIN", "OWN"});
    // VOLSCALE is also a type variable, so here it overrides slot 2 and takes no new slot; OWNSENT
    // and OWNKEPT land in 9 and 10.
    Eid.m_Effects[1].m_Vars.m_Vars = {SoundVar("OWNSENT", QFSND_VAR_TOMODULE, "OWNS", 7.0f),
                                      SoundVar("VOLSCALE", 0, "VSCL", 0.5f),
                                      SoundVar("OWNKEPT", 0, "OWNK", 8.0f)};
    WriteEid("Sound/Handles", Eid);
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/Handles"), nullptr);
  }

  tQFSnd_IHandle* Claim(const char* pName, float Volume = 1.0f, uint32_t Flags = 0) {
    return static_cast<tQFSnd_IHandle*>(m_pSnd->Claim(pName, Volume, Flags));
  }
  float Get(tQFSnd_Handle* p, const char* pName) {
    // NaN equals nothing, so when a name is not found and nothing is written, a comparison with
    // the result fails instead of passing on a leftover 0.
    float v = std::numeric_limits<float>::quiet_NaN();
    p->GetAttribute(pName, &v);
    return v;
  }
};

TEST_F(QFSndHandle, AttributesAndTheirErrors) {
  tQFSnd_IHandle* p = Claim("PLAIN");
  ASSERT_NE(p, nullptr);
  // The poll settles what the claim itself left to send; from here on a raised m_VarsChanged comes
  // from SetAttribute.
  m_pSnd->Poll();
  ASSERT_FALSE(p->m_VarsChanged);
  // Lower case finds the same variable as VOL, and 1.0 is the volume of the claim, so there is
  // nothing new to send.
  EXPECT_EQ(p->SetAttribute("vol", 1.0f), tQFSnd::ERR_OK);
  EXPECT_FALSE(p->m_VarsChanged) << "the wanted value again changes nothing";
  EXPECT_EQ(p->SetAttribute("VOL", 0.25f), tQFSnd::ERR_OK);
  EXPECT_TRUE(p->m_VarsChanged);
  EXPECT_EQ(p->SetAttribute("FIXED", 1.0f), tQFSnd::ERR_VARREADONLY);
  EXPECT_EQ(Get(p, "FIXED"), 3.0f);
  EXPECT_EQ(p->SetAttribute("NOSUCH", 1.0f), tQFSnd::ERR_VARNOTFOUND);
  float v = 0.0f;
  EXPECT_FALSE(p->GetAttribute("NOSUCH", &v));
  EXPECT_TRUE(p->GetAttribute("VOL", nullptr));
  EXPECT_EQ(p->SetAttribute("DEP", 4.0f), tQFSnd::ERR_OK);
  EXPECT_EQ(Get(p, "DEP"), 4.0f) << "dependency flags store their values";
  m_Asserts.Clear();
  p->SetAttribute("VOL", 1.5f);
  p->SetAttribute("PAN", -2.0f);
  p->SetAttribute("OFFSET", 1.0f);  // not a variable: not found, nothing printed
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Invalid VOL", true));
  EXPECT_TRUE(m_Asserts.Contains("Invalid PAN", true));
#endif
  EXPECT_EQ(Get(p, "VOL"), 1.5f) << "stored all the same";
}

TEST_F(QFSndHandle, OverridesWriteTheirTypeSlotAndOwnVariablesFollow) {
  tQFSnd_IHandle* p = Claim("OWN");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Get(p, "VOLSCALE"), 0.5f) << "the override wrote slot 2";
  EXPECT_EQ(p->m_NewValues[2], 0.5f);
  EXPECT_EQ(p->m_NewValues[9], 7.0f) << "own variables follow the nine type slots";
  EXPECT_EQ(p->m_NewValues[10], 8.0f);
  EXPECT_EQ(p->SetAttribute("VOLSCALE", 0.75f), tQFSnd::ERR_OK);
  EXPECT_EQ(p->m_NewValues[2], 0.75f);
}

TEST_F(QFSndHandle, OnlyFlaggedVariablesReachTheModuleInOrder) {
  tQFSnd_IHandle* p = Claim("OWN");
  FakeModHandle* pVoice = m_Module.LastHandle();
  // The initial pass: the volume, then the batch of own then type variables.
  std::vector<std::string> Sent;
  // Thirteen characters hold "Attr:" and eight hex digits, which cuts off "=value"; shorter
  // entries such as "Batch" stay whole.
  for (const std::string& Call : pVoice->m_Calls) Sent.push_back(Call.substr(0, 13));
  // The hex digits are the four characters of a variable's tag: 4F574E53 is OWNS, the tag OWNSENT
  // got in SetUp.
  const std::vector<std::string> Expected = {"Attr:564F4C00", "Batch", "Attr:4F574E53", "Attr:4D494E44",
                                             "Attr:4D415844", "CloseBatch"};
  // Without this check, the range of six below could run past the end of Sent.
  ASSERT_GE(Sent.size(), Expected.size());
  EXPECT_EQ(std::vector<std::string>(Sent.begin(), Sent.begin() + 6), Expected)
      << "own OWNSENT first, then MINDIST and MAXDIST; VOLCHAN, OWNKEPT and the others never";
  pVoice->m_Calls.clear();
  p->SetAttribute("RMOT", 3.0f);
  // PAN has no flag for the module. It is changed along with RMOT to show that a changed value
  // alone does not get it into the batch.
  p->SetAttribute("PAN", 0.5f);
  m_pSnd->Poll();
  // The claim forgot the volume it sent (so that a start sends it again).
  EXPECT_EQ(pVoice->m_Calls, (std::vector<std::string>{"Attr:564F4C00=0.5", "Batch", "Attr:524D4F54=3", "CloseBatch"}));
}

TEST_F(QFSndHandle, ChannelVolumeCountsTwice) {
  m_pSnd->SetGlobalVolume(0, 0.5f);
  tQFSnd_IHandle* p = Claim("PLAIN", 0.8f, tQFSnd::CLAIM_START);
  FakeModHandle* pVoice = m_Module.LastHandle();
  // The last 'VOL\0' before Start.
  float BeforeStart = std::nanf("");
  // Two indices run here because m_Calls holds every call and m_Attributes just the sent values.
  // The second moves on at each "Attr:" entry, volume or not, and so stays on the matching pair.
  // BeforeStart begins as NaN, so a start without a volume fails the check.
  for (size_t i = 0, a = 0; i < pVoice->m_Calls.size(); ++i) {
    if (pVoice->m_Calls[i] == "Start") break;
    if (pVoice->m_Calls[i].rfind("Attr:", 0) == 0) {
      if (pVoice->m_Attributes[a].first == QFSND_ATTR_VOL) BeforeStart = pVoice->m_Attributes[a].second;
      ++a;
    }
  }
  EXPECT_FLOAT_EQ(BeforeStart, 0.2f) << "0.8 × 0.5 in VOL, × 0.5 again";
  const size_t Sent = pVoice->m_Attributes.size();
  m_pSnd->Poll();
  m_pSnd->Poll();
  EXPECT_EQ(pVoice->m_Attributes.size(), Sent) << "later polls send nothing";
  EXPECT_EQ(p->GetState(), tQFSnd::PLAYING);
  EXPECT_NE(p->GetStartTime(), 0u);
}

TEST_F(QFSndHandle, StatesAndStrings) {
  tQFSnd_IHandle Free;
  EXPECT_EQ(Free.GetState(), tQFSnd::READY);
  EXPECT_STREQ(Free.GetStateString(), "READY");
  EXPECT_FALSE(Free.IsValid());
  Free.Start();
  Free.Stop(0);
  Free.Pause(true);
  tQFSnd_IHandle* p = Claim("PLAIN");
  FakeModHandle* pVoice = m_Module.LastHandle();
  const struct {
    int32_t m_State;
    const char* m_pText;
  } Cases[] = {{0, "WAITING"}, {1, "BUFFERING"}, {3, "SPOOLING"}, {5, "FINISHED"},
               {6, "INTERRUPTED"}, {7, "ERROR"}, {-1, "ERROR"}};
  for (const auto& Case : Cases) {
    // No poll comes in between, so the text has to follow the voice's state at the moment of the
    // call, also for the negative value.
    pVoice->m_State = static_cast<tQFSnd::tState>(Case.m_State);
    EXPECT_STREQ(p->GetStateString(), Case.m_pText);
  }
}

TEST_F(QFSndHandle, LinearAndExponentialFades) {
  // Both fades go from 1 to 0 in 2000 ms. After half the time the straight one stands at 0.5,
  // while the curved one has lost only a quarter and stands at 0.75.
  for (auto Type : {tQFSnd::AUTOMATION_LIN, tQFSnd::AUTOMATION_EXP}) {
    tQFSnd_IHandle* p = Claim("PLAIN");
    p->AddAutomationPoint("VOL", 0.0f, 2000.0f, Type);
    EXPECT_EQ(p->m_nAutomationPoints, 2u) << "a start point and the target";
    m_pClock->AdvanceMilliseconds(1000);
    m_pSnd->Poll();
    EXPECT_FLOAT_EQ(Get(p, "VOL"), Type == tQFSnd::AUTOMATION_LIN ? 0.5f : 0.75f);
    m_pClock->AdvanceMilliseconds(1000);
    m_pSnd->Poll();
    EXPECT_EQ(Get(p, "VOL"), 0.0f);
    EXPECT_EQ(p->m_nAutomationPoints, 0u);
    EXPECT_EQ(p->m_pAutomationPoints, nullptr);
    p->Release();
  }
}

TEST_F(QFSndHandle, FadesCarryOnAcrossTheClocksWrap) {
  // 500 ms before the 32-bit millisecond count wraps.
  const uint32_t Now = QFSys_GetTime();
  m_pClock->AdvanceMilliseconds(int64_t(0xFFFFFFFFu) - Now - 499);
  ASSERT_EQ(QFSys_GetTime(), 0xFFFFFFFFu - 499);
  tQFSnd_IHandle* p = Claim("PLAIN");
  // The fade starts at 2^32 − 500 and its end wraps to 1500. A plain comparison of the two would
  // take it as long finished; the difference modulo 2^32 still gives 1000 ms elapsed at the first
  // poll, when the clock reads 500.
  p->AddAutomationPoint("VOL", 0.0f, 2000.0f, tQFSnd::AUTOMATION_LIN);
  p->AddAutomationPoint("STOP", 0.0f, 2000.0f, tQFSnd::AUTOMATION_LIN);
  m_pClock->AdvanceMilliseconds(1000);
  ASSERT_LT(QFSys_GetTime(), 1000u) << "wrapped";
  m_pSnd->Poll();
  EXPECT_FLOAT_EQ(Get(p, "VOL"), 0.5f);
  m_pClock->AdvanceMilliseconds(1000);
  m_pSnd->Poll();
  EXPECT_EQ(Get(p, "VOL"), 0.0f);
  EXPECT_EQ(m_Module.LastHandle()->m_Stops, 1) << "STOP came";
}

TEST_F(QFSndHandle, KeywordsRunInTheirOrder) {
  tQFSnd_IHandle* p = Claim("PLAIN");
  FakeModHandle* pVoice = m_Module.LastHandle();
  // Due at 100 and 300 ms, with polls at 150 and 350, so one keyword falls into each poll.
  p->AddAutomationPoint("PAUSE", 0.0f, 100.0f, tQFSnd::AUTOMATION_LIN);
  p->AddAutomationPoint("UNPAUSE", 0.0f, 300.0f, tQFSnd::AUTOMATION_LIN);
  p->AddAutomationPoint("pause", 0.0f, 100.0f, tQFSnd::AUTOMATION_LIN);  // keywords are exact: a value point
  EXPECT_EQ(p->m_nAutomationKeys, 2u);
  m_pClock->AdvanceMilliseconds(150);
  m_pSnd->Poll();
  EXPECT_EQ(pVoice->m_Pauses, std::vector<bool>{true});
  m_pClock->AdvanceMilliseconds(200);
  m_pSnd->Poll();
  EXPECT_EQ(pVoice->m_Pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(p->m_nAutomationKeys, 0u);
  EXPECT_EQ(p->m_pAutomationKeys, nullptr);

  EXPECT_EQ(p->m_nAutomationPoints, 0u) << "the value points of \"pause\" ran out";
  // The longest name accepted has 31 characters, which with the closing zero fills 32.
  const std::string Long(32, 'N');
  p->AddAutomationPoint(Long.c_str(), 1.0f, 10.0f, tQFSnd::AUTOMATION_LIN);
  EXPECT_EQ(p->m_nAutomationPoints, 0u) << "a 32-character name is not added";
  p->AddAutomationPoint(std::string(31, 'N').c_str(), 1.0f, 10.0f, tQFSnd::AUTOMATION_LIN);
  EXPECT_EQ(p->m_nAutomationPoints, 2u);
  p->Release();
  EXPECT_EQ(p->m_nAutomationPoints, 0u) << "release clears automation";
}

TEST_F(QFSndHandle, GenericThreeDModel) {
  // The attenuations fit 1 − (d − 1) / range: a distance of 10 in a range of 20 gives 0.55, and 30
  // counts as 20 and gives 0.05. Pan runs from 0 on the +X side to 127 on the −X side, with 63 for
  // both directions along Z; 128 is what a handle has before a pan is worked out.
  const struct {
    float m_X, m_Z, m_MaxDist;
    int32_t m_Pan;
    float m_Attenuation;
  } Cases[] = {
      {10.0f, 0.0f, 20.0f, 0, 0.55f},
      {-30.0f, 0.0f, 20.0f, 127, 0.05f},
      {-30.0f, 0.0f, -20.0f, 128, 0.0f},  // beyond a negative range: silent, pan as it was
      {0.0f, 10.0f, 20.0f, 63, 0.55f},
      {0.0f, -10.0f, 20.0f, 63, 0.55f},
      {5.0f, 0.0f, 0.0f, 128, 0.0f},      // a range of 0
      {0.5f, 0.0f, 20.0f, 0, 1.0f},       // below MINDIST
  };
  for (const auto& Case : Cases) {
    tQFSnd_IHandle* p = Claim("PLAIN");
    FakeModHandle* pVoice = m_Module.LastHandle();
    p->SetAttribute("MAXDIST", Case.m_MaxDist);
    m_pSnd->Poll();
    qfvector Where(Case.m_X, 0.0f, Case.m_Z);
    p->SetPosition(&Where);
    m_pSnd->Poll();
    EXPECT_EQ(p->m_3DPan, Case.m_Pan) << Case.m_X << "," << Case.m_Z;
    EXPECT_NEAR(p->m_3DVol, Case.m_Attenuation, 1e-6) << Case.m_X << "," << Case.m_Z << " " << Case.m_MaxDist;
    if (Case.m_Pan == 0) {
      ASSERT_FALSE(pVoice->m_Pans.empty());
      EXPECT_EQ(pVoice->m_Pans.back(), 1.0f);
    }
    // A changed attenuation is sent at once (1.0 is where a claim starts).
    if (Case.m_Attenuation != 1.0f) {
      EXPECT_NEAR(pVoice->LastValue(QFSND_ATTR_VOL), Case.m_Attenuation, 1e-6) << "the volume follows";
    }
    p->Release();
  }
  // Values that are not numbers stay within 0..1.
  tQFSnd_IHandle* p = Claim("PLAIN");
  p->SetAttribute("MINDIST", std::nanf(""));
  // The channel number picks a global volume, and NaN has no integer value, so it has to be caught
  // before any conversion.
  p->SetAttribute("VOLCHAN", std::nanf(""));
  qfvector Where(3.0f, 0.0f, 0.0f);
  p->SetPosition(&Where);
  m_pSnd->Poll();
  // Both comparisons are false for NaN, so together they also show that the result is a number.
  EXPECT_GE(p->m_3DVol, 0.0f);
  EXPECT_LE(p->m_3DVol, 1.0f);
  EXPECT_EQ(m_Module.LastHandle()->LastValue(QFSND_ATTR_VOL), 0.0f) << "a NaN channel has a volume of 0";
}

TEST_F(QFSndHandle, QueueLinksAndCallbackAreKept) {
  tQFSnd_IHandle* a = Claim("PLAIN");
  tQFSnd_IHandle* b = Claim("PLAIN");
  tQFSnd_IHandle* c = Claim("PLAIN");
  b->QueueSound(a);
  EXPECT_EQ(a->m_pNext, b);
  EXPECT_EQ(b->m_pPrev, a);
  // Queueing c behind a replaces b. b must lose its link back, or a later change to b could reach
  // into a list it has left.
  c->QueueSound(a);
  EXPECT_EQ(a->m_pNext, c);
  EXPECT_EQ(b->m_pPrev, nullptr) << "a's old successor is unlinked";
  auto Callback = [](tQFSnd_Handle*, tQFSnd::tState) {};
  a->SetStatusCallBack(Callback);
  EXPECT_NE(a->m_pStatusCallBack, nullptr);
}

}  // namespace
