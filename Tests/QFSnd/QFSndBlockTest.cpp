// Sound blocks with fake modules: look-up, variants and weights, byte order,
// refusal, progress, abandoning and deletion; a block loading on a second
// thread while the main thread looks effects up.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "QFCallBack/QFCallBack.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSnd/QFSndData.h"
#include "Support/SoundFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Writes small block files to the fake disc, loads them through a real sound manager and checks
// both what the manager finds and what the fake module was asked to do. SetUp puts a definition
// file with one sound type on the disc before it creates the manager, because the manager reads
// that file as it starts. Tests then load blocks and work on the returned header directly, so they
// can see names, weights and variable slots inside the loaded data. The counters in m_Module run
// through a whole test, so some checks compare against a value taken earlier.
class QFSndBlock : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    WriteQff(StandardQff({FAKE_SOUND_ID}));
    MakeManager();
  }
  // Gives null for a refused block, since the cast keeps a null pointer null; tests of refusal
  // rely on this.
  tQFSnd_EIDHeader* Load(const std::string& Name, const sndtool::Eid& Eid, bool bLittle = false) {
    WriteEid(Name, Eid, bLittle);
    return static_cast<tQFSnd_EIDHeader*>(m_pSnd->LoadSoundBlock(Name.c_str()));
  }
  // A negative weight leaves the WEIGHTING variable out altogether, which is not the same as
  // storing a weight of 0.
  static sndtool::Effect Weighted(const std::string& Name, float Weight) {
    sndtool::Effect Effect;
    Effect.m_Name = Name;
    Effect.m_Type = FAKE_SOUND_ID;
    if (Weight >= 0.0f) Effect.m_Vars.m_Vars.push_back(SoundVar("WEIGHTING", 0, "WGHT", Weight));
    return Effect;
  }
  // Reads the live value in the loaded block, so changes made by draws show up. -1 means that the
  // effect has no WEIGHTING variable.
  static float WeightOf(tQFSnd_Effect* pEffect) {
    tQFSnd_Variable* pVar = nullptr;
    return pEffect->FindVar("WEIGHTING", pVar) >= 0 ? pVar->m_Value.m_Frac : -1.0f;
  }
};

TEST_F(QFSndBlock, NamesMatchWithoutCaseAndOnlyWhole) {
  ASSERT_NE(Load("Sound/UI", SimpleEid({"UI_CLICK", "STEM", "STEM_A", "STEM_B"})), nullptr);
  const tQFSnd_Effect* pClick = m_pSnd->FindEffect("ui_click");
  ASSERT_NE(pClick, nullptr);
  EXPECT_STREQ(pClick->m_pName, "UI_CLICK");
  EXPECT_EQ(m_pSnd->FindEffect("UI_CLICKS"), nullptr);
  EXPECT_EQ(m_pSnd->FindEffect("UI_CLIC"), nullptr);
  EXPECT_EQ(m_pSnd->FindEffect("#"), nullptr);
  // A stem that is a whole name returns that effect without a draw.
  QFAlgebra_SetRand(1234);
  EXPECT_STREQ(m_pSnd->FindEffect("stem#")->m_pName, "STEM");
  EXPECT_EQ(QFAlgebra_GetRand(), 1234u) << "the generator is untouched";
  // Only 'a' to 'z' fold: other bytes must match exactly.
  EXPECT_EQ(tQFSnd_EIDHeader::EffectIDCompare("\xe9", "\xc9"), 0u);
  // The result is the number of leading characters that match: a and b fold to A and B, then #
  // against C stops at 2. The bytes above differ only by 0x20, the distance between ASCII cases,
  // so folding without a range check would make them equal.
  EXPECT_EQ(tQFSnd_EIDHeader::EffectIDCompare("ab#", "ABC"), 2u);
}

