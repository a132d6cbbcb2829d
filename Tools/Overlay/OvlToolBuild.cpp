/*
 * Turns the text source of an overlay into the bytes of an overlay file. tParser cuts a line into
 * words and picks a handler by the first word; the handlers fill one tOverlaySrc, and m_In
 * remembers whether a material or a node is open for the lines that follow. OvlTool_Build starts
 * writing after the whole text is read, so the frame count and version apply wherever they stand
 * in the source. tWriter then collects the sections in file order, with per-frame lists stretched
 * to the frame count. Parsing and writing both report errors through tParser::Fail.
 */
#include "OvlTool.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {
// Bytes a name takes in the file. tParser::Name accepts one byte less, so a stored name ends in a
// zero; its error text spells out 31 and has to change along with this.
constexpr int32_t NAME_SIZE = 32;

// A texture used by a material. m_Amounts holds one value a frame; left empty, it is written as
// 255 for every frame.
struct tTexInst {
  int32_t m_Index = -1;
  uint32_t m_Channel = 0, m_Blend = 0;
  std::vector<uint32_t> m_Amounts;
};
// m_Colours holds one 32-bit word a frame, and a material without any is written as 0xFFFFFFFF
// throughout.
struct tMaterialSrc {
  std::string m_Name;
  std::vector<uint32_t> m_Colours;
  std::vector<tTexInst> m_Textures;
};
struct tGroupSrc {
  int32_t m_ID = 0;
  uint32_t m_Flags = 0;
  float m_Slider[4] = {};
  int32_t m_Links[7] = {-1, -1, -1, -1, -1, -1, -1};
};
struct tVertSrc {
  int32_t X = 0, Y = 0, A = 0;
};
struct tFaceSrc {
  uint32_t a = 0, b = 0, c = 0;
};
struct tBlockSrc {
  std::vector<tVertSrc> m_Verts;  // vertices, or UVs (X, Y)
  std::vector<tFaceSrc> m_Faces;
};
// What a geometry node shows in one frame: a face data number and a list of mapping numbers. The
// defaults, -1 and an empty list, are also what a node without "frame" lines gets.
struct tFrameSrc {
  int32_t m_FaceData = -1;
  std::vector<int32_t> m_Maps;
};
struct tNodeSrc {
  std::string m_Name, m_Select, m_Goto, m_StringID;
  uint32_t m_Flags = 0, m_ActiveStart = 0, m_ActiveEnd = 0, m_SelectFrame = 0, m_Value = 0;
  int32_t m_Clip = -1;
  uint32_t m_NumMaterials = 0;
  uint64_t m_Materials = 0;
  int32_t m_Links[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<tVertSrc> m_Pos;
  std::vector<int32_t> m_Bounds;  // four a frame
  uint32_t m_Type = 2;            // 0 list, 1 string, 2 geometry
  uint32_t m_ListFlags = 0, m_Font = 0, m_StringFlags = 0;
  int32_t m_OffsetX = 0, m_OffsetY = 0, m_Highlight = -1;
  std::vector<tBlockSrc> m_FaceData, m_Mappings;
  // Points into this node's m_FaceData or m_Mappings, so it has to be set again whenever a block
  // is added, since growth may move the blocks. A copied node would still point at the block of
  // the node it came from.
  tBlockSrc* m_pBlock = nullptr;  // where v/uv/f lines go
  std::vector<tFrameSrc> m_Frames;
};
// The whole source in memory. The defaults stand when a source leaves out "version", "frames" or
// "fps": version 3010, one frame, 30 frames a second.
struct tOverlaySrc {
  int32_t m_Version = 3010;
  uint32_t m_Frames = 1;
  float m_Fps = 30.0f;
  std::vector<tMaterialSrc> m_Materials;
  std::vector<std::string> m_Textures;
  std::vector<tGroupSrc> m_Groups;
  std::vector<tNodeSrc> m_Nodes;
  std::vector<std::vector<uint32_t>> m_Draw;
  std::vector<std::vector<uint32_t>> m_DataRows;
  std::vector<std::pair<std::string, float>> m_Fonts;
};

class tParser {
 public:
  tParser(const std::string& File, std::string& rError) : m_File(File), m_rError(rError) {}
  // Returns false in every case, so checks can read "condition || Fail(...)". The first message
  // wins and later ones are dropped. m_Line stays at the last line read once Parse is done, so
  // errors raised while writing carry that number.
  bool Fail(const std::string& Text) {
    if (m_rError.empty()) m_rError = m_File + ":" + std::to_string(m_Line) + ": " + Text;
    return false;
  }
  bool Parse(const std::string& Source, tOverlaySrc& r);

