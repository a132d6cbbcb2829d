// The mdlpack source reader: statements into skeletons, models and chunks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "AstPack.h"
#include "MdlPackShapes.h"
#include "MdlPackSource.h"

namespace mdlpack {

// Row-major, so a translation sits in elements 3, 7 and 11, the ones ReadBone writes for at=.
tMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Size of one vertex record in 32-bit words, a stream listed twice counting twice. Vertex and
// Morph demand exactly this many values on a line, so each stored row has the same length and
// StreamWord's offsets hold for all of them.
int32_t tData::RecordWords() const {
  int32_t Words = 0;
  for (int8_t s : m_Streams) Words += kStreamWords[s];
  return Words;
}

int32_t tData::PositionWord() const { return StreamWord(S_POS); }

// Offset of the first stream of this kind within a record, the sum of the streams before it. -1
// means the chunk has no such stream, and callers must test for it before they index a row.
int32_t tData::StreamWord(int8_t Kind) const {
  int32_t Words = 0;
  for (int8_t s : m_Streams) {
    if (s == Kind) return Words;
    Words += kStreamWords[s];
  }
  return -1;
}

namespace {

// kMaxName limits the names of skeletons, bones and models and the info texts; kMaxLongName limits
// material and shadow names. Both count bytes, not UTF-8 characters.
constexpr size_t kMaxName = 255;
constexpr size_t kMaxLongName = 511;

// The words of a line: blanks split outside quotes, quotes are removed (with
// \" and \\ inside them), '#' outside quotes ends the line.
std::vector<std::string> Words(const std::string& Line, int32_t LineNumber) {
  std::vector<std::string> Out;
  std::string Word;
  // bInWord is kept apart from Word being empty so that "" still counts as a word, an empty one.
  bool bInWord = false, bQuoted = false;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (bQuoted) {
      // Inside quotes a backslash takes the next character as it is, whichever it is. A backslash
      // at the end of the line is an ordinary character, and the line then fails because its quote
      // is still open.
      if (c == '\\' && i + 1 < Line.size()) {
        Word += Line[++i];
      } else if (c == '"') {
        bQuoted = false;
      } else {
        Word += c;
      }
      continue;
    }
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      if (bInWord) Out.push_back(Word);
      Word.clear();
      bInWord = false;
      continue;
    }
    bInWord = true;
    // A quote may open in the middle of a word, which is how option values hold blanks:
    // comment="two words" arrives as the single word comment=two words.
    if (c == '"')
      bQuoted = true;
    else
      Word += c;
  }
  if (bQuoted) throw tFault{LineNumber, "a quote is not closed"};
  if (bInWord) Out.push_back(Word);
  return Out;
}

// Keeps empty parts: "1,,2" gives "1", "" and "2", and an empty string gives one empty part.
// Callers thus see a doubled or trailing separator as an empty value, which Float and Integer
// refuse.
std::vector<std::string> Split(const std::string& s, char Sep) {
  std::vector<std::string> Out;
  size_t Start = 0;
  for (;;) {
    const size_t At = s.find(Sep, Start);
    Out.push_back(s.substr(Start, At == std::string::npos ? std::string::npos : At - Start));
    if (At == std::string::npos) break;
    Start = At + 1;
  }
  return Out;
}

// Reads the words of one statement with its line for the faults.
class tLine {
 public:
  // The list must hold at least one word, since Verb reads the first without a check. Read keeps
  // this rule by skipping lines that have no words.
  tLine(std::vector<std::string> w, int32_t Number) : m_Words(std::move(w)), m_Number(Number) {}
  int32_t Number() const { return m_Number; }
  const std::string& Verb() const { return m_Words[0]; }
  size_t Size() const { return m_Words.size(); }
  [[noreturn]] void Fail(const std::string& Text) const { throw tFault{m_Number, Text}; }

  float Float(const std::string& s) const {
    char* pEnd = nullptr;
    const float v = std::strtof(s.c_str(), &pEnd);
    // Text left after the number is a fault, so "1.5x" is refused. The finite test refuses "nan"
    // and "inf" as well as values too large for a float, which strtof returns as infinity.
    if (s.empty() || *pEnd || !std::isfinite(v)) Fail("'" + s + "' is not a number");
    return v;
  }
  int64_t Integer(const std::string& s, int64_t Min, int64_t Max) const {
    char* pEnd = nullptr;
    const bool bNegative = !s.empty() && s[0] == '-';
    // Base 0 takes the usual C prefixes: 0x10 is 16 and 010 is 8. Only words with a leading minus
    // go through the signed conversion.
    const int64_t v = bNegative ? std::strtoll(s.c_str(), &pEnd, 0) : int64_t(std::strtoull(s.c_str(), &pEnd, 0));
    if (s.empty() || *pEnd) Fail("'" + s + "' is not an integer");
    if (v < Min || v > Max) Fail(s + " is not within " + std::to_string(Min) + " to " + std::to_string(Max));
    return v;
  }
  // A float or integer word as the file stores it.
  uint32_t FloatWord(const std::string& s) const {
    // Copies the bits rather than the value, so "1" becomes 0x3F800000. Rows hold floats and
    // integers alike as plain 32-bit words.
    const float f = Float(s);
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
  }
  // The range spans both the signed and the unsigned 32-bit numbers, so -1 and 0xFFFFFFFF give the
  // same word.
  uint32_t IntWord(const std::string& s) const { return uint32_t(Integer(s, INT32_MIN, UINT32_MAX)); }
  std::vector<float> Floats(const std::string& s, size_t Count, const char* pWhat) const {
    const std::vector<std::string> Parts = Split(s, ',');
    if (Parts.size() != Count) Fail(std::string(pWhat) + " needs " + std::to_string(Count) + " values");
    std::vector<float> Out;
    for (const std::string& p : Parts) Out.push_back(Float(p));
    return Out;
  }
  std::vector<int32_t> Integers(const std::string& s, int64_t Min, int64_t Max) const {
    std::vector<int32_t> Out;
    // An empty value is an empty list here, whereas Split would give one empty part that Integer
    // refuses. Callers that need an entry check for it themselves, as Morph does for its vertices.
    if (s.empty()) return Out;
    for (const std::string& p : Split(s, ',')) Out.push_back(int32_t(Integer(p, Min, Max)));
    return Out;
  }
  const std::string& Word(size_t i, const char* pWhat) const {
    if (i >= m_Words.size()) Fail(Verb() + " needs " + pWhat);
    return m_Words[i];
  }
  // The KEY=VALUE options from word From; a key outside Known is refused.
  std::map<std::string, std::string> Options(size_t From, std::initializer_list<const char*> Known) const {
    std::map<std::string, std::string> Out;
    for (size_t i = From; i < m_Words.size(); ++i) {
      const std::string& w = m_Words[i];
      // The first '=' divides key and value, so comment=a=b has the value a=b. A word without '='
      // is a key with an empty value; that is how switches such as box and drawn are given, and
      // callers look only at whether the key is there.
      const size_t Eq = w.find('=');
      const std::string Key = Eq == std::string::npos ? w : w.substr(0, Eq);
      bool bKnown = false;
      for (const char* k : Known) bKnown = bKnown || Key == k;
      if (!bKnown) Fail("unknown option '" + w + "' of " + Verb());
      if (Out.count(Key)) Fail("option " + Key + " given twice");
      Out[Key] = Eq == std::string::npos ? std::string() : w.substr(Eq + 1);
    }
    return Out;
  }
  const std::vector<std::string>& All() const { return m_Words; }

 private:
  std::vector<std::string> m_Words;
  int32_t m_Number;
};

