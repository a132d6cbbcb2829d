// The package lister: a package's bytes in, its description out.  Every part
// that is not well formed is shown as bytes, so that writing the listing
// again gives the same bytes whatever the package holds.
#include <cstring>

#include "AstPack.h"
#include "AstPackCommon.h"

namespace astpack {
namespace {

constexpr uint32_t kAssetEx = FourCC("ASTX");
constexpr uint32_t kAssetMatrix = FourCC("AMTX");
constexpr uint32_t kAssetVector = FourCC("AVEC");
// The model asset, 'MDL' and a zero byte, whose reference records carry a pose.
constexpr uint32_t kModelType = FourCC("MDL\0");
constexpr size_t kMatrixBytes = 64;

// Bytes as "bytes" lines of 16.
void BytesLines(const uint8_t* p, size_t Size, std::string& rOut) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < Size; i += 16) {
    rOut += "  bytes";
    for (size_t j = i; j < Size && j < i + 16; ++j) {
      if ((j - i) % 4 == 0) rOut += ' ';
      rOut += kHex[p[j] >> 4];
      rOut += kHex[p[j] & 15];
    }
    rOut += '\n';
  }
}

// A reader over a range that never passes its end.
class tCursor {
 public:
  tCursor(const uint8_t* p, size_t Size, bool bLittle) : m_p(p), m_Size(Size), m_bLittle(bLittle) {}
  size_t Left() const { return m_Size - m_Pos; }
  size_t Pos() const { return m_Pos; }
  const uint8_t* Here() const { return m_p + m_Pos; }
  bool Word(uint32_t& rWord) {
    if (Left() < 4) return false;
    rWord = ByteOrder_Load32(Here(), m_bLittle);
    m_Pos += 4;
    return true;
  }
  bool Half(uint16_t& rHalf) {
    if (Left() < 2) return false;
    rHalf = ByteOrder_Load16(Here(), m_bLittle);
    m_Pos += 2;
    return true;
  }
  bool Skip(size_t n) {
    if (Left() < n) return false;
    m_Pos += n;
    return true;
  }
  // A name the writer would write: text, a zero byte, zero padding.
  bool PaddedText(std::string& rText) {
    const void* pZero = std::memchr(Here(), 0, Left());
    if (!pZero) return false;
    const size_t Length = size_t(static_cast<const uint8_t*>(pZero) - Here());
    const size_t Total = (Length + 1 + 3) / 4 * 4;
    if (Total > Left()) return false;
    for (size_t i = Length; i < Total; ++i)
      if (Here()[i] != 0) return false;
    rText.assign(reinterpret_cast<const char*>(Here()), Length);
    m_Pos += Total;
    return true;
  }

 private:
  const uint8_t* m_p;
  size_t m_Size;
  size_t m_Pos = 0;
  bool m_bLittle;
};

// The type of an inherited variable, for the types whose parents the lister
// knows.
int32_t InheritedType(uint32_t AssetType, uint32_t Id) {
  if (AssetType == kAssetMatrix && Id == FourCC("MT44")) return 10;
  if (AssetType == kAssetVector && Id == FourCC("POS4")) return 6;
  return -1;
}

// The values of a variable of type Type from the cursor, as description
// tokens; Strings is the block's string data.
bool ListValues(tCursor& rIn, int32_t Type, const std::string& Strings, std::string& rLine, std::string& rTexts) {
  const tVarType& t = kVarTypes[Type];
  uint32_t Count = uint32_t(t.m_Words);
  if (t.m_bVariable) {
    if (!rIn.Word(Count) || Count > rIn.Left() / 4) return false;
  }
  for (uint32_t i = 0; i < Count; ++i) {
    uint32_t w;
    if (!rIn.Word(w)) return false;
    rLine += ' ';
    if (t.m_Kind == KIND_FLOAT) {
      rLine += FloatText(w);
    } else if (t.m_Kind == KIND_TEXT) {
      if (w < Strings.size()) {
        const std::string Text(Strings.c_str() + w);
        if (w + Text.size() < Strings.size()) {
          rLine += QuotedText(Text);
          rTexts += Text;
          rTexts += '\0';
          continue;
        }
      }
      rLine += "@" + std::to_string(w);
    } else {
      rLine += std::to_string(int32_t(w));
    }
  }
  return true;
}