 private:
  // Reads decimal or 0x-prefixed hexadecimal. Base 10 is passed explicitly, so "010" is ten and
  // not octal eight. The whole word has to be used up: "12x" leaves pEnd at the "x" and fails, as
  // does an empty word.
  bool Int(const std::string& s, int64_t Min, int64_t Max, int64_t& rOut) {
    char* pEnd = nullptr;
    const bool bHex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const long long v = bHex ? static_cast<long long>(std::strtoull(s.c_str(), &pEnd, 16)) : std::strtoll(s.c_str(), &pEnd, 10);
    if (s.empty() || *pEnd != '\0') return Fail("not a number: \"" + s + "\"");
    if (v < Min || v > Max) return Fail("out of range: " + s);
    rOut = v;
    return true;
  }
  // The cast to T is unchecked, so Min and Max have to lie within what T can hold. rOut keeps its
  // old value when the word is refused.
  template <class T>
  bool Num(const std::string& s, int64_t Min, int64_t Max, T& rOut) {
    int64_t v = 0;
    if (!Int(s, Min, Max, v)) return false;
    rOut = static_cast<T>(v);
    return true;
  }
  bool Float(const std::string& s, float& rOut) {
    char* pEnd = nullptr;
    rOut = std::strtof(s.c_str(), &pEnd);
    if (s.empty() || *pEnd != '\0') return Fail("not a number: \"" + s + "\"");
    return true;
  }
  // Appends the comma-separated numbers of s to rOut. An empty s adds nothing, while an empty
  // item, as in "1,,2", fails as a number. Callers that need a fixed count compare the size
  // afterwards.
  template <class T>
  bool List(const std::string& s, int64_t Min, int64_t Max, std::vector<T>& rOut) {
    std::stringstream In(s);
    for (std::string Item; std::getline(In, Item, ',');) {
      T v{};
      if (!Num(Item, Min, Max, v)) return false;
      rOut.push_back(v);
    }
    return true;
  }
  // Strips one pair of enclosing quotes, which Words leaves in place, before measuring the length,
  // so the quotes do not count towards the 31 bytes.
  bool Name(const std::string& s, std::string& rOut) {
    std::string v = s;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.size() >= size_t(NAME_SIZE)) return Fail("name longer than 31 bytes: \"" + v + "\"");
    rOut = v;
    return true;
  }
  // key=value options after the statement's positional words.
  bool Options(const std::vector<std::string>& Words, size_t From, std::vector<std::pair<std::string, std::string>>& rOut) {
    for (size_t i = From; i < Words.size(); ++i) {
      // The first "=" splits the word, so a value may contain further ones: select="a=b" gives the
      // key select and the value "a=b", still in its quotes.
      const size_t Eq = Words[i].find('=');
      if (Eq == std::string::npos) return Fail("expected key=value: \"" + Words[i] + "\"");
      rOut.emplace_back(Words[i].substr(0, Eq), Words[i].substr(Eq + 1));
    }
    return true;
  }
  bool Statement(const std::vector<std::string>& w, tOverlaySrc& r);
  bool NodeStatement(const std::vector<std::string>& w, tOverlaySrc& r);
  bool NodeLine(const std::vector<std::string>& w, tNodeSrc& n);
  bool NodeShape(const std::vector<std::string>& w, tNodeSrc& n);
  bool MaterialLine(const std::vector<std::string>& w, tMaterialSrc& m);
  bool GroupLine(const std::vector<std::string>& w, tOverlaySrc& r);

  std::string m_File;
  std::string& m_rError;
  int32_t m_Line = 0;
  // The block that lines such as "colour" or "pos" belong to, which is the last material or node
  // added. "version", "frames" and "fps" leave it as it is, so they may stand inside a block.
  enum { IN_NONE, IN_MATERIAL, IN_NODE } m_In = IN_NONE;
  // Kind of the block m_pBlock points at: true after "mapping", false after "facedata". NodeShape
  // sets the two together.
  bool m_bMapping = false;
};