void CheckName(const tLine& l, const std::string& Name, size_t Max, const char* pWhat) {
  if (Name.size() > Max) l.Fail(std::string(pWhat) + " longer than " + std::to_string(Max) + " characters");
}

// Returns Newest when version= is absent, and otherwise a value from Oldest to Last. Callers store
// the result before they look at options that need a certain version, so those checks also work
// for the default.
int32_t Version(const tLine& l, const std::map<std::string, std::string>& o, int32_t Newest, int32_t Oldest,
                int32_t Last) {
  auto It = o.find("version");
  if (It == o.end()) return Newest;
  const int32_t v = int32_t(l.Integer(It->second, 0, INT32_MAX));
  if (v < Oldest || v > Last)
    l.Fail(l.Verb() + " version " + It->second + " is not one of " + std::to_string(Oldest) + "-" +
           std::to_string(Last));
  return v;
}

const struct {
  const char* m_pName;
  int8_t m_Kind;
} kStreamNames[] = {{"pos", S_POS}, {"norm", S_NORM}, {"rgba", S_RGBA}, {"uv", S_UV}, {"bump", S_BUMP}, {"tan", S_TAN}};

// Keeps the order of the source, because that order is the layout of each vertex record. A stream
// may be named more than once.
std::vector<int8_t> Streams(const tLine& l, const std::string& s) {
  std::vector<int8_t> Out;
  for (const std::string& p : Split(s, ',')) {
    int8_t Kind = -1;
    for (const auto& n : kStreamNames)
      if (p == n.m_pName) Kind = n.m_Kind;
    if (Kind < 0) l.Fail("unknown stream '" + p + "'");
    Out.push_back(Kind);
  }
  if (Out.empty() || Out.size() > 15) l.Fail("a data chunk has 1 to 15 streams");
  return Out;
}

const struct {
  const char* m_pName;
  uint32_t m_Bit;
} kModelFlags[] = {{"NOTSHADOWED", 0x1},        {"NOTRENDERABLE", 0x2},    {"CANUSESELFASSHADOW", 0x4},
                   {"XRAYALPHA", 0x8},          {"MULTIPLEINSTANCE", 0x40}, {"BILLBOARD", 0x80},
                   {"COLLISION", 0x100},        {"STENCILED", 0x200},       {"STENCILED_NODRAW", 0x400},
                   {"CONSIDER_SOFTCLIP", 0x800}, {"RECEIVES_SHADOW", 0x1000}, {"CASTS_SHADOW", 0x2000},
                   {"COLORMODIFIER", 0x4000}};

// A leading digit means a plain number, otherwise names joined by '|'. NOTSHADOWED|BILLBOARD is
// 0x1 + 0x80, the same as flags=0x81. An empty value or an empty name between two bars is refused
// as an unknown flag.
uint32_t ModelFlags(const tLine& l, const std::string& s) {
  if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])))) return l.IntWord(s);
  uint32_t Flags = 0;
  for (const std::string& p : Split(s, '|')) {
    bool bFound = false;
    for (const auto& f : kModelFlags)
      if (p == f.m_pName) {
        Flags |= f.m_Bit;
        bFound = true;
      }
    if (!bFound) l.Fail("unknown model flag '" + p + "'");
  }
  return Flags;
}

// Takes a number or names, like ModelFlags. The bits are editable 1, keyframed 2 and delta 4;
// Morph tests bit 2 to choose between whole keys and differences, so the flags must be set before
// the first move or scale line.
int32_t DataFlags(const tLine& l, const std::string& s) {
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) return int32_t(l.IntWord(s));
  int32_t Flags = 0;
  for (const std::string& p : Split(s, '|')) {
    if (p == "editable")
      Flags |= 1;
    else if (p == "keyframed")
      Flags |= 2;
    else if (p == "delta")
      Flags |= 4;
    else
      l.Fail("unknown data flag '" + p + "'");
  }
  return Flags;
}

// The position in this list is the kind number that is stored, and it also indexes kInstanceWords.
// ReadInstance relies on colour and pickingcol being 4 and 5, so reordering the names means
// changing all three places.
const char* const kInstanceKinds[7] = {"position", "matrix", "uvoffset", "uvscale", "colour", "pickingcol", "vector"};
constexpr int32_t kInstanceWords[7] = {3, 16, 2, 2, 1, 1, 4};

// Row-major matrix from 16 words of a line.
tMatrix MatrixFrom(const tLine& l, const std::vector<std::string>& w, size_t From) {
  tMatrix m;
  // Reads without a length check: the caller must have made sure that 16 words follow From, as
  // ReadPose does by asking for 17 words in all.
  for (size_t i = 0; i < 16; ++i) m[i] = l.Float(w[From + i]);
  return m;
}

// Reads the source as a small state machine. m_Scope says which kind of block is open and m_Index
// which chunk of that kind, so a line such as "v" or "strip" goes to the block opened last.
// Handlers write straight into the tSource and stop at the first fault by throwing tFault; nothing
// is rolled back.
class tReader {
 public:
  // Holds a reference to rOut, which must outlive the reader; the directory is copied.
  tReader(const std::string& BaseDir, tSource& rOut) : m_BaseDir(BaseDir), m_rOut(rOut) {}
  void Read(const std::string& Text);

 private:
  // Statements that take no lines of their own, such as bounds and info, put the scope back to
  // MODEL instead of having a value here.
  enum tScope { NONE, SKELETON, MODEL, DATA, WEIGHTS, MESH, LOD, RTREE };
  void Statement(const tLine& l);
  // One function per statement keyword; Statement picks by the line's verb.
  void ReadSet(const tLine& l);
  void ReadAstpack(const tLine& l);
  void ReadSkeleton(const tLine& l);
  void ReadBone(const tLine& l);
  void ReadModel(const tLine& l);
  void ReadPose(const tLine& l);
  void ReadInstances(const tLine& l);
  void ReadInstance(const tLine& l);
  void ReadData(const tLine& l);
  void ReadWeights(const tLine& l);
  void ReadWeight(const tLine& l);
  void ReadLOD(const tLine& l);
  void ReadGroup(const tLine& l);
  void ReadBounds(const tLine& l);
  void ReadInfo(const tLine& l);
  void ReadRTree(const tLine& l);
  void ReadRecord(const tLine& l);
  void Astpack(const std::string& Text, int32_t Line, const std::string& File);
  // Gives the last model, provided a model is still open. A skeleton statement closes it, so model
  // statements after a skeleton fail until the next model line even though earlier models exist.
  // The reference must not be kept beyond the statement, as adding a model may move the others.
  tModel& Model(const tLine& l) {
    if (m_rOut.m_Models.empty() || m_Scope == NONE || m_Scope == SKELETON) l.Fail(l.Verb() + " outside a model");
    return m_rOut.m_Models.back();
  }
  // Finds the open chunk of a kind. m_Index only has meaning for the list that belongs to m_Scope,
  // so the scope is compared first, and code that sets one of the two must set the other.
  template <class T>
  T& Chunk(const tLine& l, tScope Scope, std::vector<T>& rList, const char* pBlock) {
    if (m_Scope != Scope || rList.empty()) l.Fail(l.Verb() + " outside " + pBlock);
    return rList[m_Index];
  }
  // Adds a chunk of a kind to the current model after checking its id.
  template <class T>
  T& AddChunk(const tLine& l, tModel& rModel, std::vector<T>& rList, tChunkKind Kind, int32_t ID, tScope Scope) {
    // Ids need to differ only within one kind and one model. A data chunk and a mesh chunk may
    // share an id, and Shape depends on that.
    for (const T& c : rList)
      if (c.m_ID == ID) l.Fail("a second " + l.Verb() + " " + std::to_string(ID) + " in model " + rModel.m_Name);
    // Growing the list may move its elements, so references to other chunks of the same kind are
    // stale after this call. Chunks of other kinds live in their own lists and stay where they
    // are.
    rList.emplace_back();
    rList.back().m_ID = ID;
    rList.back().m_Line = l.Number();
    // m_Order keeps the source order across all the kinds. It records an index rather than a
    // pointer, so it stays right when the list grows.
    rModel.m_Order.emplace_back(Kind, rList.size() - 1);
    m_Scope = Scope;
    m_Index = rList.size() - 1;
    return rList.back();
  }
  void Vertex(const tLine& l);
  void Morph(const tLine& l);
  void Band(const tLine& l);
  void Mesh(const tLine& l);
  void Primitive(const tLine& l);
  void Shape(const tLine& l);