TEST_F(QFSndBlock, UnweightedVariantsAreEquallyLikelyAndKeepTheirWeights) {
  // STEPPE shares STEP but not the underscore, so it must stay out of the STEP_# draw.
  sndtool::Eid Eid = SimpleEid({"OTHER", "STEP_1", "STEP_2", "STEP_3", "STEPPE"});
  ASSERT_NE(Load("Sound/Steps", Eid), nullptr);
  QFAlgebra_SetRand(77);
  int32_t Counts[3] = {};
  for (int32_t i = 0; i < 30000; ++i) {
    const tQFSnd_Effect* p = m_pSnd->FindEffect("STEP_#");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(std::string(p->m_pName).substr(0, 5), "STEP_");
    ++Counts[p->m_pName[5] - '1'];
  }
  // About 10000 hits each are expected. The tolerance of 0.02 is 600 hits, over seven standard
  // deviations (about 82), and the fixed seed makes the counts repeatable.
  for (int32_t v = 0; v < 3; ++v) EXPECT_NEAR(Counts[v] / 30000.0, 1.0 / 3.0, 0.02) << v;
}

TEST_F(QFSndBlock, DrawnWeightsHalveAndShare) {
  sndtool::Eid Eid;
  Eid.m_Effects = {Weighted("HIT_A", 2.0f), Weighted("HIT_B", 1.0f), Weighted("HIT_C", 1.0f),
                   Weighted("ONE_A", 4.0f), Weighted("ONE_B", -1.0f), Weighted("ONE_C", -1.0f)};
  tQFSnd_EIDHeader* pEID = Load("Sound/Hits", Eid);
  ASSERT_NE(pEID, nullptr);
  // Find a seed whose first draw picks HIT_A.
  uint32_t Seed = 0;
  // The range 4 is the sum of the HIT weights, 2 + 1 + 1, and HIT_A covers the part below 2. The
  // loop makes the same draw as the look-up will.
  for (;; ++Seed) {
    QFAlgebra_SetRand(Seed);
    if (QFAlgebra_RndF(4.0f) < 2.0f) break;
  }
  // The trial draw has moved the generator on, so the seed is set again to give the look-up the
  // same first number.
  QFAlgebra_SetRand(Seed);
  EXPECT_STREQ(m_pSnd->FindEffect("HIT_#")->m_pName, "HIT_A");
  // HIT_A drops from 2 to 1, and the 1 it loses is split between the other two, 0.5 each. The sum
  // stays 4.
  EXPECT_EQ(WeightOf(&pEID->m_Effects[0]), 1.0f);
  EXPECT_EQ(WeightOf(&pEID->m_Effects[1]), 1.5f);
  EXPECT_EQ(WeightOf(&pEID->m_Effects[2]), 1.5f);

  // The only weighted variant of its run keeps its weight, whatever is drawn.
  for (int32_t i = 0; i < 50; ++i) m_pSnd->FindEffect("ONE_#");
  // ONE_B and ONE_C carry no weight that could take a share. Halving ONE_A anyway would drain it
  // from 4 to 2 to 1 and so on.
  EXPECT_EQ(WeightOf(&pEID->m_Effects[3]), 4.0f);
}

TEST_F(QFSndBlock, LittleEndianBlockLoadsReversed) {
  sndtool::Eid Eid;
  Eid.m_Effects = {Weighted("LITTLE", 2.5f)};
  tQFSnd_EIDHeader* pEID = Load("Sound/Little", Eid, true);
  ASSERT_NE(pEID, nullptr);
  EXPECT_TRUE(pEID->m_bByteReversed);
  EXPECT_EQ(pEID->m_NumEffects, 1);
  EXPECT_EQ(pEID->m_Effects[0].m_pType->m_ID, static_cast<int32_t>(FAKE_SOUND_ID));
  // 2.5 is 0x40200000 as a float. Left unreversed it would read as 0x00002040, which is almost
  // zero.
  EXPECT_EQ(WeightOf(&pEID->m_Effects[0]), 2.5f);
  EXPECT_NE(m_pSnd->FindEffect("little"), nullptr);
}

