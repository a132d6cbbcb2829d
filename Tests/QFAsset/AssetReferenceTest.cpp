// References between assets, self references, unique names and the templated
// asset base.
#include <string>

#include <gtest/gtest.h>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/QFAssetTemplated.h"
#include "Support/AssertRecorder.h"
#include "Support/TestAssets.h"

namespace {

// Links assets to one another and checks what is refused and which assets are destroyed together.
// A reference points at its parent through ReferenceOf, while the parent keeps its referrers as a
// list with GetReference as the head and GetRefSibling as the next entry. Assets here start with a
// count of 0, so a test calls IncRef before the Release that is meant to destroy one. After that
// the pointer is dead, and results are read from captured flags, the live count or the group.
// Later tests cover unique names, type registration and assets found by name.
class AssetReference : public AssetTest {
 protected:
  // Two chunks with ids 1 and 2, so that a test can tell the first (GetChunks) from the last
  // (GetLastChunk).
  TestRefAsset* Parent(const char* pName) {
    TestRefAsset* pAsset = MakeRefAsset(pName);
    AddChunk(*pAsset, TestChunk::TypeID, 1);
    AddChunk(*pAsset, TestChunk2::TypeID, 2);
    return pAsset;
  }
  // The hook keeps a reference to rGone, so that variable has to outlive the asset.
  static void OnDestroy(TestRefAsset* pAsset, bool& rGone) {
    pAsset->m_Hooks.m_OnDestroy = [&rGone](tQFAsset&) { rGone = true; };
  }
};

TEST_F(AssetReference, AReferenceSharesItsParentsChunks) {
  TestRefAsset* pParent = Parent("parent");
  TestRefAsset* pRef = MakeRefAsset("ref");
  // The parent has no chunk with id 9, so the count of 2 below shows that this one was dropped.
  AddChunk(*pRef, TestChunk::TypeID, 9);  // not taken over: goes
  ASSERT_TRUE(pRef->Reference(*pParent, 5));
  EXPECT_EQ(pRef->ReferenceOf(), pParent);
  EXPECT_EQ(pParent->GetReference(), pRef);
  EXPECT_EQ(pRef->GetRefFlags(), 5);
  EXPECT_TRUE(pRef->IsValid());
  ASSERT_EQ(CountChunks(*pRef), 2);
  // The reference has chunk objects of its own, and each points back at the parent's chunk with
  // the same id.
  EXPECT_EQ(pRef->FindChunk(1, TestChunk::TypeID, false)->ReferenceOf(), pParent->GetChunks());
  EXPECT_EQ(pRef->FindChunk(2, TestChunk2::TypeID, false)->ReferenceOf(), pParent->GetLastChunk());
  // Referring again to the same asset changes nothing.
  EXPECT_TRUE(pRef->Reference(*pParent, 5));
  // Linking the same asset in twice would disturb the list: pRef has to stay the head and have no
  // sibling.
  EXPECT_EQ(pParent->GetReference(), pRef);
  EXPECT_EQ(pRef->GetRefSibling(), nullptr);

  // A second reference goes first among the referrers.
  TestRefAsset* pSecond = MakeRefAsset("second");
  ASSERT_TRUE(pSecond->Reference(*pParent, 0));
  EXPECT_EQ(pParent->GetReference(), pSecond);
  EXPECT_EQ(pSecond->GetRefSibling(), pRef);
}

TEST_F(AssetReference, RefusedReferences) {
  AssertRecorder Asserts;
  TestRefAsset* pParent = Parent("parent");
  TestRefAsset* pRef = MakeRefAsset("ref");
  ASSERT_TRUE(pRef->Reference(*pParent, 0));
  TestRefAsset* pOther = Parent("other");
  // An asset that others refer to cannot become a reference.
  EXPECT_FALSE(pParent->Reference(*pOther, 0));
  // The message is looked for only outside release builds; the return values are checked in both.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Asserts.Contains("You can not make this asset a refernece since other assets refer to it."));
  }
  EXPECT_EQ(pParent->ReferenceOf(), nullptr);
  // Nor can an asset refer to itself.
  EXPECT_FALSE(pOther->Reference(*pOther, 0));
  // The type may refuse.
  TestRefAsset::s_AllowReference = false;
  TestRefAsset* pRefused = MakeRefAsset("refused");
  EXPECT_FALSE(pRefused->Reference(*pOther, 0));
  EXPECT_EQ(pOther->GetReference(), nullptr);
  // The switch is static and shared by the whole type, so it must be back on before pWide refers
  // to pOther below.
  TestRefAsset::s_AllowReference = true;
  // Flags beyond 8 bits.
  Asserts.Clear();
  TestRefAsset* pWide = MakeRefAsset("wide");
  // 0x1FF is 511 and needs nine bits. The reference is still made, and its flags read back as
  // 0xFF, or 255.
  EXPECT_TRUE(pWide->Reference(*pOther, 0x1FF));
  EXPECT_EQ(pWide->GetRefFlags(), 0xFF);
  if (!ORBIAN_RELEASE_BUILD) { EXPECT_TRUE(Asserts.Contains("Bit overflow in flags - 8 bit max")); }
}