  std::string m_BaseDir;
  tSource& m_rOut;
  tScope m_Scope = NONE;
  size_t m_Index = 0;
  // Either flag being set makes ReadSet refuse the line. The byte order has to be settled before
  // other statements because Astpack builds its records with it at once.
  bool m_bSetSeen = false, m_bWritten = false;
};

void tReader::Read(const std::string& Text) {
  std::istringstream In(Text);
  std::string Raw;
  int32_t Number = 0;
  while (std::getline(In, Raw)) {
    ++Number;
    std::vector<std::string> w = Words(Raw, Number);
    if (w.empty()) continue;
    // Only the bare word opens a block; with a file name the line goes on to ReadAstpack. The
    // block is handled here because it consumes further lines, which a statement handler cannot
    // reach.
    if (w[0] == "astpack" && w.size() == 1) {
      // The lines up to "end" as they stand.
      const int32_t Start = Number;
      std::string Block;
      bool bEnded = false;
      while (std::getline(In, Raw)) {
        ++Number;
        // The words are needed only to recognise "end", also when a comment follows it. An
        // unclosed quote within the block is already a fault at this point, with its own line
        // number.
        const std::vector<std::string> e = Words(Raw, Number);
        if (e.size() == 1 && e[0] == "end") {
          bEnded = true;
          break;
        }
        // The raw line is kept, blank lines and comments included, so that line numbers inside the
        // block still match the source when Astpack reports a fault.
        Block += Raw + "\n";
      }
      if (!bEnded) throw tFault{Start, "astpack block without end"};
      Astpack(Block, Start, std::string());
      continue;
    }
    Statement(tLine(std::move(w), Number));
  }
}

// Copies the records of a description in the lister's form.  A fault of a
// block names its own line of the source, one of a file the file's line.
void tReader::Astpack(const std::string& Text, int32_t Line, const std::string& File) {
  // Needed here because a block comes straight from Read and does not pass through Statement,
  // which sets this flag for the other lines.
  m_bWritten = true;
  const std::string Set = std::string("set ") + (m_rOut.m_bLittle ? "SAFQ" : "QFAS") + " version=1\n";
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AstPack_Build(Set + Text, Bytes, Error, m_BaseDir)) {
    // astpack counts the set line as line 1.
    int32_t Bad = 0;
    const size_t Colon = Error.find(':');
    if (std::sscanf(Error.c_str(), "line %d", &Bad) == 1 && Bad > 1 && Colon != std::string::npos) {
      if (File.empty()) throw tFault{Line + Bad - 1, "astpack" + Error.substr(Colon)};
      throw tFault{Line, File + ":" + std::to_string(Bad - 1) + Error.substr(Colon)};
    }
    throw tFault{Line, "astpack: " + Error};
  }
  // Building and then listing turns whatever form the text had into the lister's form, so the
  // collected records look the same however they were written.
  const std::string Listed = AstPack_List(Bytes);
  const size_t First = Listed.find('\n');
  // The listing must open with the very set line put in front, and hold neither a raw part nor a
  // second set line. If there is no line break at all, First + 1 wraps to 0, the comparison sees
  // an empty string and the text is refused as well.
  if (Listed.compare(0, First + 1, Set) != 0 || Listed.find("\nraw\n") != std::string::npos ||
      Listed.find("\nset ") != std::string::npos)
    throw tFault{Line, "the astpack records are not whole records of one set"};
  // Drops the set line and appends, so several astpack statements add up in source order.
  m_rOut.m_AstpackRecords += Listed.substr(First + 1);
}

void tReader::Statement(const tLine& l) {
  using tHandler = void (tReader::*)(const tLine&);
  // Several verbs share a handler, which looks at the verb again to tell them apart: Morph serves
  // morph, move, scale and delta, and Primitive serves use, strip and tris. A new statement needs
  // an entry here besides its function.
  struct tKeyword {
    const char* m_pVerb;
    tHandler m_Handler;
  };
  static const tKeyword kKeywords[] = {
    {"set", &tReader::ReadSet}, {"astpack", &tReader::ReadAstpack}, {"skeleton", &tReader::ReadSkeleton},
    {"bone", &tReader::ReadBone}, {"model", &tReader::ReadModel}, {"pose", &tReader::ReadPose},
    {"instances", &tReader::ReadInstances}, {"instance", &tReader::ReadInstance}, {"data", &tReader::ReadData},
    {"v", &tReader::Vertex}, {"morph", &tReader::Morph}, {"move", &tReader::Morph}, {"scale", &tReader::Morph},
    {"delta", &tReader::Morph}, {"weights", &tReader::ReadWeights}, {"band", &tReader::Band},
    {"w", &tReader::ReadWeight}, {"mesh", &tReader::Mesh}, {"use", &tReader::Primitive},
    {"strip", &tReader::Primitive}, {"tris", &tReader::Primitive}, {"lod", &tReader::ReadLOD},
    {"group", &tReader::ReadGroup}, {"bounds", &tReader::ReadBounds}, {"info", &tReader::ReadInfo},
    {"rtree", &tReader::ReadRTree}, {"record", &tReader::ReadRecord}, {"box", &tReader::Shape},
    {"sphere", &tReader::Shape}, {"cone", &tReader::Shape}, {"tube", &tReader::Shape}, {"grid", &tReader::Shape},
  };
  const std::string& v = l.Verb();
  // Every statement but the byte order writes something: the set comes first.
  if (v != "set") m_bWritten = true;
  for (const tKeyword& k : kKeywords)
    if (v == k.m_pVerb) return (this->*k.m_Handler)(l);
  l.Fail("unknown statement '" + v + "'");
}

void tReader::ReadSet(const tLine& l) {
  if (m_bSetSeen || m_bWritten) l.Fail("set must come first, once");
  const std::string& Magic = l.Word(1, "QFAS or SAFQ");
  if (Magic != "QFAS" && Magic != "SAFQ") l.Fail("set needs QFAS or SAFQ");
  if (l.Size() > 2) l.Fail("set takes nothing after its byte order");
  m_rOut.m_bLittle = Magic == "SAFQ";
  m_bSetSeen = true;
}

void tReader::ReadAstpack(const tLine& l) {
  if (l.Size() != 2) l.Fail("astpack takes one file name, or none for a block up to end");
  // The name is taken relative to the base directory. Binary mode passes the bytes on unchanged.
  std::ifstream In(m_BaseDir + "/" + l.All()[1], std::ios::binary);
  if (!In) l.Fail("cannot read " + l.All()[1]);
  std::stringstream Text;
  Text << In.rdbuf();
  Astpack(Text.str(), l.Number(), l.All()[1]);
}

