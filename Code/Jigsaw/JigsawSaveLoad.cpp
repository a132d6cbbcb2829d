/*
 * Turns the state of all jigsaws into one fixed-size big-endian chunk and back, through callbacks
 * handed to the save system. A single walk over g_JigsawManager's jigsaws both measures and writes
 * the chunk, so its size follows from the generated catalogue, which must exist before anything
 * here is called. Loading takes the same walk twice, first testing every record against the
 * generated jigsaws and then copying, so a refused chunk leaves the manager as it was. Writer,
 * checker and reader share the offsets below and have to change together.
 */
#include "Jigsaw/JigsawSaveLoad.h"

#include <cmath>
#include <cstring>

#include "Jigsaw/JigsawManager.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Util/Util.h"

namespace {
// Offsets in a jigsaw's 64-byte header.
constexpr int32_t H_SCALE = 0;
// 16 because the scale before it is a vector of four 4-byte floats, bytes 0 to 15.
constexpr int32_t H_STATE = 16;
constexpr int32_t H_ROTATION = 20;
constexpr int32_t H_FITTED = 24;
constexpr int32_t H_FIT = 26;
constexpr int32_t H_HEIGHT = 28;
constexpr int32_t H_WIDTH = 30;
constexpr int32_t H_UNUSED1 = 32;
// Four one-byte flags share this word, at 36 to 39, which is why the time starts at 40.
constexpr int32_t H_ENABLED = 36;
constexpr int32_t H_TIME = 40;
constexpr int32_t H_PIECE_SIZE = 44;
constexpr int32_t H_PIECE_HEIGHT = 48;
constexpr int32_t H_PIECE_SET = 52;
// One byte per user; there is room for four before H_CHANGES at 60.
constexpr int32_t H_USER_FITTED = 56;
constexpr int32_t H_CHANGES = 60;
constexpr int32_t H_SQUARE = 61;
constexpr int32_t H_MISSING = 62;
constexpr int32_t H_GROUPS = 63;
static_assert(H_GROUPS + 1 == JigsawSaveLoad::JIGSAW_HEADER_SIZE, "the jigsaw header is 64 bytes");
// Offsets in a piece's 38-byte record.
constexpr int32_t P_POSITION = 0;
constexpr int32_t P_SPEED = 16;
constexpr int32_t P_ROTATION = 32;
constexpr int32_t P_FLAGS = 36;
// Records are packed without padding: the first jigsaw's second piece starts at 16 + 64 + 38 =
// 118, not a multiple of four. Fields are therefore read and written through byte pointers, not by
// laying a struct over the buffer.
static_assert(P_FLAGS + 2 == JigsawSaveLoad::PIECE_RECORD_SIZE, "the piece record is 38 bytes");

using Bytes = unsigned char;

// The pad component is stored as well, so a vector takes 16 bytes.
void PutVector(Bytes* p, const qfvector& v) {
  ByteOrder_StoreBEFloat(p, v.X);
  ByteOrder_StoreBEFloat(p + 4, v.Y);
  ByteOrder_StoreBEFloat(p + 8, v.Z);
  ByteOrder_StoreBEFloat(p + 12, v.pad);
}
void GetVector(const Bytes* p, qfvector& v) {
  v.X = ByteOrder_LoadBEFloat(p);
  v.Y = ByteOrder_LoadBEFloat(p + 4);
  v.Z = ByteOrder_LoadBEFloat(p + 8);
  v.pad = ByteOrder_LoadBEFloat(p + 12);
}
// Tests the stored bytes before any copy. A NaN or infinity in any of the four components, pad
// included, fails the vector.
bool FiniteVector(const Bytes* p) {
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(ByteOrder_LoadBEFloat(p + 4 * i))) return false;
  return true;
}

