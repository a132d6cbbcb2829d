// Thread variables: offsets, per-thread copies and the shared value of
// threads without a block.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Support/AssertRecorder.h"
#include "XQMem/QFThreadVar.h"

namespace {

constexpr int32_t VALUE_A = 0x11223344;
constexpr int32_t VALUE_B = 0x55667788;
tQFThreadVar<int32_t> s_VarA(VALUE_A);
tQFThreadVar<int32_t> s_VarB(VALUE_B);

// A host thread standing in for an engine thread: it gets a copy of the
// initial block, as thread creation gives one.
template <typename F>
std::thread EngineThread(F Fn) {
  return std::thread([Fn] {
    std::vector<unsigned char> Block(tQFThreadVarList::GetSize());
    std::memcpy(Block.data(), tQFThreadVarList::GetInitialData(), Block.size());
    tQFThreadVarList::SetThreadBlock(Block.data(), static_cast<uint32_t>(Block.size()));
    Fn();
    tQFThreadVarList::SetThreadBlock(nullptr, 0);
  });
}

}  // namespace

TEST(QFThreadVar, OffsetsAndInitialValues) {
  EXPECT_EQ(s_VarB.GetOffset(), s_VarA.GetOffset() + 4) << "registration order, sizes rounded up to 4";
  const unsigned char* pInitial = static_cast<const unsigned char*>(tQFThreadVarList::GetInitialData());
  int32_t A, B;
  std::memcpy(&A, pInitial + s_VarA.GetOffset(), 4);
  std::memcpy(&B, pInitial + s_VarB.GetOffset(), 4);
  EXPECT_EQ(A, VALUE_A);
  EXPECT_EQ(B, VALUE_B);
  EXPECT_EQ(tQFThreadVarList::GetSize() % 4, 0u);
}

TEST(QFThreadVar, EachEngineThreadHasItsOwnValues) {
  int32_t SeenA = 0, SeenB = 0, OtherA = 0;
  std::thread First = EngineThread([&] {
    SeenA = s_VarA;
    SeenB = s_VarB;
    s_VarA = 7;
  });
  First.join();
  std::thread Second = EngineThread([&] { OtherA = s_VarA; });
  Second.join();
  EXPECT_EQ(SeenA, VALUE_A);
  EXPECT_EQ(SeenB, VALUE_B);
  EXPECT_EQ(OtherA, VALUE_A) << "a value written on one engine thread is not seen on another";
  EXPECT_EQ(static_cast<int32_t>(s_VarA), VALUE_A) << "nor on the main thread";
}

TEST(QFThreadVar, ThreadsWithoutABlockShareTheMainValue) {
  s_VarB = 42;
  int32_t Seen = 0;
  std::thread Plain([&] { Seen = s_VarB; });
  Plain.join();
  EXPECT_EQ(Seen, 42);
  s_VarB = VALUE_B;
}

TEST(QFThreadVar, LateRegistrationsAndFullBlocks) {
  // A block copied before a variable registered does not hold it: that thread
  // uses the shared value instead of reading past its block.
  const uint32_t OldSize = tQFThreadVarList::GetSize();
  std::vector<unsigned char> OldBlock(OldSize);
  std::memcpy(OldBlock.data(), tQFThreadVarList::GetInitialData(), OldSize);
  static tQFThreadVar<int64_t> s_Late(99);
  int64_t Seen = 0;
  std::thread Old([&] {
    tQFThreadVarList::SetThreadBlock(OldBlock.data(), OldSize);
    Seen = s_Late;
    tQFThreadVarList::SetThreadBlock(nullptr, 0);
  });
  Old.join();
  EXPECT_EQ(Seen, 99);

  AssertRecorder Asserts;
  unsigned char Big[300] = {};
  EXPECT_EQ(tQFThreadVarList::Add(sizeof(Big), Big), -1);
  EXPECT_EQ(tQFThreadVarList::GetSize(), OldSize + 8) << "a refused registration takes no room";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Count(), 1);
#endif
  // Fill the block, then one more variable has only its shared value.
  while (tQFThreadVarList::GetSize() + 4 <= tQFThreadVarList::INITIAL_BLOCK_SIZE) {
    int32_t Zero = 0;
    ASSERT_GE(tQFThreadVarList::Add(4, &Zero), 0);
  }
  tQFThreadVar<int32_t> Full(5);
  EXPECT_EQ(Full.GetOffset(), -1);
  Full = 6;
  EXPECT_EQ(static_cast<int32_t>(Full), 6);
}
