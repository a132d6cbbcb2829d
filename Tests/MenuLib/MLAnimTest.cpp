// Control animations: key-frame animations applied to a control's
// transition, and eased 2D-vector animations in the library's list.
#include <cmath>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

namespace {

// A transition whose every box is (0, 0)-(100, 40).
tMLAnimTransition Base() {
  // Each box takes four floats: left, top, right and bottom. Init has already set left and top to
  // 0, so only the last two are written; for box 2 these are the indices 10 and 11.
  tMLAnimTransition T;
  T.Init();
  for (int32_t Box = 0; Box < tMLAnim::ANIMPART_NumParts; ++Box) {
    T.m_Values.m_Coords[Box * 4 + 2] = 100.0f;
    T.m_Values.m_Coords[Box * 4 + 3] = 40.0f;
  }
  return T;
}

class MLKeyAnims : public ControlFixture {
 protected:
  void TearDown() override {
    // The animations go before the base fixture tears down what they were made in.
    for (tMLAnim* p : m_Anims) p->Release();
    m_Anims.clear();
    ControlFixture::TearDown();
  }
  // An unregistered animation released at the end of the test.
  tMLAnim* MakeAnim() {
    tMLAnim* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("anim", false);
    p->IncRef();
    m_Anims.push_back(p);
    return p;
  }
  // A key at Time appended to pAnim.
  static tMLAnimKey* AddKey(tMLAnim* pAnim, uint8_t Time) {
    tMLAnimKey* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
    pKey->m_Time = Time;
    // The key is handed over to the animation here; no test frees a key itself.
    pAnim->InsertKeyAtEnd(pKey);
    return pKey;
  }
  std::vector<tMLAnim*> m_Anims;
};

TEST_F(MLKeyAnims, ARecordStartsAsTheIdentity) {
  tMLAnimTransition T;
  // Set before Init on purpose: the copy below still has it, which shows that Init resets the
  // boxes and colours but leaves the clip flags alone.
  T.m_ClipChildren = true;
  T.Init();
  for (int32_t Box = 0; Box < 4; ++Box) {
    EXPECT_EQ(T.m_Values.m_Coords[Box * 4 + 0], 0.0f);
    EXPECT_EQ(T.m_Values.m_Coords[Box * 4 + 1], 0.0f);
    EXPECT_EQ(T.m_Values.m_Coords[Box * 4 + 2], 1.0f);
    EXPECT_EQ(T.m_Values.m_Coords[Box * 4 + 3], 1.0f);
  }
  EXPECT_EQ(T.m_Combined.m_Modulate, 0xFFFFFFFFu);
  EXPECT_EQ(T.m_Combined.m_ChildModulate, 0xFFFFFFFFu);
  // The content box is box 2, so its right edge is float 2 * 4 + 2 = 10 in the flat view.
  EXPECT_EQ(T.m_Combined.m_ChildBox.BotRight.X, T.m_Values.m_Coords[10]) << "the two views share their storage";

  tMLAnimTransition Copy;
  Copy = T;
  EXPECT_TRUE(Copy.m_ClipChildren);
  EXPECT_FALSE(Copy.m_ClipControl);
  EXPECT_EQ(Copy.m_Combined.m_ChildBox.BotRight.Y, 1.0f);

  tMLAnimKey Key;
  EXPECT_EQ(Key.m_Time, 0);
  EXPECT_EQ(Key.m_Pixels, 0);
  // In a key, a box holds an offset and a size as fractions of the base box, so (0, 0, 1, 1)
  // changes nothing.
  EXPECT_EQ(Key.m_Transition.m_Combined.m_Box.BotRight.X, 1.0f);

  tMLAnim* pAnim = MakeAnim();
  EXPECT_EQ(pAnim->GetKeys(), nullptr);
  EXPECT_TRUE(pAnim->GetPart(tMLAnim::ANIMPART_Box));
  EXPECT_FALSE(pAnim->GetPart(tMLAnim::ANIMPART_ClipBox));
  EXPECT_EQ(pAnim->GetLoop(), 255);
  EXPECT_FALSE(pAnim->GetAllwaysPlay());
  pAnim->SetAllwaysPlay(true);
  EXPECT_TRUE(pAnim->GetAllwaysPlay());
}

TEST_F(MLKeyAnims, WithoutKeysOnlyTheClipFlagsOfItsPartsAreSet) {
  tMLAnim* pAnim = MakeAnim();
  pAnim->SetPart(tMLAnim::ANIMPART_ClipBox, true);
  tMLAnimTransition T = Base();
  // The last argument is a mask of parts, and 0 asks for all the parts the animation has. The null
  // control is enough because the result is written into T.
  pAnim->DoAnim(nullptr, T, 100, 0);
  EXPECT_TRUE(T.m_ClipControl);
  EXPECT_FALSE(T.m_ClipChildren);
  EXPECT_EQ(T.m_Combined.m_Box.BotRight.X, 100.0f);

  pAnim->SetPart(tMLAnim::ANIMPART_ClipBox, false);
  pAnim->SetPart(tMLAnim::ANIMPART_ClipChildren, true);
  // T starts again from the base, so that the clip flag set by the previous call does not carry
  // over.
  T = Base();
  pAnim->DoAnim(nullptr, T, 100, 0);
  EXPECT_FALSE(T.m_ClipControl);
  EXPECT_TRUE(T.m_ClipChildren);
  // A flag already set stays set.
  T.m_ClipControl = true;
  pAnim->DoAnim(nullptr, T, 100, 0);
  EXPECT_TRUE(T.m_ClipControl);
}

// The base acts as a key at both 0 and 255. With the real key at 128, time 64 is half way there
// and gives 5; time 200 is 72 of the 127 steps back, which leaves 10 - 10 * 72 / 127, about 4.33.
TEST_F(MLKeyAnims, OneKeyIsReachedFromTheBaseAndLeftBackToIt) {
  tMLAnim* pAnim = MakeAnim();
  tMLAnimKey* pKey = AddKey(pAnim, 128);
  pKey->m_Transition.m_Values.m_Coords[0] = 10.0f;  // top-left X, in pixels
  // Without this the 10 would be read as a fraction of the width, and the box would move by 1000
  // instead of 10.
  pKey->m_Pixels = 1;
  const struct {
    int32_t m_Time;
    float m_Left;
  } Rows[] = {{0, 0.0f}, {64, 5.0f}, {128, 10.0f}, {200, 10.0f - 10.0f * 72.0f / 127.0f}, {255, 0.0f}};
  for (const auto& r : Rows) {
    tMLAnimTransition T = Base();
    pAnim->DoAnim(nullptr, T, r.m_Time, 0);
    EXPECT_NEAR(T.m_Combined.m_Box.TopLeft.X, r.m_Left, 1e-4) << r.m_Time;
    // The right edge is the new left edge plus the scaled width, so a key that moves only the left
    // side shifts the whole box.
    EXPECT_NEAR(T.m_Combined.m_Box.BotRight.X, 100.0f + r.m_Left, 1e-4) << "the width is kept at " << r.m_Time;
    EXPECT_EQ(T.m_Combined.m_ClipBox.TopLeft.X, 0.0f) << "only the animation's own parts move";
  }
  tMLAnimTransition T = Base();
  pAnim->DoAnim(nullptr, T, 200, 0);
  EXPECT_NEAR(T.m_Combined.m_Box.TopLeft.X, 4.33f, 0.01f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLKeyAnims, FractionsScaleWithTheBaseAndColoursModulate) {
  tMLAnim* pAnim = MakeAnim();
  pAnim->SetPart(tMLAnim::ANIMPART_Children, true);
  tMLAnimKey* pKey = AddKey(pAnim, 255);
  // The content box: its top-left half way across, its size halved.
  pKey->m_Transition.m_Combined.m_ChildBox.Set(0.5f, 0.25f, 0.5f, 0.5f);
  pKey->m_Transition.m_Combined.m_Modulate = 0x80FF00FF;
  tMLAnimTransition T = Base();
  pAnim->DoAnim(nullptr, T, 255, 0);
  EXPECT_FLOAT_EQ(T.m_Combined.m_ChildBox.TopLeft.X, 50.0f);
  EXPECT_FLOAT_EQ(T.m_Combined.m_ChildBox.TopLeft.Y, 10.0f);
  EXPECT_FLOAT_EQ(T.m_Combined.m_ChildBox.BotRight.X, 100.0f);
  EXPECT_FLOAT_EQ(T.m_Combined.m_ChildBox.BotRight.Y, 30.0f);
  EXPECT_EQ(T.m_Combined.m_Modulate, 0x80FF00FFu);
  EXPECT_EQ(T.m_Combined.m_ChildModulate, 0xFFFFFFFFu);

  // Asking for the box only leaves the content box; the colours still move.
  T = Base();
  // The mask holds one bit for each part, here the one for the control's own box.
  pAnim->DoAnim(nullptr, T, 255, 1u << tMLAnim::ANIMPART_Box);
  EXPECT_EQ(T.m_Combined.m_ChildBox.TopLeft.X, 0.0f);
  EXPECT_EQ(T.m_Combined.m_Modulate, 0x80FF00FFu);
  // Half way: each byte half way, truncated.
  T = Base();
  pAnim->DoAnim(nullptr, T, 127, 0);
  // The time is 127 of 255 on the way from white. The byte going to 0x80 reaches 255 - 127 * 127 /
  // 255 = 191.7, cut to 0xBF; the one going to 0 reaches 128, or 0x80; the two that stay at 0xFF
  // do not change.
  EXPECT_EQ(T.m_Combined.m_Modulate, 0xBFFF80FFu);
}

TEST_F(MLKeyAnims, ATimeOutsideItsKeysIsReportedAndColoursStayInRange) {
  // Keys in any order: the walk still brackets a time of 0-255.
  tMLAnim* pShuffled = MakeAnim();
  AddKey(pShuffled, 200)->m_Transition.m_Combined.m_Modulate = 0x00000000;
  AddKey(pShuffled, 100)->m_Transition.m_Combined.m_Modulate = 0xFFFFFFFF;
  // Only the absence of a report is checked here; the values produced by unsorted keys are not.
  for (int32_t Time : {0, 50, 150, 220, 255}) {
    tMLAnimTransition T = Base();
    pShuffled->DoAnim(nullptr, T, Time, 0);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // A time past the last span reports; the colours are held at their ends
  // instead of wrapping round.
  tMLAnim* pAnim = MakeAnim();
  AddKey(pAnim, 100)->m_Transition.m_Combined.m_Modulate = 0x00000000;
  tMLAnimTransition T = Base();
  // The last span climbs from 0 at time 100 to 255 at time 255. Carried on to 400 it would give
  // 255 * 300 / 155, about 493, which does not fit a byte and is held at 255.
  pAnim->DoAnim(nullptr, T, 400, 0);
  ExpectMessage("Time is not between keyframes");
  EXPECT_EQ(T.m_Combined.m_Modulate, 0xFFFFFFFFu);
  // Cleared so that the next expected message has to come from the second call.
  m_Asserts.Clear();
  T = Base();
  // The first span falls from 255 at time 0 to 0 at time 100, so carried back to -100 it would
  // give 510, again held at 255.
  pAnim->DoAnim(nullptr, T, -100, 0);
  ExpectMessage("Time is not between keyframes");
  EXPECT_EQ(T.m_Combined.m_Modulate, 0xFFFFFFFFu);
}

// A null position inserts at the head, and a given key inserts right after it. Times play no part:
// the new keys pA and pC both have time 0, yet pC stays between the keys at 2 and 9.
TEST_F(MLKeyAnims, KeysAreInsertedWhereAsked) {
  tMLAnim* pAnim = MakeAnim();
  tMLAnimKey* pB = AddKey(pAnim, 2);
  tMLAnimKey* pA = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
  pAnim->InsertKey(nullptr, pA);
  tMLAnimKey* pC = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
  pAnim->InsertKey(pB, pC);
  tMLAnimKey* pD = AddKey(pAnim, 9);
  std::vector<tMLAnimKey*> Order;
  for (tMLAnimKey* p = pAnim->GetKeys(); p; p = p->GetNext()) Order.push_back(p);
  EXPECT_EQ(Order, (std::vector<tMLAnimKey*>{pA, pB, pC, pD}));
}

TEST_F(MLKeyAnims, AnAnimationIsAnAssetOfItsOwnTypeRegisteredOnce) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // With true, Find makes the animation when the path is not registered; with false it only looks,
  // so an unknown path gives null.
  tMLAnim* pMade = tMLAnim::Find((GroupPath() + "/anims/slide").c_str(), true);
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pMade->GetType()->GetID(), tMLAnim::TypeID);
  EXPECT_STREQ(pMade->GetType()->GetName(), "MLAnim");
  tMLAnim* pFound = tMLAnim::Find((GroupPath() + "/anims/slide").c_str(), false);
  EXPECT_EQ(pFound, pMade);
  EXPECT_EQ(tMLAnim::Find((GroupPath() + "/anims/none").c_str(), false), nullptr);

  tMLAnim* pSecond = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("slide", false);
  // The path is already held by pMade, so this registration is reported.
  pSecond->RegisterAsset((GroupPath() + "/anims/slide").c_str());
  ExpectMessage("Anim name already exists");
  // Gives back the reference taken by the second Find; pMade and pFound are the same object.
  pFound->DecRef();
  pMade->Release();
  pSecond->Release();
}

// ---------------------------------------------------------------------------
// Eased animations
// ---------------------------------------------------------------------------
class MLEasedAnims : public ControlFixture {};

TEST_F(MLEasedAnims, EaseToAcceleratesThenStopsOnTheTarget) {
  float Accel = 0.002f;
  float Current = 0.0f;
  float Velocity = 0.0f;
  // The ease speeds up over the first half of the way and brakes over the second. For 100 units at
  // 0.002 the middle comes at 223.6 ms: 0.5 * 0.002 * 223.6 squared is 50, and the speed there is
  // 0.002 * 223.6 = 0.447.
  tMLAnim2DVec::EaseTo(223.6f, Accel, 100.0f, Current, Velocity);
  EXPECT_NEAR(Current, 50.0f, 0.01f);
  EXPECT_NEAR(Velocity, 0.447f, 0.001f);

  // From rest in 16 ms frames: the frame that passes 447.2 ms lands on it.
  Current = 0.0f;
  Velocity = 0.0f;
  float Total = 0.0f;
  // The whole move takes twice 223.6 ms. The loop runs 27 frames, to 432 ms, and the next frame
  // would end at 448, past the end, so it must land exactly on the target instead of overshooting.
  while (Total + 16.0f < 447.2f) {
    tMLAnim2DVec::EaseTo(16.0f, Accel, 100.0f, Current, Velocity);
    Total += 16.0f;
    ASSERT_LT(Current, 100.0f) << Total;
    ASSERT_GT(Velocity, 0.0f) << Total;
  }
  tMLAnim2DVec::EaseTo(16.0f, Accel, 100.0f, Current, Velocity);
  EXPECT_EQ(Current, 100.0f);
  EXPECT_EQ(Velocity, 0.0f);

  // Downwards works the same way.
  tMLAnim2DVec::EaseTo(223.6f, Accel, 0.0f, Current, Velocity);
  EXPECT_NEAR(Current, 50.0f, 0.01f);
  EXPECT_NEAR(Velocity, -0.447f, 0.001f);
}

TEST_F(MLEasedAnims, WithoutAccelerationTheValueJumpsToItsTarget) {
  // NaN has its own case because it compares false with everything, so a plain test for a value of
  // zero or less would let it through.
  for (float Accel : {0.0f, -1.0f, std::nanf("")}) {
    float Current = 0.0f;
    // A speed left over from an earlier move, to show that the jump clears it.
    float Velocity = 3.0f;
    tMLAnim2DVec::EaseTo(16.0f, Accel, 100.0f, Current, Velocity);
    EXPECT_EQ(Current, 100.0f) << Accel;
    EXPECT_EQ(Velocity, 0.0f) << Accel;
  }
  // An instance set up with no acceleration comes to rest.
  tMLBaseControl* pCtrl = MakeCtrl("still");
  tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pCtrl, true);
  pAnim->SetTarget(30.0f, 40.0f, 0.0f);
  m_pLib->GetAnimList()->Advance(16.0f);
  EXPECT_EQ(pCtrl->GetRelativeX(), 30);
  EXPECT_EQ(pCtrl->GetRelativeY(), 40);
  // It was the only animation, so its removal on arrival leaves the list empty.
  EXPECT_EQ(m_pLib->GetAnimList(), nullptr);
}