void WriteHeader(Bytes* p, const JigsawLogic& j) {
  PutVector(p + H_SCALE, j.m_MultiplierScale);
  ByteOrder_StoreBE32(p + H_STATE, j.m_PrivateJigsawState);
  ByteOrder_StoreBE32(p + H_ROTATION, static_cast<uint32_t>(j.m_JigsawRotation));
  // The signed counts pass through uint16_t to keep their bit pattern: -1 is stored as 0xFFFF, and
  // the reader's cast to int16_t gives -1 again.
  ByteOrder_StoreBE16(p + H_FITTED, static_cast<uint16_t>(j.m_NumFittedSides));
  ByteOrder_StoreBE16(p + H_FIT, static_cast<uint16_t>(j.m_NumFitSides));
  ByteOrder_StoreBE16(p + H_HEIGHT, static_cast<uint16_t>(j.m_Height));
  ByteOrder_StoreBE16(p + H_WIDTH, static_cast<uint16_t>(j.m_Width));
  ByteOrder_StoreBEFloat(p + H_UNUSED1, j.m_Unused1);
  p[H_ENABLED] = j.m_JigsawEnabled ? 1 : 0;
  p[H_ENABLED + 1] = j.m_Unused2 ? 1 : 0;
  p[H_ENABLED + 2] = j.m_Unused3 ? 1 : 0;
  p[H_ENABLED + 3] = j.m_Unused4 ? 1 : 0;
  ByteOrder_StoreBE32(p + H_TIME, j.m_Time);
  ByteOrder_StoreBEFloat(p + H_PIECE_SIZE, j.m_PieceSize);
  ByteOrder_StoreBEFloat(p + H_PIECE_HEIGHT, j.m_PieceHeight);
  ByteOrder_StoreBE32(p + H_PIECE_SET, j.m_PieceSet);
  for (int i = 0; i < JigsawHeader::NUM_USERS; ++i)
    p[H_USER_FITTED + i] = static_cast<Bytes>(j.m_UserNumberFittedPieces[i]);
  p[H_CHANGES] = j.m_Changes ? 1 : 0;
  p[H_SQUARE] = j.m_Square ? 1 : 0;
  p[H_MISSING] = j.m_NumMissingPieces;
  p[H_GROUPS] = j.m_NumGroups;
}

// Mirrors WriteHeader field by field and checks nothing itself, so JigsawFits must have accepted
// these bytes first.
void ReadHeader(const Bytes* p, JigsawLogic& j) {
  GetVector(p + H_SCALE, j.m_MultiplierScale);
  j.m_PrivateJigsawState = ByteOrder_LoadBE32(p + H_STATE);
  j.m_JigsawRotation = static_cast<int32_t>(ByteOrder_LoadBE32(p + H_ROTATION));
  j.m_NumFittedSides = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_FITTED));
  j.m_NumFitSides = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_FIT));
  j.m_Height = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_HEIGHT));
  j.m_Width = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_WIDTH));
  j.m_Unused1 = ByteOrder_LoadBEFloat(p + H_UNUSED1);
  j.m_JigsawEnabled = p[H_ENABLED] != 0;
  j.m_Unused2 = p[H_ENABLED + 1] != 0;
  j.m_Unused3 = p[H_ENABLED + 2] != 0;
  j.m_Unused4 = p[H_ENABLED + 3] != 0;
  j.m_Time = ByteOrder_LoadBE32(p + H_TIME);
  j.m_PieceSize = ByteOrder_LoadBEFloat(p + H_PIECE_SIZE);
  j.m_PieceHeight = ByteOrder_LoadBEFloat(p + H_PIECE_HEIGHT);
  j.m_PieceSet = ByteOrder_LoadBE32(p + H_PIECE_SET);
  for (int i = 0; i < JigsawHeader::NUM_USERS; ++i)
    j.m_UserNumberFittedPieces[i] = static_cast<int8_t>(p[H_USER_FITTED + i]);
  j.m_Changes = p[H_CHANGES] != 0;
  j.m_Square = p[H_SQUARE] != 0;
  j.m_NumMissingPieces = p[H_MISSING];
  j.m_NumGroups = p[H_GROUPS];
}

