// Menu bitmaps (pictures per state and frame, found by name, shared and
// counted) and hook controls (sizes and drawing taken over by functions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLHooks.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFSys/QFSys.h"
#include "StyleTestSupport.h"
#include "Support/FakeClock.h"
#include "XQMem/XQMem.h"

namespace {

// Checks menu picture records, which fall back between states and frames and are shared by usage
// count, and hook controls, whose render and size functions stand in for the control's own. The
// tests register pictures, controls and function assets under the fixture's group path, make that
// group current, then compare what a record or control answers and draws. Make and Func note what
// they hand out in m_Held and m_Funcs, and TearDown gives back one reference per entry before the
// base fixture cleans up. Tests that check exact counts call MakeOrFind themselves and drop their
// usages by hand.
class MLMenuBitmaps : public StyleFixture {
 protected:
  void TearDown() override {
    // A record asked for twice through Make stands in the list twice, so this loop drops exactly
    // the usages that Make took.
    for (tMLBitmap* p : m_Held) p->DecRef();
    m_Held.clear();
    StyleFixture::TearDown();
  }
  // A record the test holds until its end.
  tMLBitmap* Make(const char* pName, int32_t Frames, int32_t FPS) {
    // The group has to be set before the lookup, because a record is matched within the current
    // group and not by its name alone.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLBitmap* p = tMLBitmap::MakeOrFind(pName, Frames, FPS);
    m_Held.push_back(p);
    return p;
  }
  // Places the millisecond clock at Ms (Base: the clock's reading when the
  // fake clock was made).
  static void At(FakeClock& rClock, uint32_t Base, uint32_t Ms) {
    // The offset counts timer ticks, so the distance in milliseconds is multiplied by the ticks
    // per millisecond. With Base 5000 and Ms 250 the distance is -4750 ms. The subtraction is done
    // in 64 bits because an unsigned 32-bit one would wrap for a time before Base.
    rClock.SetOffset(static_cast<OSTime>(static_cast<int64_t>(Ms) - Base) * (OS_TIMER_CLOCK / 1000));
    ASSERT_EQ(QFSys_GetTime(), Ms);
  }
  std::vector<tMLBitmap*> m_Held;
};

TEST_F(MLMenuBitmaps, StatesWithoutAPictureShowTheirFallBack) {
  tWIIBitmap* pBtn = Picture("btn", 8, 8);
  tMLBitmap* pOnly = Make("btn", 1, 60);
  ASSERT_TRUE(pOnly->GetHasBitmap());
  for (int32_t State = 0; State < MAXSTATES; ++State) EXPECT_EQ(pOnly->GetQFBitmap(tMLState(State)), pBtn) << State;
  // The flags hold one bit for each state that has a picture of its own. States that merely show a
  // fall-back set no bit.
  EXPECT_EQ(pOnly->GetFindFlags(), 1u << NORMAL);

  tWIIBitmap* pTwo = Picture("two", 8, 8);
  tWIIBitmap* pOver = Picture("two_over", 8, 8);
  tMLBitmap* p = Make("two", 1, 60);
  EXPECT_EQ(p->GetFindFlags(), (1u << NORMAL) | (1u << OVER));
  struct tRow {
    tMLState m_State;
    tQFBitmap* m_pShown;
  };
  // CLICKED tries the over picture before the normal one. The four states ending in C go straight
  // to the normal picture, OVERC and CLICKEDC included, although an over picture exists.
  const tRow Rows[] = {{NORMAL, pTwo},  {OVER, pOver},  {CLICKED, pOver},  {DISABLED, pTwo},
                       {NORMALC, pTwo}, {OVERC, pTwo},  {CLICKEDC, pTwo}, {DISABLEDC, pTwo}};
  for (const tRow& r : Rows) EXPECT_EQ(p->GetQFBitmap(r.m_State), r.m_pShown) << int(r.m_State);
  // MAXSTATES is one past the last state and is answered with null.
  EXPECT_EQ(p->GetQFBitmap(tMLState(MAXSTATES)), nullptr);
}

TEST_F(MLMenuBitmaps, LaterFramesRepeatTheFrameBeforeAndAreGivenBackOnce) {
  Picture("anim", 8, 8);
  Picture("anim_over", 8, 8);
  Picture("anim_2", 8, 8);
  tWIIBitmap* pOver2 = Picture("anim_2_over", 8, 8);
  tWIIBitmap* pThird = Picture("anim_3", 8, 8);
  const int32_t Before = pOver2->GetReferenceCount();
  FakeClock Clock;
  const uint32_t Base = QFSys_GetTime();
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // Called directly and not through Make, so that the DecRef at the end drops the record's sole
  // usage and the picture's count can be seen to return to its start.
  tMLBitmap* p = tMLBitmap::MakeOrFind("anim", 3, 10);
  EXPECT_EQ(pOver2->GetReferenceCount(), Before + 1) << "one reference, although frame 3 shows it too";
  // At 10 frames a second a frame lasts 100 ms, so 200 ms gives index 2, the picture named
  // "anim_3". That frame has no over picture and shows the one of "anim_2" again.
  At(Clock, Base, 200);  // frame 2 of 0-2
  EXPECT_EQ(p->GetQFBitmap(NORMAL), pThird);
  EXPECT_EQ(p->GetQFBitmap(OVER), pOver2);
  p->DecRef();
  // Releasing once per frame that shows the picture would take the count one below Before.
  EXPECT_EQ(pOver2->GetReferenceCount(), Before);
}

TEST_F(MLMenuBitmaps, AnimatedRecordsRunOnTheSixteenBitClock) {
  tWIIBitmap* pFrames[4] = {Picture("spin", 8, 8), Picture("spin_2", 8, 8), Picture("spin_3", 8, 8),
                            Picture("spin_4", 8, 8)};
  tMLBitmap* p = Make("spin", 4, 10);
  FakeClock Clock;
  const uint32_t Base = QFSys_GetTime();
  struct tRow {
    uint32_t m_Ms;
    int32_t m_Frame;
  };
  // The frame is the low 16 bits of the time, divided by 100 ms, modulo 4. 1250 gives 12 and so
  // frame 0. 65786 is cut to 250 and gives frame 2, while the uncut value would give 657 and so
  // frame 1.
  const tRow Rows[] = {{0, 0}, {250, 2}, {399, 3}, {1250, 0}, {65536 + 250, 2}};
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_Ms);
    At(Clock, Base, r.m_Ms);
    EXPECT_EQ(p->GetQFBitmap(NORMAL), pFrames[r.m_Frame]);
    EXPECT_EQ(p->GetQFBitmap(OVER), pFrames[0]) << "a state missing in every frame repeats frame 0's fall-back";
  }
}

