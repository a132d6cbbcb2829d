// animpack: the same source gives the same bytes, faults name their line,
// and the sample's spin animation poses as written.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "AnimPack.h"
#include "AstPack.h"
#include "TestPaths.h"

namespace {
using AnimPack = AnimFixture;

// A file that can't be opened gives an empty string and no failure here, so callers have to check
// the text or what is built from it.
std::string SampleSource() {
  std::ifstream In(ORBIAN_TEST_SOURCE_DIR "/Data/Disc/menu/items.anim");
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

TEST_F(AnimPack, SameSourceSameBytesAndTheDescriptionBuildsThem) {
  const std::string Source = SampleSource();
  ASSERT_FALSE(Source.empty());
  std::vector<uint8_t> First, Second, FromDescription;
  std::string Error, Description;
  // Two builds of one string are compared byte for byte, so output that depended on leftover
  // memory or on an earlier run could show up here.
  ASSERT_TRUE(AnimPack_Build(Source, "items.anim", First, Error)) << Error;
  ASSERT_TRUE(AnimPack_Build(Source, "items.anim", Second, Error)) << Error;
  EXPECT_EQ(First, Second);
  // The other two routes must meet the same bytes: the source described as astpack text and built
  // from that, and the finished package listed and built again.
  ASSERT_TRUE(AnimPack_Describe(Source, "items.anim", Description, Error));
  ASSERT_TRUE(AstPack_Build(Description, FromDescription, Error)) << Error;
  EXPECT_EQ(FromDescription, First);
  std::vector<uint8_t> Listed;
  ASSERT_TRUE(AstPack_Build(AstPack_List(First), Listed, Error)) << Error;
  EXPECT_EQ(Listed, First) << "astpack --list gives the same package";
}

TEST_F(AnimPack, BadStatementsNameTheirFileAndLine) {
  struct Row {
    const char* pSource;
    const char* pError;
  };
  const Row Rows[] = {
      {"list l\nskeleton s\nnode a none\nwobble\n", "bad.anim:4: unknown statement 'wobble'"},
      {"list l\nskeleton s\nnode a b\n", "bad.anim:3: no earlier node 'b'"},
      {"list l\nskeleton s\nnode a none\nraw 0 s 2 30\nchannel a rotation\n0 0 0 1\nanim 0 raw=0\n",
       "bad.anim:7: the channel before this line has 1 rows, not 2"},
      {"list l\nanim 0 raw=3\n", "bad.anim:3: animation 0 names no raw animation"},
  };
  for (const Row& r : Rows) {
    std::vector<uint8_t> Out;
    std::string Error;
    EXPECT_FALSE(AnimPack_Build(r.pSource, "bad.anim", Out, Error));
    EXPECT_EQ(Error, r.pError);
  }
}

TEST_F(AnimPack, SampleSpinTurnsTheRootAQuarterAtFrameFifteen) {
  tQFAnimTree* pTree = nullptr;
  tQFAnimList* pList = LoadList(SampleSource(), &pTree);
  ASSERT_TRUE(pList && pTree);
  tQFAnimGroup* pIdle = pTree->Get("world_node idle", false);
  tQFAnimGroup* pSpin = pTree->Get("world_node spin", false);
  ASSERT_TRUE(pIdle && pSpin);
  ASSERT_EQ(pIdle->NumAnims(), 1);
  EXPECT_EQ(pIdle->GetAnim(0)->NumFrames(), 1);
  ASSERT_EQ(pSpin->NumAnims(), 1);
  const tQFAnim* pAnim = pSpin->GetAnim(0);
  EXPECT_EQ(pAnim->NumFrames(), 60);
  EXPECT_EQ(pAnim->Flags(), 0x40008u);
  ASSERT_NE(pAnim->GetEventTrack("spin"), nullptr);
  EXPECT_FLOAT_EQ(pAnim->GetEventTrack("spin")->GetEvent(0)->m_fFrame, 30.0f);
  tQFDisplayFrame Frame;
  Frame.Initialise(2, -1);
  Frame.Build(pAnim, 15.0f);
  // The stack gets one matrix per node, so this array has to match the 2 given to Initialise.
  msmatrix M[2];
  Frame.BuildMatrixStack(M);
  // x goes to -z; the child keeps its rest translation above the root.
  EXPECT_NEAR(M[0].m[0][0], 0.0f, 1e-3f);
  // Elements are row then column, with the translation in column 3. A quarter turn about y has
  // cosine 0 and puts -1 in row 2 of the x column.
  EXPECT_NEAR(M[0].m[2][0], -1.0f, 1e-3f);
  // The child's offset lies along the turning axis, so the root's turn leaves it at 1, while the
  // child's own x column shows the inherited turn.
  EXPECT_NEAR(M[1].m[1][3], 1.0f, 1e-3f);
  EXPECT_NEAR(M[1].m[2][0], -1.0f, 1e-3f);
}
}  // namespace