// Whether a stored jigsaw fits the generated one it would be copied over.
bool JigsawFits(const Bytes* p, const JigsawLogic& j) {
  const int16_t Width = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_WIDTH));
  const int16_t Height = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_HEIGHT));
  const int16_t Fit = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_FIT));
  const int16_t Fitted = static_cast<int16_t>(ByteOrder_LoadBE16(p + H_FITTED));
  // These fields come from the cut and must equal the generated jigsaw's. The piece records are
  // walked with the generated piece count, so a chunk from another cut would put positions on the
  // wrong pieces.
  if (Width != j.m_Width || Height != j.m_Height || (p[H_SQUARE] != 0) != j.m_Square ||
      ByteOrder_LoadBE32(p + H_PIECE_SET) != j.m_PieceSet || Fit != j.m_NumFitSides ||
      p[H_MISSING] != j.m_NumMissingPieces)
    return false;
  // Fit already equals the generated count here, so this keeps the fitted sides between 0 and that
  // total.
  if (Fitted < 0 || Fitted > Fit) return false;
  // At most one group per piece: with 12 pieces, 12 groups pass and 13 are refused.
  if (p[H_GROUPS] > j.GetNumPieces()) return false;
  // Read as unsigned, so one upper bound is enough; a stored -1 becomes a huge number and is
  // refused.
  if (ByteOrder_LoadBE32(p + H_STATE) >= JigsawManager::NUM_STATES) return false;
  if (!FiniteVector(p + H_SCALE)) return false;
  const int32_t Floats[] = {H_UNUSED1, H_PIECE_SIZE, H_PIECE_HEIGHT};
  for (int32_t Offset : Floats)
    if (!std::isfinite(ByteOrder_LoadBEFloat(p + Offset))) return false;
  return true;
}

bool PieceFits(const Bytes* p) {
  if (!FiniteVector(p + P_POSITION) || !FiniteVector(p + P_SPEED)) return false;
  const float Rotation = ByteOrder_LoadBEFloat(p + P_ROTATION);
  return std::isfinite(Rotation) && Rotation >= 0.0f && Rotation <= tUtil::TWO_PI;
}
}  // namespace

// The size is measured at this call. SaveData and LoadData measure again and refuse any other
// size, so the piece counts must not change after registering.
void JigsawSaveLoad::RegisterSaveData() {
  tOrbianSaveSystem::Get()->RegisterSaveData(tOrbianSaveSystem::SID_JigsawData, GetSaveDataSize(), VERSION, nullptr,
                                             ResetData, SaveData, LoadData, "JigsawData", true, nullptr);
}

int32_t JigsawSaveLoad::GetSaveDataSize() { return DoSaveData(nullptr); }

// A reset cuts the whole catalogue afresh and doesn't touch the save buffer.
void JigsawSaveLoad::ResetData(void*) { JigsawManager::GenerateJigsaws(); }

void JigsawSaveLoad::SaveData(void* pData, int32_t Size, void*) {
  // The writer needs the whole catalogue's room.
  if (!pData || Size != GetSaveDataSize()) {
    QFFAILF("jigsaw save area of %d bytes, %d needed", Size, GetSaveDataSize());
    return;
  }
  const int32_t Written = DoSaveData(static_cast<char*>(pData));
  QFASSERT(Written == Size, "jigsaw save size mismatch");
}

