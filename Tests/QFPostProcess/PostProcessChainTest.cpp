// The pool of render targets and the chain's frame steps, on the recording
// back end: the clears, copies and rectangles each step sends, and the mended
// misuses (a stage without a material, an index past the stages, Init on a
// held chain, a released chain, a take too small to hold a picture).
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetPool.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFPostProcess/QFPostProcess.h"
#include "QFScreen/QFScreen.h"
#include "Support/ScreenModule.h"
#include "Support/TestMaterials.h"
#include "PostProcessFixture.h"

namespace {

// The pool is static state shared by all tests. The fixture's TearDown gives back whatever slot is
// still taken, so a test here may end while it holds targets.
class PostProcessPool : public PostProcessTest {};

// Each side is cut down to a multiple of 16, not rounded to the nearest: 100 becomes 96 (6 × 16)
// and 75 becomes 64 (4 × 16), although 80 would be closer to 75.
TEST_F(PostProcessPool, ATakeIsCutToSixteensInThePoolsGroup) {
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFBitmap* pTarget = tQFPostProcess::CreateRenderTargetFromPool(100, 75);
  ASSERT_NE(pTarget, nullptr);
  EXPECT_EQ(pTarget->GetWidth(), 96);
  EXPECT_EQ(pTarget->GetHeight(), 64);
  EXPECT_EQ(static_cast<tWIIBitmap*>(pTarget)->GetImageFormat(), GX_TF_RGBA8);
  EXPECT_STRCASEEQ(pTarget->GetName(), "PostProcessRenderTarget0") << "names are kept in lower case";
  EXPECT_EQ(pTarget->GetGroup(), tQFAssetPool::GetGroup("//PostProcess"));
  EXPECT_EQ(pTarget->GetFilterMode(), tQFBitmap::FILTER_BILINEAR);
  EXPECT_TRUE(pTarget->GetClampX());
  EXPECT_TRUE(pTarget->GetClampY());
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pCaller) << "the caller's group is current again";
  EXPECT_EQ(tQFPostProcess::PoolSlot(0), pTarget);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(PostProcessPool, SixteenTakesFillThePoolAndGiveBacksFreeTheLowestSlot) {
  std::vector<tQFBitmap*> Taken;
  for (int32_t i = 0; i < tQFPostProcess::POOL_SIZE; ++i) {
    Taken.push_back(tQFPostProcess::CreateRenderTargetFromPool(32, 32));
    ASSERT_NE(Taken.back(), nullptr) << i;
  }
  // One take past POOL_SIZE gives null and a report; the pool does not grow and no taken target is
  // reused.
  EXPECT_EQ(tQFPostProcess::CreateRenderTargetFromPool(32, 32), nullptr);
  EXPECT_TRUE(Reported("Could not allocate a post process render target, post process render target pool empty"));
  // Slot 5 given back is the next take's, under its name again.
  tQFPostProcess::ReleaseRenderTargetFromPool(Taken[5]);
  EXPECT_EQ(tQFPostProcess::PoolSlot(5), nullptr);
  tQFBitmap* pAgain = tQFPostProcess::CreateRenderTargetFromPool(48, 16);
  ASSERT_NE(pAgain, nullptr);
  EXPECT_EQ(tQFPostProcess::PoolSlot(5), pAgain);
  EXPECT_STRCASEEQ(pAgain->GetName(), "PostProcessRenderTarget5");
  EXPECT_EQ(pAgain->GetWidth(), 48);
  // The list must hold the new pointer. With the old one, the loop below would give back a bitmap
  // the pool no longer knows, and slot 5 would stay taken, so the pool would never be freed.
  Taken[5] = pAgain;
  // The last give-back frees the pool; the next take makes it anew.
  for (tQFBitmap* p : Taken) {
    // Checked before each give-back, so the pool has to outlive every one but the last.
    EXPECT_TRUE(tQFPostProcess::PoolExists());
    tQFPostProcess::ReleaseRenderTargetFromPool(p);
  }
  EXPECT_FALSE(tQFPostProcess::PoolExists());
  // The lookup waits three presented frames, the same wait TearDown makes after its give-backs.
  // The false argument belongs to a search that is expected to find nothing.
  PresentFrames(3);
  EXPECT_EQ(tQFAssetPool::Find("//PostProcess/PostProcessRenderTarget3", tQFBitmap::TypeID, false), nullptr)
      << "a bitmap given back is released";
  tQFBitmap* pFresh = tQFPostProcess::CreateRenderTargetFromPool(16, 16);
  EXPECT_TRUE(tQFPostProcess::PoolExists());
  EXPECT_EQ(tQFPostProcess::PoolSlot(0), pFresh);
}

// One short side is enough to refuse a take: 10 and 15 are both cut to 0, while 300 alone would
// have become 288. The refusal comes before the pool is made, so a failed first take leaves no
// empty pool behind.
TEST_F(PostProcessPool, WhatThePoolRefusesOrLeavesAlone) {
  // A take below 16 on a side would make a target of side 0: none is made.
  EXPECT_EQ(tQFPostProcess::CreateRenderTargetFromPool(10, 300), nullptr);
  EXPECT_EQ(tQFPostProcess::CreateRenderTargetFromPool(300, 15), nullptr);
  EXPECT_FALSE(tQFPostProcess::PoolExists()) << "no slot taken";
  EXPECT_TRUE(Reported("smaller than 16 pixels"));
  m_Asserts.Clear();
  tQFPostProcess::ReleaseRenderTargetFromPool(nullptr);
  EXPECT_TRUE(Reported("Render target pointer is NULL"));
  // A bitmap of the caller's, with the pool in use, stays the caller's.
  tQFBitmap* pTaken = tQFPostProcess::CreateRenderTargetFromPool(16, 16);
  tWIIBitmap* pMine = PostProcessTest_Bitmap("mine", 16, 16, 0xFF0000FF);
  ASSERT_NE(pMine, nullptr);
  // The count is compared across the call because the pool has to tell its own targets from other
  // bitmaps by its slots. Releasing whatever pointer it is handed would drop a reference that the
  // caller still owns.
  const int32_t References = pMine->GetReferenceCount();
  tQFPostProcess::ReleaseRenderTargetFromPool(pMine);
  EXPECT_EQ(pMine->GetReferenceCount(), References);
  EXPECT_FALSE(pMine->FlaggedForRelease());
  EXPECT_EQ(tQFPostProcess::PoolSlot(0), pTaken);
  pMine->Release();
}

// The chain on the screen module (640 × 480), drawing on the recording back
// end, with stage materials of their own passes.
class PostProcessChain : public PostProcessTest {
 protected:
  // Runs after the base SetUp, since the chain and the materials work on the asset pool that it
  // prepares.
  void SetUp() override {
    PostProcessTest::SetUp();
    // A one-stage material and a two-stage one, told apart in the draws.
    tTEV Pass;
    Pass.AddTexture(nullptr);
    const GXTexCoordID Coord = Pass.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    Pass.AddStage()->SetTevOrder(Coord, GX_TEXMAP0, GX_COLOR_NULL);
    TestMaterial_SetPasses(m_One, {Pass});
    // The braces above copied Pass into the list for m_One, so this further stage reaches m_Two
    // only. The tests then recognise the materials by "stages 1" and "stages 2" in the recorded
    // state.
    Pass.AddStage()->SetTevOp(GX_PASSCLR);
    TestMaterial_SetPasses(m_Two, {Pass});
    // The tests index draws from 0, so anything sent during the set-up has to be dropped first.
    Rec().Clear();
  }
  // The chain must let go first. The base TearDown gives back every taken slot, and the chain
  // would otherwise still point at targets that have been released under it.
  void TearDown() override {
    m_Chain.Release();
    PostProcessTest::TearDown();
  }

