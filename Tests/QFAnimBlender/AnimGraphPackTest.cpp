// animpack's graph statements: the order it writes records in and the
// sources it refuses.
#include "GraphFixture.h"

namespace {

// Checks the text AnimPack_Describe writes from graph sources, without loading any of it. The
// first source states its records in reverse, and the output must still put each asset after those
// it depends on. The second test feeds in faulty sources and expects false plus an error that
// names the fault.
TEST(AnimGraphPack, RecordsComeAfterWhatTheirLoadsNeed) {
  // Written in the reverse of the order the loads need.
  const std::string Source =
      "statgraph Root list=L nodes=idle\n"
      "variable idle 0 1 1\n"
      "statenode idle graph=idle loop\n"
      "animgraph idle list=L nodes=out,mix,a0,a1\n"
      "outputnode out input=mix\n"
      "blendnode mix inputs=a0,a1 var=0\n"
      "animnode a1 anim=1\n"
      "animnode a0 anim=0\n";
  std::string Desc, Error;
  ASSERT_TRUE(AnimPack_Describe(Source, "order.anim", Desc, Error)) << Error;
  // The type codes are part of the search text because the animation graph and the state node
  // share the name "idle".
  const char* const Order[] = {"asset NDAN \"a0\"", "asset NDAN \"a1\"", "asset NDBL \"mix\"", "asset NDOU \"out\"",
                               "asset AGPH \"idle\"", "asset NDST \"idle\"", "asset SGPH \"Root\""};
  size_t At = 0;
  for (const char* p : Order) {
    const size_t Next = Desc.find(p);
    ASSERT_NE(Next, std::string::npos) << p;
    // Each search starts from the beginning of the text, so an asset written too early is found
    // before At and fails here.
    EXPECT_GT(Next, At) << p;
    At = Next;
  }
  // The graph's entries: every node after the nodes it takes as inputs.
  const size_t Graph = Desc.find("asset AGPH");
  // Searching from the graph's own record on keeps earlier mentions of the nodes from matching.
  const size_t a1 = Desc.find("# node a1", Graph), mix = Desc.find("# node mix", Graph), out = Desc.find("# node out", Graph);
  EXPECT_LT(a1, mix);
  EXPECT_LT(mix, out);
  // Blend nodes are written at kind version 7 unless asked; names fill 32 bytes.
  EXPECT_NE(Desc.find("asset NDBL \"mix\" version=1793"), std::string::npos);
}

TEST(AnimGraphPack, RefusesWhatCannotBeLoaded) {
  // Each fault is a part of the expected error, with the line number where the packer gives one.
  // The first name has 32 characters, one more than fits in 32 bytes along with the closing zero.
  const struct {
    const char* m_pSource;
    const char* m_pFault;
  } Cases[] = {
      {"animnode abcdefghijabcdefghijabcdefghijab anim=0\n", "fixture.anim:1: the name 'abcdefghijabcdefghijabcdefghijab' is longer than 31 characters"},
      {"blendnode x inputs=y var=0\nblendnode y inputs=x var=0\n", "a loop of inputs through"},
      {"animnode a anim=0\noutputnode o input=a\nanimgraph g list=L nodes=o\n", "'o' of graph 'g' takes 'a', which the graph does not list"},
      {"blendnode b inputs=ghost var=0\n", "'b' takes 'ghost', which is no pose node of the source"},
      {"blendnode b inputs=ghost@NDAN var=0 version=8\n", "fixture.anim:1: blendnode writes versions 5 to 7"},
      {"directionnode d input=ghost@NDAN var=0 colour=red\n", "unknown option 'colour=red'"},
      {"statenode s graph=g\ntransition\n", "fixture.anim:2: transition NAME TIME DESTINATION after a statenode"},
      {"animnode a anim=0\nstatenode s\nstatgraph g list=L nodes=a\n", "'a', which is no state node"},
      {"animnode a anim=0\nanimnode a anim=1\n", "fixture.anim:2: 'a' is given twice"},
  };
  for (const auto& c : Cases) {
    std::string Desc, Error;
    // Describe must return false as well as fill in Error; a caller that tests only the result
    // relies on this.
    EXPECT_FALSE(AnimPack_Describe(c.m_pSource, "fixture.anim", Desc, Error)) << c.m_pSource;
    EXPECT_NE(Error.find(c.m_pFault), std::string::npos) << Error;
  }
}

}  // namespace