TEST_F(MLMenuBitmaps, RecordsAreSharedByNameFramesAndRate) {
  Picture("shared", 8, 8);
  tMLBitmap* p = Make("shared", 1, 60);
  tMLBitmap* pAgain = Make("shared", 1, 60);
  EXPECT_EQ(pAgain, p);
  // Each successful lookup adds a usage, so the two calls of Make leave 2 on the one record.
  EXPECT_EQ(p->m_UsageCount, 2);
  tMLBitmap* pOther = Make("shared", 1, 30);
  EXPECT_NE(pOther, p);
  EXPECT_EQ(pOther->m_UsageCount, 1);
  EXPECT_EQ(p->m_UsageCount, 2) << "the first keeps its usage";
  EXPECT_EQ(Make("shared", 1, 30), pOther);

  // Counts out of the signed byte's sense are clamped before comparing.
  tMLBitmap* pClamped = Make("shared", 0, -5);
  EXPECT_EQ(pClamped->GetFrames(), 1);
  EXPECT_EQ(pClamped->GetFPS(), 0);
  // The record is found under the clamped values 1 and 0, which shows that it stores and compares
  // those and not the 0 and -5 it was asked with.
  EXPECT_EQ(Make("shared", 1, 0), pClamped);
  tMLBitmap* pMany = Make("shared", 200, 300);
  EXPECT_EQ(pMany->GetFrames(), 127);
  EXPECT_EQ(pMany->GetFPS(), 127);
}

