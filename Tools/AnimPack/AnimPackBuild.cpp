// The animpack source reader and the writer of its astpack description.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "AnimPack.h"
#include "AnimPackGraph.h"
#include "AstPack.h"

namespace {

// m_Parent indexes the nodes of the same skeleton and is -1 for a root. m_Flip stays a name until
// DescribeList resolves it, so a node can name a flip partner that comes later in the source;
// empty means the node is its own flip.
struct tNode {
  std::string m_Name;
  int32_t m_Parent = -1;
  std::string m_Flip;
  int32_t m_Flags = 0;
  float m_Scale[3] = {1.0f, 1.0f, 1.0f};
  float m_Tran[3] = {0.0f, 0.0f, 0.0f};
};
struct tSkeleton {
  std::string m_Name;
  std::vector<tNode> m_Nodes;
};
// m_Node indexes the skeleton's nodes, and each entry of m_Rows is one frame. ValueRow refuses a
// row too many, and NeedRowsDone or Describe a row too few, so the writers can rely on
// m_Rows.size() being the raw animation's frame count.
struct tChannel {
  int32_t m_Node = 0;
  int32_t m_Kind = 0;  // channel number
  bool m_Packed = false, m_Lut = false, m_Old = false;
  std::vector<std::vector<float>> m_Rows;
};
struct tTrack {
  std::string m_Name;
  std::vector<std::pair<float, float>> m_Events;
};
// m_Skeleton is an index into the owning list's skeletons, or -1 for none. Without a skeleton
// there can be no channels, and the node data is written with a size of 0.
struct tRaw {
  int32_t m_ID = 0;
  int32_t m_Skeleton = -1;
  uint32_t m_Frames = 0;
  float m_Fps = 30.0f;
  std::vector<std::vector<float>> m_Velocity;
  std::vector<tTrack> m_Tracks;
  std::vector<tChannel> m_Channels;
};
struct tAnim {
  uint32_t m_ID = 0, m_Flags = 0;
  float m_Event1 = 0.0f, m_Event2 = 0.0f;
  // The id of a raw animation, not its index. DescribeList turns it into an index, so an anim line
  // may come before the raw it names.
  int32_t m_Raw = 0;
};
struct tList {
  std::string m_Name;
  int32_t m_DataVersion = 4, m_ListVersion = 1, m_SkelVersion = 1;
  std::vector<tSkeleton> m_Skeletons;
  std::vector<tRaw> m_Raws;
  std::vector<tAnim> m_Anims;
};
struct tGroup {
  std::string m_Name;
  int32_t m_Parent = -1;
  int32_t m_Enum = 0, m_GroupIDs = 0;
  std::vector<int32_t> m_Anims;
};
struct tTree {
  std::string m_Name;
  std::vector<tGroup> m_Groups;
};
// Keeps the source order across two separate vectors. It holds an index rather than a pointer
// because m_Lists and m_Trees move their elements as they grow.
struct tAsset {
  bool m_bTree = false;
  size_t m_Index = 0;
};

// Thrown by the readers and writers alike. AnimPack_Describe is the one place that catches it, and
// it puts the file name and line in front, so the text here carries neither.
struct tFault {
  std::string m_Text;
};

std::vector<std::string> Words(const std::string& Line) {
  std::vector<std::string> Out;
  std::istringstream In(Line);
  std::string w;
  while (In >> w) Out.push_back(w);
  return Out;
}

// The whole word must be used up: "1.5x" stops at the x and throws. An empty word needs its own
// test, since strtof leaves pEnd on the terminating zero there.
float Number(const std::string& s) {
  char* pEnd = nullptr;
  const float v = std::strtof(s.c_str(), &pEnd);
  if (s.empty() || *pEnd) throw tFault{"'" + s + "' is not a number"};
  return v;
}

long long Integer(const std::string& s) {
  char* pEnd = nullptr;
  // Base 0 lets the prefix choose the base, so 0x10 is 16 and 010 is 8. Callers narrow the result
  // themselves.
  const long long v = std::strtoll(s.c_str(), &pEnd, 0);
  if (s.empty() || *pEnd) throw tFault{"'" + s + "' is not an integer"};
  return v;
}

// Tells value rows from statements in Line. strtof also takes hex, "inf" and "nan", so a
// statement's verb must not be a word it can read as a number.
bool IsNumber(const std::string& s) {
  char* pEnd = nullptr;
  std::strtof(s.c_str(), &pEnd);
  return !s.empty() && !*pEnd;
}

// KEY=VALUE options after the fixed words.
std::map<std::string, std::string> Options(const std::vector<std::string>& w, size_t From,
                                           const std::vector<std::string>& Known) {
  // An option without '=' is stored with an empty value, so callers test for it with count. If a
  // key comes twice, the later value replaces the earlier one.
  std::map<std::string, std::string> Out;
  for (size_t i = From; i < w.size(); ++i) {
    const size_t Eq = w[i].find('=');
    const std::string Key = Eq == std::string::npos ? w[i] : w[i].substr(0, Eq);
    if (std::find(Known.begin(), Known.end(), Key) == Known.end()) throw tFault{"unknown option '" + w[i] + "'"};
    Out[Key] = Eq == std::string::npos ? std::string() : w[i].substr(Eq + 1);
  }
  return Out;
}

void Triple(const std::string& s, float* p) {
  std::vector<std::string> Parts;
  std::string Part;
  std::istringstream In(s);
  while (std::getline(In, Part, ',')) Parts.push_back(Part);
  // An empty middle part, as in "1,,3", still counts as a part here and is then refused by Number.
  if (Parts.size() != 3) throw tFault{"'" + s + "' is not three numbers"};
  for (int i = 0; i < 3; ++i) p[i] = Number(Parts[i]);
}

// The numbers are also bit positions: NodeData sets bit 1 << number in the node's mask. A new kind
// therefore has to stay clear of bits 28 to 30, which hold the layout flags.
int32_t ChannelOf(const std::string& Kind) {
  static const std::map<std::string, int32_t> s_Kinds = {{"translation", 0}, {"rotation", 1},     {"morph", 3},
                                                         {"visibility", 4},  {"scale", 8},        {"scaleorient", 10},
                                                         {"camera", 14}};
  auto It = s_Kinds.find(Kind);
  if (It == s_Kinds.end()) throw tFault{"unknown channel '" + Kind + "'"};
  return It->second;
}

bool IsVector(int32_t c) { return c == 0 || c == 8; }
bool IsQuat(int32_t c) { return c == 1 || c == 10; }

// ---------------------------------------------------------------------------
// Bytes of the node data (big-endian)
// ---------------------------------------------------------------------------
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xffff);
}
void PutF(std::vector<uint8_t>& b, float f) {
  uint32_t v;
  // Copies the float's bit pattern; a cast would convert the value to an integer instead.
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}
// Pads relative to the start of the vector, so a piece built on its own stays aligned only if it
// is appended at a multiple of 4.
void Pad4(std::vector<uint8_t>& b) {
  while (b.size() % 4) b.push_back(0);
}