// A variable block as vars lines, or false when it is not one the writer
// would write the same way.
bool ListVars(const uint8_t* p, size_t Size, bool bLittle, uint32_t AssetType, std::string& rOut) {
  tCursor In(p, Size, bLittle);
  uint16_t Locals, Space;
  uint32_t StringSize, Id;
  if (!In.Half(Locals) || !In.Half(Space) || !In.Word(StringSize) || !In.Word(Id)) return false;
  // The string data lies after every value: a first walk finds it.
  std::string Lines, Texts;
  // First pass: find where the string data starts.
  tCursor Walk = In;
  uint32_t Next = Id;
  while (Next != kNoMoreIds) {
    const int32_t Type = InheritedType(AssetType, Next);
    std::string Ignore, IgnoreTexts;
    if (Type < 0 || !ListValues(Walk, Type, std::string(), Ignore, IgnoreTexts) || !Walk.Word(Next)) return false;
  }
  for (uint32_t i = 0; i < Locals; ++i) {
    uint32_t NameOffset, VarId, Flags;
    if (!Walk.Word(NameOffset) || !Walk.Word(VarId) || !Walk.Word(Flags)) return false;
    std::string Ignore, IgnoreTexts;
    if (!ListValues(Walk, int32_t((Flags >> 12) & 15), std::string(), Ignore, IgnoreTexts)) return false;
  }
  if (StringSize > Walk.Left()) return false;
  const std::string Strings(reinterpret_cast<const char*>(Walk.Here()), StringSize);
  const size_t BlockEnd = Walk.Pos() + StringSize;

  // Second pass: the lines.
  uint32_t LocalSpace = 0;
  Next = Id;
  while (Next != kNoMoreIds) {
    const int32_t Type = InheritedType(AssetType, Next);
    std::string Line = "  inherit " + IdText(Next) + " " + kVarTypes[Type].m_pName;
    if (!ListValues(In, Type, Strings, Line, Texts) || !In.Word(Next)) return false;
    Lines += Line + "\n";
  }
  std::string LocalTexts;
  for (uint32_t i = 0; i < Locals; ++i) {
    uint32_t NameOffset = 0, VarId = 0, Flags = 0;
    In.Word(NameOffset);
    In.Word(VarId);
    In.Word(Flags);
    const int32_t Type = int32_t((Flags >> 12) & 15);
    std::string Line = "  var ";
    Line += Type == 0 ? std::string("0") : std::string(kVarTypes[Type].m_pName);
    Line += ' ';
    if (NameOffset < Strings.size() && NameOffset + std::strlen(Strings.c_str() + NameOffset) < Strings.size()) {
      const std::string Name(Strings.c_str() + NameOffset);
      Line += QuotedText(Name);
      Texts += Name;
      Texts += '\0';
    } else {
      Line += "@" + std::to_string(NameOffset);
    }
    Line += " " + IdText(VarId);
    if (Flags & 0xFFFF0FFFu) Line += " flags=" + HexText(Flags & 0xFFFF0FFFu);
    const size_t Before = In.Pos();
    if (!ListValues(In, Type, Strings, Line, Texts)) return false;
    LocalSpace += uint32_t((In.Pos() - Before) / 4);
    Lines += Line + "\n";
  }
  std::string Head = "  vars";
  if (Space != LocalSpace) Head += " space=" + std::to_string(Space);
  if (StringSize != Texts.size()) Head += " strings=" + std::to_string(StringSize);
  rOut = Head + "\n" + Lines;
  BytesLines(p + BlockEnd, Size - BlockEnd, rOut);
  return true;
}

// A record's own data: a variable block where the type carries one, else
// bytes.  The variable form is kept only when it writes the same bytes.
void ListData(const uint8_t* p, size_t Size, bool bLittle, uint32_t Type, int32_t Version, std::string& rOut) {
  if ((Type == kAssetEx || Type == kAssetMatrix || Type == kAssetVector) && Version == 2) {
    std::string Vars;
    std::vector<uint8_t> Again;
    std::string Error;
    if (ListVars(p, Size, bLittle, Type, Vars) && BuildLines(Vars, bLittle, std::string(), Again, Error) &&
        Again.size() == Size && std::memcmp(Again.data(), p, Size) == 0) {
      rOut += Vars;
      return;
    }
  }
  BytesLines(p, Size, rOut);
}

// Chunk entries that fill Size bytes; what does not form an entry is a tail.
void ListChunks(const uint8_t* p, size_t Size, bool bLittle, std::string& rOut) {
  tCursor In(p, Size, bLittle);
  while (In.Left() >= 16) {
    tCursor Entry = In;
    uint32_t Type = 0, Version = 0, Id = 0, DataSize = 0;
    Entry.Word(Type);
    Entry.Word(Version);
    Entry.Word(Id);
    Entry.Word(DataSize);
    if (DataSize > Entry.Left()) break;
    rOut += "  chunk " + IdText(Type) + " id=" + std::to_string(int32_t(Id)) + " version=" +
            std::to_string(int32_t(Version)) + "\n";
    BytesLines(Entry.Here(), DataSize, rOut);
    Entry.Skip(DataSize);
    In = Entry;
  }
  if (In.Left() > 0) {
    rOut += "  tail\n";
    BytesLines(In.Here(), In.Left(), rOut);
  }
}