// Splits a line at blanks outside quotes and drops everything from an unquoted "#". The quotes
// stay in the word: node "big map" clip=2 # x gives node, "big map" with its quotes, and clip=2. A
// carriage return counts as a blank, so sources with Windows line ends read the same.
std::vector<std::string> Words(const std::string& Line) {
  std::vector<std::string> Out;
  std::string Word;
  bool bQuoted = false;
  for (char c : Line) {
    // The toggle comes before the two tests below, so a "#" or blank right after an opening quote
    // already counts as quoted.
    if (c == '"') bQuoted = !bQuoted;
    if (!bQuoted && c == '#') break;
    if (!bQuoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (!Word.empty()) Out.push_back(Word);
      Word.clear();
    } else {
      Word += c;
    }
  }
  if (!Word.empty()) Out.push_back(Word);
  return Out;
}

// Counts lines from 1 and skips those without words, so Statement can rely on w[0]. The first
// statement that returns false ends the parse.
bool tParser::Parse(const std::string& Source, tOverlaySrc& r) {
  std::stringstream In(Source);
  for (std::string Line; std::getline(In, Line);) {
    ++m_Line;
    const std::vector<std::string> w = Words(Line);
    if (!w.empty() && !Statement(w, r)) return false;
  }
  return true;
}

// Tries the statements in order, and the order matters: "texture" is first tested as a line of the
// open material and then as a texture of the file. Node lines are matched only while a node is
// open; elsewhere they fall through to the "unknown statement" error at the end.
bool tParser::Statement(const std::vector<std::string>& w, tOverlaySrc& r) {
  const std::string& k = w[0];
  // Count leaves out the keyword, hence the + 1. Because && stops at the first false, w[1] is read
  // only when the word count is right.
  auto One = [&](size_t Count) { return w.size() == Count + 1 || Fail("\"" + k + "\" takes " + std::to_string(Count) + " value(s)"); };
  if (k == "version") return One(1) && Num(w[1], 3000, 3010, r.m_Version);
  if (k == "frames") return One(1) && Num(w[1], 1, 100000, r.m_Frames);
  if (k == "fps") return One(1) && Float(w[1], r.m_Fps);
  if (k == "material") {
    // The entry is added before its words are checked. A bad one does no harm, because returning
    // false makes OvlTool_Build give up before it writes.
    r.m_Materials.emplace_back();
    m_In = IN_MATERIAL;
    return One(1) && Name(w[1], r.m_Materials.back().m_Name);
  }
  // Inside a material "texture" with a number is a texture instance; with a
  // name it is the next texture of the file.
  const bool bNumber = w.size() > 1 && (std::isdigit(static_cast<unsigned char>(w[1][0])) || w[1][0] == '-');
  // A quoted name starts with its quote, so texture "1up" inside a material is still a texture of
  // the file, while texture 1 is an instance.
  if (k == "texture" && m_In == IN_MATERIAL && bNumber) return MaterialLine(w, r.m_Materials.back());
  if (k == "colour" && m_In == IN_MATERIAL) return MaterialLine(w, r.m_Materials.back());
  if (k == "texture") {
    r.m_Textures.emplace_back();
    // Closes the material: a "colour" line after this needs a new "material" first.
    m_In = IN_NONE;
    return One(1) && Name(w[1], r.m_Textures.back());
  }
  if (k == "group") return GroupLine(w, r);
  if (k == "node") return NodeStatement(w, r);
  if (m_In == IN_NODE && !r.m_Nodes.empty()) {
    if (k == "pos" || k == "bounds" || k == "frame") return NodeLine(w, r.m_Nodes.back());
    if (k == "string" || k == "list" || k == "facedata" || k == "mapping" || k == "v" || k == "uv" || k == "f")
      return NodeShape(w, r.m_Nodes.back());
  }
  if (k == "draw") {
    m_In = IN_NONE;
    r.m_Draw.emplace_back();
    for (size_t i = 1; i < w.size(); ++i) {
      uint32_t v = 0;
      if (!Num(w[i], 0, 0xFFFF, v)) return false;
      r.m_Draw.back().push_back(v);
    }
    return true;
  }
  if (k == "datarow") {
    m_In = IN_NONE;
    // The limit of 12 words is the keyword plus 11 values, the number of words OvlTool_Build
    // writes for a row.
    if (w.size() < 2 || w.size() > 12) return Fail("\"datarow\" takes a count and up to ten entries");
    r.m_DataRows.emplace_back();
    for (size_t i = 1; i < w.size(); ++i) {
      uint32_t v = 0;
      if (!Num(w[i], 0, 0xFFFFFFFFll, v)) return false;
      r.m_DataRows.back().push_back(v);
    }
    return true;
  }
  if (k == "font") {
    m_In = IN_NONE;
    float Size = 0.0f;
    std::string FontName;
    if (!One(2) || !Name(w[1], FontName) || !Float(w[2], Size)) return false;
    r.m_Fonts.emplace_back(FontName, Size);
    return true;
  }
  return Fail("unknown statement \"" + k + "\" here");
}

