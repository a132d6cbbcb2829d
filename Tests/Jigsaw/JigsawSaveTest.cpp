// The saved state of the jigsaws.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Jigsaw/JigsawSaveLoad.h"
#include "JigsawFixture.h"
#include "Platform/ByteOrder.h"

namespace {

// Fixture for the tests of the jigsaws' saved chunk. Both tests save the global g_JigsawManager to
// bytes, rebuild the jigsaws with GenerateJigsaws, call LoadData and then save again. Comparing
// two saved chunks stands in for comparing the jigsaws field by field.
class JigsawSave : public JigsawTest {
 protected:
  static std::vector<uint8_t> Save() {
    // The buffer is exactly as long as the chunk and starts zeroed, so a byte that SaveData
    // skipped would read 0 in each save and two saves stay comparable.
    std::vector<uint8_t> Bytes(static_cast<size_t>(JigsawSaveLoad::GetSaveDataSize()));
    JigsawSaveLoad::SaveData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr);
    return Bytes;
  }
  // Offset of jigsaw j's header in the chunk.
  static size_t JigsawOffset(int32_t j) {
    // Records vary in length with the piece count, so the offset is summed over the live jigsaws
    // before j. Jigsaw 0 starts at 16; with its 24 pieces of 38 bytes and its 64-byte header,
    // jigsaw 1 starts at 16 + 64 + 912 = 992.
    size_t Offset = JigsawSaveLoad::CHUNK_HEADER_SIZE;
    for (int32_t k = 0; k < j; ++k)
      Offset += JigsawSaveLoad::JIGSAW_HEADER_SIZE +
                JigsawSaveLoad::PIECE_RECORD_SIZE * static_cast<size_t>(g_JigsawManager.m_Jigsaws[k].GetNumPieces());
    return Offset;
  }
};

TEST_F(JigsawSave, SizeAndRoundTrip) {
  // 16 bytes of chunk header, 70 jigsaw headers of 64 and 3570 piece records of 38: 16 + 4480 +
  // 135660 = 140156.
  EXPECT_EQ(JigsawSaveLoad::GetSaveDataSize(), 140156);
  EXPECT_EQ(JigsawSaveLoad::DoSaveData(nullptr), 140156);
  // A played state: pieces moved, turned and flagged; times and auto-rotate.
  for (JigsawLogic& rJig : g_JigsawManager.m_Jigsaws) {
    for (int32_t i = 0; i < rJig.GetNumPieces(); ++i) {
      rJig.m_pieces[i].m_vPosition = pvector(1.5f * i, -2.0f * i, 0.25f * (i % 3));
      rJig.m_pieces[i].m_vSpeed = pvector(0.0f, 0.0f, -0.5f * (i % 2));
      rJig.m_pieces[i].m_fRotation = 0.01f * static_cast<float>(i);
      // The bit is ORed in, so the flags a piece already had survive. Piece 1 gets 0x001 and is
      // expected below as 0x081, which means it held 0x080 beforehand.
      rJig.m_pieces[i].m_PieceFlags = static_cast<uint16_t>(rJig.m_pieces[i].m_PieceFlags | ((i % 4) ? 0x001 : 0x080));
    }
    rJig.m_Time = 1234u + static_cast<uint32_t>(rJig.m_PieceSet);
    rJig.SetState(6);
  }
  g_JigsawManager.m_AutoRotate = false;
  const std::vector<uint8_t> Bytes = Save();
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data()), 12u);
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data() + 4), 140156u);
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data() + 8), 70u);
  EXPECT_EQ(ByteOrder_LoadBE32(Bytes.data() + 12), 0u);
  // Jigsaw 0 (6 x 4): its header's fields at their offsets, big-endian.
  const uint8_t* p = Bytes.data() + 16;
  EXPECT_EQ(ByteOrder_LoadBEFloat(p + 8), 25.0f);
  EXPECT_EQ(ByteOrder_LoadBE32(p + 16), 6u);
  EXPECT_EQ(ByteOrder_LoadBE32(p + 20), 2048u);
  EXPECT_EQ(ByteOrder_LoadBE16(p + 26), 76u);
  EXPECT_EQ(ByteOrder_LoadBE16(p + 28), 4u);
  EXPECT_EQ(ByteOrder_LoadBE16(p + 30), 6u);
  EXPECT_EQ(ByteOrder_LoadBE32(p + 40), 1234u);
  EXPECT_EQ(ByteOrder_LoadBEFloat(p + 44), 0.25f);
  // Its second piece's record.
  const uint8_t* q = p + 64 + 38;
  EXPECT_EQ(ByteOrder_LoadBEFloat(q), 1.5f);
  EXPECT_EQ(ByteOrder_LoadBEFloat(q + 4), -2.0f);
  EXPECT_EQ(ByteOrder_LoadBEFloat(q + 24), -0.5f);
  EXPECT_EQ(ByteOrder_LoadBEFloat(q + 32), 0.01f);
  EXPECT_EQ(ByteOrder_LoadBE16(q + 36), 0x081u);

  // Fresh jigsaws and the opposite auto-rotate value wipe out the played state, so the checks
  // after the load can pass only on what came from the bytes.
  JigsawManager::GenerateJigsaws();
  g_JigsawManager.m_AutoRotate = true;
  ASSERT_TRUE(JigsawSaveLoad::LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr));
  EXPECT_FALSE(g_JigsawManager.m_AutoRotate);
  EXPECT_EQ(Save(), Bytes);
}