  HostGXRecording& Rec() { return m_Screen.Recording(); }
  // The first vertex and the last of a draw, as "x,y x,y".
  static std::string Corners(const HostGXRecordedDraw& rDraw) {
    if (rDraw.vertices.empty()) return "none";
    const float* a = rDraw.vertices.front().pos;
    const float* b = rDraw.vertices.back().pos;
    char Text[64];
    // %g prints whole floats without a decimal point, so a corner at 160.0f, 120.0f reads
    // "160,120". In the rectangles checked here the first and last vertices are opposite corners,
    // which is enough to fix place and size.
    std::snprintf(Text, sizeof(Text), "%g,%g %g,%g", static_cast<double>(a[0]), static_cast<double>(a[1]),
                  static_cast<double>(b[0]), static_cast<double>(b[1]));
    return Text;
  }
  // A plain substring search. A text that starts with a line break, such as "\nz 0 ", matches only
  // at the start of a state line and cannot be found inside another entry.
  static bool Has(const HostGXRecordedDraw& rDraw, const std::string& Text) {
    return rDraw.state.find(Text) != std::string::npos;
  }

  // Declared first, so it is built before the materials and the chain and destroyed after them.
  ScopedScreenModule m_Screen;
  tWIIMaterial m_One{"one"};
  tWIIMaterial m_Two{"two"};
  tQFPostProcess m_Chain;
};

// Init reserves room for stages but puts none in use. Process and Render must then do nothing at
// all, without a report, instead of drawing an empty stage.
TEST_F(PostProcessChain, RightAfterInitNothingIsInUse) {
  m_Chain.Init(640, 480, 2, nullptr);
  EXPECT_EQ(m_Chain.GetNumStages(), 0);
  EXPECT_EQ(m_Chain.GetMaxStages(), 2);
  EXPECT_EQ(m_Chain.GetFlags(), 1u);
  ASSERT_NE(m_Chain.GetInputRenderTarget(), nullptr);
  // With a null input the chain takes its own from the pool. 640 is 40 × 16, so the cut to
  // sixteens leaves it as asked.
  EXPECT_EQ(m_Chain.GetInputRenderTarget()->GetWidth(), 640);
  m_Chain.Process();
  m_Chain.Render();
  EXPECT_EQ(m_Chain.OutputRenderTarget(), nullptr);
  EXPECT_TRUE(Rec().draws.empty());
  EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Two stages of different materials are run and then shown. AddStage refuses a third, because the
// count given to Init is a fixed limit.
TEST_F(PostProcessChain, EachStageClearsItsTargetAndDrawsItsMaterialCentred) {
  m_Chain.Init(640, 480, 2, nullptr);
  ASSERT_NE(m_Chain.AddStage(&m_One, 320, 240), nullptr);
  tQFPostProcessStage* pLast = m_Chain.AddStage(&m_Two, 330, 250);
  ASSERT_NE(pLast, nullptr);
  EXPECT_EQ(m_Chain.AddStage(&m_One, 64, 64), nullptr) << "both stages are in use";
  EXPECT_EQ(m_Chain.GetNumStages(), 2);
  EXPECT_EQ(pLast->Material(), &m_Two);
  EXPECT_EQ(m_Chain.OutputRenderTarget(), pLast->RenderTarget());
  m_Chain.Process();
  // Per stage: a clear of colour and alpha (no depth), then the material's
  // rectangle centred on (320, 240) at the target's size, then its copy.
  ASSERT_EQ(Rec().draws.size(), 4u);
  // Draws come in pairs: 0 and 2 are the clears, 1 and 3 the material rectangles.
  for (int32_t s = 0; s < 2; ++s) {
    const HostGXRecordedDraw& rClear = Rec().draws[2 * s];
    EXPECT_EQ(rClear.primitive, GX_QUADS) << s;
    EXPECT_TRUE(Has(rClear, "colour 1 alpha 1")) << rClear.state;
    EXPECT_TRUE(Has(rClear, "\nz 0 ")) << rClear.state;
    EXPECT_EQ(rClear.vertices[0].color[0][0], 0u);
  }
  // Half the target's size on either side of the centre: 320 − 160 and 240 − 120 give the first
  // corner, 320 + 160 and 240 + 120 the last.
  EXPECT_EQ(Corners(Rec().draws[1]), "160,120 480,360");
  EXPECT_TRUE(Has(Rec().draws[1], "stages 1"));
  EXPECT_EQ(Corners(Rec().draws[3]), "160,120 480,360") << "a 330 × 250 take is a 320 × 240 target";
  EXPECT_TRUE(Has(Rec().draws[3], "stages 2"));
  EXPECT_EQ(Rec().Count("GXCopyTex"), 2u);
  EXPECT_EQ(QFScreen_GetRenderBuffer(), nullptr) << "drawing is back on the screen";
  // Render: the last stage at the screen's size.
  Rec().Clear();
  // Render sends a single draw with no clear before it, and stretches to the screen even though
  // the last target is only 320 × 240.
  m_Chain.Render();
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_EQ(Corners(Rec().draws[0]), "0,0 640,480");
  EXPECT_TRUE(Has(Rec().draws[0], "stages 2"));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(PostProcessChain, TheInputIsClearedWholeAndCopied) {
  m_Chain.Init(256, 128, 1, nullptr);
  tQFBitmap* pInput = m_Chain.GetInputRenderTarget();
  ASSERT_NE(pInput, nullptr);
  m_Chain.BeginInput(0x102030FF);
  EXPECT_EQ(QFScreen_GetRenderBuffer(), pInput);
  // Between BeginInput and EndInput the screen record takes the input's size. EndInput has to
  // restore 640, or later drawing would be laid out for a 256-wide picture.
  EXPECT_EQ(__QFScreen.Width, 256);
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_TRUE(Has(Rec().draws[0], "\nz 1 7 1")) << Rec().draws[0].state;
  EXPECT_TRUE(Has(Rec().draws[0], "colour 1 alpha 1"));
  const uint8_t* c = Rec().draws[0].vertices[0].color[0];
  // Puts the four colour bytes back together, red highest: 0x10, 0x20, 0x30, 0xFF. The bytes are
  // promoted to int, so a first byte below 0x80 keeps the shift in range.
  EXPECT_EQ((c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3]), 0x102030FF);
  m_Chain.EndInput();
  EXPECT_EQ(Rec().Count("GXCopyTex"), 1u);
  EXPECT_EQ(QFScreen_GetRenderBuffer(), nullptr);
  EXPECT_EQ(__QFScreen.Width, 640);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// With the pool empty the chain has no input: the screen is cleared, and
// the end of the input neither copies nor ends the frame.
TEST_F(PostProcessChain, WithoutAnInputTargetDrawingStaysOnTheScreen) {
  std::vector<tQFBitmap*> Taken;
  // Every slot is taken beforehand, so the take inside Init fails.
  for (int32_t i = 0; i < tQFPostProcess::POOL_SIZE; ++i) Taken.push_back(tQFPostProcess::CreateRenderTargetFromPool(16, 16));
  m_Chain.Init(640, 480, 1, nullptr);
  EXPECT_EQ(m_Chain.GetInputRenderTarget(), nullptr);
  // Kept so that EndInput can be shown not to present a frame when there is no target to finish.
  const uint32_t Frames = QFScreen_GetFrameCount();
  Rec().Clear();
  m_Chain.BeginInput(0x000000FF);
  EXPECT_EQ(Rec().draws.size(), 1u) << "the screen is cleared";
  m_Chain.EndInput();
  EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
  EXPECT_EQ(Rec().Count("GXCopyDisp"), 0u);
  EXPECT_EQ(QFScreen_GetFrameCount(), Frames);
  EXPECT_TRUE(Reported("Post process input render target has not  been allocated"));
  for (tQFBitmap* p : Taken) tQFPostProcess::ReleaseRenderTargetFromPool(p);
}

// AddStage accepts a null material and still hands out a stage. The fault is reported later, and
// the stage is skipped before its clear, so neither a draw nor a copy is sent.
TEST_F(PostProcessChain, AStageWithoutAMaterialIsSkipped) {
  m_Chain.Init(640, 480, 1, nullptr);
  ASSERT_NE(m_Chain.AddStage(nullptr, 64, 64), nullptr);
  m_Chain.Process();
  m_Chain.Render();
  EXPECT_TRUE(Rec().draws.empty());
  EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
  EXPECT_TRUE(Reported("Post process stage was not created properly"));
}

TEST_F(PostProcessChain, StagesAreFoundByIndexWithinTheArrayOnly) {
  m_Chain.Init(640, 480, 2, nullptr);
  tQFPostProcessStage* pFirst = m_Chain.AddStage(&m_One, 64, 64);
  EXPECT_EQ(m_Chain.Stage(0), pFirst);
  EXPECT_EQ(m_Asserts.Count(), 0);
  // Not yet in use: reported, still a stage.
  tQFPostProcessStage* pSecond = m_Chain.Stage(1);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(pSecond->Material(), nullptr);
  EXPECT_TRUE(Reported("Invalid postprocessstage ID"));
  // The first index past the two stages, one far beyond them, and a negative one, which a check of
  // the upper bound alone would let through.
  for (int32_t Index : {2, 1000, -1}) EXPECT_EQ(m_Chain.Stage(Index), nullptr) << Index;
  // This chain never had Init, so even index 0 has no stage behind it.
  tQFPostProcess Empty;
  EXPECT_EQ(Empty.Stage(0), nullptr);
  EXPECT_TRUE(Reported("Post process was not initialised"));
}

TEST_F(PostProcessChain, ReleaseGivesBackTheTargetsAndLeavesTheCallersInput) {
  tWIIBitmap* pInput = PostProcessTest_Bitmap("input", 64, 64, 0x808080FF);
  ASSERT_NE(pInput, nullptr);
  m_Chain.Init(64, 64, 2, pInput);
  EXPECT_EQ(m_Chain.GetInputRenderTarget(), pInput);
  m_Chain.AddStage(&m_One, 32, 32);
  m_Chain.AddStage(&m_Two, 32, 32);
  EXPECT_TRUE(tQFPostProcess::PoolExists());
  m_Chain.Release();
  // The input came from the caller, so the two stage targets were the pool's only takes, and
  // returning them frees the pool.
  EXPECT_FALSE(tQFPostProcess::PoolExists()) << "both stages' targets went back";
  EXPECT_FALSE(pInput->FlaggedForRelease()) << "the caller's input stays the caller's";
  EXPECT_EQ(m_Chain.GetNumStages(), 0);
  EXPECT_EQ(m_Chain.GetMaxStages(), 0);
  EXPECT_EQ(m_Chain.GetInputRenderTarget(), nullptr);
  m_Chain.Render();
  m_Chain.Process();
  EXPECT_EQ(m_Chain.OutputRenderTarget(), nullptr);
  EXPECT_TRUE(Rec().draws.empty());
  pInput->Release();
}

TEST_F(PostProcessChain, InitOnAHeldChainGivesItsTargetsBack) {
  m_Chain.Init(640, 480, 2, nullptr);
  m_Chain.AddStage(&m_One, 64, 64);
  m_Chain.AddStage(&m_Two, 64, 64);
  // The second Init gives back three targets, the chain's own input and two stage targets, before
  // it sets up room for one stage.
  m_Chain.Init(640, 480, 1, nullptr);
  EXPECT_TRUE(Reported("Post process already initialised or not destroyed properly"));
  EXPECT_EQ(m_Chain.GetNumStages(), 0);
  EXPECT_EQ(m_Chain.GetMaxStages(), 1);
  m_Chain.Release();
  // Taking every slot proves nothing leaked: one target still held would make the last take null.
  // These takes are left for TearDown to give back.
  for (int32_t i = 0; i < tQFPostProcess::POOL_SIZE; ++i)
    EXPECT_NE(tQFPostProcess::CreateRenderTargetFromPool(16, 16), nullptr) << "take " << i;
}

}  // namespace
