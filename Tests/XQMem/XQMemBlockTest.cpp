// Block headers: layouts, the validity test with its messages and damaged
// words, constant blocks and the text forms of a block.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"

namespace {

// Claims blocks from small private memory types and compares their raw 32-bit words, texts and
// check results with fixed expectations. The feature bits given to the fixture decide which
// optional fields a header holds, so the layout tests run with several sets of them. The damage
// test overwrites one word at a time, asks the validity check for its message and address, and
// puts the word back before the next row. The constant test forges data with a chosen CRC through
// the two CRC helpers. Pointers inside a header are stored as offsets, so expected values pass
// through XQMem_ToOffset.
uint32_t Word(const void* p) { return NormalMemoryFixture::PeekWord(p); }
void SetWord(void* p, uint32_t v) { NormalMemoryFixture::PokeWord(p, v); }

}  // namespace

TEST(XQMemBlock, LayoutWithoutFeatures) {
  NormalMemoryFixture Mem(64 * 1024, 0);
  tXQMem_Block* p = Mem.Claim(4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_Flags.GetSize(nullptr, 0), 24);
  EXPECT_EQ(p->GetData() - reinterpret_cast<uint8_t*>(p), 24);
  EXPECT_EQ(Word(p->GetData() - 4), XQMem_ToOffset(p)) << "the back pointer holds the block's offset";
  EXPECT_TRUE(p->IsValid(&Mem.Norm()));
}

// With 0x5FC the header is 52 bytes: the back pointer sits at 44, the pre cookie at 48, and the
// data begins straight after it. The post cookie follows the last data byte, here at data + 40.
TEST(XQMemBlock, LayoutWithDevelopmentFeatures) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_Block* p = Mem.Claim(40);
  ASSERT_NE(p, nullptr);
  uint8_t* pData = p->GetData();
  EXPECT_EQ(p->m_Flags.GetSize(nullptr, 0), 52);
  EXPECT_EQ(pData - reinterpret_cast<uint8_t*>(p), 52);
  EXPECT_EQ(Word(pData - 4), tXQMem_HeapI::m_PreCookie);
  EXPECT_EQ(Word(pData - 8), XQMem_ToOffset(p));
  EXPECT_EQ(Word(pData + 40), tXQMem_HeapI::m_PostCookie);
  EXPECT_EQ(p->GetDataSize(), 40);
  // New data is laid with 0xA110CCED, byte by byte in address order.
  const uint8_t Fill[4] = {0xA1, 0x10, 0xCC, 0xED};
  for (int i = 0; i < 40; ++i) ASSERT_EQ(pData[i], Fill[(reinterpret_cast<uintptr_t>(pData) + i) % 4]);
}

TEST(XQMemBlock, FieldOffsetTable) {
  struct Case {
    uint32_t m_Value;
    int32_t m_BlockEnd, m_Frag, m_Constant, m_ClaimNum, m_Cookies, m_Descriptor, m_Back, m_Header;
  };
  // Each optional field shifts those behind it, and 0 stands for a field that is absent. For 0x5FC
  // the fields start after 20 fixed bytes: claim number at 20, cookies at 24, a 16-byte descriptor
  // at 28, back pointer at 44, pre cookie at 48, and so 52 in all. 0x012 has no cookies, so its
  // header ends right after the back pointer: 40 + 4 = 44.
  const Case Cases[] = {
      {0x000, 0, 0, 0, 0, 0, 0, 20, 24},
      {0x5FC, 0, 0, 0, 20, 24, 28, 44, 52},
      {0x7FF, 0, 20, 28, 32, 36, 40, 56, 64},
      {0x7FF | tXQMem_Flags::BLOCK_END, 20, 24, 32, 36, 40, 44, 60, 68},
      {0x012, 0, 0, 20, 0, 0, 24, 40, 44},
  };
  for (const Case& C : Cases) {
    tXQMem_Flags f{C.m_Value};
    // The second argument picks what is asked for: a feature bit gives that field's offset, -1 the
    // back pointer's offset and 0 the size of the whole header.
    EXPECT_EQ(f.GetSize(nullptr, 0x40000000), C.m_BlockEnd) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, 1), C.m_Frag) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, 2), C.m_Constant) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, 4), C.m_ClaimNum) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, 8), C.m_Cookies) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, 16), C.m_Descriptor) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, -1), C.m_Back) << std::hex << C.m_Value;
    EXPECT_EQ(f.GetSize(nullptr, 0), C.m_Header) << std::hex << C.m_Value;
  }
}