TEST_F(JigsawSave, RefusedChunksChangeNothing) {
  // Makes the good chunk differ from a fresh set of jigsaws. Without a difference, a load that
  // wrongly went through would leave the same state and go unnoticed.
  g_JigsawManager.m_Jigsaws[9].UnlockAPiece();
  const std::vector<uint8_t> Good = Save();
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const size_t Six = JigsawOffset(0);
  const struct {
    const char* m_pName;
    int32_t m_Size;
    size_t m_At;
    int m_Width;  // 4, 2 or 1 bytes; 0: a float
    uint32_t m_Value;
    float m_Float;
  } Cases[] = {
      {"one byte short", 140155, 0, 4, 12, 0.0f},
      {"size word 0", 140156, 4, 4, 0, 0.0f},
      {"tag 11", 140156, 0, 4, 11, 0.0f},
      {"count 69", 140156, 8, 4, 69, 0.0f},
      {"8 wide", 140156, Six + 30, 2, 8, 0.0f},
      {"piece set 7", 140156, Six + 52, 4, 7, 0.0f},
      {"state 15", 140156, Six + 16, 4, 15, 0.0f},
      {"25 groups on a 6 x 4", 140156, Six + 63, 1, 25, 0.0f},
      {"a NaN position", 140156, Six + 64, 0, 0, NaN},
      {"a rotation of 7", 140156, Six + 64 + 32, 0, 0, 7.0f},
  };
  for (const auto& c : Cases) {
    std::vector<uint8_t> Bytes = Good;
    // Exactly one of these four stores runs for a row, chosen by its width, so each chunk has a
    // single altered field. Width 0 takes m_Float and ignores m_Value.
    if (c.m_Width == 4) ByteOrder_StoreBE32(Bytes.data() + c.m_At, c.m_Value);
    if (c.m_Width == 2) ByteOrder_StoreBE16(Bytes.data() + c.m_At, static_cast<uint16_t>(c.m_Value));
    if (c.m_Width == 1) Bytes[c.m_At] = static_cast<uint8_t>(c.m_Value);
    if (c.m_Width == 0) ByteOrder_StoreBEFloat(Bytes.data() + c.m_At, c.m_Float);
    // Each row starts from the same fresh jigsaws, so the row before it cannot affect its result.
    JigsawManager::GenerateJigsaws();
    const std::vector<uint8_t> Before = Save();
    EXPECT_FALSE(JigsawSaveLoad::LoadData(Bytes.data(), c.m_Size, nullptr)) << c.m_pName;
    EXPECT_EQ(Save(), Before) << c.m_pName;
  }
}

}  // namespace