TEST_F(MLEasedAnims, AnInstanceStartsFromItsControlAndMovesIt) {
  tMLBaseControl* pCtrl = MakeCtrl("moved");
  pCtrl->SetPosition(10, 20);
  pCtrl->SetCurrentWidth(100);
  pCtrl->SetCurrentHeight(300);
  pCtrl->SetHScrollOffset(3);
  pCtrl->SetVScrollOffset(4);
  // Without the create flag a lookup must not add anything to the list.
  EXPECT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pCtrl, false), nullptr);

  tMLAnim2DVec* pPos = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pCtrl, true);
  ASSERT_NE(pPos, nullptr);
  EXPECT_EQ(m_pLib->GetAnimList(), pPos);
  EXPECT_EQ(pPos->m_CurOffsetX, 10.0f);
  EXPECT_EQ(pPos->m_CurOffsetY, 20.0f);
  EXPECT_EQ(pPos->m_Accelerate, 0.002f);
  EXPECT_EQ(pPos->m_MaxSpeed, 100000.0f);
  EXPECT_EQ(pPos->m_State, tMLAnimInstance::ANIMSTATE_Finished);
  tMLAnim2DVec* pSize = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SIZE, pCtrl, true);
  EXPECT_EQ(pSize->m_CurOffsetX, 100.0f);
  EXPECT_EQ(pSize->m_CurOffsetY, 300.0f);
  tMLAnim2DVec* pScroll = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pCtrl, true);
  EXPECT_EQ(pScroll->m_CurOffsetX, 3.0f);
  EXPECT_EQ(pScroll->m_CurOffsetY, 4.0f);
  EXPECT_EQ(m_pLib->GetAnimList(), pScroll) << "each new one heads the list";
  EXPECT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pCtrl, true), pPos) << "found, not made again";

  // The scroll reaches its end: offsets and the at-bottom flag follow.
  pCtrl->m_TotalHeight = 500;
  // From 4 to 200 at an acceleration of 1 takes 2 * sqrt(196) = 28 ms, well inside the single 100
  // ms step.
  pScroll->SetTarget(0.0f, 200.0f, 1.0f);
  pPos->SetTarget(10.0f, 20.0f, 1.0f);  // already there
  // From 300 to 600 at 0.01 takes about 346 ms, so this one is still speeding up after the step.
  pSize->SetTarget(100.0f, 600.0f, 0.01f);
  pSize->SetMaxSpeed(0.05f);
  m_pLib->GetAnimList()->Advance(100.0f);
  EXPECT_EQ(pCtrl->GetVScrollOffset(), 200);
  EXPECT_EQ(pCtrl->GetHScrollOffset(), 0);
  EXPECT_TRUE(pCtrl->GetScrollBarAtBot());
  EXPECT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pCtrl, false), nullptr) << "at rest: gone";
  EXPECT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pCtrl, false), nullptr) << "no move: gone at once";
  // The list ran scroll, size, position. Both the head and the tail removed themselves during the
  // same pass, and the pass still had to reach the size animation between them.
  ASSERT_EQ(m_pLib->GetAnimList(), pSize) << "the head moved on";
  EXPECT_EQ(pSize->m_State, tMLAnimInstance::ANIMSTATE_Playing);
  EXPECT_EQ(pSize->m_VelocityY, 0.05f) << "a positive speed is limited";
  // The move is 0.5 * 0.01 * 100 squared = 50. The speed limit is applied to the velocity kept for
  // the next step, since 0.05 over 100 ms would have moved only 5.
  EXPECT_EQ(pCtrl->GetCurrentHeight(), 350) << "50 ms of acceleration at 0.01";
  pSize->SetTarget(100.0f, 0.0f, 0.01f);
  // Starting from rest makes the expected speed plain: 0.01 * 100 ms = 1, with a minus sign
  // because the target is below the current height.
  pSize->m_VelocityY = 0.0f;
  m_pLib->GetAnimList()->Advance(100.0f);
  EXPECT_EQ(pSize->m_VelocityY, -1.0f) << "a negative speed is not";
}