// Packs three numbers into 8 bytes, 21 bits each, in steps of 1/1024 above a bias. For 1.0 that is
// 1024 + 524287 = 525311, or 0x803ff.
std::vector<uint8_t> PackVector(const std::vector<float>& v) {
  uint32_t a[3];
  for (int i = 0; i < 3; ++i) {
    const double Grid = std::floor(static_cast<double>(v[i]) * 1024.0 + 0.5) + 524287.0;
    // Holds the value within 21 bits, so one out of range sticks at the end of the range instead
    // of spilling into its neighbour's bits.
    a[i] = static_cast<uint32_t>(std::clamp(Grid, 0.0, 2097151.0));
  }
  std::vector<uint8_t> b;
  // The first word collects the top 5 bits of each number, and three more words carry the low 16.
  // For (1, 0, 0) the tops are 8, 7 and 7, giving 0x20e7, and the low words are 0x03ff, 0xffff and
  // 0xffff.
  Put16(b, ((a[0] >> 16) << 10) | ((a[1] >> 16) << 5) | (a[2] >> 16));
  for (int i = 0; i < 3; ++i) Put16(b, a[i] & 0xffff);
  return b;
}

// Packs a quaternion into 6 bytes by leaving out its largest component, which a reader can rebuild
// from the unit length. The argument is a copy because the signs may be turned below.
std::vector<uint8_t> PackQuat(std::vector<float> q) {
  int Out = 0;
  // The comparison is strict, so on a tie the earlier component is the one left out.
  for (int i = 1; i < 4; ++i)
    if (std::fabs(q[i]) > std::fabs(q[Out])) Out = i;
  // A quaternion and its negative are the same rotation. Making the left-out component positive
  // means its sign need not be stored.
  if (q[Out] < 0.0f)
    for (float& c : q) c = -c;
  std::vector<uint8_t> b;
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == Out) continue;
    const double Step = std::sqrt(2.0) / 32767.0;
    // In a unit quaternion no component but the largest can exceed 1/sqrt(2) in size. The range
    // from -1/sqrt(2) to 1/sqrt(2) is therefore spread over 0 to 32767, which leaves the top bit
    // of each word free.
    const double v = std::floor((q[i] + 1.0 / std::sqrt(2.0)) / Step + 0.5);
    uint32_t w = static_cast<uint32_t>(std::clamp(v, 0.0, 32767.0));
    // Top bits: x left out 0..; y 1,0; z 1,1,0; w 1,1,1.
    if (k < Out) w |= 0x8000;
    Put16(b, w);
    ++k;
  }
  return b;
}

// One frame's key: 12 bytes for a plain vector, 16 for a plain quaternion, 8 and 6 when packed. It
// reads Row without a check because ValueRow has fixed its length, and it is meant only for the
// vector and quaternion kinds.
std::vector<uint8_t> Key(const tChannel& c, const std::vector<float>& Row) {
  std::vector<uint8_t> b;
  if (IsVector(c.m_Kind)) {
    if (c.m_Packed) return PackVector(Row);
    for (int i = 0; i < 3; ++i) PutF(b, Row[i]);
  } else {
    if (c.m_Packed) return PackQuat(Row);
    for (int i = 0; i < 4; ++i) PutF(b, Row[i]);
  }
  return b;
}