bool tParser::MaterialLine(const std::vector<std::string>& w, tMaterialSrc& m) {
  // Words are appended, so a long list of frame colours may be spread over several "colour" lines.
  if (w[0] == "colour") {
    for (size_t i = 1; i < w.size(); ++i) {
      uint32_t v = 0;
      if (!Num(w[i], 0, 0xFFFFFFFFll, v)) return false;
      m.m_Colours.push_back(v);
    }
    return w.size() > 1 || Fail("\"colour\" takes at least one word");
  }
  tTexInst t;
  std::vector<std::pair<std::string, std::string>> Opts;
  if (w.size() < 2 || !Num(w[1], -1, 0x7FFFFFFF, t.m_Index) || !Options(w, 2, Opts)) return w.size() >= 2 || Fail("\"texture\" takes its index");
  for (const auto& [Key, Value] : Opts) {
    bool bOk = Key == "channel" ? Num(Value, 0, 0xFFFF, t.m_Channel)
               : Key == "blend" ? Num(Value, 0, 0xFFFF, t.m_Blend)
               : Key == "amount" ? List(Value, 0, 255, t.m_Amounts)
                                 : Fail("unknown option \"" + Key + "\"");
    if (!bOk) return false;
  }
  m.m_Textures.push_back(t);
  return true;
}

// A group is complete on its own line, so it closes any open block. It is built in a local and
// added to r only when every option was accepted.
bool tParser::GroupLine(const std::vector<std::string>& w, tOverlaySrc& r) {
  m_In = IN_NONE;
  tGroupSrc g;
  std::vector<std::pair<std::string, std::string>> Opts;
  if (!Options(w, 1, Opts)) return false;
  for (const auto& [Key, Value] : Opts) {
    if (Key == "id") {
      if (!Num(Value, INT32_MIN, INT32_MAX, g.m_ID)) return false;
    } else if (Key == "flags") {
      if (!Num(Value, 0, 0xFFFFFFFFll, g.m_Flags)) return false;
    } else if (Key == "slider") {
      std::stringstream In(Value);
      int32_t i = 0;
      for (std::string Item; std::getline(In, Item, ',') && i < 4; ++i)
        if (!Float(Item, g.m_Slider[i])) return false;
      if (i != 4) return Fail("\"slider\" takes four values");
    } else if (Key == "links") {
      std::vector<int32_t> v;
      if (!List(Value, -1, 0x7FFFFFFF, v)) return false;
      if (v.size() != 7) return Fail("a group's \"links\" takes seven values");
      // The size test above guarantees seven values, the length of m_Links, so the copy stays
      // inside both arrays.
      std::memcpy(g.m_Links, v.data(), sizeof(g.m_Links));
    } else {
      return Fail("unknown option \"" + Key + "\"");
    }
  }
  r.m_Groups.push_back(g);
  return true;
}