TEST(XQMemBlock, ValidityCorruptionTable) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_Block* pA = Mem.Claim(64);
  tXQMem_Block* pB = Mem.Claim(64);
  tXQMem_Block* pC = Mem.Claim(64);
  tXQMem_Block* pFree = Mem.Claim(64);
  // Keeps a claimed block behind pFree, so that once released it has no free neighbour to join and
  // stays an empty block of its own.
  Mem.Claim(64);
  Mem.Release(pFree);
  ASSERT_TRUE(pA && pB && pC);
  ASSERT_TRUE(pB->IsValid(&Mem.Norm()));

  uint8_t* pData = pB->GetData();
  const int32_t Size = pB->GetDataSize();
  uint8_t* pOutside = Mem.RangeEnd() + 64;  // in the arenas, outside the memory type
  tXQMem_Cookies* pCookies = pB->m_Flags.GetCookies();

  struct Case {
    const char* m_pMessage;
    void* m_pDamaged;                  // the word the test overwrites
    uint32_t m_Value;                  // what it writes there
    const void* m_pOverwrite;          // the address the check must name
    // The block the check runs on, which need not be the damaged one: in the "-Next block's" row
    // the word lies in pC while pB is checked.
    tXQMem_Block* m_pChecked;
  };
  // The last two rows leave the post cookie itself intact and move only the pointer to it, once to
  // another block's header and once to the pre cookie. The pointer is then the address to be
  // named, not the cookie.
  const Case Cases[] = {
      {"m_pMType Overwritten", &pB->m_pMType, XQMem_ToOffset(pA->GetData()), &pB->m_pMType, pB},
      {"Next pointer is an invalid address", &pB->m_pNext, XQMem_ToOffset(pOutside), &pB->m_pNext, pB},
      {"Previous pointer invalid address", &pB->m_pPrev, XQMem_ToOffset(pOutside), &pB->m_pPrev, pB},
      {"-Next block's previous pointer does not point to this block", &pC->m_pPrev, XQMem_ToOffset(pA),
       &pC->m_pPrev, pB},
      {"Block is empty but has a non null data pointer", &pFree->m_pData, XQMem_ToOffset(pData), &pFree->m_pData,
       pFree},
      {"Block is claimed and has an invalid data address", &pB->m_pData, XQMem_ToOffset(pOutside), &pB->m_pData, pB},
      {"Pre cookie corrupt", pData - 4, 0x12345678u, pData - 4, pB},
      {"Post cookie corrupt", pData + Size, Word(pData + Size) ^ 0xFFu, pData + Size, pB},
      {"Post cookie corrupt", &pCookies->m_pPostCookie, XQMem_ToOffset(pC), &pCookies->m_pPostCookie, pB},
      {"Post cookie corrupt", &pCookies->m_pPostCookie, XQMem_ToOffset(pData - 4), &pCookies->m_pPostCookie, pB},
  };
  for (const Case& C : Cases) {
    // The saved word goes back at the end of each round, so every row starts from a sound block.
    // The second IsValid proves that the row's failure came from this one word.
    const uint32_t Saved = Word(C.m_pDamaged);
    SetWord(C.m_pDamaged, C.m_Value);
    EXPECT_FALSE(C.m_pChecked->IsValid(&Mem.Norm())) << C.m_pMessage;
    EXPECT_STREQ(tXQMem_HeapI::GetValidError(), C.m_pMessage);
    EXPECT_EQ(tXQMem_HeapI::GetMemoryOverwrite(), C.m_pOverwrite) << C.m_pMessage;
    SetWord(C.m_pDamaged, Saved);
    EXPECT_TRUE(C.m_pChecked->IsValid(&Mem.Norm())) << "restored after " << C.m_pMessage;
  }

  // A block address outside the arenas is refused before anything is read.
  alignas(8) uint8_t Stack[64] = {};
  EXPECT_FALSE(reinterpret_cast<tXQMem_Block*>(Stack)->IsValid());
  EXPECT_STREQ(tXQMem_HeapI::GetValidError(), "Invalid address");
  // No single word is at fault here, so the address must be null and not the one left behind by
  // the last row of the table.
  EXPECT_EQ(tXQMem_HeapI::GetMemoryOverwrite(), nullptr);
}