TEST_F(QFSndBlock, RefusedBlocksRegisterNothing) {
  struct Case {
    const char* m_pWhat;
    void (*m_Break)(sndtool::Eid&);
  };
  // Each entry damages one field of a valid block. 0x80000000 is negative as a signed count, so an
  // upper limit alone would let it through; 0xFFFFFFF0 wraps in 32 bits when a size is added, for
  // example 0x20 gives 0x10.
  const Case Cases[] = {
      {"wrong magic", [](sndtool::Eid& e) { e.m_Magic = 0x45494401; }},
      {"count too large", [](sndtool::Eid& e) { e.m_Count = 1000; }},
      {"negative count", [](sndtool::Eid& e) { e.m_Count = 0x80000000u; }},
      {"name past the end", [](sndtool::Eid& e) { e.m_Effects[1].m_NameOffset = 0x10000; }},
      {"wrong VARS", [](sndtool::Eid& e) { e.m_Effects[0].m_Vars.m_Tag = 1; }},
      {"variables past the end", [](sndtool::Eid& e) { e.m_Effects[0].m_Vars.m_Offset = 0xFFFFFFF0u; }},
  };
  for (const Case& c : Cases) {
    // Built afresh for each case so that damage does not add up.
    sndtool::Eid Eid = SimpleEid({"A", "B"});
    c.m_Break(Eid);
    EXPECT_EQ(Load("Sound/Broken", Eid), nullptr) << c.m_pWhat;
    EXPECT_EQ(m_pSnd->GetFirstBlock(), nullptr) << c.m_pWhat;
    // The refusal has to come before any effect is handed to the module, or there would be loads
    // to undo.
    EXPECT_EQ(m_Module.m_Loads, 0) << c.m_pWhat;
  }
  EXPECT_EQ(m_pSnd->LoadSoundBlock("Sound/Missing"), nullptr);
  const std::string Long(300, 'x');
  EXPECT_EQ(m_pSnd->LoadSoundBlock(Long.c_str()), nullptr) << "the extension must fit 256 bytes";
}

TEST_F(QFSndBlock, UnknownTypesAndOverfullEffectsAreNeverFound) {
  sndtool::Eid Eid = SimpleEid({"KNOWN", "STRANGER"});
  Eid.m_Effects[1].m_Type = 0x4E4F4E45;  // no such type
  sndtool::Effect Full = Weighted("FULL", -1.0f);
  // The type already brings five variables, so 27 more make 32 slots, while the 26 in FITS make
  // 31, the most that is accepted.
  for (int32_t i = 0; i < 27; ++i) Full.m_Vars.m_Vars.push_back(SoundVar("OWN" + std::to_string(i), 0, "OWN", 1.0f));
  sndtool::Effect Fits = Weighted("FITS", -1.0f);
  for (int32_t i = 0; i < 26; ++i) Fits.m_Vars.m_Vars.push_back(SoundVar("OWN" + std::to_string(i), 0, "OWN", 1.0f));
  Fits.m_Vars.m_Vars.push_back(SoundVar("VOL", 0, "VOL", 0.5f));  // an override takes no slot
  Eid.m_Effects.push_back(Full);
  Eid.m_Effects.push_back(Fits);
  tQFSnd_EIDHeader* pEID = Load("Sound/Mixed", Eid);
  ASSERT_NE(pEID, nullptr);
  EXPECT_NE(m_pSnd->FindEffect("KNOWN"), nullptr);
  EXPECT_EQ(m_pSnd->FindEffect("STRANGER"), nullptr);
  // The effect keeps its place in the array and only loses its name, so the indices of later
  // effects do not shift.
  EXPECT_EQ(pEID->m_Effects[1].m_pName, nullptr);
  EXPECT_EQ(m_pSnd->FindEffect("FULL"), nullptr) << "5 + 27 slots do not fit a handle";
  ASSERT_NE(m_pSnd->FindEffect("FITS"), nullptr);
  // Effect 3 is FITS, and its variable 26 is the VOL added after OWN0 to OWN25. It overrides slot
  // 0, where the type keeps its own VOL.
  tQFSnd_Variable* pVol = &pEID->m_Effects[3].m_pVars->m_Vars[26];
  EXPECT_TRUE(pVol->IsOverride());
  EXPECT_EQ(pVol->GetOverrideSlot(), 0);
  EXPECT_EQ(m_Module.m_Loads, 2) << "only typed effects reach the module";
}