// Opens a new node and reads the options on its line; the lines after it add positions, bounds,
// frames and a shape. The reference n stays valid because nothing else is added to m_Nodes during
// the call.
bool tParser::NodeStatement(const std::vector<std::string>& w, tOverlaySrc& r) {
  m_In = IN_NODE;
  r.m_Nodes.emplace_back();
  tNodeSrc& n = r.m_Nodes.back();
  std::vector<std::pair<std::string, std::string>> Opts;
  if (w.size() < 2) return Fail("\"node\" takes its name");
  if (!Name(w[1], n.m_Name) || !Options(w, 2, Opts)) return false;
  for (const auto& [Key, Value] : Opts) {
    std::vector<int64_t> v;
    bool bOk = true;
    if (Key == "flags") bOk = Num(Value, 0, 0xFFFFFFFFll, n.m_Flags);
    else if (Key == "clip") bOk = Num(Value, -1, 0x7FFFFFFF, n.m_Clip);
    else if (Key == "select") bOk = Name(Value, n.m_Select);
    else if (Key == "goto") bOk = Name(Value, n.m_Goto);
    else if (Key == "selectframe") bOk = Num(Value, 0, 0xFFFF, n.m_SelectFrame);
    else if (Key == "value") bOk = Num(Value, 0, 0xFFFF, n.m_Value);
    else if (Key == "active") {
      bOk = List(Value, 0, 0xFFFF, v) && (v.size() == 2 || Fail("\"active\" takes two values"));
      // Guarded by bOk because v is known to hold two values only when the list was accepted.
      if (bOk) n.m_ActiveStart = uint32_t(v[0]), n.m_ActiveEnd = uint32_t(v[1]);
    } else if (Key == "materials") {
      bOk = List(Value, 0, INT64_MAX, v) && (v.size() == 2 || Fail("\"materials\" takes a count and a mask"));
      if (bOk) n.m_NumMaterials = uint32_t(v[0]), n.m_Materials = uint64_t(v[1]);
    } else if (Key == "links") {
      bOk = List(Value, -1, 0x7FFFFFFF, v) && (v.size() == 8 || Fail("a node's \"links\" takes eight values"));
      for (size_t i = 0; bOk && i < 8; ++i) n.m_Links[i] = int32_t(v[i]);
    } else {
      bOk = Fail("unknown option \"" + Key + "\"");
    }
    if (!bOk) return false;
  }
  return true;
}

// Handles the lines that describe a node over time. One "pos", "bounds" or "frame" line stands for
// one frame, in order, and the last of each kind is reused for the frames after it.
bool tParser::NodeLine(const std::vector<std::string>& w, tNodeSrc& n) {
  if (w[0] == "pos") {
    tVertSrc v;
    if (w.size() != 4) return Fail("\"pos\" takes X, Y and alpha");
    if (!Num(w[1], -32768, 32767, v.X) || !Num(w[2], -32768, 32767, v.Y) || !Num(w[3], -32768, 32767, v.A)) return false;
    n.m_Pos.push_back(v);
    return true;
  }
  if (w[0] == "bounds") {
    if (w.size() != 5) return Fail("\"bounds\" takes four values");
    for (size_t i = 1; i < 5; ++i) {
      int32_t v = 0;
      if (!Num(w[i], -32768, 32767, v)) return false;
      // Kept as one flat list, so frame f starts at index 4 * f; WriteNode relies on the length
      // being a multiple of four.
      n.m_Bounds.push_back(v);
    }
    return true;
  }
  tFrameSrc f;
  if (w.size() < 2 || w.size() > 3) return Fail("\"frame\" takes a face data number and a list of mappings");
  if (!Num(w[1], -1, 0x7FFFFFFF, f.m_FaceData)) return false;
  // The list is optional: "frame 2 0,1" shows face data 2 with mappings 0 and 1, and "frame 2"
  // shows it with none.
  if (w.size() == 3 && !List(w[2], -1, 0x7FFFFFFF, f.m_Maps)) return false;
  n.m_Frames.push_back(f);
  return true;
}