// Offset advances whether or not there is a buffer, so the counting run and the writing run can't
// disagree. The full catalogue gives 16 + 70 * 64 + 3570 * 38 = 140156 bytes.
int32_t JigsawSaveLoad::DoSaveData(char* pData) {
  Bytes* p = reinterpret_cast<Bytes*>(pData);
  int32_t Offset = 0;
  if (p) {
    ByteOrder_StoreBE32(p, LAYOUT_TAG);
    // The size stays 0 until the walk is done. LoadData refuses a zero size, so a chunk whose
    // writing broke off isn't taken for a whole one.
    ByteOrder_StoreBE32(p + 4, 0);
    ByteOrder_StoreBE32(p + 8, static_cast<uint32_t>(JigsawManager::NUM_JIGSAWS));
    ByteOrder_StoreBE32(p + 12, g_JigsawManager.m_AutoRotate ? 1u : 0u);
  }
  Offset += CHUNK_HEADER_SIZE;
  for (const JigsawLogic& j : g_JigsawManager.m_Jigsaws) {
    if (p) WriteHeader(p + Offset, j);
    Offset += JIGSAW_HEADER_SIZE;
    for (int32_t i = 0; i < j.GetNumPieces(); ++i) {
      if (p) {
        const JigsawLogic::Piece& rPiece = j.m_pieces[i];
        PutVector(p + Offset + P_POSITION, rPiece.m_vPosition);
        PutVector(p + Offset + P_SPEED, rPiece.m_vSpeed);
        ByteOrder_StoreBEFloat(p + Offset + P_ROTATION, rPiece.m_fRotation);
        ByteOrder_StoreBE16(p + Offset + P_FLAGS, rPiece.m_PieceFlags);
      }
      Offset += PIECE_RECORD_SIZE;
    }
  }
  if (p) {
    // Only now is the total known; it goes over the zero written at the start.
    ByteOrder_StoreBE32(p, LAYOUT_TAG);
    ByteOrder_StoreBE32(p + 4, static_cast<uint32_t>(Offset));
  }
  return Offset;
}

bool JigsawSaveLoad::LoadData(const void* pData, int32_t Size, void*) {
  const int32_t Expected = GetSaveDataSize();
  // An exact size match comes first because the reads below have no bounds checks of their own.
  if (!pData || Size != Expected) {
    QFFAILF("jigsaw data of %d bytes, %d expected", Size, Expected);
    return false;
  }
  const Bytes* p = static_cast<const Bytes*>(pData);
  const uint32_t Tag = ByteOrder_LoadBE32(p);
  const uint32_t StoredSize = ByteOrder_LoadBE32(p + 4);
  // The size stored in the chunk must also agree with the size handed in.
  if (Tag != LAYOUT_TAG || StoredSize == 0 || StoredSize != static_cast<uint32_t>(Size)) return false;
  if (ByteOrder_LoadBE32(p + 8) != static_cast<uint32_t>(JigsawManager::NUM_JIGSAWS)) return false;
  // Check everything before anything changes: the stored jigsaws must be the
  // generated ones, their numbers sound.
  int32_t Offset = CHUNK_HEADER_SIZE;
  for (const JigsawLogic& j : g_JigsawManager.m_Jigsaws) {
    if (!JigsawFits(p + Offset, j)) return false;
    Offset += JIGSAW_HEADER_SIZE;
    for (int32_t i = 0; i < j.GetNumPieces(); ++i, Offset += PIECE_RECORD_SIZE)
      if (!PieceFits(p + Offset)) return false;
  }
  // Both passes step by the generated piece counts, so reaching Size here means the copy below
  // stays inside the buffer.
  if (Offset != Size) return false;

  // From here on the manager's state changes, so every refusal that must leave it alone has to
  // come earlier. Any non-zero word turns auto-rotate on.
  g_JigsawManager.m_AutoRotate = ByteOrder_LoadBE32(p + 12) >= 1;
  Offset = CHUNK_HEADER_SIZE;
  for (JigsawLogic& j : g_JigsawManager.m_Jigsaws) {
    ReadHeader(p + Offset, j);
    Offset += JIGSAW_HEADER_SIZE;
    // ReadHeader has just overwritten the width and height, but JigsawFits required them to be
    // equal, so the loop covers the same pieces as the checking pass.
    for (int32_t i = 0; i < j.GetNumPieces(); ++i, Offset += PIECE_RECORD_SIZE) {
      JigsawLogic::Piece& rPiece = j.m_pieces[i];
      GetVector(p + Offset + P_POSITION, rPiece.m_vPosition);
      GetVector(p + Offset + P_SPEED, rPiece.m_vSpeed);
      rPiece.m_fRotation = ByteOrder_LoadBEFloat(p + Offset + P_ROTATION);
      rPiece.m_PieceFlags = ByteOrder_LoadBE16(p + Offset + P_FLAGS);
    }
  }
  QFASSERT(Offset == Size, "jigsaw data read short");
  return Offset == Size;
}
