// Animation data: loading skeletons, raw animations, event tracks and
// animation records, and sampling node poses, visibility, morph rows, camera
// values and the locator velocity; the play-frame rule.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFQuat.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFAnimData";
// Below this fraction a fractional frame samples one frame.
constexpr float kFrameEpsilon = 0.00001f;
// Each skeleton node has one such record at the start of the node data: three big-endian words
// holding the channel mask, the offset of its channel table and the offset of its key data.
constexpr int32_t kNodeRecordBytes = 12;
constexpr qfquat kIdentityQuat{0.0f, 0.0f, 0.0f, 1.0f};

// Copies up to a zero byte, the end of the field or 31 characters, whichever comes first, then
// terminates. pDest must hold 32 bytes; a 32-byte field without a zero loses its last character.
void CopyName(char* pDest, const uint8_t* pSrc, size_t Field) {
  size_t n = 0;
  while (n < Field && n < 31 && pSrc[n]) ++n;
  std::memcpy(pDest, pSrc, n);
  pDest[n] = 0;
}

// Compares without regard to ASCII case. The terminator takes part in the comparison, so a prefix
// does not match a longer name. Neither pointer may be null; the look-ups below test their
// argument first.
bool SameName(const char* pA, const char* pB) {
  for (;; ++pA, ++pB) {
    char a = *pA, b = *pB;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
    if (!a) return true;
  }
}

// Set bits of a word.  Counted in registers: without the processor's own
// instruction (not assumed of every x86-64) std::popcount is a library call,
// and channel look-ups make one per key.
int32_t Bits(uint32_t Mask) {
  // Adds neighbouring bits in pairs, then in nibbles, then in bytes; the multiplication sums the
  // four bytes into the top one. For 0x0B the first step gives 0x06 (pairs of 1 and 2), the second
  // 0x03, and the result is 3.
  Mask = Mask - ((Mask >> 1) & 0x55555555u);
  Mask = (Mask & 0x33333333u) + ((Mask >> 2) & 0x33333333u);
  Mask = (Mask + (Mask >> 4)) & 0x0f0f0f0fu;
  return static_cast<int32_t>((Mask * 0x01010101u) >> 24);
}

// Frame f and the fraction towards f + 1 (0 for a frame that is not finite).
int32_t SplitFrame(float Frame, float* pT) {
  // Infinity minus any integer is still infinity, and such a fraction would spoil every blend that
  // uses it, so the fraction is set to 0 here.
  if (!std::isfinite(Frame)) {
    *pT = 0.0f;
    return QFAnim_FloatToInt(Frame);
  }
  // Truncates towards zero: 12.25 gives frame 12 and 0.25, while -0.5 gives frame 0 and -0.5. A
  // negative fraction lies below kFrameEpsilon, so the samplers read one frame for it and do not
  // extrapolate.
  const int32_t f = QFAnim_FloatToInt(Frame);
  *pT = Frame - static_cast<float>(f);
  return f;
}

// Conjugates the quaternion, which for unit length is the opposite rotation. W keeps its sign.
void NegateXYZ(qfquat* pQ) {
  pQ->X = -pQ->X;
  pQ->Y = -pQ->Y;
  pQ->Z = -pQ->Z;
}

// The current heap of the loading thread for the duration of a load.
class tHeapSwitch {
 public:
  // The destructor puts the old heap back, so each early return of a load restores it without code
  // of its own.
  explicit tHeapSwitch(int32_t Heap) : m_Old(tXQMem::GetCurrentHeap()) { tXQMem::SetCurrentHeap(Heap); }
  ~tHeapSwitch() { tXQMem::SetCurrentHeap(m_Old); }
  tHeapSwitch(const tHeapSwitch&) = delete;
  tHeapSwitch& operator=(const tHeapSwitch&) = delete;

 private:
  int32_t m_Old;
};
}  // namespace