void tReader::ReadSkeleton(const tLine& l) {
  tSkeleton s;
  s.m_Name = l.Word(1, "a name");
  CheckName(l, s.m_Name, kMaxName, "a skeleton name");
  s.m_Version = Version(l, l.Options(2, {"version"}), 1, 0, 1);
  s.m_Line = l.Number();
  // Names must be unique because pose= looks a skeleton up by its name.
  for (const tSkeleton& o : m_rOut.m_Skeletons)
    if (o.m_Name == s.m_Name) l.Fail("a second skeleton " + s.m_Name);
  m_rOut.m_Skeletons.push_back(s);
  m_Scope = SKELETON;
}

void tReader::ReadBone(const tLine& l) {
  if (m_Scope != SKELETON) l.Fail("bone outside a skeleton");
  tSkeleton& s = m_rOut.m_Skeletons.back();
  tBone b;
  b.m_Name = l.Word(1, "a name, a parent and a length");
  CheckName(l, b.m_Name, kMaxName, "a bone name");
  const std::string& Parent = l.Word(2, "a name, a parent and a length");
  if (Parent != "-") {
    // -1 marks "not found" during the search. Only bones already read are searched, so a parent's
    // index is lower than its child's, and a bone cannot be its own parent. If two earlier bones
    // share the name, the later one is taken.
    b.m_Parent = -1;
    for (size_t i = 0; i < s.m_Bones.size(); ++i)
      if (s.m_Bones[i].m_Name == Parent) b.m_Parent = int32_t(i);
    if (b.m_Parent < 0) l.Fail("no earlier bone '" + Parent + "'");
  }
  b.m_Length = l.Float(l.Word(3, "a name, a parent and a length"));
  const auto o = l.Options(4, {"at", "matrix"});
  if (o.count("at") && o.count("matrix")) l.Fail("a bone takes at= or matrix=, not both");
  if (o.count("at")) {
    // Only the translation is written. at=1,2,3 sets the last column of the first three rows to 1,
    // 2 and 3 and leaves the other elements at their defaults.
    const std::vector<float> At = l.Floats(o.at("at"), 3, "at=");
    b.m_Matrix[3] = At[0];
    b.m_Matrix[7] = At[1];
    b.m_Matrix[11] = At[2];
  }
  if (o.count("matrix")) {
    const std::vector<float> m = l.Floats(o.at("matrix"), 16, "matrix=");
    std::copy(m.begin(), m.end(), b.m_Matrix.begin());
  }
  s.m_Bones.push_back(b);
}

void tReader::ReadModel(const tLine& l) {
  tModel m;
  m.m_Name = l.Word(1, "a name");
  CheckName(l, m.m_Name, kMaxName, "a model name");
  for (const tModel& o : m_rOut.m_Models)
    if (o.m_Name == m.m_Name) l.Fail("a second model " + m.m_Name);
  const auto o = l.Options(2, {"version", "flags", "shadowflags", "shadow", "permit", "groups", "pose"});
  m.m_Version = Version(l, o, 7, 0, 7);
  m.m_Line = l.Number();
  // Each group of options needs a minimum header version, and giving one with an older version is
  // a fault rather than being ignored: shadow from 2, flags from 3, permit and groups from 4, the
  // rest pose from 6.
  if (o.count("flags") || o.count("shadowflags")) {
    if (m.m_Version < 3) l.Fail("flags need header version 3 or later");
    if (o.count("flags")) m.m_Flags = ModelFlags(l, o.at("flags"));
    if (o.count("shadowflags")) m.m_ShadowFlags = l.IntWord(o.at("shadowflags"));
  }
  if (o.count("shadow")) {
    if (m.m_Version < 2) l.Fail("a shadow needs header version 2 or later");
    // Only the length of the name is checked here, not whether such a model exists, so it may name
    // a model further down in the source.
    m.m_Shadow = o.at("shadow");
    CheckName(l, m.m_Shadow, kMaxLongName, "a shadow name");
  }
  if (o.count("permit") || o.count("groups")) {
    if (m.m_Version < 4) l.Fail("permit and groups need header version 4 or later");
    if (o.count("permit")) m.m_Permit = int32_t(l.IntWord(o.at("permit")));
    if (o.count("groups")) m.m_Groups = l.IntWord(o.at("groups"));
  }
  if (o.count("pose")) {
    if (m.m_Version < 6) l.Fail("a rest pose needs header version 6 or later");
    const tSkeleton* pSkel = nullptr;
    for (const tSkeleton& s : m_rOut.m_Skeletons)
      if (s.m_Name == o.at("pose")) pSkel = &s;
    if (!pSkel) l.Fail("no earlier skeleton '" + o.at("pose") + "'");
    for (const tBone& b : pSkel->m_Bones) m.m_Pose.push_back(b.m_Matrix);
  }
  m_rOut.m_Models.push_back(m);
  m_Scope = MODEL;
}

void tReader::ReadPose(const tLine& l) {
  tModel& m = Model(l);
  if (m.m_Version < 6) l.Fail("a rest pose needs header version 6 or later");
  if (l.Size() != 17) l.Fail("pose needs 16 values");
  m.m_Pose.push_back(MatrixFrom(l, l.All(), 1));
}

void tReader::ReadInstances(const tLine& l) {
  tModel& m = Model(l);
  if (m.m_Version < 7) l.Fail("instances need header version 7");
  // The line number doubles as the "already given" mark. Lines count from 1, so it is never 0 once
  // set, whereas the count itself may rightly be 0.
  if (m.m_InstanceLine) l.Fail("a second instances");
  m.m_InstanceLine = l.Number();
  m.m_Instances = int32_t(l.Integer(l.Word(1, "a count and stream kinds"), 0, 32767));
  // With a count of 0 no kinds are read, and the length check at the end refuses a list that is
  // given all the same.
  if (m.m_Instances > 0) {
    for (const std::string& k : Split(l.Word(2, "a count and stream kinds"), ',')) {
      int8_t Kind = -1;
      for (int8_t i = 0; i < 7; ++i)
        if (k == kInstanceKinds[i]) Kind = i;
      if (Kind < 0) l.Fail("unknown instance stream '" + k + "'");
      m.m_InstanceKinds.push_back(Kind);
    }
    if (m.m_InstanceKinds.size() > 63) l.Fail("at most 63 instance streams");
  }
  if (l.Size() > (m.m_Instances > 0 ? 3u : 2u)) l.Fail("instances takes a count and a list of kinds");
}

void tReader::ReadInstance(const tLine& l) {
  tModel& m = Model(l);
  if (!m.m_InstanceLine || m.m_Instances == 0) l.Fail("instance before instances");
  if (int32_t(m.m_InstanceRows.size()) >= m.m_Instances)
    l.Fail("more instance lines than the " + std::to_string(m.m_Instances) + " instances");
  // For the kinds position,colour a line needs 3 + 1 = 4 values, so five words with the verb. The
  // exact check lets the loop below index the words freely.
  size_t Words = 0;
  for (int8_t k : m.m_InstanceKinds) Words += size_t(kInstanceWords[k]);
  if (l.Size() != Words + 1) l.Fail("an instance needs " + std::to_string(Words) + " values");
  std::vector<uint32_t> Row;
  size_t At = 1;
  for (int8_t k : m.m_InstanceKinds) {
    for (int32_t i = 0; i < kInstanceWords[k]; ++i, ++At) {
      const std::string& w = l.All()[At];
      // Kinds 4 and 5, the two colours, are stored as integer words and the other kinds as float
      // bits.
      Row.push_back(k == 4 || k == 5 ? l.IntWord(w) : l.FloatWord(w));
    }
  }
  m.m_InstanceRows.push_back(Row);
}