// One channel's bytes, starting at a word boundary.
std::vector<uint8_t> ChannelBytes(const tChannel& c, bool Headers) {
  std::vector<uint8_t> b;
  if (IsVector(c.m_Kind) || IsQuat(c.m_Kind)) {
    std::vector<std::vector<uint8_t>> Keys;
    std::vector<uint8_t> Lut;
    for (const auto& Row : c.m_Rows) {
      std::vector<uint8_t> k = Key(c, Row);
      if (c.m_Lut) {
        // Keys are compared as finished bytes, so two rows that differ by less than a packing step
        // share one entry when packed.
        auto It = std::find(Keys.begin(), Keys.end(), k);
        if (It == Keys.end()) {
          // An index is one byte, 0 to 255. The 256th distinct key still fits, and the next one
          // throws; repeated keys cost nothing here.
          if (Keys.size() == 256) throw tFault{"a look-up table holds at most 256 keys"};
          Keys.push_back(k);
          It = Keys.end() - 1;
        }
        Lut.push_back(static_cast<uint8_t>(It - Keys.begin()));
      } else {
        Keys.push_back(k);
      }
    }
    if (Headers) {
      Put16(b, 1);
      // Bit 0 marks packed keys and bit 1 a look-up table.
      Put16(b, (c.m_Packed ? 1u : 0u) | (c.m_Lut ? 2u : 0u));
      if (c.m_Lut) {
        // The distance from the first index byte to the first key, which is the index count
        // rounded up to 4. With 5 frames it is (5 + 3) & ~3 = 8. The 8 bytes already in b keep
        // Pad4 in step with this figure.
        const uint32_t Offset = static_cast<uint32_t>((Lut.size() + 3) & ~size_t(3));
        Put32(b, Offset);
        b.insert(b.end(), Lut.begin(), Lut.end());
        Pad4(b);
      }
    }
    for (const auto& k : Keys) b.insert(b.end(), k.begin(), k.end());
  } else {
    if (Headers) {
      Put16(b, 1);
      Put16(b, 0);
    }
    if (c.m_Kind == 3) {
      // The first row's size stands for all of them, because ValueRow refuses a morph row of
      // another length. A channel of 0 frames has no row to look at and writes 0.
      const size_t n = c.m_Rows.empty() ? 0 : c.m_Rows[0].size();
      b.push_back(static_cast<uint8_t>(n));
      for (const auto& Row : c.m_Rows)
        for (float v : Row) b.push_back(static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
    } else if (c.m_Kind == 4) {
      for (const auto& Row : c.m_Rows) b.push_back(static_cast<uint8_t>(std::clamp(Row[0], 0.0f, 255.0f)));
    } else {
      for (const auto& Row : c.m_Rows) {
        PutF(b, Row[0]);
        PutF(b, Row[1]);
      }
    }
  }
  // Byte channels and packed quaternions can end off a word boundary, for example 3 frames of 6
  // bytes make 18. NodeData counts channel starts in whole words and needs the padding.
  Pad4(b);
  return b;
}

// Lays out one block: a 12-byte record for each node, then for each node in turn a table of 16-bit
// channel offsets and the channels' bytes. The offsets in a record count from the start of the
// block.
std::vector<uint8_t> NodeData(const tRaw& r, const tSkeleton* pSkel) {
  std::vector<uint8_t> Block;
  if (!pSkel) return Block;
  const size_t n = pSkel->m_Nodes.size();
  // The records come first but their offsets are known only later, so their space is reserved here
  // and filled at the end of each pass.
  Block.assign(n * 12, 0);
  for (size_t i = 0; i < n; ++i) {
    std::vector<const tChannel*> Mine;
    for (const tChannel& c : r.m_Channels)
      if (c.m_Node == static_cast<int32_t>(i)) Mine.push_back(&c);
    // The table has no kind numbers in it; its entries follow the rising order of the mask bits.
    // The order is unambiguous because ReadChannel refuses a second channel of the same kind on a
    // node.
    std::sort(Mine.begin(), Mine.end(), [](const tChannel* a, const tChannel* b) { return a->m_Kind < b->m_Kind; });
    bool Old = false, PackedQ = false, PackedV = false;
    uint32_t Mask = 0;
    for (const tChannel* c : Mine) {
      Mask |= 1u << c->m_Kind;
      // The layout belongs to the whole node, so a single channel with oldlayout switches all the
      // node's channels to it.
      Old = Old || c->m_Old;
    }
    if (Old)
      for (const tChannel* c : Mine) {
        if (c->m_Lut) throw tFault{"oldlayout channels cannot have a look-up table"};
        if (IsQuat(c->m_Kind)) PackedQ = PackedQ || c->m_Packed;
        if (IsVector(c->m_Kind)) PackedV = PackedV || c->m_Packed;
      }
    // The old layout has no header on each channel, only one packed flag for all quaternions and
    // one for all vectors of the node. A mix of packed and plain could not be told apart.
    for (const tChannel* c : Mine)
      if (Old && ((IsQuat(c->m_Kind) && c->m_Packed != PackedQ) || (IsVector(c->m_Kind) && c->m_Packed != PackedV)))
        throw tFault{"oldlayout channels of one kind must all be packed or all plain"};
    // Bit 28 marks channels with headers. In the old layout it stays clear, and bits 29 and 30 say
    // that the quaternions and the vectors are packed.
    Mask |= Old ? ((PackedQ ? 1u << 29 : 0u) | (PackedV ? 1u << 30 : 0u)) : (1u << 28);
    // With one node and three channels the table starts at 12 and takes 6 bytes, ending at 18;
    // padding then puts the data at 20. A node without channels gets the same offset for both.
    const uint32_t Table = static_cast<uint32_t>(Block.size());
    for (size_t k = 0; k < Mine.size(); ++k) Put16(Block, 0);
    Pad4(Block);
    const uint32_t Data = static_cast<uint32_t>(Block.size());
    for (size_t k = 0; k < Mine.size(); ++k) {
      // Where this channel starts, in words from Data. If the first channel is a plain translation
      // of 2 frames with its header, it takes 4 + 24 = 28 bytes, so the second channel's entry is
      // 7.
      const uint32_t Words = static_cast<uint32_t>((Block.size() - Data) / 4);
      if (Words > 32767) throw tFault{"a node's channels are too long"};
      // Written through an index into Block, since the insert below may move the block's memory
      // and would leave an earlier pointer dangling.
      Block[Table + 2 * k] = static_cast<uint8_t>(Words >> 8);
      Block[Table + 2 * k + 1] = static_cast<uint8_t>(Words);
      const std::vector<uint8_t> Bytes = ChannelBytes(*Mine[k], !Old);
      Block.insert(Block.end(), Bytes.begin(), Bytes.end());
    }
    std::vector<uint8_t> Record;
    Put32(Record, Mask);
    Put32(Record, Table);
    Put32(Record, Data);
    std::copy(Record.begin(), Record.end(), Block.begin() + static_cast<long>(i * 12));
  }
  return Block;
}

// ---------------------------------------------------------------------------
// The description
// ---------------------------------------------------------------------------
std::string F(float v) {
  char Text[32];
  // Nine significant digits are enough for any float to come back bit for bit when the text is
  // read again.
  std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(v));
  return Text;
}