// Reads what the node displays. "string", "list" and the two block statements each set m_Type, so
// the last of them in a node decides which layout WriteNode uses.
bool tParser::NodeShape(const std::vector<std::string>& w, tNodeSrc& n) {
  const std::string& k = w[0];
  std::vector<std::pair<std::string, std::string>> Opts;
  if (k == "string") {
    n.m_Type = 1;
    if (w.size() < 2 || !Name(w[1], n.m_StringID) || !Options(w, 2, Opts)) return w.size() >= 2 || Fail("\"string\" takes its id");
    for (const auto& [Key, Value] : Opts) {
      bool bOk = Key == "flags" ? Num(Value, 0, 0x7FFF, n.m_StringFlags)
                 : Key == "font" ? Num(Value, 0, 0xFFFF, n.m_Font)
                                 : Fail("unknown option \"" + Key + "\"");
      if (!bOk) return false;
    }
    return true;
  }
  if (k == "list") {
    n.m_Type = 0;
    if (!Options(w, 1, Opts)) return false;
    for (const auto& [Key, Value] : Opts) {
      std::vector<int32_t> v;
      bool bOk = true;
      if (Key == "flags") bOk = Num(Value, 0, 0xFFFF, n.m_ListFlags);
      else if (Key == "font") bOk = Num(Value, 0, 0xFFFF, n.m_Font);
      else if (Key == "highlight") bOk = Num(Value, -1, 0x7FFFFFFF, n.m_Highlight);
      else if (Key == "offset") {
        bOk = List(Value, -32768, 32767, v) && (v.size() == 2 || Fail("\"offset\" takes two values"));
        if (bOk) n.m_OffsetX = v[0], n.m_OffsetY = v[1];
      } else bOk = Fail("unknown option \"" + Key + "\"");
      if (!bOk) return false;
    }
    return true;
  }
  if (k == "facedata" || k == "mapping") {
    n.m_Type = 2;
    std::vector<tBlockSrc>& rBlocks = k == "facedata" ? n.m_FaceData : n.m_Mappings;
    rBlocks.emplace_back();
    // Taken after emplace_back, which may have moved the earlier blocks. From here the "v", "uv"
    // and "f" lines go to this block.
    n.m_pBlock = &rBlocks.back();
    m_bMapping = k == "mapping";
    return w.size() == 1 || Fail("\"" + k + "\" takes no value");
  }
  // m_pBlock is null in a new node, so a vertex or face line needs a "facedata" or "mapping" of
  // that same node before it.
  if (!n.m_pBlock) return Fail("\"" + k + "\" outside a face data or mapping block");
  if (k == "f") {
    tFaceSrc f;
    if (w.size() != 4) return Fail("\"f\" takes three vertex numbers");
    if (!Num(w[1], 0, 0xFFFF, f.a) || !Num(w[2], 0, 0xFFFF, f.b) || !Num(w[3], 0, 0xFFFF, f.c)) return false;
    n.m_pBlock->m_Faces.push_back(f);
    return true;
  }
  // Fails when the line and the block disagree: "v" in a mapping compares false with true, "uv" in
  // face data true with false.
  if ((k == "uv") != m_bMapping) return Fail(m_bMapping ? "a mapping takes \"uv\" lines" : "a face data block takes \"v\" lines");
  tVertSrc v;
  if (w.size() != (k == "uv" ? 3u : 4u)) return Fail("wrong number of values for \"" + k + "\"");
  if (!Num(w[1], -32768, 32767, v.X) || !Num(w[2], -32768, 32767, v.Y)) return false;
  if (k == "v" && !Num(w[3], -32768, 32767, v.A)) return false;
  n.m_pBlock->m_Verts.push_back(v);
  return true;
}