// Converting a float outside the int32_t range is undefined in C++, so NaN gives 0 and large
// values saturate. 2147483520 is the largest float below 2 to the power 31; it and everything
// above it become INT32_MAX.
int32_t QFAnim_FloatToInt(float Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483520.0f) return INT32_MAX;
  if (Value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

// ---------------------------------------------------------------------------
// Skeletons
// ---------------------------------------------------------------------------
int32_t tQFAnimSkel::Load(const uint8_t* pData, int64_t Size, const char** ppWhy) {
  // Dropping the former contents first means that a failed load leaves an empty skeleton. The
  // result is the number of bytes used, or -1 with the reason in *ppWhy.
  Reset();
  if (Size < 4) {
    *ppWhy = "skeleton record is cut short";
    return -1;
  }
  const uint16_t NumNodes = ByteOrder_LoadBE16(pData);
  const uint16_t Flags = ByteOrder_LoadBE16(pData + 2);
  if (NumNodes > MAX_NODES) {
    *ppWhy = "skeleton has more than 32767 nodes";
    return -1;
  }
  // This one test against the chunk size covers the whole node array, so the loop below reads its
  // records without further checks.
  const int64_t Bytes = 4 + static_cast<int64_t>(NumNodes) * NODE_BYTES;
  if (Bytes > Size) {
    *ppWhy = "skeleton nodes run past the chunk";
    return -1;
  }
  // A skeleton without nodes is accepted: its arrays stay null and its counts 0.
  msnode* pNodes = NumNodes ? QFNewArray<msnode>(NumNodes, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) : nullptr;
  if (NumNodes && !pNodes) {
    *ppWhy = "no memory for the skeleton";
    return -1;
  }
  // Roots are counted while the nodes are read, so that the index array can be allocated at its
  // exact size and filled in a second pass.
  uint32_t Roots = 0;
  for (uint32_t i = 0; i < NumNodes; ++i) {
    const uint8_t* p = pData + 4 + static_cast<size_t>(i) * NODE_BYTES;
    msnode& n = pNodes[i];
    CopyName(n.m_Name, p, 32);
    n.m_Index = static_cast<int32_t>(ByteOrder_LoadBE32(p + 32));
    n.m_ParentIndex = static_cast<int32_t>(ByteOrder_LoadBE32(p + 36));
    n.m_FlipNode = static_cast<int32_t>(ByteOrder_LoadBE32(p + 40));
    n.m_Flags = static_cast<int32_t>(ByteOrder_LoadBE32(p + 44));
    n.m_scaleX = ByteOrder_LoadBEFloat(p + 48);
    n.m_scaleY = ByteOrder_LoadBEFloat(p + 52);
    n.m_scaleZ = ByteOrder_LoadBEFloat(p + 56);
    // The translation starts at offset 64; bytes 60 to 63 of the record are not read.
    n.m_tranX = ByteOrder_LoadBEFloat(p + 64);
    n.m_tranY = ByteOrder_LoadBEFloat(p + 68);
    n.m_tranZ = ByteOrder_LoadBEFloat(p + 72);
    // A parent of -1 marks a root, and any other value must index this array. The nodes are still
    // held only by the local pointer, so they must be freed here; Reset could not reach them.
    if (n.m_ParentIndex < -1 || n.m_ParentIndex >= NumNodes) {
      QFDeleteArray(pNodes);
      *ppWhy = "a node's parent lies outside the skeleton";
      return -1;
    }
    // A bad flip index is reported but does not fail the load. The node is made its own flip
    // partner, which keeps the index within the array.
    if (n.m_FlipNode < 0 || n.m_FlipNode >= NumNodes) {
      QFASSERTF(false, "6;Animation skeleton node '%s' flips with node %d, outside the skeleton", n.m_Name,
                static_cast<int>(n.m_FlipNode));
      n.m_FlipNode = static_cast<int32_t>(i);
    }
    if (n.m_ParentIndex == -1) ++Roots;
  }
  // Node indices fit in 16 bits because the node count was limited to MAX_NODES above.
  uint16_t* pRoots = Roots ? QFNewArray<uint16_t>(Roots, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile) : nullptr;
  if (Roots && !pRoots) {
    QFDeleteArray(pNodes);
    *ppWhy = "no memory for the skeleton";
    return -1;
  }
  uint32_t r = 0;
  // Going through the nodes in order leaves the root indices ascending, which RootSize needs for
  // its subtraction.
  for (uint32_t i = 0; i < NumNodes; ++i)
    if (pNodes[i].m_ParentIndex == -1) pRoots[r++] = static_cast<uint16_t>(i);
  // The members are set only after the last step that can fail, so they never point at a partly
  // read skeleton.
  m_NumNodes = NumNodes;
  m_Flags = Flags;
  SetUpVector(1);
  SetFwdVector(2);
  m_NumRoots = Roots;
  m_pNodes = pNodes;
  m_pRoots = pRoots;
  return static_cast<int32_t>(Bytes);
}

// Clearing the pointers and counts together matters: the root getters test their index against
// m_NumRoots before they touch the arrays.
void tQFAnimSkel::Reset() {
  QFDeleteArray(m_pNodes);
  QFDeleteArray(m_pRoots);
  m_pNodes = nullptr;
  m_pRoots = nullptr;
  m_NumNodes = 0;
  m_NumRoots = 0;
}

// Turns a root number into a node index. An invalid root gives 0, which is also a valid node
// index, so callers that must tell the two apart check the range first, as tQFAnim::RootNode does.
uint16_t tQFAnimSkel::RootOffset(int32_t Root) const {
  return (Root >= 0 && static_cast<uint32_t>(Root) < m_NumRoots) ? m_pRoots[Root] : 0;
}

const msnode* tQFAnimSkel::RootNode(int32_t Root) const {
  return (Root >= 0 && static_cast<uint32_t>(Root) < m_NumRoots) ? &m_pNodes[m_pRoots[Root]] : nullptr;
}

// Takes the nodes from one root up to the next as that root's own, so each hierarchy must be
// stored in one run. With 12 nodes and roots at 0 and 5, the sizes are 5 and 7.
int32_t tQFAnimSkel::RootSize(int32_t Root) const {
  if (Root < 0 || static_cast<uint32_t>(Root) >= m_NumRoots) return 0;
  const int32_t End = static_cast<uint32_t>(Root) + 1 < m_NumRoots ? m_pRoots[Root + 1] : m_NumNodes;
  return End - m_pRoots[Root];
}

// Counts the object and its two arrays; alignment padding and the heap's own overhead are not
// included.
int32_t tQFAnimSkel::DoGetSize() const {
  return static_cast<int32_t>(sizeof(*this) + m_NumNodes * sizeof(msnode) + m_NumRoots * sizeof(uint16_t));
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
void MSPNTRAN_UnPack(const uint8_t* pKey, qfvector* pOut) {
  // The first word carries the top five bits of each axis (X in bits 10 to 14, Y in 5 to 9, Z in 0
  // to 4), and the next three words the low sixteen, which makes 21 bits an axis in an 8-byte key.
  const uint32_t XYZ = ByteOrder_LoadBE16(pKey);
  const uint32_t X = ((XYZ >> 10) & 31u) << 16 | ByteOrder_LoadBE16(pKey + 2);
  const uint32_t Y = ((XYZ >> 5) & 31u) << 16 | ByteOrder_LoadBE16(pKey + 4);
  const uint32_t Z = (XYZ & 31u) << 16 | ByteOrder_LoadBE16(pKey + 6);
  // The stored value is unsigned with a bias of 524287 and 1024 steps a unit, so it spans about
  // -512 to 1536. High bits 8 with low word 1023 make 525311, which decodes to 1.0.
  auto Axis = [](uint32_t v) { return static_cast<float>(static_cast<int32_t>(v) - 524287) / 1024.0f; };
  *pOut = qfvector(Axis(X), Axis(Y), Axis(Z), 0.0f);
}

void MSPNROT_UnPack2(const uint8_t* pKey, qfquat* pOut) {
  // A key is three words, each with a 15-bit component and a top bit. The fourth component is not
  // stored; the top bits tell which one it is.
  const uint16_t w0 = ByteOrder_LoadBE16(pKey), w1 = ByteOrder_LoadBE16(pKey + 2), w2 = ByteOrder_LoadBE16(pKey + 4);
  // Maps 0 to 32767 onto -0.7071 to 0.7071. In a unit quaternion any component other than the
  // largest in magnitude fits this range. A stored 16384 decodes to about 0.00002, so zero is not
  // hit exactly.
  const float Step = 1.41421356f / 32767.0f, Bias = 0.70710678f;
  const float c0 = static_cast<float>(w0 & 0x7fff) * Step - Bias;
  const float c1 = static_cast<float>(w1 & 0x7fff) * Step - Bias;
  const float c2 = static_cast<float>(w2 & 0x7fff) * Step - Bias;
  // The squares of a unit quaternion add up to 1, so what the three stored ones leave over is the
  // square of the missing component.
  const float Rest = 1.0f - (c0 * c0 + c1 * c1 + c2 * c2);
  // Rounding can bring the remainder slightly below zero, where the square root would give NaN;
  // such a value is used as it stands.
  const float Left = Rest > 0.0f ? std::sqrt(Rest) : Rest;
  // The first word with a clear top bit names the missing component: w0 for X, w1 for Y, w2 for Z,
  // and W when all three bits are set. The stored values fill the other places in X, Y, Z, W
  // order.
  if (!(w0 & 0x8000))
    *pOut = qfquat{Left, c0, c1, c2};
  else if (!(w1 & 0x8000))
    *pOut = qfquat{c0, Left, c1, c2};
  else if (!(w2 & 0x8000))
    *pOut = qfquat{c0, c1, Left, c2};
  else
    *pOut = qfquat{c0, c1, c2, Left};
}

namespace {
// tChannelData::GetData, inline for the key look-ups of a pose.
inline const uint8_t* ChannelKeys(const uint8_t* pHeader, bool OldFormat) {
  // Without channel headers the keys begin at the channel's first byte.
  if (OldFormat) return pHeader;
  const int16_t Flags = static_cast<int16_t>(ByteOrder_LoadBE16(pHeader + 2));
  // The stored key offset counts from the start of the look-up table, 8 bytes into the channel. An
  // offset of 12 therefore puts the keys 20 bytes after the channel's start.
  if (Flags & tChannelData::LUT) return pHeader + 8 + static_cast<int32_t>(ByteOrder_LoadBE32(pHeader + 4));
  return pHeader + 4;
}
}  // namespace

const uint8_t* tChannelData::GetData(const uint8_t* pHeader, bool OldFormat) { return ChannelKeys(pHeader, OldFormat); }

// ---------------------------------------------------------------------------
// Node channels
// ---------------------------------------------------------------------------
namespace {
// Position of the channel among the node's offsets (-1 when absent).  The
// channel look-ups below are inline: a pose makes several for every node.
inline int32_t ChannelIndex(const msnodedata& rNode, int32_t Channel) {
  // Channels take the low 28 bits of m_ActiveData, so other numbers are refused before they reach
  // the shift below.
  if (Channel < 0 || Channel > 27 || !rNode.GetFlag(Channel)) return -1;
  // The table has entries only for channels that are present, so the position is the number of set
  // bits up to and including this channel, less one. With the low bits 1011, channel 3 counts
  // three bits and gets entry 2.
  return Bits(rNode.m_ActiveData & ((2u << Channel) - 1u) & 0x0fffffffu) - 1;
}

// The channel's data (after its header with SkipHeader), or null.
inline const uint8_t* FindChannel(const msnodedata& rNode, int32_t Channel, bool SkipHeader) {
  const int32_t k = ChannelIndex(rNode, Channel);
  // A clip without frames has no key to point at, so its channels count as absent. Check relies on
  // this when it skips the size tests for zero frames.
  if (k < 0 || rNode.m_nFrames == 0) return nullptr;
  // Table entries are signed big-endian counts of four-byte units from m_pData. An entry of 3
  // means 12 bytes on, and 0xFFFE means 8 bytes before m_pData.
  const int16_t Words = static_cast<int16_t>(ByteOrder_LoadBE16(rNode.m_pDataOffset + 2 * k));
  const uint8_t* p = rNode.m_pData + static_cast<int64_t>(Words) * 4;
  // Camera, visibility and morph readers skip the header. tKeys keeps it, since it needs the flags
  // for packing and the look-up table.
  if (rNode.GetFlag(msnodedata::CHANNEL_HEADERS) && SkipHeader) p += 4;
  return p;
}
}  // namespace

int32_t msnodedata::GetNodeChannelLUT(int32_t Channel) const { return ChannelIndex(*this, Channel); }

const uint8_t* msnodedata::ChannelData(int32_t Channel, bool SkipHeader) const {
  return FindChannel(*this, Channel, SkipHeader);
}

namespace {
// The keys of one vector or quaternion channel of a node: found once, then
// read at any frame (a pose reads each channel at two frames).
struct tKeys {
  const uint8_t* m_pKeys = nullptr;  // null: the node has no such channel
  const uint8_t* m_pLut = nullptr;   // a key index a frame, or null
  int32_t m_Bytes = 0;
  bool m_bPacked = false;

  // The flag test is inline: most nodes lack some of the channels a pose asks
  // for.
  tKeys(const msnodedata& rNode, int32_t Channel, bool bQuat) {
    if (rNode.GetFlag(Channel)) Find(rNode, Channel, bQuat);
  }
  void Find(const msnodedata& rNode, int32_t Channel, bool bQuat) {
    const uint8_t* pChannel = FindChannel(rNode, Channel, false);
    if (!pChannel) return;
    if (rNode.GetFlag(msnodedata::CHANNEL_HEADERS)) {
      const int16_t Flags = static_cast<int16_t>(ByteOrder_LoadBE16(pChannel + 2));
      // The table holds one byte a frame, which limits a channel with a table to 256 different
      // keys.
      if (Flags & tChannelData::LUT) m_pLut = pChannel + 8;
      m_bPacked = (Flags & tChannelData::PACKED) != 0;
      m_pKeys = ChannelKeys(pChannel, false);
    } else {
      // Without headers the packing is set for the whole node, with one flag for its quaternions
      // and another for its vectors.
      m_bPacked = rNode.GetFlag(bQuat ? msnodedata::PACKED_QUATS : msnodedata::PACKED_VECTORS);
      m_pKeys = ChannelKeys(pChannel, true);
    }
    // A packed quaternion takes three words and a plain one four floats; a packed vector takes
    // four words and a plain one three floats. Check works with the same sizes, so the two must
    // change together.
    m_Bytes = bQuat ? (m_bPacked ? 6 : 16) : (m_bPacked ? 8 : 12);
  }
  // Key Frame (a frame the node's checks cover).
  const uint8_t* At(int32_t Frame) const {
    // With a table, several frames can share a key: for the entries 0, 0, 1, frame 2 reads key 1.
    // No bounds are tested here, so the frame must already be clamped.
    const int32_t Key = m_pLut ? m_pLut[Frame] : Frame;
    return m_pKeys + static_cast<int64_t>(Key) * m_Bytes;
  }
  void Vector(int32_t Frame, qfvector* pOut) const {
    const uint8_t* pKey = At(Frame);
    if (m_bPacked)
      MSPNTRAN_UnPack(pKey, pOut);
    else
      *pOut = qfvector(ByteOrder_LoadBEFloat(pKey), ByteOrder_LoadBEFloat(pKey + 4), ByteOrder_LoadBEFloat(pKey + 8),
                       0.0f);
  }
  void Quat(int32_t Frame, qfquat* pOut) const {
    const uint8_t* pKey = At(Frame);
    if (m_bPacked)
      MSPNROT_UnPack2(pKey, pOut);
    else
      *pOut = qfquat{ByteOrder_LoadBEFloat(pKey), ByteOrder_LoadBEFloat(pKey + 4), ByteOrder_LoadBEFloat(pKey + 8),
                     ByteOrder_LoadBEFloat(pKey + 12)};
  }
};
}  // namespace

// When the channel is absent, *pOut is left alone, so a value the caller put there beforehand
// serves as the default.
bool msnodedata::GetVector(int32_t Frame, int32_t Channel, qfvector* pOut) const {
  const tKeys Keys(*this, Channel, false);
  if (!Keys.m_pKeys) return false;
  Keys.Vector(ClampFrame(Frame), pOut);
  return true;
}

// Unlike GetVector, this writes the identity when the channel is absent, so the output is set on
// both paths.
bool msnodedata::GetQuat(int32_t Frame, int32_t Channel, qfquat* pOut) const {
  const tKeys Keys(*this, Channel, true);
  if (!Keys.m_pKeys) {
    *pOut = kIdentityQuat;
    return false;
  }
  Keys.Quat(ClampFrame(Frame), pOut);
  return true;
}

bool msnodedata::GetCameraData(float Frame, float* pFov, float* pRoll) const {
  const uint8_t* p = FindChannel(*this, CH_CAMERA, true);
  // Without a camera channel both outputs stay as the caller left them.
  if (!p) return false;
  float t = 0.0f;
  const int32_t f = SplitFrame(Frame, &t);
  // Each frame holds two floats, the field of view and then the roll, hence 8 bytes a frame.
  const uint8_t* a = p + 8 * ClampFrame(f);
  *pFov = ByteOrder_LoadBEFloat(a);
  *pRoll = ByteOrder_LoadBEFloat(a + 4);
  if (t >= kFrameEpsilon) {
    // The second frame goes through ClampFrame as well, because f may already be the last one.
    const uint8_t* b = p + 8 * ClampFrame(f + 1);
    *pFov += t * (ByteOrder_LoadBEFloat(b) - *pFov);
    *pRoll += t * (ByteOrder_LoadBEFloat(b + 4) - *pRoll);
  }
  return true;
}

int32_t msnodedata::GetVisibility(float Frame) const {
  const uint8_t* p = FindChannel(*this, CH_VISIBILITY, true);
  // A node without the channel reports 255, the highest value a stored byte can have.
  if (!p) return 255;
  float t = 0.0f;
  const int32_t f = SplitFrame(Frame, &t);
  const int32_t a = p[ClampFrame(f)];
  if (t < kFrameEpsilon) return a;
  const int32_t b = p[ClampFrame(f + 1)];
  // The blend is truncated, not rounded: halfway between 0 and 255 gives 127.
  return QFAnim_FloatToInt(static_cast<float>(a) + t * static_cast<float>(b - a));
}

// The result points at a count byte, which gives the bytes in one frame's row; the rows follow
// directly, one for each frame. Null means the node has no morph channel or no frames.
const uint8_t* msnodedata::MorphTargetData() const { return FindChannel(*this, CH_MORPH, true); }

void msnodedata::GetPRS(int32_t Frame, tQFRotTransScale* pOut) const {
  GetTranslation(Frame, &pOut->m_Translation);
  GetRotation(Frame, &pOut->m_Rotation);
  // Scale falls back to one here. The translation gets no such default, so it must hold a sensible
  // value before the call.
  if (!GetScale(Frame, &pOut->m_Scale)) pOut->m_Scale = qfvector(1.0f, 1.0f, 1.0f, 0.0f);
  pOut->m_bOrientatedScale = GetScaleOrientation(Frame, &pOut->m_ScaleOrient);
  pOut->m_bCamera = GetCameraData(static_cast<float>(Frame), &pOut->m_fFov, &pOut->m_fRoll);
}

void msnodedata::GetPRS(int32_t Frame0, int32_t Frame1, tQFRotTransScale* pA, tQFRotTransScale* pB) const {
  // Both frames are clamped once for all the channels, and each channel is looked up once and then
  // read twice. This is the gain over two single-frame calls.
  const int32_t f0 = ClampFrame(Frame0), f1 = ClampFrame(Frame1);
  const tKeys Translation(*this, CH_TRANSLATION, false);
  // There is no default for missing translation keys: both records keep what the caller stored,
  // which for tQFAnim is the skeleton node's translation.
  if (Translation.m_pKeys) {
    Translation.Vector(f0, &pA->m_Translation);
    Translation.Vector(f1, &pB->m_Translation);
  }
  const tKeys Rotation(*this, CH_ROTATION, true);
  if (Rotation.m_pKeys) {
    Rotation.Quat(f0, &pA->m_Rotation);
    Rotation.Quat(f1, &pB->m_Rotation);
  } else {
    pA->m_Rotation = kIdentityQuat;
    pB->m_Rotation = kIdentityQuat;
  }
  const tKeys Scale(*this, CH_SCALE, false);
  if (Scale.m_pKeys) {
    Scale.Vector(f0, &pA->m_Scale);
    Scale.Vector(f1, &pB->m_Scale);
  } else {
    pA->m_Scale = qfvector(1.0f, 1.0f, 1.0f, 0.0f);
    pB->m_Scale = qfvector(1.0f, 1.0f, 1.0f, 0.0f);
  }
  const tKeys Orient(*this, CH_SCALE_ORIENT, true);
  // The flag tells the user of the record whether the scale has its own axes; the orientation is
  // still set to the identity when it has none.
  pA->m_bOrientatedScale = Orient.m_pKeys != nullptr;
  pB->m_bOrientatedScale = Orient.m_pKeys != nullptr;
  if (Orient.m_pKeys) {
    Orient.Quat(f0, &pA->m_ScaleOrient);
    Orient.Quat(f1, &pB->m_ScaleOrient);
  } else {
    pA->m_ScaleOrient = kIdentityQuat;
    pB->m_ScaleOrient = kIdentityQuat;
  }
  // Most nodes have no camera values: the flag answers for them.
  pA->m_bCamera = GetFlag(CH_CAMERA) && GetCameraData(static_cast<float>(Frame0), &pA->m_fFov, &pA->m_fRoll);
  // The unclamped frames can be passed because GetCameraData clamps for itself. When the flag
  // comes out false, the field of view and roll are not written.
  pB->m_bCamera = GetFlag(CH_CAMERA) && GetCameraData(static_cast<float>(Frame1), &pB->m_fFov, &pB->m_fRoll);
}

void msnodedata::GetPRS(float Frame, tQFRotTransScale* pOut) const {
  float t = 0.0f;
  const int32_t f = SplitFrame(Frame, &t);
  if (t < kFrameEpsilon) {
    GetPRS(f, pOut);
    return;
  }
  // Both samples start as copies of *pOut, so fields for which the node has no channel hold the
  // caller's value on both sides of the blend, not uninitialised data.
  tQFRotTransScale a = *pOut, b = *pOut;
  GetPRS(f, &a);
  GetPRS(f + 1, &b);
  pOut->Interpolate(a, b, t);
}

void msnodedata::GetTranslation(float Frame, qfvector* pOut) const {
  float t = 0.0f;
  const int32_t f = SplitFrame(Frame, &t);
  if (t < kFrameEpsilon) {
    GetTranslation(f, pOut);
    return;
  }
  // Starting both ends from *pOut lets a node without translation keys blend the caller's value
  // with itself. With keys 2 and 6 on an axis and t of 0.25 the result is 3.
  qfvector a = *pOut, b = *pOut;
  GetTranslation(f, &a);
  GetTranslation(f + 1, &b);
  *pOut = qfvector(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t, 0.0f);
}

const char* msnodedata::Check(uint32_t Frames) const {
  // These are the channels that the samplers above read. Their look-ups test no bounds, so a
  // channel added to the samplers must be added here too.
  static const int32_t kChannels[] = {CH_TRANSLATION, CH_ROTATION, CH_MORPH, CH_VISIBILITY, CH_SCALE, CH_SCALE_ORIENT,
                                      CH_CAMERA};
  for (int32_t Channel : kChannels) {
    const int32_t k = GetNodeChannelLUT(Channel);
    if (k < 0) continue;
    const int16_t Words = static_cast<int16_t>(ByteOrder_LoadBE16(m_pDataOffset + 2 * k));
    // Positions are kept as 64-bit offsets from the block's start, so a bad table entry is
    // compared as a number before any byte is read through it.
    const int64_t Start = (m_pData - m_pBlock) + static_cast<int64_t>(Words) * 4;
    const int64_t Size = m_pEnd - m_pBlock;
    if (Start < 0 || Start >= Size) return "a channel starts outside the node data";
    // With no frames FindChannel returns null and no keys are read, so the start test is enough.
    if (Frames == 0) continue;
    int64_t At = Start;
    const bool Headers = GetFlag(CHANNEL_HEADERS);
    const bool bVector = Channel == CH_TRANSLATION || Channel == CH_SCALE;
    const bool bQuat = Channel == CH_ROTATION || Channel == CH_SCALE_ORIENT;
    if (bVector || bQuat) {
      bool Packed;
      int64_t Keys = Frames;
      if (Headers) {
        // The flags lie in the header's third and fourth bytes, so the header must fit before they
        // are read.
        if (At + 4 > Size) return "a channel header runs past the node data";
        const int16_t Flags = static_cast<int16_t>(ByteOrder_LoadBE16(m_pBlock + At + 2));
        Packed = (Flags & tChannelData::PACKED) != 0;
        if (Flags & tChannelData::LUT) {
          // Covers the header, the four-byte key offset and one table byte for each frame, all of
          // which are read just below.
          if (At + 8 + static_cast<int64_t>(Frames) > Size) return "a look-up table runs past the node data";
          const int32_t Offset = static_cast<int32_t>(ByteOrder_LoadBE32(m_pBlock + At + 4));
          if (Offset < 0) return "a key offset is negative";
          int32_t Largest = 0;
          // The number of keys is not stored, so it follows from the largest table entry: entries
          // 0, 1, 1, 3 need four keys.
          for (uint32_t f = 0; f < Frames; ++f) Largest = Largest > m_pBlock[At + 8 + f] ? Largest : m_pBlock[At + 8 + f];
          Keys = Largest + 1;
          // Same base as in ChannelKeys: the offset counts from the table, not from the channel's
          // start.
          At = At + 8 + Offset;
        } else {
          At += 4;
        }
      } else {
        Packed = GetFlag(bQuat ? PACKED_QUATS : PACKED_VECTORS);
      }
      const int64_t KeyBytes = bQuat ? (Packed ? 6 : 16) : (Packed ? 8 : 12);
      // Ten frames of packed quaternions without a table need 60 bytes from here. The product is
      // 64 bits wide, so a huge frame count cannot wrap round and pass.
      if (At + Keys * KeyBytes > Size) return "keys run past the node data";
      continue;
    }
    if (Headers) At += 4;
    int64_t Bytes = 0;
    if (Channel == CH_MORPH) {
      // The count byte has to lie inside the block before the row size can be worked out from it.
      if (At + 1 > Size) return "a morph channel runs past the node data";
      // One count byte and then a row for each frame: 3 bytes a row over 20 frames make 61 bytes.
      Bytes = 1 + static_cast<int64_t>(m_pBlock[At]) * Frames;
    } else if (Channel == CH_VISIBILITY) {
      Bytes = Frames;
    } else {
      Bytes = 8 * static_cast<int64_t>(Frames);
    }
    if (At + Bytes > Size) return "a channel runs past the node data";
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Velocity and events
// ---------------------------------------------------------------------------
void tQFAnimVelocity::Interpolate(const tQFAnimVelocity& rFrom, const tQFAnimVelocity& rTo, float t,
                                  tQFAnimVelocity* pDest) {
  // The result is built in a local and stored at the end, so pDest may be the same object as rFrom
  // or rTo.
  tQFAnimVelocity Out;
  Out.m_T = qfvector(rFrom.m_T.X + (rTo.m_T.X - rFrom.m_T.X) * t, rFrom.m_T.Y + (rTo.m_T.Y - rFrom.m_T.Y) * t,
                     rFrom.m_T.Z + (rTo.m_T.Z - rFrom.m_T.Z) * t, 0.0f);
  // X, Y and Z of m_Q are handled as a direction, not as part of a rotation; for unit vectors this
  // dot product is the cosine of the angle between them.
  float d = rFrom.m_Q.X * rTo.m_Q.X + rFrom.m_Q.Y * rTo.m_Q.Y + rFrom.m_Q.Z * rTo.m_Q.Z;
  // Rounding can take the product just past 1, where acos would return NaN.
  d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
  const float Angle = std::acos(d);
  qfvector From(rFrom.m_Q.X, rFrom.m_Q.Y, rFrom.m_Q.Z, 0.0f), To(rTo.m_Q.X, rTo.m_Q.Y, rTo.m_Q.Z, 0.0f);
  qfvector Axis;
  QFVector_Cross(&Axis, &From, &To);
  qfvector Turned = From;
  // Parallel and opposite directions have a zero cross product and so no axis to turn about; the
  // starting direction is then kept. The second test keeps a NaN or infinite angle out of the
  // quaternion.
  if (Axis.LengthSquared() > 0.0f && std::isfinite(Angle * t)) {
    qfquat q;
    // Turns by the fraction t of the full angle, so the direction moves along the arc: between X
    // and Y at t of 0.5 it is turned by 45 degrees.
    QFQuat_Set(&q, &Axis, Angle * t);
    QFQuat_Multiply(&q, &From, &Turned);
  }
  // W is a separate number beside the direction and is blended linearly.
  Out.m_Q = qfquat{Turned.X, Turned.Y, Turned.Z, rFrom.m_Q.W + (rTo.m_Q.W - rFrom.m_Q.W) * t};
  *pDest = Out;
}

tQFAnimEventTrack::~tQFAnimEventTrack() { QFDeleteArray(m_pEvents); }

int32_t tQFAnimEventTrack::Load(const uint8_t* pData, int64_t Size, const char** ppWhy) {
  // The fixed part is 40 bytes: four that are not read here, a 32-byte name and the event count.
  // The events follow, 8 bytes each.
  if (Size < 40) {
    *ppWhy = "an event track is cut short";
    return -1;
  }
  CopyName(m_Name, pData + 4, 32);
  const int32_t n = static_cast<int32_t>(ByteOrder_LoadBE32(pData + 36));
  // The multiplication is done in 64 bits so that a large count cannot wrap round to a small size.
  if (n < 0 || 40 + 8 * static_cast<int64_t>(n) > Size) {
    *ppWhy = "an event track's events run past the chunk";
    return -1;
  }
  tEvent* pEvents = n ? QFNewArray<tEvent>(static_cast<size_t>(n), XQMEM_NORMAL, __LINE__, kFile) : nullptr;
  if (n && !pEvents) {
    *ppWhy = "no memory for an event track";
    return -1;
  }
  for (int32_t i = 0; i < n; ++i) {
    pEvents[i].m_fFrame = ByteOrder_LoadBEFloat(pData + 40 + 8 * i);
    pEvents[i].m_fOffset = ByteOrder_LoadBEFloat(pData + 44 + 8 * i);
  }
  // The track must be newly built, since an event array it already held would not be freed here.
  m_nEvents = n;
  m_pEvents = pEvents;
  // Tracks vary in length, and the caller steps to the next one by this result: a track with 3
  // events uses 64 bytes.
  return 40 + 8 * n;
}

const tQFAnimEventTrack::tEvent* tQFAnimEventTrack::GetEvent(int32_t Index) const {
  return (Index >= 0 && Index < m_nEvents) ? &m_pEvents[Index] : nullptr;
}

// Finds the first stored event after LastFrame and up to and including Frame. An event at 10 is
// found for 8 to 10 but not again for 10 to 12. When Frame is not beyond LastFrame, as after a
// loop, the span is empty and the result is -1.
int32_t tQFAnimEventTrack::GetEventIndex(float LastFrame, float Frame) const {
  for (int32_t i = 0; i < m_nEvents; ++i)
    if (m_pEvents[i].m_fFrame > LastFrame && m_pEvents[i].m_fFrame <= Frame) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Raw animations
// ---------------------------------------------------------------------------
int32_t tQFAnimRaw::s_HeapIndex = 1;

// The node records point into m_pNodeData, so both go together. That block comes straight from
// tXQMem::Claim and is therefore given back with Release, unlike the arrays.
void tQFAnimRaw::Reset() {
  QFDeleteArray(m_pNodes);
  if (m_pNodeData) tXQMem::Release(m_pNodeData);
  QFDeleteArray(m_pVelocity);
  QFDeleteArray(m_pEventTracks);
  m_pNodes = nullptr;
  m_pNodeData = nullptr;
  m_pVelocity = nullptr;
  m_pEventTracks = nullptr;
  m_nEventTracks = 0;
  m_nVelocity = 0;
  m_NodeDataSize = 0;
}

// A negative index means no skeleton. Load accepts this and then builds no node records; an index
// past the end it rejects beforehand.
void tQFAnimRaw::ChooseSkeleton(tQFAnimSkel* pSkeletons, int32_t NumSkeletons) {
  m_pSkeleton = (m_SkeletonIndex >= 0 && m_SkeletonIndex < NumSkeletons) ? &pSkeletons[m_SkeletonIndex] : nullptr;
}

int32_t tQFAnimRaw::Load(const uint8_t* pData, int64_t Size, int32_t Version, tQFAnimSkel* pSkeletons,
                         int32_t NumSkeletons, const char** ppWhy) {
  // Directs the allocations of the whole load, event tracks included, to the animation heap.
  tHeapSwitch Heap(s_HeapIndex);
  Reset();
  if (Size < 20) {
    *ppWhy = "a raw animation record is cut short";
    return -1;
  }
  m_ID = static_cast<int32_t>(ByteOrder_LoadBE32(pData));
  m_SkeletonIndex = static_cast<int32_t>(ByteOrder_LoadBE32(pData + 4));
  m_nFrames = ByteOrder_LoadBE32(pData + 8);
  m_fFps = ByteOrder_LoadBEFloat(pData + 12);
  if (m_SkeletonIndex >= NumSkeletons) {
    *ppWhy = "a raw animation names a skeleton that does not exist";
    return -1;
  }
  ChooseSkeleton(pSkeletons, NumSkeletons);
  const int32_t n = static_cast<int32_t>(ByteOrder_LoadBE32(pData + 16));
  int64_t At = 20;
  if (n > 0) {
    if (At + n > Size) {
      *ppWhy = "node data runs past the chunk";
      return -1;
    }
    m_pNodeData = static_cast<uint8_t*>(tXQMem::Claim(n, XQMEM_NORMAL | XQMem_Align(16), __LINE__, kFile));
    if (!m_pNodeData) {
      *ppWhy = "no memory for node data";
      return -1;
    }
    // The nodes keep pointers into this copy, so the caller's buffer may go after the load. The
    // keys stay big-endian and are decoded when sampled.
    std::memcpy(m_pNodeData, pData + At, static_cast<size_t>(n));
    m_NodeDataSize = n;
    At += n;
  }
  if (m_pSkeleton && m_pSkeleton->NumNodes() > 0) {
    const int32_t Nodes = m_pSkeleton->NumNodes();
    // Every skeleton node needs its record at the start of the block: 50 nodes take 600 bytes.
    // This also rejects a skeleton with nodes when the animation brought no node data.
    if (static_cast<int64_t>(Nodes) * kNodeRecordBytes > m_NodeDataSize) {
      *ppWhy = "node data is too small for the skeleton";
      Reset();
      return -1;
    }
    m_pNodes = QFNewArray<msnodedata>(static_cast<size_t>(Nodes), XQMEM_NORMAL, __LINE__, kFile);
    if (!m_pNodes) {
      *ppWhy = "no memory for node data";
      Reset();
      return -1;
    }
    for (int32_t i = 0; i < Nodes; ++i) {
      const uint8_t* p = m_pNodeData + kNodeRecordBytes * i;
      msnodedata& rNode = m_pNodes[i];
      rNode.m_ActiveData = ByteOrder_LoadBE32(p);
      const uint32_t Table = ByteOrder_LoadBE32(p + 4), Data = ByteOrder_LoadBE32(p + 8);
      const int64_t Entries = Bits(rNode.m_ActiveData & 0x0fffffffu);
      // Both offsets count from the start of the block. The whole channel table must fit, with two
      // bytes for each channel present. The data offset may equal the block size, as a node
      // without channels has nothing to read there.
      if (Table > static_cast<uint32_t>(m_NodeDataSize) || Table + 2 * Entries > m_NodeDataSize ||
          Data > static_cast<uint32_t>(m_NodeDataSize)) {
        QFASSERTF(false, "6;Animation %d: node %d has offsets outside its node data", static_cast<int>(m_ID),
                  static_cast<int>(i));
        *ppWhy = "a node's offsets lie outside the node data";
        Reset();
        return -1;
      }
      // These fields must be filled in before Check runs, because it works from them.
      rNode.m_pBlock = m_pNodeData;
      rNode.m_pDataOffset = m_pNodeData + Table;
      rNode.m_pData = m_pNodeData + Data;
      rNode.m_pEnd = m_pNodeData + m_NodeDataSize;
      rNode.m_nFrames = m_nFrames;
      if (const char* pWhy = rNode.Check(m_nFrames)) {
        QFASSERTF(false, "6;Animation %d: node %d: %s", static_cast<int>(m_ID), static_cast<int>(i), pWhy);
        *ppWhy = pWhy;
        Reset();
        return -1;
      }
    }
  }
  if (Version >= 2) {
    if (At + 4 > Size) {
      *ppWhy = "a raw animation record is cut short";
      Reset();
      return -1;
    }
    // This is a count of bytes, not of entries; zero or less means that the animation has no
    // velocity.
    const int32_t m = static_cast<int32_t>(ByteOrder_LoadBE32(pData + At));
    At += 4;
    if (m > 0) {
      // An entry takes 32 bytes, so 96 bytes are three entries. Anything that does not divide
      // evenly is refused, as the rest of the record would be read from the wrong place.
      if (m % 32 != 0 || At + m > Size) {
        *ppWhy = m % 32 != 0 ? "velocity bytes are not whole entries" : "velocity runs past the chunk";
        Reset();
        return -1;
      }
      const int32_t Entries = m / 32;
      m_pVelocity = QFNewArray<tQFAnimVelocity>(static_cast<size_t>(Entries), XQMEM_NORMAL, __LINE__, kFile);
      if (!m_pVelocity) {
        *ppWhy = "no memory for velocity";
        Reset();
        return -1;
      }
      for (int32_t i = 0; i < Entries; ++i) {
        const uint8_t* p = pData + At + 32 * i;
        m_pVelocity[i].m_T = qfvector(ByteOrder_LoadBEFloat(p), ByteOrder_LoadBEFloat(p + 4),
                                      ByteOrder_LoadBEFloat(p + 8), 0.0f);
        // Bytes 12 to 15 of an entry are not read; the direction and its W start at 16.
        m_pVelocity[i].m_Q = qfquat{ByteOrder_LoadBEFloat(p + 16), ByteOrder_LoadBEFloat(p + 20),
                                    ByteOrder_LoadBEFloat(p + 24), ByteOrder_LoadBEFloat(p + 28)};
      }
      m_nVelocity = Entries;
      At += m;
    }
  }
  if (Version >= 4) {
    if (At + 4 > Size) {
      *ppWhy = "a raw animation record is cut short";
      Reset();
      return -1;
    }
    const int32_t Tracks = static_cast<int32_t>(ByteOrder_LoadBE32(pData + At));
    At += 4;
    // A track takes at least 40 bytes, so the remaining size limits the count before anything is
    // allocated: 100 bytes allow two tracks at most.
    if (Tracks < 0 || static_cast<int64_t>(Tracks) * 40 > Size - At) {
      *ppWhy = "event tracks run past the chunk";
      Reset();
      return -1;
    }
    if (Tracks > 0) {
      m_pEventTracks = QFNewArray<tQFAnimEventTrack>(static_cast<size_t>(Tracks), XQMEM_NORMAL, __LINE__, kFile);
      if (!m_pEventTracks) {
        *ppWhy = "no memory for event tracks";
        Reset();
        return -1;
      }
      m_nEventTracks = Tracks;
      for (int32_t i = 0; i < Tracks; ++i) {
        // Each track checks its own events against what is left of the chunk and sets *ppWhy when
        // it fails.
        const int32_t Used = m_pEventTracks[i].Load(pData + At, Size - At, ppWhy);
        if (Used < 0) {
          Reset();
          return -1;
        }
        At += Used;
      }
    }
  }
  // The number of bytes used, from which the caller can find the record that follows.
  return static_cast<int32_t>(At);
}

const tQFAnimEventTrack* tQFAnimRaw::GetEventTrack(int32_t Index) const {
  if (Index < 0 || Index >= m_nEventTracks) {
    QFASSERTL(false, ASSERT_ERROR, "Invalid Event Track Index");
    return nullptr;
  }
  return &m_pEventTracks[Index];
}

// The first track whose name matches without regard to case wins. A null name skips the loop and
// ends in the same report as an unknown one.
const tQFAnimEventTrack* tQFAnimRaw::GetEventTrack(const char* pName) const {
  for (int32_t i = 0; pName && i < m_nEventTracks; ++i)
    if (SameName(m_pEventTracks[i].m_Name, pName)) return &m_pEventTracks[i];
  QFASSERTL(false, ASSERT_ERROR, "Event Track doesn't exist");
  return nullptr;
}

int32_t tQFAnimRaw::DoGetSize() const {
  int64_t Size = sizeof(*this) + m_NodeDataSize + static_cast<int64_t>(m_nVelocity) * sizeof(tQFAnimVelocity);
  // The node array keeps no count of its own, so the skeleton supplies it and must still be loaded
  // when this is called.
  if (m_pSkeleton) Size += static_cast<int64_t>(m_pSkeleton->NumNodes()) * sizeof(msnodedata);
  for (int32_t i = 0; i < m_nEventTracks; ++i)
    Size += sizeof(tQFAnimEventTrack) + static_cast<int64_t>(m_pEventTracks[i].m_nEvents) * sizeof(tQFAnimEventTrack::tEvent);
  return static_cast<int32_t>(Size);
}

// ---------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------
void tQFAnim::Load(const uint8_t* pData) {
  // Reads 20 bytes without a size to test against, so the caller must make sure that the whole
  // record is there.
  m_ID = static_cast<int32_t>(ByteOrder_LoadBE32(pData));
  m_Flags = ByteOrder_LoadBE32(pData + 4);
  m_fEvent1Frame = ByteOrder_LoadBEFloat(pData + 8);
  m_fEvent2Frame = ByteOrder_LoadBEFloat(pData + 12);
  m_RawIndex = ByteOrder_LoadBE32(pData + 16);
  // The record names its raw animation by index only. Until the pointer is set, GetVelocity
  // returns false and the event track getters report an error.
  m_pRawAnim = nullptr;
}

const msnodedata* tQFAnim::RootNode(int32_t Root) const {
  const tQFAnimSkel* pSkel = Skeleton();
  // The range has to be tested here because RootOffset answers 0 for a bad root, which would pass
  // for node 0.
  if (!pSkel || Root < 0 || Root >= pSkel->NumRoots()) return nullptr;
  return NodeData(pSkel->RootOffset(Root));
}

// Returns a root number for RootNode, not a node index; FindNode gives the latter.
int32_t tQFAnim::FindRootNode(const char* pName) const {
  const tQFAnimSkel* pSkel = Skeleton();
  if (!pSkel || !pName) return -1;
  for (int32_t r = 0; r < pSkel->NumRoots(); ++r)
    if (SameName(pSkel->RootNode(r)->m_Name, pName)) return r;
  return -1;
}

int32_t tQFAnim::FindNode(const char* pName) const {
  const tQFAnimSkel* pSkel = Skeleton();
  if (!pSkel || !pName) return -1;
  for (int32_t i = 0; i < pSkel->NumNodes(); ++i)
    if (SameName(pSkel->Node(i)->m_Name, pName)) return i;
  return -1;
}

const msnodedata* tQFAnim::GetCLocAnim() const {
  const int32_t Root = FindRootNode("c_loc");
  return Root < 0 ? nullptr : RootNode(Root);
}

float tQFAnim::GetFrameNos(float Frame, int32_t* pLower, int32_t* pUpper) const {
  // Gives the two frames around Frame and the fraction between them. With 30 frames, 12.25 gives
  // 12, 13 and 0.25, while 29.5 gives 29 twice and 0. There is no lower limit, so a negative frame
  // comes out negative and callers must clamp it.
  const int32_t Last = NumFrames() - 1;
  int32_t A = QFAnim_FloatToInt(Frame);
  if (A > Last) A = Last;
  int32_t B = A < Last ? A + 1 : Last;
  *pLower = A;
  *pUpper = B;
  if (A == B || !std::isfinite(Frame)) return 0.0f;
  return Frame - static_cast<float>(A);
}

void tQFAnim::GetNodeRotationTranslationScale(int32_t Node, int32_t Frame, tQFRotTransScale* pOut) const {
  QFASSERTL(Frame >= 0 && Frame < NumFrames(), ASSERT_DEFAULT, "frameno is out of range");
  if (const tQFAnimSkel* pSkel = Skeleton())
    if (const msnode* pNode = pSkel->Node(Node)) {
      // The skeleton's translation goes in first, so that it remains when the node has no
      // translation keys.
      pOut->m_Translation = pNode->Tran();
      pOut->m_Scale = pNode->Scale();
    }
  if (const msnodedata* pData = NodeData(Node)) {
    pData->GetPRS(Frame, pOut);
  } else {
    pOut->m_Rotation = kIdentityQuat;
    pOut->m_Scale = qfvector(1.0f, 1.0f, 1.0f, 0.0f);
    pOut->m_ScaleOrient = kIdentityQuat;
    pOut->m_bOrientatedScale = false;
    pOut->m_bCamera = false;
  }
  // Keys of clips without this flag hold the opposite rotation. The sign change must come after
  // sampling, when both quaternions have been set by either branch.
  if (!(m_Flags & RIGHT_HANDED)) {
    NegateXYZ(&pOut->m_Rotation);
    NegateXYZ(&pOut->m_ScaleOrient);
  }
}

void tQFAnim::GetNodeRotationTranslationScale(int32_t Node, int32_t Frame0, int32_t Frame1, tQFRotTransScale* pA,
                                              tQFRotTransScale* pB) const {
  QFASSERTL(Frame0 >= 0 && Frame0 < NumFrames() && Frame1 >= 0 && Frame1 < NumFrames(), ASSERT_DEFAULT,
            "frameno is out of range");
  const msnodedata* pData = NodeData(Node);
  // Without node data there are no channels to share between the two frames, so the single-frame
  // form fills in the defaults for each record.
  if (!pData) {
    GetNodeRotationTranslationScale(Node, Frame0, pA);
    GetNodeRotationTranslationScale(Node, Frame1, pB);
    return;
  }
  if (const tQFAnimSkel* pSkel = Skeleton())
    if (const msnode* pNode = pSkel->Node(Node)) {
      // Each record is written from the values, not from the other record:
      // reading back a vector just written field by field stalls the load.
      const qfvector Tran = pNode->Tran(), Scale = pNode->Scale();
      pA->m_Translation = Tran;
      pB->m_Translation = Tran;
      pA->m_Scale = Scale;
      pB->m_Scale = Scale;
    }
  pData->GetPRS(Frame0, Frame1, pA, pB);
  // Both records need the same conjugation as in the single-frame form, or the two would give
  // different poses for one frame.
  if (!(m_Flags & RIGHT_HANDED)) {
    NegateXYZ(&pA->m_Rotation);
    NegateXYZ(&pA->m_ScaleOrient);
    NegateXYZ(&pB->m_Rotation);
    NegateXYZ(&pB->m_ScaleOrient);
  }
}

void tQFAnim::GetNodeTranslation(int32_t Node, int32_t Frame, qfvector* pOut) const {
  // The skeleton's value is the default, and the keys replace it where the node has them.
  if (const tQFAnimSkel* pSkel = Skeleton())
    if (const msnode* pNode = pSkel->Node(Node)) *pOut = pNode->Tran();
  if (const msnodedata* pData = NodeData(Node)) pData->GetTranslation(Frame, pOut);
}

float tQFAnim::NextFrame(float Frame, float Speed, uint32_t* pState) const {
  float New = Frame;
  // A finished clip keeps its frame. PLAY_FIRST holds back the step once, so that the first call
  // returns the starting frame itself.
  if (*pState != PLAY_DONE) {
    if (!(*pState & PLAY_FIRST)) New = Frame + Speed;
    *pState &= ~PLAY_FIRST;
  }
  const float Last = static_cast<float>(NumFrames() - 1);
  if (std::isnan(New)) New = 0.0f;
  if (*pState & PLAY_LOOP) {
    if (m_Flags & LOOPING) {
      // The loop is one less than the number of frames, so the last frame and frame 0 are the same
      // point. With 31 frames, 31.5 becomes 1.5.
      const float Length = Last;
      // With a single frame the subtraction below would change nothing, and with an infinite frame
      // it would never arrive, so either loop could run for ever.
      if (!(Length > 0.0f) || !std::isfinite(New)) {
        New = 0.0f;
      } else {
        // Far out of range the subtraction may no longer change the frame: a
        // remainder brings it in, and the loop below finishes as usual.
        if (New > Last + 64.0f * Length || New < -64.0f * Length) {
          // For a length of 30, frame 3005 is beyond the limit of 1950 and becomes 5. The
          // remainder keeps the sign of the frame, hence the correction after it.
          New = std::fmod(New, Length);
          if (New < 0.0f) New += Length;
        }
        while (New > Last) New -= Length;
        while (New < 0.0f) New += Length;
      }
    } else if (New > Last) {
      // The state asks for a loop but the clip is not made for one: it jumps to the other end and
      // drops the overshoot, so 31.5 becomes 0 and not 1.5.
      New = 0.0f;
    } else if (New < 0.0f) {
      New = Last;
    }
  } else {
    // Reaching the last frame is enough to finish. The whole state is then replaced, which is what
    // the test for equality at the top looks for.
    if (New >= Last) {
      New = Last;
      *pState = PLAY_DONE;
    } else if (New < 0.0f) {
      // Running backwards stops at frame 0 without marking the clip as done.
      New = 0.0f;
    }
  }
  return New;
}

bool tQFAnim::GetCamera(const char* pName, qfvector* pLocation, float* pFov, float* pRoll, float Frame,
                        qfvector* pTarget) const {
  if (!pName) {
    QFASSERTL(false, ASSERT_DEFAULT, "No pName");
    return false;
  }
  const int32_t Root = FindRootNode(pName);
  if (Root < 0) return false;
  const float Last = static_cast<float>(NumFrames() - 1);
  // Only the upper end is limited here; the samplers clamp the frame again for themselves.
  if (Frame > Last) Frame = Last;
  const tQFAnimSkel* pSkel = Skeleton();
  const msnodedata* pData = RootNode(Root);
  *pLocation = pSkel->RootNode(Root)->Tran();
  // Translation keys replace the skeleton's position set just above.
  if (pData) pData->GetTranslation(Frame, pLocation);
  // Fixed defaults take the place of a missing camera channel, so the field of view and roll are
  // set whenever the result is true.
  if (!pData || !pData->GetCameraData(Frame, pFov, pRoll)) {
    *pFov = 0.698132f;
    *pRoll = 0.0f;
  }
  if (pTarget) {
    char TargetName[64];
    // The target is a root of its own, named after the camera: "Cam1" looks for "Cam1.Target". The
    // buffer suffices because pName matched a stored name of at most 31 characters.
    std::snprintf(TargetName, sizeof(TargetName), "%s.Target", pName);
    const int32_t TargetRoot = FindRootNode(TargetName);
    // A camera without a target is no failure: *pTarget is left alone and the result is still
    // true.
    if (TargetRoot >= 0) {
      *pTarget = pSkel->RootNode(TargetRoot)->Tran();
      if (const msnodedata* pT = RootNode(TargetRoot)) pT->GetTranslation(Frame, pTarget);
    }
  }
  return true;
}

bool tQFAnim::GetVelocity(tQFAnimVelocity* pOut, float Frame) const {
  if (!m_pRawAnim || !m_pRawAnim->m_pVelocity) return false;
  int32_t A = 0, B = 0;
  const float t = GetFrameNos(Frame, &A, &B);
  const int32_t Top = m_pRawAnim->m_nVelocity - 1;
  // The velocity entries are counted separately from the frames and may be fewer, and GetFrameNos
  // can return negative frames. With 30 frames but 10 entries, frame 20.5 reads entry 9 twice.
  A = A < 0 ? 0 : (A > Top ? Top : A);
  B = B < 0 ? 0 : (B > Top ? Top : B);
  tQFAnimVelocity::Interpolate(m_pRawAnim->m_pVelocity[A], m_pRawAnim->m_pVelocity[B], t, pOut);
  return true;
}

const tQFAnimEventTrack* tQFAnim::GetEventTrack(int32_t Index) const {
  if (!m_pRawAnim) {
    QFASSERTL(false, ASSERT_ERROR, "Invalid Event Track Index");
    return nullptr;
  }
  return m_pRawAnim->GetEventTrack(Index);
}

const tQFAnimEventTrack* tQFAnim::GetEventTrack(const char* pName) const {
  if (!m_pRawAnim) {
    QFASSERTL(false, ASSERT_ERROR, "Event Track doesn't exist");
    return nullptr;
  }
  return m_pRawAnim->GetEventTrack(pName);
}

tQFAnimGraph::~tQFAnimGraph() {
  // Each instance owns its array of links, so these must go before the array of instances that
  // points to them.
  for (int32_t i = 0; m_pAnimInsts && i < m_nAnims; ++i) QFDeleteArray(m_pAnimInsts[i].m_ppLinkAnims);
  QFDeleteArray(m_pAnimInsts);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void QFAnim_Initialise() {
  QFQuat_Initialise();
  tQFAnimList::Initialise();
  tQFAnimTree::Initialise();
  // The working frame is set up only while it has no nodes, so a repeated call keeps the one that
  // exists.
  if (tQFDisplayFrame::m_WorkingFrame.GetMaxNodes() == 0) tQFDisplayFrame::m_WorkingFrame.Initialise(100, -1);
}