// Fills the rest of the field with zero bytes and cuts a name that is longer. The 31-character
// limit on node names thus leaves at least one zero at the end of a 32-byte field.
std::string NameBytes(const std::string& Name, size_t Field) {
  std::string Out = "bytes";
  char Hex[4];
  for (size_t i = 0; i < Field; ++i) {
    // The cast to unsigned char matters for UTF-8 names: a negative char would be widened and
    // print as eight digits, of which this buffer keeps only the first two.
    std::snprintf(Hex, sizeof(Hex), " %02x", i < Name.size() ? static_cast<unsigned char>(Name[i]) : 0u);
    Out += Hex;
  }
  return Out;
}

void HexLines(std::ostringstream& o, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < b.size(); i += 32) {
    o << "      bytes";
    char Hex[4];
    for (size_t j = i; j < b.size() && j < i + 32; ++j) {
      std::snprintf(Hex, sizeof(Hex), " %02x", b[j]);
      o << Hex;
    }
    o << "\n";
  }
}

// Writes the chunks SKEL, DATA and LIST. Names become indices at this point, so a fault found here
// is about the list as a whole, not about the line that was read last.
void DescribeList(std::ostringstream& o, const tList& l) {
  o << "asset ALST \"" << l.m_Name << "\"\n";
  o << "  chunk SKEL version=" << l.m_SkelVersion << "\n";
  o << "    u32 " << l.m_Skeletons.size() << "  # skeletons\n";
  for (const tSkeleton& s : l.m_Skeletons) {
    o << "    # skeleton " << s.m_Name << "\n";
    o << "    u16 " << s.m_Nodes.size() << "  # nodes of " << s.m_Name << "\n";
    o << "    u16 0  # flags\n";
    for (size_t i = 0; i < s.m_Nodes.size(); ++i) {
      const tNode& n = s.m_Nodes[i];
      // A node without flip= points at itself. With a name, the whole skeleton is searched, later
      // nodes included, and -1 remains if nothing matches.
      int32_t Flip = static_cast<int32_t>(i);
      if (!n.m_Flip.empty()) {
        Flip = -1;
        for (size_t j = 0; j < s.m_Nodes.size(); ++j)
          if (s.m_Nodes[j].m_Name == n.m_Flip) Flip = static_cast<int32_t>(j);
      }
      o << "      " << NameBytes(n.m_Name, 32) << "  # node " << n.m_Name << "\n";
      o << "      s32 " << i << "  # index\n";
      o << "      s32 " << n.m_Parent << "  # parent of " << n.m_Name << "\n";
      o << "      s32 " << Flip << "  # flip of " << n.m_Name << "\n";
      o << "      s32 " << n.m_Flags << "  # flags\n";
      o << "      f32 " << F(n.m_Scale[0]) << " " << F(n.m_Scale[1]) << " " << F(n.m_Scale[2]) << "  # scale\n";
      o << "      s32 -1  # model\n";
      o << "      f32 " << F(n.m_Tran[0]) << " " << F(n.m_Tran[1]) << " " << F(n.m_Tran[2]) << "  # translation\n";
      o << "      s32 -1  # material\n";
    }
  }
  o << "  chunk DATA version=" << l.m_DataVersion << "\n";
  o << "    u32 " << l.m_Raws.size() << "  # raw animations\n";
  for (const tRaw& r : l.m_Raws) {
    const tSkeleton* pSkel = r.m_Skeleton >= 0 ? &l.m_Skeletons[static_cast<size_t>(r.m_Skeleton)] : nullptr;
    const std::vector<uint8_t> Block = NodeData(r, pSkel);
    o << "    # raw animation " << r.m_ID << "\n";
    o << "    u32 " << r.m_ID << "  # id\n";
    o << "    s32 " << r.m_Skeleton << "  # skeleton of raw " << r.m_ID << "\n";
    o << "    u32 " << r.m_Frames << "  # frames of raw " << r.m_ID << "\n";
    o << "    f32 " << F(r.m_Fps) << "  # frame rate\n";
    o << "    s32 " << Block.size() << "  # node data bytes of raw " << r.m_ID << "\n";
    HexLines(o, Block);
    if (l.m_DataVersion >= 2) {
      // An entry is 8 floats, 32 bytes: the three translation values, a 0 that fills the fourth
      // place, and the four quaternion values.
      o << "    s32 " << r.m_Velocity.size() * 32 << "  # velocity bytes of raw " << r.m_ID << "\n";
      for (const auto& v : r.m_Velocity)
        o << "      f32 " << F(v[0]) << " " << F(v[1]) << " " << F(v[2]) << " 0 " << F(v[3]) << " " << F(v[4]) << " "
          << F(v[5]) << " " << F(v[6]) << "\n";
    }
    if (l.m_DataVersion >= 4) {
      o << "    s32 " << r.m_Tracks.size() << "  # event tracks of raw " << r.m_ID << "\n";
      for (const tTrack& t : r.m_Tracks) {
        o << "      u32 0\n";
        o << "      " << NameBytes(t.m_Name, 32) << "  # track " << t.m_Name << "\n";
        o << "      s32 " << t.m_Events.size() << "  # events of " << t.m_Name << "\n";
        for (const auto& e : t.m_Events) o << "        f32 " << F(e.first) << " " << F(e.second) << "\n";
      }
    }
  }
  o << "  chunk LIST version=" << l.m_ListVersion << "\n";
  o << "    u32 " << l.m_Anims.size() << "  # animations\n";
  for (const tAnim& a : l.m_Anims) {
    // The file stores the position of the raw animation in the DATA chunk, not its id. With raws
    // 10 and 20, raw=20 writes 1. If two raws share an id, the later one is taken.
    int32_t Raw = -1;
    for (size_t i = 0; i < l.m_Raws.size(); ++i)
      if (l.m_Raws[i].m_ID == a.m_Raw) Raw = static_cast<int32_t>(i);
    if (Raw < 0) throw tFault{"animation " + std::to_string(a.m_ID) + " names no raw animation"};
    o << "    u32 " << a.m_ID << "  # animation\n";
    o << "    u32 " << a.m_Flags << "  # flags of animation " << a.m_ID << "\n";
    o << "    f32 " << F(a.m_Event1) << " " << F(a.m_Event2) << "  # event frames\n";
    o << "    u32 " << Raw << "  # raw index of animation " << a.m_ID << "\n";
  }
}