// Gathers the file in memory, lowest byte first whatever the machine's own byte order: U32(3010),
// which is 0xBC2, appends C2 0B 00 00.
class tWriter {
 public:
  void U32(uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) m_Out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Copies the bits of the float instead of converting its value, so 30.0f is stored as
  // 0x41F00000.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // Keeps the low 16 bits of v, so a negative coordinate is stored in two's complement: -2 becomes
  // FE FF.
  void U16(uint32_t v) {
    m_Out.push_back(static_cast<uint8_t>(v));
    m_Out.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Name(const std::string& s) {
    std::string Padded = s;
    // Pads with zeros up to the field size. A longer string would be cut here, which the length
    // test in tParser::Name rules out for parsed names.
    Padded.resize(NAME_SIZE, '\0');
    m_Out.insert(m_Out.end(), Padded.begin(), Padded.end());
  }
  void Zeros(uint32_t Count) { m_Out.insert(m_Out.end(), Count, 0); }
  std::vector<uint8_t> m_Out;
};

// The frame's value of a per-frame list whose last entry repeats.
template <class T>
T At(const std::vector<T>& v, uint32_t Frame, T Default) {
  // The empty test has to come first, since back() needs an element. With the values 5 and 9,
  // frames 0 to 3 give 5, 9, 9, 9.
  if (v.empty()) return Default;
  return Frame < v.size() ? v[Frame] : v.back();
}

// A vertex as stored: three 16-bit fields, or in version 3000 one word of two
// signed 12-bit coordinates in units of 32 and a signed 8-bit alpha.
bool Vert(tWriter& w, int32_t Version, const tVertSrc& v, tParser& rParser) {
  if (Version != 3000) {
    w.U16(uint32_t(v.X) & 0xFFFF), w.U16(uint32_t(v.Y) & 0xFFFF), w.U16(uint32_t(v.A) & 0xFFFF);
    return true;
  }
  // Twelve signed bits hold -2048 to 2047, which times 32 gives the limits tested here.
  if (v.X % 32 != 0 || v.Y % 32 != 0 || v.X < -65536 || v.X > 65504 || v.Y < -65536 || v.Y > 65504)
    return rParser.Fail("version 3000 stores coordinates as multiples of 32 in [-65536, 65504]");
  if (v.A < -128 || v.A > 127) return rParser.Fail("version 3000 stores alphas in [-128, 127]");
  // X takes bits 0 to 11, Y bits 12 to 23 and alpha the top eight. X 64, Y -32 and alpha -1 become
  // 2, 0xFFF and 0xFF, and the word 0xFFFFF002. Without the masks, the sign bits of a negative X
  // or Y would spill into the fields above.
  w.U32((uint32_t(v.X / 32) & 0xFFF) | ((uint32_t(v.Y / 32) & 0xFFF) << 12) | (uint32_t(v.A) << 24));
  return true;
}

// Three vertex numbers and a zero fill a face to 8 bytes.
void Faces(tWriter& w, const std::vector<tFaceSrc>& Faces) {
  for (const tFaceSrc& f : Faces) w.U16(f.a), w.U16(f.b), w.U16(f.c), w.U16(0);
}

// Writes a node in fixed field order: name, positions and bounds of every frame, flags and links,
// then the part that depends on m_Type. Nothing in the output marks the fields, so a reader
// depends on this order. Returns false when a vertex does not fit the version's layout.
bool WriteNode(tWriter& w, const tOverlaySrc& r, const tNodeSrc& n, tParser& rParser) {
  w.Name(n.m_Name);
  for (uint32_t f = 0; f < r.m_Frames; ++f)
    if (!Vert(w, r.m_Version, At(n.m_Pos, f, tVertSrc{}), rParser)) return false;
  for (uint32_t f = 0; f < r.m_Frames; ++f)
    for (uint32_t i = 0; i < 4; ++i) {
      // Clamps to the last group of four. With two "bounds" lines there are 8 values, so frame 5
      // uses min(5, 1) = 1 and reads values 4 to 7. The empty case is split off because 0 / 4 - 1
      // would wrap around.
      const size_t Frame = n.m_Bounds.empty() ? 0 : std::min<size_t>(f, n.m_Bounds.size() / 4 - 1);
      w.U16(n.m_Bounds.empty() ? 0 : uint32_t(n.m_Bounds[Frame * 4 + i]) & 0xFFFF);
    }
  w.U32(n.m_Flags), w.U16(n.m_ActiveStart), w.U16(n.m_ActiveEnd);
  for (int32_t Link : n.m_Links) w.S32(Link);
  w.Name(n.m_Select), w.Name(n.m_Goto), w.U16(n.m_SelectFrame), w.U16(n.m_Value), w.S32(n.m_Clip);
  // The 64-bit mask goes out as two words, low half first: 0x100000002 is written as 2 and then 1.
  w.U32(n.m_NumMaterials), w.U32(uint32_t(n.m_Materials)), w.U32(uint32_t(n.m_Materials >> 32));
  w.U32(n.m_Type);
  if (n.m_Type == 0) {
    w.U16(n.m_ListFlags), w.U16(n.m_Font), w.U16(uint32_t(n.m_OffsetX) & 0xFFFF), w.U16(uint32_t(n.m_OffsetY) & 0xFFFF);
    w.S32(n.m_Highlight);
  } else if (n.m_Type == 1) {
    w.Name(n.m_StringID), w.U16(n.m_StringFlags), w.U16(n.m_Font);
  } else {
    w.U32(uint32_t(n.m_FaceData.size()));
    for (const tBlockSrc& b : n.m_FaceData) {
      w.U16(uint32_t(b.m_Verts.size())), w.U16(uint32_t(b.m_Faces.size()));
      for (const tVertSrc& v : b.m_Verts)
        if (!Vert(w, r.m_Version, v, rParser)) return false;
      Faces(w, b.m_Faces);
    }
    w.U32(uint32_t(n.m_Mappings.size()));
    for (const tBlockSrc& b : n.m_Mappings) {
      w.U16(uint32_t(b.m_Verts.size())), w.U16(uint32_t(b.m_Faces.size()));
      // UVs stay two 16-bit fields in every version; the packed form of version 3000 is for
      // positions and vertices.
      for (const tVertSrc& v : b.m_Verts) w.U16(uint32_t(v.X) & 0xFFFF), w.U16(uint32_t(v.Y) & 0xFFFF);
      Faces(w, b.m_Faces);
    }
    for (uint32_t f = 0; f < r.m_Frames; ++f) {
      const tFrameSrc Frame = At(n.m_Frames, f, tFrameSrc{});
      w.S32(Frame.m_FaceData), w.U32(uint32_t(Frame.m_Maps.size()));
      for (int32_t Map : Frame.m_Maps) w.S32(Map);
    }
  }
  return true;
}
}  // namespace