void tReader::ReadData(const tLine& l) {
  tModel& m = Model(l);
  // Ids start at 1, which leaves 0 free: a mesh reference to data 0 is one without a data chunk.
  const int32_t ID = int32_t(l.Integer(l.Word(1, "an id"), 1, INT32_MAX));
  const auto o = l.Options(2, {"streams", "flags", "weights", "version"});
  tData& d = AddChunk(l, m, m.m_Data, C_DATA, ID, DATA);
  if (!o.count("streams")) l.Fail("data needs streams=");
  d.m_Streams = Streams(l, o.at("streams"));
  d.m_Version = Version(l, o, 1, 0, 1);
  if (o.count("flags")) d.m_Flags = DataFlags(l, o.at("flags"));
  if (o.count("weights")) d.m_Weights = int32_t(l.Integer(o.at("weights"), 0, INT32_MAX));
}

void tReader::ReadWeights(const tLine& l) {
  tModel& m = Model(l);
  const int32_t ID = int32_t(l.Integer(l.Word(1, "an id"), 1, INT32_MAX));
  const auto o = l.Options(2, {"version", "root"});
  tWeights& w = AddChunk(l, m, m.m_Weights, C_WEIGHTS, ID, WEIGHTS);
  w.m_Version = Version(l, o, 2, 1, 2);
  if (o.count("root")) {
    if (w.m_Version < 2) l.Fail("a root offset needs weights version 2");
    w.m_Root = int32_t(l.Integer(o.at("root"), INT32_MIN, INT32_MAX));
  }
}

void tReader::ReadWeight(const tLine& l) {
  tWeights& w = Chunk(l, WEIGHTS, Model(l).m_Weights, "weights");
  // Bands have already filled an entry for each vertex, so a w line would append one too many.
  // Without bands, the first w line belongs to vertex 0, the second to vertex 1 and so on; a line
  // with no pairs gives a vertex without bones.
  if (w.m_Bands) l.Fail("a weights chunk takes w lines or band lines, not both");
  std::vector<std::pair<int32_t, float>> Vert;
  for (size_t i = 1; i < l.Size(); ++i) {
    const std::vector<std::string> Pair = Split(l.All()[i], ':');
    if (Pair.size() != 2) l.Fail("a weight is BONE:WEIGHT");
    Vert.emplace_back(int32_t(l.Integer(Pair[0], INT32_MIN, INT32_MAX)), l.Float(Pair[1]));
  }
  if (Vert.size() > 32) l.Fail("a vertex has at most 32 bones");
  w.m_Verts.push_back(Vert);
}

void tReader::ReadLOD(const tLine& l) {
  tModel& m = Model(l);
  const int32_t ID = int32_t(l.Integer(l.Word(1, "an id"), 1, 32767));
  const auto o = l.Options(2, {"distance", "meshes", "skeleton", "groups", "version"});
  tLOD& d = AddChunk(l, m, m.m_LODs, C_LOD, ID, LOD);
  d.m_Version = Version(l, o, 2, 2, INT32_MAX);
  if (o.count("distance")) d.m_Distance = l.Float(o.at("distance"));
  if (o.count("meshes")) d.m_Meshes = l.Integers(o.at("meshes"), 1, UINT32_MAX);
  if (o.count("skeleton")) d.m_Skeleton = o.at("skeleton");
  CheckName(l, d.m_Skeleton, kMaxName, "a skeleton name");
  if (o.count("groups")) d.m_Groups = int32_t(l.Integer(o.at("groups"), 0, 4096));
}

void tReader::ReadGroup(const tLine& l) {
  tLOD& d = Chunk(l, LOD, Model(l).m_LODs, "a lod");
  std::vector<int32_t> r;
  r.push_back(int32_t(l.Integer(l.Word(1, "a data chunk id"), 0, UINT32_MAX)));
  for (size_t i = 2; i < l.Size(); ++i) r.push_back(int32_t(l.Integer(l.All()[i], INT32_MIN, INT32_MAX)));
  // A record is the data chunk's id followed by the lod's number of range values. With groups=2,
  // "group 5 0 10" is complete: three numbers for 2 + 1.
  if (int32_t(r.size()) != d.m_Groups + 1)
    l.Fail("a group record of this lod has " + std::to_string(d.m_Groups) + " range values");
  d.m_Records.push_back(r);
}

void tReader::ReadBounds(const tLine& l) {
  tModel& m = Model(l);
  if (!m.m_Bounds.empty()) l.Fail("a second bounds in model " + m.m_Name);
  const auto o = l.Options(1, {"version", "box", "min", "max", "centre", "radius", "groupmin", "groupmax",
                               "groupcentre", "groupradius"});
  // A model has one bounds chunk at most, so its id is fixed at 1. AddChunk leaves the scope at
  // NONE, and the next line must put it back to MODEL, or Model would refuse the statements that
  // follow as outside a model.
  tBounds& b = AddChunk(l, m, m.m_Bounds, C_BOUNDS, 1, NONE);
  m_Scope = MODEL;
  b.m_Version = Version(l, o, 3, 0, 3);
  if (o.count("box")) {
    if (b.m_Version < 2) l.Fail("box culling needs bounds version 2 or later");
    b.m_Flags = 1;
  }
  // Each count is 0 or 1, so the sums tell how many of the four options are there. All or none are
  // accepted, since a part of them would leave Fill without a value.
  const int32_t Main = int32_t(o.count("min") + o.count("max") + o.count("centre") + o.count("radius"));
  const int32_t Group = int32_t(o.count("groupmin") + o.count("groupmax") + o.count("groupcentre") +
                                o.count("groupradius"));
  if (Main != 0 && Main != 4) l.Fail("given bounds need min=, max=, centre= and radius=");
  if (Group != 0 && Group != 4) l.Fail("given group bounds need groupmin=, groupmax=, groupcentre= and groupradius=");
  if (Group && b.m_Version < 3) l.Fail("group bounds need bounds version 3");
  // Fixes the layout of the ten floats: minimum in 0 to 2, maximum in 3 to 5, centre in 6 to 8,
  // radius in 9. It may only be called once all four options are known to be present.
  auto Fill = [&](std::array<float, 10>& a, const char* pMin, const char* pMax, const char* pCentre,
                  const char* pRadius) {
    const std::vector<float> Min = l.Floats(o.at(pMin), 3, pMin), Max = l.Floats(o.at(pMax), 3, pMax),
                             C = l.Floats(o.at(pCentre), 3, pCentre);
    a = {Min[0], Min[1], Min[2], Max[0], Max[1], Max[2], C[0], C[1], C[2], l.Float(o.at(pRadius))};
  };
  if (Main) {
    Fill(b.m_Main, "min", "max", "centre", "radius");
    // Tells given values apart from an array that still holds its defaults.
    b.m_bGiven = true;
  }
  if (Group) {
    Fill(b.m_Group, "groupmin", "groupmax", "groupcentre", "groupradius");
    b.m_bGroupGiven = true;
  }
}

void tReader::ReadInfo(const tLine& l) {
  tModel& m = Model(l);
  if (!m.m_Infos.empty()) l.Fail("a second info in model " + m.m_Name);
  // The position of a key is the index of its text in m_Texts, so the order here decides where
  // each text goes.
  static const char* const kKeys[6] = {"date", "time", "user", "exporter", "exporterversion", "comment"};
  const auto o = l.Options(1, {"version", "date", "time", "user", "exporter", "exporterversion", "comment"});
  tInfo& n = AddChunk(l, m, m.m_Infos, C_INFO, 1, NONE);
  m_Scope = MODEL;
  n.m_Version = Version(l, o, 1, 0, 1);
  for (size_t i = 0; i < 6; ++i) {
    if (o.count(kKeys[i])) n.m_Texts[i] = o.at(kKeys[i]);
    CheckName(l, n.m_Texts[i], kMaxName, "an info text");
  }
}