// Writes a header, the group records and one id table shared by all groups. Each group refers to
// its part of the table by a first index and a count, so the table must be written in the same
// group order as the records.
void DescribeTree(std::ostringstream& o, const tTree& t) {
  o << "asset ATRE \"" << t.m_Name << "\"\n";
  o << "  chunk TREE version=1\n";
  o << "    bytes";
  // These 244 bytes and the three 32-bit values after them make up the 256 bytes that TableAt
  // counts as the header.
  for (int i = 0; i < 244; ++i) o << " 00";
  o << "\n";
  size_t Ids = 0;
  for (const tGroup& g : t.m_Groups) Ids += g.m_Anims.size();
  // A group record is a 34-byte name and five 16-bit values, 44 bytes. Three groups put the table
  // at 256 + 132 = 388. A change to the record must change this figure too.
  const size_t TableAt = 256 + 44 * t.m_Groups.size();
  o << "    s32 " << t.m_Groups.size() << "  # groups\n";
  o << "    s32 " << Ids << "  # animation ids\n";
  o << "    s32 " << TableAt << "  # id table offset\n";
  // Running start in the id table. Groups with 2, 0 and 3 ids get 0, 2 and 2, so an empty group
  // shares its start with the next one.
  size_t First = 0;
  for (const tGroup& g : t.m_Groups) {
    o << "    " << NameBytes(g.m_Name, 34) << "  # group " << g.m_Name << "\n";
    o << "    s16 " << g.m_Parent << "  # parent of " << g.m_Name << "\n";
    o << "    s16 " << g.m_Enum << "  # enum\n";
    o << "    s16 " << g.m_Anims.size() << "  # ids of " << g.m_Name << "\n";
    o << "    s16 " << First << "  # first id of " << g.m_Name << "\n";
    o << "    s16 " << g.m_GroupIDs << "  # group ids\n";
    First += g.m_Anims.size();
  }
  o << "    # id table\n";
  for (const tGroup& g : t.m_Groups)
    for (int32_t a : g.m_Anims) o << "    s16 " << a << "\n";
}

// One description's reading: the lists, trees and graphs in file order, and
// the skeleton, raw animation and channel that the lines after them fill.
class tDescriber {
 public:
  // One line's words (comments gone, not empty).
  void Line(const std::vector<std::string>& w);
  // The records of everything read, after the checks of a whole file.
  std::string Describe(const std::string& FileName);

 private:
  // Only the newest asset can be added to. Once a tree has started, the list before it cannot be
  // taken up again.
  tList* CurrentList() { return (!m_Order.empty() && !m_Order.back().m_bTree) ? &m_Lists[m_Order.back().m_Index] : nullptr; }
  tTree* CurrentTree() { return (!m_Order.empty() && m_Order.back().m_bTree) ? &m_Trees[m_Order.back().m_Index] : nullptr; }
  // A statement ends the channel before it, which must hold a row a frame.
  void NeedRowsDone();
  void ValueRow(const std::vector<std::string>& w);
  void ReadList(const std::vector<std::string>& w);
  void ReadSkeleton(const std::vector<std::string>& w);
  void ReadNode(const std::vector<std::string>& w);
  void ReadRaw(const std::vector<std::string>& w);
  void ReadVelocity(const std::vector<std::string>& w);
  void ReadEvents(const std::vector<std::string>& w);
  void ReadChannel(const std::vector<std::string>& w);
  void ReadAnim(const std::vector<std::string>& w);
  void ReadTree(const std::vector<std::string>& w);
  void ReadGroup(const std::vector<std::string>& w);

  std::vector<tList> m_Lists;
  std::vector<tTree> m_Trees;
  std::vector<tAsset> m_Order;
  tAnimPackGraphs m_Graphs;
  // These three point into vectors that grow, so whatever adds to such a vector must set its
  // pointer anew or clear it. m_pChannel is set only while m_pRaw is, and NeedRowsDone has to run
  // before m_pRaw changes.
  tSkeleton* m_pSkel = nullptr;
  tRaw* m_pRaw = nullptr;
  tChannel* m_pChannel = nullptr;
};