TEST_F(MLEasedAnims, ACopiedListKeepsItsOrder) {
  tMLBaseControl* pFrom = MakeCtrl("from");
  tMLBaseControl* pTo = MakeCtrl("to");
  // Made first, so it ends up last in the list; that is why its target and acceleration are looked
  // for in the third copy.
  tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SIZE, pFrom, true)->SetTarget(1.0f, 2.0f, 0.5f);
  tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pFrom, true);
  tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pFrom, true);
  // Called on the head, which copies the whole chain and ties each copy to pTo.
  tMLAnimInstance* pCopy = m_pLib->GetAnimList()->CopyList(pTo);
  std::vector<int32_t> Modes;
  for (tMLAnimInstance* p = pCopy; p; p = p->GetNext()) {
    tMLAnim2DVec* pVec = static_cast<tMLAnim2DVec*>(p);
    EXPECT_EQ(pVec->m_pCtrl, pTo);
    Modes.push_back(pVec->m_Mode);
  }
  EXPECT_EQ(Modes, (std::vector<int32_t>{tMLAnim2DVec::ANIM_SCROLL, tMLAnim2DVec::ANIM_POSITION, tMLAnim2DVec::ANIM_SIZE}));
  tMLAnim2DVec* pLast = static_cast<tMLAnim2DVec*>(pCopy->GetNext()->GetNext());
  EXPECT_EQ(pLast->m_TargetY, 2.0f);
  EXPECT_EQ(pLast->m_Accelerate, 0.5f);
  EXPECT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SIZE, pTo, false), nullptr) << "copies are not in the library's list";
  while (pCopy) {
    // The link is read before the delete, as it is part of the object that goes. The copies are in
    // no list of the library, so the test has to free them.
    tMLAnimInstance* pNext = pCopy->GetNext();
    QFDelete(pCopy);
    pCopy = pNext;
  }
}