// Parses Source, then writes the sections in file order: header, materials, textures, groups,
// nodes, draw order, data rows, fonts. FileName serves only as the prefix of error messages. On
// false, rOut is left as the caller passed it.
bool OvlTool_Build(const std::string& Source, const std::string& FileName, std::vector<uint8_t>& rOut,
                   std::string& rError) {
  // Needed because Fail keeps a message that is already there, so old text would hide a new error.
  rError.clear();
  tOverlaySrc r;
  tParser Parser(FileName, rError);
  if (!Parser.Parse(Source, r)) return false;
  tWriter w;
  w.S32(r.m_Version), w.U32(r.m_Frames), w.F32(r.m_Fps);
  w.U32(uint32_t(r.m_Materials.size()));
  for (const tMaterialSrc& m : r.m_Materials) {
    w.Name(m.m_Name), w.U32(r.m_Frames);
    for (uint32_t f = 0; f < r.m_Frames; ++f) {
      const uint32_t c = At(m.m_Colours, f, 0xFFFFFFFFu);
      // A colour goes out highest byte first, the reverse of U32: 0x11223344 is stored as 11 22 33
      // 44.
      for (int32_t i = 3; i >= 0; --i) w.m_Out.push_back(static_cast<uint8_t>(c >> (8 * i)));
    }
    w.U32(uint32_t(m.m_Textures.size()));
    for (const tTexInst& t : m.m_Textures) {
      w.S32(t.m_Index), w.U16(t.m_Channel), w.U16(t.m_Blend);
      for (uint32_t f = 0; f < r.m_Frames; ++f) w.m_Out.push_back(static_cast<uint8_t>(At(t.m_Amounts, f, 255u)));
    }
  }
  w.U32(uint32_t(r.m_Textures.size()));
  for (const std::string& t : r.m_Textures) w.Name(t);
  uint32_t Roots = 0;
  // A group whose fourth link is -1 counts as a root; the total goes into the file ahead of the
  // groups.
  for (const tGroupSrc& g : r.m_Groups) Roots += g.m_Links[3] == -1 ? 1 : 0;
  w.U32(uint32_t(r.m_Groups.size())), w.U32(Roots);
  for (const tGroupSrc& g : r.m_Groups) {
    w.S32(g.m_ID), w.U32(g.m_Flags);
    for (float f : g.m_Slider) w.F32(f);
    for (int32_t Link : g.m_Links) w.S32(Link);
  }
  w.U32(uint32_t(r.m_Nodes.size()));
  for (const tNodeSrc& n : r.m_Nodes)
    if (!WriteNode(w, r, n, Parser)) return false;
  w.Zeros(NAME_SIZE);  // the node trailer
  for (uint32_t f = 0; f < r.m_Frames; ++f) {
    // Picks the "draw" line of the frame, repeating the last one. Without any, pOrder is null and
    // nodes are drawn in index order.
    const std::vector<uint32_t>* pOrder = r.m_Draw.empty() ? nullptr : &r.m_Draw[std::min<size_t>(f, r.m_Draw.size() - 1)];
    // A line with fewer entries than nodes would be read past its end in the loop below.
    if (pOrder && pOrder->size() != r.m_Nodes.size()) return Parser.Fail("a \"draw\" line names every node once");
    for (uint32_t n = 0; n < r.m_Nodes.size(); ++n) w.U16(pOrder ? (*pOrder)[n] : n);
  }
  w.U32(uint32_t(r.m_DataRows.size()));
  // Every row takes 11 words in the file, with missing entries as zeros.
  for (const std::vector<uint32_t>& d : r.m_DataRows)
    for (size_t i = 0; i < 11; ++i) w.U32(i < d.size() ? d[i] : 0);
  w.U32(uint32_t(r.m_Fonts.size()));
  for (const auto& [Name, Size] : r.m_Fonts) w.Name(Name), w.F32(Size);
  rOut = std::move(w.m_Out);
  return true;
}