namespace {

// The table of the CRC in use (reflected 0x04C11DB7), rebuilt here to force a
// block's CRC to a chosen value by its last four bytes.
uint32_t CrcEntry(uint32_t i) {
  // Eight steps, one for each bit of the index. For 128, seven shifts bring it down to 1, and the
  // eighth step gives 0 ^ 0xEDB88320, so the entry is 0xEDB88320.
  uint32_t c = i;
  for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  return c;
}

// Sets the last four of Bytes bytes so that their CRC-32 is Target.
void ForceCrc(uint8_t* p, int32_t Bytes, uint32_t Target) {
  // Runs the CRC forward over all bytes but the last four. Bytes must be at least 4.
  uint32_t Reg = 0xFFFFFFFFu;
  for (int32_t i = 0; i < Bytes - 4; ++i) Reg = (Reg >> 8) ^ CrcEntry((Reg ^ p[i]) & 0xFF);
  uint32_t Index[4];
  // Undoes the final complement of CRC-32, which gives the register wanted after the last byte:
  // for a target of 0 that is 0xFFFFFFFF.
  uint32_t Want = ~Target;
  // Walks back from the wanted register. A step shifts a zero into the top byte before the XOR, so
  // the top byte afterwards is that of the table entry, and it belongs to one index only.
  for (int k = 3; k >= 0; --k) {
    uint32_t j = 0;
    while ((CrcEntry(j) >> 24) != (Want >> 24)) ++j;
    Index[k] = j;
    // Takes the entry off and undoes the shift. The low byte that comes in is unknown, but four
    // rounds read only top bytes that are still known.
    Want = (Want ^ CrcEntry(j)) << 8;
  }
  // Forward again: each byte is chosen so that the step hits the index found. With a low register
  // byte of 0x5A and index 0x3C the byte is 0x66.
  for (int k = 0; k < 4; ++k) {
    p[Bytes - 4 + k] = static_cast<uint8_t>((Reg ^ Index[k]) & 0xFF);
    Reg = (Reg >> 8) ^ CrcEntry(Index[k]);
  }
}

}  // namespace

TEST(XQMemBlock, ConstantBlocks) {
  // 0x7FF holds the constant field, which 0x5FC lacks.
  NormalMemoryFixture Mem(64 * 1024, 0x7FF);
  tXQMem_Block* p = Mem.Claim(32);
  ASSERT_NE(p, nullptr);
  p->m_Flags.SetConstant(true);
  EXPECT_TRUE(p->m_Flags.CheckConstant());
  p->GetData()[3] ^= 1;
  EXPECT_FALSE(p->m_Flags.CheckConstant());
  EXPECT_STREQ(tXQMem_HeapI::GetValidError(), "Block has been modified and is set to constant");
  // Clearing the state ends the comparison, so the changed data passes again.
  p->m_Flags.SetConstant(false);
  EXPECT_TRUE(p->m_Flags.CheckConstant());

  // Data whose CRC is 0 stores 1, so that it still reads as constant.
  std::memset(p->GetData(), 0x3C, 32);
  ForceCrc(p->GetData(), 32, 0);
  // Makes sure the forged bytes really give 0, as the next checks would otherwise prove nothing.
  ASSERT_EQ(tXQMem::CalcCRC(p->GetData(), 32), 0);
  p->m_Flags.SetConstant(true);
  EXPECT_EQ(p->m_Flags.GetConstant()->m_CRC, 1u);
  EXPECT_TRUE(p->m_Flags.CheckConstant());
}

TEST(XQMemBlock, TextForms) {
  NormalMemoryFixture Mem(64 * 1024, 0x5FC);
  tXQMem_Block* p = Mem.Norm().StartClaim(16, XQMEM_NORMAL, 2, 0, 42, "a\\b\\c.cpp", nullptr, 0);
  ASSERT_NE(p, nullptr);
  const std::string Debug = p->GetDebugString();
  // A search limited to position 0 is a prefix test. It stops at "0x" because the address differs
  // from run to run.
  EXPECT_EQ(Debug.rfind("none 65535 none a\\b\\c.cpp(42) :pData 0x", 0), 0u) << Debug;
  EXPECT_NE(Debug.find("Size = 16 ClaimNum = 2 Block = 0x"), std::string::npos) << Debug;
  AssertRecorder Asserts;
  p->PrintBlock();
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Printed(), "");
#else
  const std::string Printed = Asserts.Printed();
  // The printed form begins at the bare file name, without the budget words and the directories
  // that the debug string carries.
  EXPECT_EQ(Printed.rfind("c.cpp(42) :pData 0x", 0), 0u) << Printed;
  EXPECT_NE(Printed.find("Size = 16 ClaimNum = 2 Block = 0x"), std::string::npos) << Printed;
#endif
}