TEST_F(AssetReference, AParentGoesWithItsSelfReference) {
  TestRefAsset* pParent = Parent("parent");
  bool bParentGone = false;
  bool bSelfGone = false;
  OnDestroy(pParent, bParentGone);
  TestRefAsset* pSelf = static_cast<TestRefAsset*>(pParent->SelfReference("parentself", 3));
  ASSERT_NE(pSelf, nullptr);
  OnDestroy(pSelf, bSelfGone);
  EXPECT_TRUE(pSelf->GetFlags() & tQFAsset::FLAG_SELF_REFERENCE);
  // The test took no reference itself: this one belongs to the parent, whose release has to drop
  // it.
  EXPECT_EQ(pSelf->GetReferenceCount(), 1);
  EXPECT_EQ(pSelf->ReferenceOf(), pParent);
  EXPECT_EQ(pSelf->GetGroup(), Group());

  // The parent's count goes from 0 to 1 and back to 0, and its self reference does not hold it
  // back.
  pParent->IncRef();
  EXPECT_TRUE(pParent->Release());
  EXPECT_TRUE(bSelfGone);
  EXPECT_TRUE(bParentGone);
  EXPECT_EQ(TestRefAsset::s_Live, 0);
  EXPECT_EQ(Group()->GetNumAssets(), 0);
}

TEST_F(AssetReference, AnyOtherReferrerKeepsTheParent) {
  AssertRecorder Asserts;
  TestRefAsset* pParent = Parent("parent");
  bool bParentGone = false;
  OnDestroy(pParent, bParentGone);
  TestRefAsset* pRef = MakeRefAsset("ref");
  ASSERT_TRUE(pRef->Reference(*pParent, 0));
  pParent->IncRef();
  // The count reaches 0, but pRef still refers to the parent, so the parent stays with its release
  // pending.
  EXPECT_FALSE(pParent->Release());
  EXPECT_FALSE(bParentGone);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Asserts.Contains("DoRelease Failed, refcount == 0 - Unreleased dependency"));
  }
  // Once the reference goes, the release-pending parent follows.
  pRef->IncRef();
  // Destroying pRef unlinks it and destroys the waiting parent in the same call, with no further
  // Release on the parent.
  EXPECT_TRUE(pRef->Release());
  EXPECT_TRUE(bParentGone);
  EXPECT_EQ(TestRefAsset::s_Live, 0);
}

TEST_F(AssetReference, ASelfReferenceHeldElsewhereKeepsTheParent) {
  AssertRecorder Asserts;
  TestRefAsset* pParent = Parent("parent");
  TestRefAsset* pSelf = static_cast<TestRefAsset*>(pParent->SelfReference("parentself", 0));
  ASSERT_NE(pSelf, nullptr);
  pSelf->IncRef();  // a second holder
  pParent->IncRef();
  // The parent drops its own hold, taking pSelf from 2 to 1, but cannot go while the second holder
  // remains.
  EXPECT_FALSE(pParent->Release());
  EXPECT_EQ(pParent->GetReferenceCount(), 0);
  EXPECT_EQ(pSelf->GetReferenceCount(), 1);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_TRUE(Asserts.Contains("DoRelease Failed, refcount == 0 - Unreleased dependency"));
  }
  EXPECT_TRUE(pSelf->Release());
  EXPECT_EQ(TestRefAsset::s_Live, 0);
}