void tReader::ReadRTree(const tLine& l) {
  tModel& m = Model(l);
  if (!m.m_RTrees.empty()) l.Fail("a second rtree in model " + m.m_Name);
  const auto o = l.Options(1, {"version", "flags", "root"});
  tRTree& r = AddChunk(l, m, m.m_RTrees, C_RTREE, 1, RTREE);
  r.m_Version = Version(l, o, 1, 0, 1);
  if (o.count("flags")) r.m_Flags = l.IntWord(o.at("flags"));
  // Stops one short of 0xFFFF, the value that means "none" for a child or sibling.
  if (o.count("root")) r.m_Root = uint32_t(l.Integer(o.at("root"), 0, 0xFFFE));
}

void tReader::ReadRecord(const tLine& l) {
  tRTree& r = Chunk(l, RTREE, Model(l).m_RTrees, "an rtree");
  // The values follow the order minimum, index, maximum, sibling, child: words 1 to 3, 4, 5 to 7,
  // 8 and 9 after the verb. The first record sets m_bGiven, which marks the tree as given.
  if (l.Size() != 10) l.Fail("record needs 9 values");
  tRTreeRecord Rec;
  for (int i = 0; i < 3; ++i) Rec.m_Min[i] = l.Float(l.All()[size_t(1 + i)]);
  Rec.m_Index = uint32_t(l.Integer(l.All()[4], 0, UINT32_MAX));
  for (int i = 0; i < 3; ++i) Rec.m_Max[i] = l.Float(l.All()[size_t(5 + i)]);
  Rec.m_Sibling = uint16_t(l.Integer(l.All()[8], 0, 0xFFFF));
  Rec.m_Child = uint16_t(l.Integer(l.All()[9], 0, 0xFFFF));
  r.m_Records.push_back(Rec);
  r.m_bGiven = true;
}

void tReader::Vertex(const tLine& l) {
  tData& d = Chunk(l, DATA, Model(l).m_Data, "a data chunk");
  // Morph resolves verts=all and checks vertex numbers against the rows present at that moment. A
  // vertex added later would be missing from such a group.
  if (!d.m_Groups.empty()) l.Fail("vertices come before the morph groups");
  const int32_t Words = d.RecordWords();
  if (int32_t(l.Size()) != Words + 1) l.Fail("a vertex of this data chunk needs " + std::to_string(Words) + " values");
  std::vector<uint32_t> Row;
  size_t At = 1;
  for (int8_t s : d.m_Streams)
    for (int32_t i = 0; i < kStreamWords[s]; ++i, ++At)
      Row.push_back(s == S_RGBA ? l.IntWord(l.All()[At]) : l.FloatWord(l.All()[At]));
  d.m_Rows.push_back(Row);
}

void tReader::Morph(const tLine& l) {
  tData& d = Chunk(l, DATA, Model(l).m_Data, "a data chunk");
  if (l.Verb() == "morph") {
    tGroup g;
    // Target 0 is put in front of the listed ids, so "morph 5,6" makes three targets, and the
    // limit of 32 leaves room for 31 listed ones.
    g.m_Targets.push_back(0);
    for (int32_t t : l.Integers(l.Word(1, "its target ids"), INT32_MIN, INT32_MAX)) g.m_Targets.push_back(t);
    if (g.m_Targets.size() > 32) l.Fail("a group has at most 32 targets, the base included");
    const auto o = l.Options(2, {"verts", "drawn"});
    if (!o.count("verts")) l.Fail("morph needs verts=");
    g.m_bDrawn = o.count("drawn") != 0;
    if (o.at("verts") == "all") {
      for (size_t v = 0; v < d.m_Rows.size(); ++v) g.m_Verts.push_back(int32_t(v));
    } else {
      // The upper limit is the last vertex read so far. With no vertices it is -1, below the
      // minimum of 0, so no number is accepted.
      g.m_Verts = l.Integers(o.at("verts"), 0, int64_t(d.m_Rows.size()) - 1);
    }
    if (g.m_Verts.empty()) l.Fail("a group needs vertices");
    g.m_Line = l.Number();
    d.m_Groups.push_back(g);
    return;
  }
  if (d.m_Groups.empty()) l.Fail(l.Verb() + " before morph");
  tGroup& g = d.m_Groups.back();
  // The base needs no records of its own, so it is left out of the count: "morph 5,6" takes two
  // moves, or two sets of deltas.
  const size_t Targets = g.m_Targets.size() - 1;
  const int32_t Words = d.RecordWords();
  if (l.Verb() == "move" || l.Verb() == "scale") {
    // Deltas without a counted move can only have come from delta lines. Mixing the two would blur
    // which target a record belongs to, as that follows from its position alone.
    if (g.m_Moves == 0 && !g.m_Deltas.empty()) l.Fail("a group takes move or scale lines, or delta lines, not both");
    if (size_t(g.m_Moves) >= Targets) l.Fail("more moves than the group's targets");
    const int32_t Pos = d.PositionWord();
    if (Pos < 0) l.Fail(l.Verb() + " needs a position stream");
    if (l.Size() < 4) l.Fail(l.Verb() + " needs X Y Z");
    const auto o = l.Options(4, {"at", "colour"});
    float Vec[3], At[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) Vec[i] = l.Float(l.All()[size_t(1 + i)]);
    if (o.count("at")) {
      if (l.Verb() != "scale") l.Fail("at= belongs to scale");
      const std::vector<float> a = l.Floats(o.at("at"), 3, "at=");
      for (int i = 0; i < 3; ++i) At[i] = a[size_t(i)];
    }
    // The normals are divided by these factors further down, so a zero in any of the three axes
    // cannot be used.
    if (l.Verb() == "scale")
      for (float f : Vec)
        if (f == 0.0f) l.Fail("a scale of 0 leaves no normal");
    // A key-framed chunk stores each key's whole record; a delta chunk the
    // difference from the base.
    const bool bKey = (d.m_Flags & 2) != 0;
    const int32_t Norm = d.StreamWord(S_NORM), Colour = d.StreamWord(S_RGBA);
    if (o.count("colour") && (!bKey || Colour < 0)) l.Fail("colour= needs a key-framed data chunk with an rgba stream");
    // F and W turn a stored word into the float with the same bits and back, without converting
    // the value.
    auto F = [](uint32_t w) {
      float f;
      std::memcpy(&f, &w, 4);
      return f;
    };
    auto W = [](float f) {
      uint32_t w;
      std::memcpy(&w, &f, 4);
      return w;
    };
    for (int32_t v : g.m_Verts) {
      const std::vector<uint32_t>& Base = d.m_Rows[size_t(v)];
      // A key begins as a copy of the base vertex, so streams that are not touched keep their
      // values. A difference begins as zero words, which read as 0.0 in the float streams.
      std::vector<uint32_t> Record = bKey ? Base : std::vector<uint32_t>(size_t(Words), 0);
      float p[3], Delta[3];
      for (int i = 0; i < 3; ++i) p[i] = F(Base[size_t(Pos + i)]);
      // A move has the same difference for each vertex. A scale by s about A adds (p - A) × (s -
      // 1): with p = 3, A = 1 and s = 2 that is 2, giving 5, which is twice as far from 1 as
      // before.
      for (int i = 0; i < 3; ++i) Delta[i] = l.Verb() == "move" ? Vec[i] : (p[i] - At[i]) * (Vec[i] - 1.0f);
      for (int i = 0; i < 3; ++i) Record[size_t(Pos + i)] = W(bKey ? p[i] + Delta[i] : Delta[i]);
      // A move does not turn a surface, so the normal stays as the record began: the base's in a
      // key, zero in a difference.
      if (Norm >= 0 && l.Verb() == "scale") {
        // A surface scaled by s turns its normals by 1/s, then normalised.
        float n[3], Len = 0.0f;
        for (int i = 0; i < 3; ++i) {
          // With scale 2 1 1 the normal (0.6, 0.8, 0) becomes (0.3, 0.8, 0), of length about
          // 0.854, and after normalising about (0.351, 0.936, 0).
          n[i] = F(Base[size_t(Norm + i)]) / Vec[i];
          Len += n[i] * n[i];
        }
        // A zero normal in the base stays zero instead of being divided by its length.
        Len = Len > 0.0f ? 1.0f / std::sqrt(Len) : 0.0f;
        for (int i = 0; i < 3; ++i) {
          const float Turned = n[i] * Len;
          Record[size_t(Norm + i)] = W(bKey ? Turned : Turned - F(Base[size_t(Norm + i)]));
        }
      }
      if (o.count("colour")) Record[size_t(Colour)] = l.IntWord(o.at("colour"));
      // One record for each vertex of the group, all for the current target. This is the order
      // delta lines use too, target by target and then vertex by vertex.
      g.m_Deltas.push_back(Record);
    }
    ++g.m_Moves;
    return;
  }
  if (g.m_Moves) l.Fail("a group takes move or delta lines, not both");
  // A group of two targets besides the base and four vertices takes 2 × 4 = 8 delta lines at most.
  if (g.m_Deltas.size() >= Targets * g.m_Verts.size()) l.Fail("more delta records than targets times vertices");
  if (int32_t(l.Size()) != Words + 1) l.Fail("a delta of this data chunk needs " + std::to_string(Words) + " values");
  std::vector<uint32_t> Record;
  size_t At = 1;
  for (int8_t s : d.m_Streams)
    for (int32_t i = 0; i < kStreamWords[s]; ++i, ++At)
      Record.push_back(s == S_RGBA ? l.IntWord(l.All()[At]) : l.FloatWord(l.All()[At]));
  g.m_Deltas.push_back(Record);
}

