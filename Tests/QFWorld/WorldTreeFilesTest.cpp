// 'WLST' records written by astpack in both byte orders: versions, world
// matrices through a pass, parents named before they load, objects, refused
// parents, long names and the container's preview.
#include <string>
#include <vector>

#include "QFAsset/QFAssetPool.h"
#include "WorldFixture.h"

namespace {

// Every test in this suite runs once for each byte order. Set() puts the order on the first line
// of the package description, and Record() writes one container asset whose body comes from
// WorldTest_ContainerLines.
class WorldTreeFiles : public WorldTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Set() const { return std::string("set ") + GetParam() + "\n"; }
  static std::string Record(const std::string& Name, int Version, const std::string& Lines) {
    return "asset WLST \"" + Name + "\" version=" + std::to_string(Version) + "\n" + Lines;
  }
};

}  // namespace

// The child's flag 0x10 puts it in its parent's space, so one pass over the parent adds the two
// moves: 1 + 10 = 11, 2 + 20 = 22 and 3 + 30 = 33. With flags 0 the child's own numbers would come
// back unchanged.
TEST_P(WorldTreeFiles, VersionsZeroAndOneLoadAndPlaceTheChildUnderItsParent) {
  ASSERT_TRUE(LoadPackage(Set() +
                          Record("parent", 0, WorldTest_ContainerLines(0, WorldTest_Move(1, 2, 3), "", "", "NULL", "")) +
                          Record("child", 1,
                                 WorldTest_ContainerLines(0x10, WorldTest_Move(10, 20, 30), "WLST", "parent", "NULL",
                                                          ""))));
  tQFWorldNode_List* pParent = Get<tQFWorldNode_List>("parent");
  tQFWorldNode_List* pChild = Get<tQFWorldNode_List>("child");
  ASSERT_NE(pParent, nullptr);
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(pChild->GetpParent(), pParent);
  EXPECT_EQ(pChild->GetAllFlags(), 0x10u);
  pParent->ProcessWorld(&m_Camera, false);
  const msmatrix& W = *pChild->GetWorldMatrix();
  EXPECT_FLOAT_EQ(W[3], 11.0f);
  EXPECT_FLOAT_EQ(W[7], 22.0f);
  EXPECT_FLOAT_EQ(W[11], 33.0f);
  EXPECT_FLOAT_EQ((*pParent->GetWorldMatrix())[7], 2.0f) << "each container keeps its own world matrix";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_P(WorldTreeFiles, VersionTwoIsRefused) {
  // The load's result is left unchecked. What counts is the report, and that the pool holds either
  // no such container or one that is not valid.
  LoadPackage(Set() + Record("two", 2, WorldTest_ContainerLines(0, WorldTest_Move(0, 0, 0), "", "", "NULL", "")));
  EXPECT_TRUE(Asserted("World asset version number 2 unrecognised"));
  tQFWorldNode_List* pTwo = Get<tQFWorldNode_List>("two");
  EXPECT_TRUE(pTwo == nullptr || !pTwo->IsValid());
}

// The child's record names a parent that has not been read yet. The parent's record must then fill
// in the very asset the child is already linked to, because a second one of that name would leave
// the child under the wrong node. Flag 0x1 puts the child in the inheriting list, hence the count
// of 1.
TEST_P(WorldTreeFiles, AChildStoredBeforeItsParentStaysAttachedOnceTheParentLoads) {
  ASSERT_TRUE(LoadPackage(
      Set() + Record("child", 0, WorldTest_ContainerLines(0x1, WorldTest_Move(0, 0, 0), "WLST", "parent", "NULL", "")) +
      Record("parent", 0, WorldTest_ContainerLines(0, WorldTest_Move(0, 0, 0), "", "", "NULL", ""))));
  tQFWorldNode_List* pParent = Get<tQFWorldNode_List>("parent");
  tQFWorldNode_List* pChild = Get<tQFWorldNode_List>("child");
  ASSERT_NE(pParent, nullptr);
  ASSERT_NE(pChild, nullptr);
  EXPECT_TRUE(pParent->IsValid());
  EXPECT_EQ(pChild->GetpParent(), pParent);
  EXPECT_EQ(pParent->CountInheriting(), 1);
  EXPECT_EQ(pParent->GetQFWorldProcessAPI(), &tNullNodeAPI::Get()) << "'NULL' keeps the null object";
}

TEST_P(WorldTreeFiles, ABoxObjectIsAttachedAndZeroUntilTheFirstPass) {
  ASSERT_TRUE(LoadPackage(Set() + "asset WBOX \"box\"\n  f32 -1 -1 -1 1 1 1\n" +
                          Record("node", 0,
                                 WorldTest_ContainerLines(0, WorldTest_Move(0, 100, 0), "", "", "WBOX", "box"))));
  tQFWorldNode_List* pNode = Get<tQFWorldNode_List>("node");
  tQFWorldAPI_BoundingBox* pBox = Get<tQFWorldAPI_BoundingBox>("box");
  ASSERT_NE(pNode, nullptr);
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(pNode->GetQFWorldProcessAPI(), static_cast<tQFWorldProcessAPI*>(pBox));
  // The record's matrix does not reach the box at load time. Only a pass writes it, so code that
  // reads the box before the first pass sees sixteen zeros.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pBox->m_Matrix[i], 0.0f) << i;
  EXPECT_FLOAT_EQ(pBox->GetBoundBox()->m_Max.Y, 1.0f);
  pNode->ProcessWorld(&m_Camera, false);
  EXPECT_FLOAT_EQ(pBox->m_Matrix[7], 100.0f) << "the node writes straight into the box's matrix";
  // The box reaches one unit each way from y = 100, so it spans 99 to 101 straight ahead of the
  // camera, beyond the near plane at 32 and well short of the far one.
  EXPECT_EQ(pNode->GetVisibility(), QFCULL_ONSCREEN);
}

// A parent of the wrong type costs the child its link but does not fail the load. The 600-letter
// name is cut to 31 letters, yet the reader has to step over all 600, or the object's type and
// name behind it would be read from the wrong place.
TEST_P(WorldTreeFiles, AParentOfAnotherTypeIsRefusedAndLongNamesAreCut) {
  const std::string Long(600, 'p');
  ASSERT_TRUE(LoadPackage(Set() + "asset WBOX \"box2\"\n  f32 0 0 0 1 1 1\n" +
                          Record("model_child", 0,
                                 WorldTest_ContainerLines(0, WorldTest_Move(0, 0, 0), "0x4d444c00", "model", "NULL", "")) +
                          Record("long_child", 0,
                                 WorldTest_ContainerLines(0, WorldTest_Move(0, 0, 0), "WLST", Long, "WBOX", "box2"))));
  EXPECT_TRUE(Asserted("World node <model_child>: parent <model> is not a container"));
  tQFWorldNode_List* pModelChild = Get<tQFWorldNode_List>("model_child");
  ASSERT_NE(pModelChild, nullptr);
  EXPECT_EQ(pModelChild->GetpParent(), nullptr);
  tQFWorldNode_List* pLong = Get<tQFWorldNode_List>("long_child");
  ASSERT_NE(pLong, nullptr);
  // No record in this package defines the long-named parent, so the child hangs under a container
  // that exists by name alone.
  ASSERT_NE(pLong->GetpParent(), nullptr);
  EXPECT_EQ(std::string(pLong->GetpParent()->GetName()).size(), 31u) << "asset names keep what the pool keeps";
  EXPECT_EQ(pLong->GetQFWorldProcessAPI(), static_cast<tQFWorldProcessAPI*>(Get<tQFWorldAPI_BoundingBox>("box2")))
      << "the fields after the name read correctly";
}

TEST_P(WorldTreeFiles, ThePreviewListsTheInterfaceAndTheState) {
  ASSERT_TRUE(LoadPackage(
      Set() + "asset WBOX \"vol\"\n  f32 -1 -1 -1 1 1 1\n" +
      Record("top", 0, WorldTest_ContainerLines(0, WorldTest_Move(0, 50, 0), "", "", "WBOX", "vol")) +
      Record("kid", 0, WorldTest_ContainerLines(0x91, WorldTest_Move(0, 0, 0), "WLST", "top", "NULL", ""))));
  // The kid's flags 0x91 split into 0x80 for processing off, 0x10 for local space and 0x01 for
  // inherited visibility, which gives the three relationship lines. Its visibility is still
  // undefined because no pass has run.
  tQFWorldNode_List* pTop = Get<tQFWorldNode_List>("top");
  tQFWorldNode_List* pKid = Get<tQFWorldNode_List>("kid");
  ASSERT_NE(pKid, nullptr);
  std::vector<std::string> Lines;
  // The lambda captures nothing and gets the list through the user pointer, so the same callback
  // serves both previews.
  auto Collect = [](const char* pLine, float, void* pUser) { static_cast<std::vector<std::string>*>(pUser)->push_back(pLine); };
  pKid->PreviewLines(Collect, &Lines);
  EXPECT_EQ(Lines, (std::vector<std::string>{"Interface", "\tAsset:\tNULL", "\tParent:\ttop",
                                             "\tVis Relationship: Inherits Visibility",
                                             "\tSpace Relationship: Local Space", "\tProcessing Enabled: No", "State",
                                             "\tVisibility:\tQFCULL_UNDEFINED(See Parent)",
                                             "\t0\tChildren (No Inherit Visibility)",
                                             "\t0\tChildren (Inherit Visibility)", "\t0\tChildren (Hidden)"}));
  // The top has flags 0, so the same three lines read independent, world space and enabled. Its
  // box spans y = 49 to 51 in front of the camera, and the pass therefore turns the visibility
  // line into onscreen. The kid is counted among the inheriting children.
  pTop->ProcessWorld(&m_Camera, false);
  Lines.clear();
  pTop->PreviewLines(Collect, &Lines);
  EXPECT_EQ(Lines, (std::vector<std::string>{"Interface", "\tAsset:\tvol", "\tParent:\tNONE",
                                             "\tVis Relationship: Independent Visibility",
                                             "\tSpace Relationship: World Space", "\tProcessing Enabled: Yes", "State",
                                             "\tVisibility:\tQFCULL_ONSCREEN", "\t0\tChildren (No Inherit Visibility)",
                                             "\t1\tChildren (Inherit Visibility)", "\t0\tChildren (Hidden)"}));
}

TEST_P(WorldTreeFiles, AShortRecordFailsAndAMissingObjectKeepsTheNullObject) {
  // The record stops after the flags and three of the sixteen floats. As with a refused version,
  // either a missing container or an invalid one is accepted.
  LoadPackage(Set() + "asset WLST \"short\" version=0\n  u32 0\n  f32 1 0 0\n");
  tQFWorldNode_List* pShort = Get<tQFWorldNode_List>("short");
  EXPECT_TRUE(pShort == nullptr || !pShort->IsValid());
  // A missing object, unlike a short record, does not fail the load. The container stays usable
  // with the null object, and a pass gives it the unscissored result.
  ASSERT_TRUE(LoadPackage(Set() + Record("lonely", 0,
                                         WorldTest_ContainerLines(0, WorldTest_Move(0, 0, 0), "", "", "ZZZZ", "none"))));
  tQFWorldNode_List* pLonely = Get<tQFWorldNode_List>("lonely");
  ASSERT_NE(pLonely, nullptr);
  EXPECT_EQ(pLonely->GetQFWorldProcessAPI(), &tNullNodeAPI::Get());
  EXPECT_TRUE(Asserted("Cannot get a Process API from none, as that asset has not been loaded yet!"));
  pLonely->ProcessWorld(&m_Camera, false);
  EXPECT_EQ(pLonely->GetVisibility(), QFCULL_UNSCISSORED);
}

// The two values are the same four letters in opposite order, one for each byte order.
INSTANTIATE_TEST_SUITE_P(ByteOrder, WorldTreeFiles, ::testing::Values("QFAS", "SAFQ"));