// Sends a line to one of three places: a leading number is a channel row, then the graph reader is
// asked, and the rest goes through the keyword table. Rows go first so that they do not end the
// channel they belong to.
void tDescriber::Line(const std::vector<std::string>& w) {
  const std::string& s = w[0];
  if (IsNumber(s)) return ValueRow(w);
  std::string GraphFault;
  // A true result means the line was the graph reader's, even if it also reports a fault. Only a
  // false one lets the keyword table see the line.
  if (m_Graphs.Statement(w, GraphFault)) {
    if (!GraphFault.empty()) throw tFault{GraphFault};
    NeedRowsDone();
    return;
  }
  m_Graphs.EndContext();
  using tHandler = void (tDescriber::*)(const std::vector<std::string>&);
  struct tKeyword {
    const char* m_pVerb;
    tHandler m_Handler;
  };
  static const tKeyword kKeywords[] = {
      {"list", &tDescriber::ReadList},     {"skeleton", &tDescriber::ReadSkeleton}, {"node", &tDescriber::ReadNode},
      {"raw", &tDescriber::ReadRaw},       {"velocity", &tDescriber::ReadVelocity}, {"events", &tDescriber::ReadEvents},
      {"channel", &tDescriber::ReadChannel}, {"anim", &tDescriber::ReadAnim},     {"tree", &tDescriber::ReadTree},
      {"group", &tDescriber::ReadGroup},
  };
  for (const tKeyword& k : kKeywords)
    if (s == k.m_pVerb) return (this->*k.m_Handler)(w);
  throw tFault{"unknown statement '" + s + "'"};
}

// Checks a row as it is read, so a wrong count is reported at its own line.
void tDescriber::ValueRow(const std::vector<std::string>& w) {
  if (!m_pChannel) throw tFault{"a value row outside a channel"};
  std::vector<float> Row;
  for (const std::string& v : w) Row.push_back(Number(v));
  const int32_t k = m_pChannel->m_Kind;
  // 0 stands for morph, where the number of targets is free and the first row sets it for the rest
  // of the channel.
  const size_t Need = IsVector(k) ? 3 : IsQuat(k) ? 4 : k == 4 ? 1 : k == 14 ? 2 : 0;
  if (Need && Row.size() != Need) throw tFault{"a row of this channel holds " + std::to_string(Need) + " values"};
  if (k == 3 && !m_pChannel->m_Rows.empty() && Row.size() != m_pChannel->m_Rows[0].size())
    throw tFault{"every morph row holds the same number of targets"};
  if (m_pChannel->m_Rows.size() >= m_pRaw->m_Frames) throw tFault{"more rows than frames"};
  m_pChannel->m_Rows.push_back(Row);
}

// Called by the statements that may follow a channel, so missing rows are reported at the next
// statement's line. Clearing m_pChannel afterwards makes a stray value row a fault.
void tDescriber::NeedRowsDone() {
  if (m_pChannel && m_pChannel->m_Rows.size() != m_pRaw->m_Frames)
    throw tFault{"the channel before this line has " + std::to_string(m_pChannel->m_Rows.size()) + " rows, not " +
                 std::to_string(m_pRaw->m_Frames)};
  m_pChannel = nullptr;
}

void tDescriber::ReadList(const std::vector<std::string>& w) {
  NeedRowsDone();
  if (w.size() < 2) throw tFault{"list needs a name"};
  tList l;
  l.m_Name = w[1];
  auto o = Options(w, 2, {"version", "listversion", "skelversion"});
  if (o.count("version")) l.m_DataVersion = static_cast<int32_t>(Integer(o["version"]));
  if (o.count("listversion")) l.m_ListVersion = static_cast<int32_t>(Integer(o["listversion"]));
  if (o.count("skelversion")) l.m_SkelVersion = static_cast<int32_t>(Integer(o["skelversion"]));
  if (l.m_DataVersion < 1 || l.m_DataVersion > 4) throw tFault{"version is 1 to 4"};
  m_Lists.push_back(l);
  m_Order.push_back({false, m_Lists.size() - 1});
  // A new list has no skeleton or raw animation yet. Without this, node and channel lines would
  // still reach into the previous list, whose place in memory the push_back may have changed.
  m_pSkel = nullptr;
  m_pRaw = nullptr;
}

void tDescriber::ReadSkeleton(const std::vector<std::string>& w) {
  tList* pList = CurrentList();
  NeedRowsDone();
  if (!pList || w.size() != 2) throw tFault{"skeleton NAME inside a list"};
  pList->m_Skeletons.push_back({w[1], {}});
  m_pSkel = &pList->m_Skeletons.back();
  // Ends the raw animation, so channels after a new skeleton need a new raw line first.
  m_pRaw = nullptr;
}

void tDescriber::ReadNode(const std::vector<std::string>& w) {
  NeedRowsDone();
  if (!m_pSkel || w.size() < 3) throw tFault{"node NAME PARENT inside a skeleton"};
  tNode n;
  n.m_Name = w[1];
  if (n.m_Name.size() > 31) throw tFault{"a node name holds at most 31 characters"};
  if (w[2] != "none") {
    n.m_Parent = -1;
    // Only nodes already read are searched and the new one is not among them, so a parent's index
    // is always lower than its child's and no loop can form.
    for (size_t i = 0; i < m_pSkel->m_Nodes.size(); ++i)
      if (m_pSkel->m_Nodes[i].m_Name == w[2]) n.m_Parent = static_cast<int32_t>(i);
    if (n.m_Parent < 0) throw tFault{"no earlier node '" + w[2] + "'"};
  }
  auto o = Options(w, 3, {"flip", "flags", "scale", "tran"});
  n.m_Flip = o.count("flip") ? o["flip"] : std::string();
  if (o.count("flags")) n.m_Flags = static_cast<int32_t>(Integer(o["flags"]));
  if (o.count("scale")) Triple(o["scale"], n.m_Scale);
  if (o.count("tran")) Triple(o["tran"], n.m_Tran);
  m_pSkel->m_Nodes.push_back(n);
}