void tReader::Band(const tLine& l) {
  tModel& m = Model(l);
  tWeights& w = Chunk(l, WEIGHTS, m.m_Weights, "weights");
  const tData* pData = nullptr;
  // Only data chunks that come before the band line can be found. If several name these weights,
  // the last one is used.
  for (const tData& d : m.m_Data)
    if (d.m_Weights == w.m_ID) pData = &d;
  if (!pData) l.Fail("band needs an earlier data chunk naming weights " + std::to_string(w.m_ID));
  const int32_t Pos = pData->PositionWord();
  if (Pos < 0) l.Fail("band needs a position stream");
  if (l.Size() < 5) l.Fail("band needs AXIS FROM TO and BONE:WEIGHT");
  const std::string& Axis = l.All()[1];
  if (Axis != "x" && Axis != "y" && Axis != "z") l.Fail("a band's axis is x, y or z");
  const float From = l.Float(l.All()[2]), To = l.Float(l.All()[3]);
  std::vector<std::pair<int32_t, float>> Vert;
  for (size_t i = 4; i < l.Size(); ++i) {
    const std::vector<std::string> Pair = Split(l.All()[i], ':');
    if (Pair.size() != 2) l.Fail("a weight is BONE:WEIGHT");
    Vert.emplace_back(int32_t(l.Integer(Pair[0], INT32_MIN, INT32_MAX)), l.Float(Pair[1]));
  }
  if (Vert.size() > 32) l.Fail("a vertex has at most 32 bones");
  // The weights follow the data chunk's vertices; a vertex takes the first
  // band that holds it.
  if (!w.m_Bands) {
    if (!w.m_Verts.empty()) l.Fail("a weights chunk takes w lines or band lines, not both");
    // The first band makes one empty entry for each vertex. The data chunk was closed when the
    // weights statement moved the scope, so its number of vertices can no longer change.
    w.m_Verts.assign(pData->m_Rows.size(), {});
  }
  ++w.m_Bands;
  const int32_t Word = Pos + (Axis == "x" ? 0 : Axis == "y" ? 1 : 2);
  for (size_t v = 0; v < pData->m_Rows.size(); ++v) {
    float c;
    std::memcpy(&c, &pData->m_Rows[v][size_t(Word)], 4);
    // An empty entry means that no earlier band took the vertex; this works because a band line
    // must carry at least one weight. The upper end is excluded, so with bands 0 to 1 and 1 to 2 a
    // vertex at 1 belongs to the second only, and the topmost band must end above the highest
    // vertex.
    if (w.m_Verts[v].empty() && c >= From && c < To) w.m_Verts[v] = Vert;
  }
}

void tReader::Mesh(const tLine& l) {
  tModel& m = Model(l);
  const int32_t ID = int32_t(l.Integer(l.Word(1, "an id"), 1, INT32_MAX));
  const auto o = l.Options(2, {"material", "version", "biasz", "biassort", "wedge"});
  tMesh& Mesh = AddChunk(l, m, m.m_Meshes, C_MESH, ID, MESH);
  Mesh.m_Version = Version(l, o, 5, 0, 5);
  if (o.count("material")) Mesh.m_Material = o.at("material");
  CheckName(l, Mesh.m_Material, kMaxLongName, "a material name");
  if (o.count("biasz") || o.count("biassort")) {
    // A mesh without version= is version 5 and may carry biases; the check only stops meshes that
    // ask for a version below 3.
    if (Mesh.m_Version < 3) l.Fail("biases need mesh version 3 or later");
    if (o.count("biasz")) Mesh.m_BiasZ = int32_t(l.Integer(o.at("biasz"), INT32_MIN, INT32_MAX));
    if (o.count("biassort")) Mesh.m_BiasSort = l.Float(o.at("biassort"));
  }
  if (o.count("wedge")) Mesh.m_Wedge = int32_t(l.IntWord(o.at("wedge")));
}