int32_t s_ProgressCalls = 0;
std::vector<tQFSnd_Progress> s_Progress;
int32_t RecordProgress(void* pSystemData, void*) {
  ++s_ProgressCalls;
  // Copies the record, so the values can be checked after the load has finished.
  s_Progress.push_back(*static_cast<tQFSnd_Progress*>(pSystemData));
  return 0;
}

TEST_F(QFSndBlock, ProgressAndFailedModulesAbandonCleanly) {
  s_ProgressCalls = 0;
  s_Progress.clear();
  g_QFCB_SoundLoadingProgress.AddFn(RecordProgress, nullptr);
  m_Module.m_Estimate = 3;
  ASSERT_NE(Load("Sound/Four", SimpleEid({"A", "B", "C", "D"})), nullptr);
  EXPECT_EQ(s_ProgressCalls, 4) << "once per effect";
  // Four effects with an estimate of 3 files each give 12.
  EXPECT_EQ(s_Progress.back().m_NumFiles, 12) << "the sum of the estimates";
  EXPECT_EQ(s_Progress.back().m_FileIndex, 4);
  EXPECT_EQ(m_Module.m_EndEstimates, 4);
  EXPECT_EQ(m_Module.m_LoadedFiles[0], "Sound/Four.EID");
  const int32_t GarbageAfterLoad = m_Module.m_Garbage;
  EXPECT_GE(GarbageAfterLoad, 1);

  // A module failing the fourth effect: the first three go back, nothing stays.
  tQFCallBack::tQFCallBackFn* pBefore = g_QFCB_FileReadProgress.GetFirstFn();
  tQFSnd_Block* pFirst = m_pSnd->GetFirstBlock();
  m_Module.m_FailAt = 3;
  // A to D are already counted, so only the difference belongs to the failing load: E, F and G.
  const int32_t Loaded = m_Module.EffectsLoaded();
  EXPECT_EQ(Load("Sound/Fails", SimpleEid({"E", "F", "G", "H"})), nullptr);
  EXPECT_EQ(m_Module.EffectsLoaded() - Loaded, 3);
  EXPECT_EQ(m_Module.EffectsReleased(), 3) << "the three loaded effects were released";
  EXPECT_EQ(g_QFCB_FileReadProgress.GetFirstFn(), pBefore) << "the file-read listener is gone";
  EXPECT_EQ(m_pSnd->GetFirstBlock(), pFirst);
  // The callback list is global, so the listener has to be taken off with the same function and
  // data pair, or it would still be called in later tests.
  g_QFCB_SoundLoadingProgress.RemoveFn(RecordProgress, nullptr);
}