void tDescriber::ReadRaw(const std::vector<std::string>& w) {
  tList* pList = CurrentList();
  NeedRowsDone();
  if (!pList || w.size() != 5) throw tFault{"raw ID SKELETON FRAMES FPS inside a list"};
  tRaw r;
  r.m_ID = static_cast<int32_t>(Integer(w[1]));
  if (w[2] != "none") {
    for (size_t i = 0; i < pList->m_Skeletons.size(); ++i)
      if (pList->m_Skeletons[i].m_Name == w[2]) r.m_Skeleton = static_cast<int32_t>(i);
    if (r.m_Skeleton < 0) throw tFault{"no skeleton '" + w[2] + "'"};
  }
  const long long Frames = Integer(w[3]);
  if (Frames < 0 || Frames > 100000) throw tFault{"frames are 0 to 100000"};
  r.m_Frames = static_cast<uint32_t>(Frames);
  r.m_Fps = Number(w[4]);
  pList->m_Raws.push_back(r);
  // Taken after the push_back, because r is only a local copy and the vector may have moved.
  m_pRaw = &pList->m_Raws.back();
  m_pSkel = nullptr;
}

void tDescriber::ReadVelocity(const std::vector<std::string>& w) {
  NeedRowsDone();
  if (!m_pRaw || w.size() != 8) throw tFault{"velocity TX TY TZ QX QY QZ QW inside a raw animation"};
  std::vector<float> v;
  for (size_t i = 1; i < 8; ++i) v.push_back(Number(w[i]));
  m_pRaw->m_Velocity.push_back(v);
}

void tDescriber::ReadEvents(const std::vector<std::string>& w) {
  NeedRowsDone();
  if (!m_pRaw || w.size() < 2) throw tFault{"events NAME inside a raw animation"};
  tTrack t;
  t.m_Name = w[1];
  for (size_t i = 2; i < w.size(); ++i) {
    const size_t Colon = w[i].find(':');
    if (Colon == std::string::npos) throw tFault{"an event is FRAME:OFFSET"};
    t.m_Events.push_back({Number(w[i].substr(0, Colon)), Number(w[i].substr(Colon + 1))});
  }
  m_pRaw->m_Tracks.push_back(t);
}

void tDescriber::ReadChannel(const std::vector<std::string>& w) {
  tList* pList = CurrentList();
  NeedRowsDone();
  if (!m_pRaw || w.size() < 3) throw tFault{"channel NODE KIND inside a raw animation"};
  if (m_pRaw->m_Skeleton < 0) throw tFault{"a raw animation without a skeleton has no channels"};
  const tSkeleton& rSkel = pList->m_Skeletons[static_cast<size_t>(m_pRaw->m_Skeleton)];
  tChannel c;
  c.m_Node = -1;
  // An index reaches a node whose name another node shares, since the search by name stops at the
  // first match. An index out of range falls through to that search with the '@' still in the
  // word.
  if (w[1].size() > 1 && w[1][0] == '@') {
    const long long Index = Integer(w[1].substr(1));
    if (Index >= 0 && Index < static_cast<long long>(rSkel.m_Nodes.size())) c.m_Node = static_cast<int32_t>(Index);
  }
  for (size_t i = 0; c.m_Node < 0 && i < rSkel.m_Nodes.size(); ++i)
    if (rSkel.m_Nodes[i].m_Name == w[1]) c.m_Node = static_cast<int32_t>(i);
  if (c.m_Node < 0) throw tFault{"no node '" + w[1] + "' in the skeleton"};
  c.m_Kind = ChannelOf(w[2]);
  auto o = Options(w, 3, {"packed", "lut", "oldlayout"});
  c.m_Packed = o.count("packed") > 0;
  c.m_Lut = o.count("lut") > 0;
  c.m_Old = o.count("oldlayout") > 0;
  if ((c.m_Packed || c.m_Lut) && !IsVector(c.m_Kind) && !IsQuat(c.m_Kind))
    throw tFault{"only vector and quaternion channels are packed or use a look-up table"};
  // A node's mask has one bit for each kind, so a second channel of the same kind could not be
  // told from the first.
  for (const tChannel& Other : m_pRaw->m_Channels)
    if (Other.m_Node == c.m_Node && Other.m_Kind == c.m_Kind) throw tFault{"the node has that channel already"};
  m_pRaw->m_Channels.push_back(c);
  m_pChannel = &m_pRaw->m_Channels.back();
}

void tDescriber::ReadAnim(const std::vector<std::string>& w) {
  tList* pList = CurrentList();
  NeedRowsDone();
  if (!pList || w.size() < 2) throw tFault{"anim ID inside a list"};
  tAnim a;
  a.m_ID = static_cast<uint32_t>(Integer(w[1]));
  auto o = Options(w, 2, {"flags", "event1", "event2", "raw"});
  // The id is only stored here; whether such a raw animation exists is checked when the list is
  // written.
  if (!o.count("raw")) throw tFault{"anim needs raw=ID"};
  a.m_Raw = static_cast<int32_t>(Integer(o["raw"]));
  if (o.count("flags")) a.m_Flags = static_cast<uint32_t>(Integer(o["flags"]));
  if (o.count("event1")) a.m_Event1 = Number(o["event1"]);
  if (o.count("event2")) a.m_Event2 = Number(o["event2"]);
  pList->m_Anims.push_back(a);
}