TEST_F(MLMenuBitmaps, ANameWithoutItsNormalPictureHasNoPictures) {
  tWIIBitmap* pOver = Picture("lone_over", 8, 8);
  const int32_t Before = pOver->GetReferenceCount();
  // A picture for the over state alone is not enough: without the normal picture the record drops
  // whatever else it found and reports the name.
  tMLBitmap* p = Make("lone", 1, 60);
  ExpectMessage("texture 'lone' not found.");
  EXPECT_FALSE(p->GetHasBitmap());
  EXPECT_EQ(pOver->GetReferenceCount(), Before) << "given back at once";
  EXPECT_EQ(p->GetQFBitmap(OVER), nullptr);
  EXPECT_EQ(p->GetWidth(), 0.0f);
  EXPECT_EQ(p->GetHeight(), 0.0f);
  EXPECT_EQ(Make("lone", 1, 60), p) << "the record keeps its name";

  // The colour's quad stands in for the missing image.
  p->DrawScaled(10, 20, 110, 60, NORMAL, 0x11223344);
  std::vector<tStyleDraw> D = Draws();
  ASSERT_EQ(D.size(), 1u);
  EXPECT_EQ(D[0].m_Colour, 0x11223344u);
  EXPECT_EQ(D[0].m_L, 10.0f);
  EXPECT_EQ(D[0].m_B, 60.0f);
  EXPECT_TRUE(D[0].m_Textures.empty());
  ClearDraws();
  p->DrawScaled(10, 20, 110, 60, NORMAL, 0x11223300);
  p->Draw(10, 20, NORMAL, 0x11223344);
  EXPECT_TRUE(Draws().empty()) << "alpha 0, and Draw without a picture";

  // An empty name is not reported.
  m_Asserts.Clear();
  Make("", 1, 60);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(MLMenuBitmaps, TheLastUsageUnlinksTheRecord) {
  Picture("gone", 8, 8);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLBitmap* p = tMLBitmap::MakeOrFind("gone", 1, 60);
  tMLBitmap* pFound = tMLBitmap::Find("gone", nullptr);
  EXPECT_EQ(pFound, p);
  EXPECT_EQ(p->m_UsageCount, 2);
  // The first call gives back the usage that Find added and the second the one from MakeOrFind.
  // Only then is the record out of the list.
  p->DecRef();
  p->DecRef();
  EXPECT_EQ(tMLBitmap::Find("gone", nullptr), nullptr);

  // A record matches its picture's group too.
  Picture("grouped", 8, 8);
  tMLBitmap* pGrouped = Make("grouped", 1, 60);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  EXPECT_EQ(tMLBitmap::Find("grouped", nullptr), nullptr);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  EXPECT_EQ(tMLBitmap::Find("grouped", nullptr), pGrouped);
  pGrouped->DecRef();  // the usage Find added
}

TEST_F(MLMenuBitmaps, PicturesDrawAtTheirSizeTimesTheTexelSize) {
  Picture("sized", 20, 10);
  tMLBitmap* p = Make("sized", 1, 60);
  const float Saved = m_pLib->GetTexelSize();
  m_pLib->SetTexelSize(2.0f);
  EXPECT_EQ(p->GetWidth(), 40.0f);
  EXPECT_EQ(p->GetHeight(), 20.0f);
  // The picture of 20 x 10 texels becomes 40 x 20, so from (5, 6) it reaches 45 on the right and
  // 26 at the bottom. DrawScaled below takes its edges as given, whatever the texel size.
  p->Draw(5, 6, OVER, 0xFFFFFFFF);
  p->DrawScaled(0, 0, 100, 50, NORMAL, 0x80808080);
  // The texel size belongs to the library, not to this test. It is put back before the first
  // ASSERT, which could leave the test early.
  m_pLib->SetTexelSize(Saved);
  const std::vector<tStyleDraw> D = Draws();
  ASSERT_EQ(D.size(), 2u);
  EXPECT_EQ(D[0].m_Name, "sized");
  EXPECT_EQ(D[0].m_L, 5.0f);
  EXPECT_EQ(D[0].m_R, 45.0f);
  EXPECT_EQ(D[0].m_B, 26.0f);
  EXPECT_EQ(D[1].m_R, 100.0f);
  EXPECT_EQ(D[1].m_Colour, 0x80808080u);
}

// ---------------------------------------------------------------------------
// Hook controls
// ---------------------------------------------------------------------------
class MLHooks : public StyleFixture {
 protected:
  void TearDown() override {
    for (tQFAsset* p : m_Funcs) p->Release();
    m_Funcs.clear();
    StyleFixture::TearDown();
  }
  tMLHooks* MakeHooks(const std::string& Name) {
    tQFAssetPool::SetGroup(GroupPath().c_str());
    return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLHooks(CtrlPath(Name).c_str(), nullptr);
  }
  template <class F>
  F* Func(const std::string& Name, typename F::tFn pFn) {
    // The asset type F fixes the signature that pFn must have. The reference from FindOrCreate is
    // noted in m_Funcs and released in TearDown, after the test has finished with its controls.
    F* p = F::FindOrCreate((GroupPath() + "/func/" + Name).c_str());
    p->SetFn(pFn);
    m_Funcs.push_back(p);
    return p;
  }
  std::vector<tQFAsset*> m_Funcs;
};

// A render function that draws one quad and answers as told.
bool s_bAnswer = false;
bool DrawQuad(tMLBaseControl*, uint32_t Colour) {
  // The corners are in strip order, top pair then bottom pair, and carry the colour passed in, so
  // a test can read from the draw which colour the function received.
  const tQF2DCoordCol Quad[4] = {{0, 0, Colour}, {4, 0, Colour}, {0, 4, Colour}, {4, 4, Colour}};
  QF2D_PlotStrip(Quad, 4, QF2D_PLOTMODULATEALPHA);
  return s_bAnswer;
}
// Chosen to exceed 16 bits: 70000 - 65536 leaves 4464 once the control has narrowed it.
int32_t Wide(tMLBaseControl*, int32_t) { return 70000; }
// One more than the width, so the result proves which width was handed over.
int32_t HeightOf(tMLBaseControl*, int32_t Width) { return Width + 1; }

TEST_F(MLHooks, TheRenderFunctionDecidesWhetherTheControlDrawsToo) {
  // The control's own drawing, as a plain control with the same text does it.
  tMLBaseControl* pPlain = MakeCtrl("plain");
  SetText(pPlain, "text");
  pPlain->Render(0xFFFFFFFF);
  // The number of draws is measured on a plain control and not written down, so the test does not
  // depend on how a text is drawn.
  const size_t Own = Draws().size();

  tMLHooks* p = MakeHooks("hooked");
  EXPECT_EQ(p->GetCtrlType(), tMLBaseControl::HOOKS);
  SetText(p, "text");
  ClearDraws();
  p->Render(0xFFFFFFFF);
  EXPECT_EQ(Draws().size(), Own) << "without a function: the control alone";

  p->SetRenderFn(Func<tMLRenderFunc>("render", DrawQuad));
  s_bAnswer = false;
  ClearDraws();
  p->Render(0x11223344);
  ASSERT_EQ(Draws().size(), 1u) << "only what the function drew";
  EXPECT_EQ(Draws()[0].m_Colour, 0x11223344u) << "with the modulate colour";
  s_bAnswer = true;
  ClearDraws();
  p->Render(0x11223344);
  ASSERT_EQ(Draws().size(), 1 + Own);
  EXPECT_EQ(Draws()[0].m_Colour, 0x11223344u) << "the function first, the control on top";
}

TEST_F(MLHooks, EachSizeFunctionReplacesOnlyItsOwnMeasure) {
  tMLBaseControl* pPlain = MakeCtrl("plainsize");
  SetText(pPlain, "measure me");
  tMLHooks* pHeight = MakeHooks("heightonly");
  SetText(pHeight, "measure me");
  pHeight->SetMinHeightFn(Func<tMLMinSizeFunc>("height", HeightOf));
  EXPECT_EQ(pHeight->GetMinWidth(), pPlain->GetMinWidth());
  EXPECT_EQ(pHeight->GetMinHeight(40), 41) << "called with the width";

  tMLHooks* pWidth = MakeHooks("widthonly");
  SetText(pWidth, "measure me");
  pWidth->SetMinWidthFn(Func<tMLMinSizeFunc>("width", Wide));
  EXPECT_EQ(pWidth->GetMinHeight(40), pPlain->GetMinHeight(40));
  EXPECT_EQ(pWidth->GetMinWidth(), static_cast<int16_t>(70000)) << "narrowed to 16 bits";

  // A function asset that no code filled answers 0.
  pWidth->SetMinWidthFn(tMLMinSizeFunc::FindOrCreate((GroupPath() + "/func/empty").c_str()));
  // This asset did not come through Func, so its reference is added by hand for TearDown to
  // release.
  m_Funcs.push_back(pWidth->m_pMinWidth);
  EXPECT_EQ(pWidth->GetMinWidth(), 0);
}

TEST_F(MLHooks, CopiesShareTheHooksOfAHookControlOnly) {
  tMLHooks* p = MakeHooks("original");
  p->SetRenderFn(Func<tMLRenderFunc>("copyrender", DrawQuad));
  p->SetMinWidthFn(Func<tMLMinSizeFunc>("copywidth", Wide));
  tMLBaseControl* pTarget = MakeCtrl("target");
  p->m_pMoveDirection[tMLHooks::MOVE_Right] = pTarget;
  EXPECT_EQ(p->PreMove(tMLHooks::MOVE_Right), pTarget);
  EXPECT_EQ(p->PreMove(tMLHooks::MOVE_Left), nullptr);

  tMLBaseControl* pCopy = p->Copy("", "_copy", false, nullptr);
  ASSERT_NE(pCopy, nullptr);
  tMLHooks* pHooksCopy = dynamic_cast<tMLHooks*>(pCopy);
  ASSERT_NE(pHooksCopy, nullptr) << "a copy is a hook control";
  EXPECT_EQ(pHooksCopy->m_pRender, p->m_pRender);
  EXPECT_EQ(pHooksCopy->m_pMinWidth, p->m_pMinWidth);
  // A hook that was never set is copied as null too.
  EXPECT_EQ(pHooksCopy->m_pMinHeight, nullptr);
  EXPECT_EQ(pHooksCopy->PreMove(tMLHooks::MOVE_Right), pTarget);

  tMLHooks* pFromPlain = MakeHooks("fromplain");
  // Set before CopyFrom, so that a copy wrongly taken from a plain control would show as a lost or
  // changed hook.
  pFromPlain->SetRenderFn(p->m_pRender);
  tMLBaseControl* pPlain = MakeCtrl("plainsource");
  // The type value says HOOKS while the object is a plain control, so CopyFrom can't go by the
  // type value alone before it reads the hook members.
  pPlain->SetCtrlType(tMLBaseControl::HOOKS);  // a control of the type without hooks
  pFromPlain->CopyFrom(pPlain);
  EXPECT_EQ(pFromPlain->m_pRender, p->m_pRender) << "nothing copied from a control without hooks";
  EXPECT_EQ(pFromPlain->m_pMinWidth, nullptr);

  // Init with Recurse sets the control up again and drops the hooks.
  pFromPlain->Init(nullptr, true);
  EXPECT_EQ(pFromPlain->m_pRender, nullptr);
}

}  // namespace