// The bytes of reference data that the engine's reader takes for a
// reference record of this type: what the type's LoadReferenceData reads from
// the bytes after the flags word, whatever the record's size words say.  A
// model reads its pose (a stack size word, then that many matrices of 16
// floats); every other type reads none.  False when the reader would fail for
// want of bytes.
bool ReferenceDataSize(uint32_t Type, tCursor In, size_t& rSize) {
  if (Type != kModelType) {
    rSize = 0;
    return true;
  }
  uint32_t StackSize;
  if (!In.Word(StackSize) || uint64_t(StackSize) * kMatrixBytes > In.Left()) return false;
  rSize = 4 + size_t(StackSize) * kMatrixBytes;
  return true;
}

// A reference record after its size words: the name, the type, the parent,
// the flags and the reference data, which ends the record.
bool ListReference(tCursor& rIn, const std::string& Version, uint32_t DataSize, uint32_t ChunkSize,
                   std::string& rOut) {
  tCursor In = rIn;
  uint32_t Type, Flags;
  std::string Name, Parent;
  size_t RefData;
  if (!In.PaddedText(Name) || !In.Word(Type) || !In.PaddedText(Parent) || !In.Word(Flags) ||
      !ReferenceDataSize(Type, In, RefData))
    return false;
  std::string Line = "ref " + IdText(Type) + " " + QuotedText(Name) + Version + " parent=" + QuotedText(Parent) +
                     " flags=" + HexText(Flags);
  // The writer puts the data's true size and 0 unless told otherwise.
  if (DataSize != RefData) Line += " datasize=" + std::to_string(DataSize);
  if (ChunkSize != 0) Line += " chunksize=" + std::to_string(ChunkSize);
  rOut += Line + "\n";
  BytesLines(In.Here(), RefData, rOut);
  In.Skip(RefData);
  rIn = In;
  return true;
}

// One record at the cursor, or false (the cursor unmoved) when it is not
// well formed.
bool ListRecord(tCursor& rIn, bool bLittle, std::string& rOut) {
  tCursor In = rIn;
  uint32_t Kind, Type, VersionWord, DataSize, ChunkSize;
  if (!In.Word(Kind)) return false;
  Type = Kind;
  if (Kind == kAppendRecord && !In.Word(Type)) return false;
  if (!In.Word(VersionWord) || !In.Word(DataSize) || !In.Word(ChunkSize)) return false;
  std::string Version = " version=" + std::to_string(VersionWord & 0xFFFF);
  if (VersionWord >> 24) Version += " mask=" + HexText(VersionWord >> 24);
  if ((VersionWord >> 16) & 0xFF) Version += " unused=" + HexText((VersionWord >> 16) & 0xFF);
  if (Kind == kReferenceRecord) {
    if (!ListReference(In, Version, DataSize, ChunkSize, rOut)) return false;
    rIn = In;
    return true;
  }
  std::string Name;
  if (!In.PaddedText(Name)) return false;
  if (DataSize > In.Left() || ChunkSize > In.Left() - DataSize) return false;
  rOut += std::string(Kind == kAppendRecord ? "append " : "asset ") + IdText(Type) + " " + QuotedText(Name) +
          Version + "\n";
  ListData(In.Here(), DataSize, bLittle, Type, int32_t(VersionWord & 0xFFFF), rOut);
  In.Skip(DataSize);
  ListChunks(In.Here(), ChunkSize, bLittle, rOut);
  In.Skip(ChunkSize);
  rIn = In;
  return true;
}

}  // namespace
}  // namespace astpack

std::string AstPack_List(const std::vector<uint8_t>& Bytes) {
  using namespace astpack;
  std::string Out;
  const uint8_t* p = Bytes.data();
  size_t Pos = 0;
  while (Pos < Bytes.size()) {
    const size_t Left = Bytes.size() - Pos;
    const bool bQFAS = Left >= 16 && std::memcmp(p + Pos, "QFAS", 4) == 0;
    const bool bSAFQ = Left >= 16 && std::memcmp(p + Pos, "SAFQ", 4) == 0;
    if (!(bQFAS || bSAFQ) || ByteOrder_Load32(p + Pos + 4, bSAFQ) != kSetWord) break;
    const bool bLittle = bSAFQ;
    const uint32_t Version = ByteOrder_Load32(p + Pos + 8, bLittle);
    const uint32_t Count = ByteOrder_Load32(p + Pos + 12, bLittle);
    tCursor In(p + Pos + 16, Left - 16, bLittle);
    std::string Records;
    uint32_t Listed = 0;
    while (Listed < Count && ListRecord(In, bLittle, Records)) ++Listed;
    Out += std::string("set ") + (bLittle ? "SAFQ" : "QFAS") + " version=" + std::to_string(Version);
    if (Listed != Count) Out += " count=" + std::to_string(Count);
    Out += "\n" + Records;
    Pos += 16 + In.Pos();
    if (Listed != Count) break;
  }
  if (Pos < Bytes.size()) {
    Out += "raw\n";
    BytesLines(p + Pos, Bytes.size() - Pos, Out);
  }
  return Out;
}