void tDescriber::ReadTree(const std::vector<std::string>& w) {
  NeedRowsDone();
  if (w.size() != 2) throw tFault{"tree NAME"};
  m_Trees.push_back({w[1], {}});
  m_Order.push_back({true, m_Trees.size() - 1});
  m_pRaw = nullptr;
  m_pSkel = nullptr;
}

// Walks the path from the root, reusing groups that exist and adding those that do not. It need
// not end a channel, because the tree line before it has done so. Parents are added before
// children, so a parent's index is the lower one.
void tDescriber::ReadGroup(const std::vector<std::string>& w) {
  tTree* pTree = CurrentTree();
  if (!pTree || w.size() < 2) throw tFault{"group NAME... inside a tree"};
  size_t End = 1;
  while (End < w.size() && w[End].find('=') == std::string::npos) ++End;
  if (End == 1) throw tFault{"group needs a name"};
  auto o = Options(w, End, {"enum", "groupids", "anims"});
  int32_t Parent = -1;
  for (size_t i = 1; i < End; ++i) {
    if (w[i].size() > 31) throw tFault{"a group name holds at most 31 characters"};
    int32_t Found = -1;
    for (size_t g = 0; g < pTree->m_Groups.size(); ++g)
      if (pTree->m_Groups[g].m_Parent == Parent && pTree->m_Groups[g].m_Name == w[i]) Found = static_cast<int32_t>(g);
    if (Found < 0 || i + 1 == End) {
      // The last name must be new, even if it was only made as a missing parent. After "group A
      // B", a line "group A" is refused, so a parent with options of its own has to come before
      // its children.
      if (Found >= 0) throw tFault{"group '" + w[i] + "' is given twice"};
      tGroup g;
      g.m_Name = w[i];
      g.m_Parent = Parent;
      pTree->m_Groups.push_back(g);
      Found = static_cast<int32_t>(pTree->m_Groups.size() - 1);
    }
    Parent = Found;
  }
  // By now Parent is the index of the group just added. The reference is taken after the last
  // push_back so that it stays valid.
  tGroup& rGroup = pTree->m_Groups[static_cast<size_t>(Parent)];
  if (o.count("enum")) rGroup.m_Enum = static_cast<int32_t>(Integer(o["enum"]));
  if (o.count("groupids")) rGroup.m_GroupIDs = static_cast<int32_t>(Integer(o["groupids"]));
  if (o.count("anims")) {
    std::istringstream Ids(o["anims"]);
    std::string Id;
    while (std::getline(Ids, Id, ',')) rGroup.m_Anims.push_back(static_cast<int32_t>(Integer(Id)));
  }
}
std::string tDescriber::Describe(const std::string& FileName) {
  // No statement follows the last channel, so its row count has to be checked here.
  if (m_pChannel && m_pChannel->m_Rows.size() != m_pRaw->m_Frames)
    throw tFault{"the last channel has " + std::to_string(m_pChannel->m_Rows.size()) + " rows, not " +
                 std::to_string(m_pRaw->m_Frames)};
  if (m_Order.empty() && m_Graphs.Empty()) throw tFault{"no list, tree or graph"};
  std::ostringstream o;
  o << "# written by animpack from " << FileName << "\n";
  o << "set QFAS\n";
  for (const tAsset& a : m_Order) {
    if (a.m_bTree)
      DescribeTree(o, m_Trees[a.m_Index]);
    else
      DescribeList(o, m_Lists[a.m_Index]);
  }
  // The graphs' records go after all lists and trees, wherever their statements stood in the
  // source.
  std::string GraphRecords, GraphFault;
  if (!m_Graphs.Describe(GraphRecords, GraphFault)) throw tFault{GraphFault};
  o << GraphRecords;
  return o.str();
}

}  // namespace

bool AnimPack_Describe(const std::string& Source, const std::string& FileName, std::string& Description,
                       std::string& Error) {
  tDescriber Describer;
  int Line = 0;
  try {
    std::istringstream In(Source);
    std::string Text;
    // A carriage return left by a CRLF file does no harm, since Words splits on it as white space.
    while (std::getline(In, Text)) {
      ++Line;
      const size_t Hash = Text.find('#');
      // Cuts at the first '#' wherever it stands, so no name or value can contain one.
      if (Hash != std::string::npos) Text.resize(Hash);
      const std::vector<std::string> w = Words(Text);
      if (!w.empty()) Describer.Line(w);
    }
    ++Line;
    // Description is assigned only when everything succeeded; after a fault it keeps what the
    // caller had in it.
    Description = Describer.Describe(FileName);
    return true;
  } catch (const tFault& Fault) {
    Error = FileName + ":" + std::to_string(Line) + ": " + Fault.m_Text;
    return false;
  }
}

bool AnimPack_Build(const std::string& Source, const std::string& FileName, std::vector<uint8_t>& Out,
                    std::string& Error) {
  std::string Description;
  if (!AnimPack_Describe(Source, FileName, Description, Error)) return false;
  if (!AstPack_Build(Description, Out, Error)) {
    // The error of AnimPack_Describe already begins with the file name, so only this one needs it
    // added.
    Error = FileName + ": " + Error;
    return false;
  }
  return true;
}