TEST_F(AssetReference, UniqueNames) {
  MakeTestAsset("box12");
  EXPECT_STREQ(tQFAsset::GetUniqueName(tQFAssetName("free"), TestAsset::TypeID), "free");
  // The trailing digits are cut off before numbering: "box12" becomes "box", and the first number
  // tried is 2.
  EXPECT_STREQ(tQFAsset::GetUniqueName(tQFAssetName("box12"), TestAsset::TypeID), "box2");
  MakeTestAsset("box2");
  EXPECT_STREQ(tQFAsset::GetUniqueName(tQFAssetName("box12"), TestAsset::TypeID), "box3");
  // Another type does not count.
  EXPECT_STREQ(tQFAsset::GetUniqueName(tQFAssetName("box12"), TestRefAsset::TypeID), "box12");
  // A name of 31 characters gives up its last character for the number.
  const std::string Long(31, 'a');
  MakeTestAsset(Long.c_str());
  // Thirty letters and one digit make 31 characters again. The number expected here is 3, where
  // the short name above began at 2.
  EXPECT_EQ(std::string(tQFAsset::GetUniqueName(tQFAssetName(Long.c_str()), TestAsset::TypeID)),
            std::string(30, 'a') + "3");
  // The lookups' references were dropped again.
  tQFAsset* pBox = Group()->FindAsset("box12", 0);
  // FindAsset takes a reference itself, so 1 means that GetUniqueName left none behind.
  EXPECT_EQ(pBox->GetReferenceCount(), 1);
  pBox->DecRef();
}

// A type record registered by a static initialiser, before main runs.
class EarlyType : public tQFAsset::tType {
 public:
  EarlyType() : tQFAsset::tType(QFAsset_FourCC("TERL"), "EarlyType") {}
  tQFAsset* DoCreate(const char*) override { return nullptr; }
};
// A local static is built on the first call, so the record is ready whenever the initialiser below
// runs.
EarlyType& EarlyRecord() {
  static EarlyType s_Type;
  return s_Type;
}
// The comma expression registers the type for its side effect and then yields true.
const bool s_RegisteredEarly = (tQFAssetPool::RegisterAssetType(EarlyRecord()), true);

TEST_F(AssetReference, TypesRegisterDuringStaticInitialisation) {
  EXPECT_TRUE(s_RegisteredEarly);
  ASSERT_NE(tQFAssetPool::GetAssetTypes(), nullptr);
  EXPECT_EQ(tQFAssetPool::GetAssetTypes()->Find(QFAsset_FourCC("TERL")), &EarlyRecord());
}

// The class passes itself to its base, which takes the type's id and name from the two constants
// below.
class NamedFunction : public tQFAssetTemplated<NamedFunction> {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("TFUN");
  static constexpr const char* TypeName = "TestFunction";
  explicit NamedFunction(const char* pName) : tQFAssetTemplated<NamedFunction>(pName) {}
};

TEST_F(AssetReference, TemplatedAssetsLiveByName) {
  tQFAssetPool::RegisterAssetType<NamedFunction>();
  tQFAssetPool::RegisterAssetType<NamedFunction>();  // twice: no effect
  int Registered = 0;
  for (tQFAsset::tType* p = tQFAssetPool::GetAssetTypes(); p; p = p->GetNext())
    if (p->GetID() == NamedFunction::TypeID) ++Registered;
  EXPECT_EQ(Registered, 1);
  EXPECT_EQ(NamedFunction::GetAssetType(), NamedFunction::GetAssetType());
  EXPECT_STREQ(NamedFunction::GetAssetType()->GetName(), "TestFunction");

  EXPECT_EQ(NamedFunction::Find("fn/select", false), nullptr);
  // With true a missing asset is created: "fn" becomes the group and "select" the asset's name.
  NamedFunction* pMade = NamedFunction::Find("fn/select", true);
  ASSERT_NE(pMade, nullptr);
  EXPECT_STREQ(pMade->GetName(), "select");
  EXPECT_EQ(pMade->GetTypeID(), NamedFunction::TypeID);
  EXPECT_EQ(NamedFunction::Find("fn/SELECT", false), pMade);
  // Both successful lookups took a reference, and the second matched although its case differs.
  EXPECT_EQ(pMade->GetReferenceCount(), 2);
  pMade->DecRef();
  EXPECT_TRUE(pMade->Release());
  // Its group was made by the lookup and went with it.
  EXPECT_EQ(Group()->GetNumGroups(), 0);

  // tType::Create registers into the group its path names.
  tQFAsset* pCreated = NamedFunction::GetAssetType()->Create("made", "sub/x");
  ASSERT_NE(pCreated, nullptr);
  EXPECT_STREQ(pCreated->GetGroup()->GetName(), "sub");
  EXPECT_EQ(pCreated->GetGroup()->GetParent(), Group());
  // Unlike Find, Create hands the asset over with a count of 0, so IncRef must come before
  // Release.
  EXPECT_EQ(pCreated->GetReferenceCount(), 0);
  pCreated->IncRef();
  EXPECT_TRUE(pCreated->Release());
}

}  // namespace