void tReader::Primitive(const tLine& l) {
  tModel& m = Model(l);
  tMesh& Mesh = Chunk(l, MESH, m.m_Meshes, "a mesh");
  if (l.Verb() == "use") {
    if (!Mesh.m_Prims.empty()) l.Fail("data references come before the primitives");
    tDataRef r;
    r.m_Data = int32_t(l.Integer(l.Word(1, "a data chunk id"), 0, INT32_MAX));
    const auto o = l.Options(2, {"count", "index", "platform", "offset"});
    int32_t Count = 1;
    // Without count= the number comes from the chunk's streams: pos,norm,uv gives three equal
    // references. Data 0 has no chunk to look at and gives one. A chunk that comes later in the
    // source needs count=.
    if (o.count("count")) {
      Count = int32_t(l.Integer(o.at("count"), 1, 16));
    } else if (r.m_Data) {
      const tData* pData = nullptr;
      for (const tData& d : m.m_Data)
        if (d.m_ID == r.m_Data) pData = &d;
      if (!pData) l.Fail("no earlier data chunk " + std::to_string(r.m_Data) + " to count the streams of; give count=");
      Count = int32_t(pData->m_Streams.size());
    }
    if (o.count("index")) {
      r.m_IndexSize = int32_t(l.Integer(o.at("index"), 0, 4));
      if (r.m_IndexSize == 3) l.Fail("an index is 0, 1, 2 or 4 bytes");
    }
    if (o.count("platform")) r.m_Platform = int32_t(l.Integer(o.at("platform"), 0, 255));
    if (o.count("offset")) r.m_Offset = int32_t(l.Integer(o.at("offset"), -32768, 32767));
    if (Mesh.m_Refs.size() + size_t(Count) > 16) l.Fail("a mesh has at most 16 data references");
    for (int32_t i = 0; i < Count; ++i) Mesh.m_Refs.push_back(r);
    return;
  }
  tPrim p;
  p.m_Kind = l.Verb() == "strip" ? 0 : 1;
  p.m_Line = l.Number();
  size_t Refs = 0;
  // References to data 0 take no index, so they are left out of the number of indices a vertex
  // must give.
  for (const tDataRef& r : Mesh.m_Refs)
    if (r.m_Data) ++Refs;
  if (Refs == 0) l.Fail("a primitive needs data references (use) first");
  for (size_t i = 1; i < l.Size(); ++i) {
    const std::vector<std::string> Parts = Split(l.All()[i], '/');
    std::vector<uint32_t> Record;
    if (Parts.size() == 1) {
      // A single number is repeated for each reference: with three of them, 7 stands for 7/7/7,
      // while 7/2/5 gives each its own. Other numbers of parts are refused, so each record has
      // exactly Refs entries.
      Record.assign(Refs, uint32_t(l.Integer(Parts[0], 0, UINT32_MAX)));
    } else {
      if (Parts.size() != Refs) l.Fail("a vertex gives one index for each of the " + std::to_string(Refs) + " references");
      for (const std::string& Part : Parts) Record.push_back(uint32_t(l.Integer(Part, 0, UINT32_MAX)));
    }
    p.m_Verts.push_back(Record);
  }
  if (p.m_Verts.size() < 3) l.Fail("a primitive needs three vertices at least");
  if (p.m_Kind == 1 && p.m_Verts.size() % 3) l.Fail("a triangle list needs a multiple of three vertices");
  if (p.m_Verts.size() >= 65536) l.Fail("a primitive has fewer than 65,536 vertices");
  Mesh.m_Prims.push_back(p);
}

void tReader::Shape(const tLine& l) {
  tModel& m = Model(l);
  const int32_t ID = int32_t(l.Integer(l.Word(1, "an id"), 1, INT32_MAX));
  const auto o = l.Options(2, {"material", "size", "centre", "radius", "height", "rings", "segments", "cells",
                               "streams", "flags", "index", "platform", "version", "dataversion", "weights",
                               "frame"});
  tShapeOptions s;
  s.m_Kind = l.Verb();
  s.m_Streams = o.count("streams") ? Streams(l, o.at("streams")) : std::vector<int8_t>{S_POS, S_NORM, S_UV};
  for (int8_t k : s.m_Streams)
    if (k != S_POS && k != S_NORM && k != S_UV && k != S_RGBA) l.Fail("a shape makes pos, norm, rgba and uv streams only");
  if (s.m_Streams.empty() || s.m_Streams[0] != S_POS) l.Fail("a shape's first stream is pos");
  if (o.count("size")) {
    // A grid is flat and takes two sizes; the added 0 gives the list three entries, as for the
    // other shapes.
    s.m_Size = l.Floats(o.at("size"), s.m_Kind == "grid" ? 2 : 3, "size=");
    if (s.m_Kind == "grid") s.m_Size.push_back(0.0f);
  }
  if (o.count("centre")) s.m_Centre = l.Floats(o.at("centre"), 3, "centre=");
  if (o.count("frame")) {
    if (s.m_Kind != "sphere") l.Fail("frame= is a sphere's option");
    if (o.at("frame") == "globe")
      s.m_bGlobeFrame = true;
    else if (o.at("frame") != "default")
      l.Fail("frame= is default or globe");
  }
  if (o.count("radius")) s.m_Radius = l.Float(o.at("radius"));
  if (o.count("height")) s.m_Height = l.Float(o.at("height"));
  if (o.count("rings")) s.m_Rings = int32_t(l.Integer(o.at("rings"), 2, 128));
  if (o.count("segments")) s.m_Segments = int32_t(l.Integer(o.at("segments"), 3, 128));
  if (o.count("cells")) {
    const std::vector<int32_t> c = l.Integers(o.at("cells"), 1, 128);
    if (c.size() != 2) l.Fail("cells= needs two counts");
    s.m_Cells[0] = c[0];
    s.m_Cells[1] = c[1];
  }
  // d stays usable after the mesh is added below, because data and mesh chunks are kept in
  // separate lists.
  tData& d = AddChunk(l, m, m.m_Data, C_DATA, ID, DATA);
  d.m_Streams = s.m_Streams;
  // The data chunk takes its version from dataversion=, while version= goes to the mesh chunk
  // below.
  d.m_Version = int32_t(o.count("dataversion") ? l.Integer(o.at("dataversion"), 0, 1) : 1);
  if (o.count("flags")) d.m_Flags = DataFlags(l, o.at("flags"));
  if (o.count("weights")) d.m_Weights = int32_t(l.Integer(o.at("weights"), 0, INT32_MAX));
  // Saved now because adding the mesh chunk overwrites m_Index.
  const size_t DataIndex = m.m_Data.size() - 1;
  tMesh& Mesh = AddChunk(l, m, m.m_Meshes, C_MESH, ID, MESH);
  Mesh.m_Version = Version(l, o, 5, 0, 5);
  if (o.count("material")) Mesh.m_Material = o.at("material");
  CheckName(l, Mesh.m_Material, kMaxLongName, "a material name");
  tDataRef r;
  r.m_Data = ID;
  if (o.count("index")) {
    r.m_IndexSize = int32_t(l.Integer(o.at("index"), 1, 4));
    if (r.m_IndexSize == 3) l.Fail("an index is 1, 2 or 4 bytes");
  }
  if (o.count("platform")) r.m_Platform = int32_t(l.Integer(o.at("platform"), 0, 255));
  // One reference for each stream, all alike and all to the shape's own data chunk, just as a
  // "use" line without count= would make them.
  Mesh.m_Refs.assign(d.m_Streams.size(), r);
  tPrim p;
  p.m_Line = l.Number();
  std::vector<uint32_t> Strip;
  MakeShape(s, d.m_Rows, Strip);
  // These checks have to wait for MakeShape, which decides the number of vertices. One byte holds
  // 0 to 255, so 256 vertices still fit.
  if (r.m_IndexSize == 1 && d.m_Rows.size() > 256) l.Fail("the shape has more vertices than 1-byte indices reach");
  if (Strip.size() >= 65536) l.Fail("the shape's strip has 65,536 vertices or more");
  // The streams of a shape share their numbering, so each index is repeated once for each
  // reference.
  for (uint32_t v : Strip) p.m_Verts.push_back(std::vector<uint32_t>(d.m_Streams.size(), v));
  Mesh.m_Prims.push_back(p);
  // The data statements that follow (morph) belong to the shape's data.
  m_Scope = DATA;
  m_Index = DataIndex;
}

}  // namespace

// Adds to rOut and throws tFault with the line and the text on the first fault. What was read
// before the fault stays in rOut, so a caller that catches it should not use the contents.
void ReadSource(const std::string& Text, const std::string& BaseDir, tSource& rOut) {
  tReader Reader(BaseDir, rOut);
  Reader.Read(Text);
}

}  // namespace mdlpack