TEST_F(QFSndBlock, DeletionReleasesHandlesThenEffectsThenUnlinks) {
  tQFSnd_EIDHeader* pOld = Load("Sound/Old", SimpleEid({"OLD"}));
  tQFSnd_EIDHeader* pNew = Load("Sound/New", SimpleEid({"NEW_A", "NEW_B"}));
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(m_pSnd->GetFirstBlock(), pNew);
  EXPECT_EQ(pNew->GetNext(), pOld);
  // Indices run across the blocks: 0 and 1 are NEW_A and NEW_B, 2 is OLD, and 3 is past the end
  // and gives null.
  EXPECT_EQ(m_pSnd->GetSoundBlockSize(), 3);
  EXPECT_STREQ(m_pSnd->GetEffect(0)->m_pName, "NEW_A") << "newest block first";
  EXPECT_STREQ(m_pSnd->GetEffect(2)->m_pName, "OLD");
  EXPECT_EQ(m_pSnd->GetEffect(m_pSnd->GetSoundBlockSize()), nullptr);

  tQFSnd_Handle* pA = m_pSnd->Claim("NEW_A", 1.0f, tQFSnd::CLAIM_START);
  // Must be fetched before the next Play or Claim, which would change what the last handle is.
  FakeModHandle* pVoiceA = m_Module.LastHandle();
  tQFSnd_Handle* pB = m_pSnd->Play("NEW_B", 1.0f, 0);
  tQFSnd_Handle* pO = m_pSnd->Claim("OLD", 1.0f, 0);
  ASSERT_TRUE(pA && pB && pO);
  const int32_t Garbage = m_Module.m_Garbage;
  delete static_cast<tQFSnd_Block*>(pNew);
  EXPECT_EQ(pVoiceA->m_Releases, 1);
  // Handles outlive the block: they can still be asked, but report themselves invalid, whether
  // they came from Claim or Play.
  EXPECT_FALSE(pA->IsValid());
  EXPECT_FALSE(pB->IsValid());
  EXPECT_TRUE(pO->IsValid()) << "the other block's handle stays";
  EXPECT_EQ(m_Module.EffectsReleased(), 2);
  EXPECT_EQ(m_pSnd->GetFirstBlock(), pOld);
  EXPECT_GT(m_Module.m_Garbage, Garbage);
  EXPECT_EQ(m_pSnd->FindEffect("NEW_A"), nullptr);
}

TEST_F(QFSndBlock, IteratorWalksEveryEffect) {
  tQFSnd_EIDHeader* pEID = Load("Sound/Walk", SimpleEid({"ONE", "TWO", "THREE"}));
  tQFSnd_EffectIterator* pIt = pEID->GetEffectIterator();
  std::vector<std::string> Names;
  // The iterator already stands on the first effect, so the name is read before the first Next.
  // This form needs a block with at least one effect.
  do Names.push_back(pIt->GetName()); while (pIt->Next());
  // The caller owns the iterator.
  QFDelete(pIt);
  EXPECT_EQ(Names, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
}

TEST_F(QFSndBlock, LoadingThreadAndLookUpsTogether) {
  ASSERT_NE(Load("Sound/Base", SimpleEid({"BASE"})), nullptr);
  sndtool::Eid Big;
  for (int32_t i = 0; i < 200; ++i) Big.m_Effects.push_back(SimpleEid({"LOADED_" + std::to_string(i)}).m_Effects[0]);
  WriteEid("Sound/Big", Big);
  std::atomic<bool> bDone{false};
  tQFSnd_Block* pLoaded = nullptr;
  std::thread Loader([&] {
    // pLoaded is a plain pointer. That is fine only because the main thread reads it after join,
    // which orders the write before the read.
    pLoaded = m_pSnd->LoadSoundBlock("Sound/Big");
    bDone = true;
  });
  int32_t Found = 0;
  for (int32_t i = 0; i < 10000; ++i) {
    if (m_pSnd->FindEffect("BASE")) ++Found;
    // The result is ignored, as the block may or may not be registered yet. BASE, loaded before
    // the thread started, must be found every time.
    m_pSnd->FindEffect("LOADED_199");
  }
  Loader.join();
  EXPECT_TRUE(bDone.load());
  EXPECT_NE(pLoaded, nullptr);
  EXPECT_EQ(Found, 10000);
  EXPECT_NE(m_pSnd->FindEffect("LOADED_199"), nullptr);
}

}  // namespace