TEST_F(MLEasedAnims, AControlThatGoesTakesItsAnimationsWithIt) {
  tMLBaseControl* pKept = MakeCtrl("kept");
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // Made directly and not through MakeCtrl, because the test releases this control itself half way
  // through.
  tMLBaseControl* pGone = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("gone", nullptr, tMLBaseControl::BASE, true);
  // The kept control's animation is made first, so the two of the released control stand before it
  // and the list's head has to move on when they go.
  tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pKept, true)->SetTarget(0.0f, 100.0f, 0.001f);
  tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pGone, true)->SetTarget(0.0f, 100.0f, 0.001f);
  tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pGone, true)->SetTarget(50.0f, 0.0f, 0.001f);
  pGone->Release();
  // Advancing writes into the remaining control only (AddressSanitizer
  // would find a write into the released one).
  ASSERT_NE(m_pLib->GetAnimList(), nullptr);
  m_pLib->GetAnimList()->Advance(16.0f);
  tMLAnim2DVec* pLeft = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pKept, false);
  ASSERT_NE(pLeft, nullptr);
  EXPECT_EQ(m_pLib->GetAnimList(), pLeft);
  // Both animations of the released control have to be gone, not just the one that headed the
  // list.
  EXPECT_EQ(pLeft->GetNext(), nullptr);
}

}  // namespace
