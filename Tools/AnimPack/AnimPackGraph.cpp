// The graph statements of animpack and the records they write.
#include "AnimPackGraph.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Turns the words of each graph statement into a tAsset and later writes the stored assets as text
// records. The kind table drives both halves: it names the statement, its four-character code, the
// versions it may write and whether it is a node. Statement parses one line at a time and appends
// to m_Assets, with m_Context marking the asset that following variable or transition lines
// extend. Describe runs once the source is read: LoadOrder sorts the assets by what they need,
// then DescribeAsset and DescribeGraph write them. Helpers report errors by throwing tFault, which
// those two public methods turn into the Fault text.
struct tKind {
  const char* m_pStatement;
  const char* m_pCode;
  int m_Newest, m_Oldest;
  bool m_bNode;
};
// The two numbers are the newest version, then the oldest: blendnode writes 5 to 7 and takes 7
// when no version= is given. The last flag separates nodes, which carry a rectangle and plugs,
// from graphs, which carry a list and entries.
const tKind kKinds[] = {
    {"animnode", "NDAN", 1, 0, true},         {"blendnode", "NDBL", 7, 5, true},
    {"multiblendnode", "NDMB", 7, 5, true},   {"feathernode", "NDFT", 6, 5, true},
    {"controlvarsnode", "NDCV", 2, 2, true},  {"directionnode", "NDDC", 6, 5, true},
    {"operationnode", "NDOP", 2, 0, true},    {"outputnode", "NDOU", 1, 0, true},
    {"randomnode", "NDRD", 5, 5, true},       {"statenode", "NDST", 3, 1, true},
    {"graph", "GRPH", 1, 1, false},           {"animgraph", "AGPH", 3, 1, false},
    {"statgraph", "SGPH", 2, 2, false},
};

// Null means the word is no graph statement. Callers that pass the m_Statement of a stored asset
// use the result unchecked, because Statement stores an asset only after its word was found here.
const tKind* KindOf(const std::string& Statement) {
  for (const tKind& k : kKinds)
    if (Statement == k.m_pStatement) return &k;
  return nullptr;
}

// Thrown from any depth of parsing or writing and caught in Statement and Describe, so the helpers
// between them need no error returns.
struct tFault {
  std::string m_Text;
};

// The whole word has to be used up: '1.5x' stops at the x and is refused. Empty text needs its own
// test, since strtof then stops at the terminator and looks like a full read.
float Number(const std::string& s) {
  char* pEnd = nullptr;
  const float v = std::strtof(s.c_str(), &pEnd);
  if (s.empty() || *pEnd) throw tFault{"'" + s + "' is not a number"};
  return v;
}

// Base 0 lets a source write hex or octal, so 0x10 is 16 and 010 is 8. The accepted range joins
// the signed and unsigned 32-bit ranges, so flags and ids can be written either way.
int Integer(const std::string& s) {
  char* pEnd = nullptr;
  const long long v = std::strtoll(s.c_str(), &pEnd, 0);
  if (s.empty() || *pEnd || v < -2147483648LL || v > 4294967295LL) throw tFault{"'" + s + "' is not an integer"};
  // Going through unsigned keeps the low 32 bits: 0xFFFFFFFF becomes -1.
  return static_cast<int>(static_cast<unsigned>(v));
}

// Empty text gives no parts at all, and a separator at the end adds no empty part: '1,2,' gives
// two. An empty part in the middle is kept, so '1,,2' gives three.
std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> Out;
  std::string Part;
  std::istringstream In(s);
  while (std::getline(In, Part, c)) Out.push_back(Part);
  return Out;
}

// The limit is 31 bytes because NameBytes fills a 32-byte field and one zero has to remain as the
// terminator. An empty name passes.
void CheckName(const std::string& Name) {
  if (Name.size() > 31) throw tFault{"the name '" + Name + "' is longer than 31 characters"};
}

// A lone '-' gives a reference with neither name nor code, which is written as an empty slot.
// 'walk@NDAN' gives name walk and code NDAN; a code given this way is used as it stands, so the
// asset need not be in the source. Plain 'walk' leaves the code empty for CodeOf to look up.
tAnimPackGraphs::tRef Ref(const std::string& s) {
  tAnimPackGraphs::tRef r;
  if (s == "-") return r;
  const size_t At = s.find('@');
  r.m_Name = s.substr(0, At);
  if (At != std::string::npos) {
    r.m_Code = s.substr(At + 1);
    if (r.m_Code.size() != 4) throw tFault{"'" + r.m_Code + "' is not a four-character type code"};
  }
  CheckName(r.m_Name);
  return r;
}

// The position in Names is the value written, so the order of the words at each call matters. A
// word not in the list is read as a plain number.
int ModeOf(const std::string& s, const std::vector<std::string>& Names) {
  for (size_t i = 0; i < Names.size(); ++i)
    if (s == Names[i]) return static_cast<int>(i);
  return Integer(s);
}

// Nine significant digits are enough for a float to be read back as exactly the same value.
std::string F(float v) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(v));
  return Text;
}

// Pads the name with zeros to a fixed 32 bytes: 'ab' becomes 61 62 and thirty times 00. The cast
// to unsigned char keeps a byte above 7f from being sign-extended and printed with more than two
// digits.
std::string NameBytes(const std::string& Name) {
  std::string Out = "bytes";
  char Hex[4];
  for (size_t i = 0; i < 32; ++i) {
    std::snprintf(Hex, sizeof(Hex), " %02x", i < Name.size() ? static_cast<unsigned char>(Name[i]) : 0u);
    Out += Hex;
  }
  return Out;
}

// One option KEY=VALUE (the word as written: Word) of a node or graph of
// kind s; an option the kind does not take is refused.
void SetOption(tAnimPackGraphs::tAsset& a, const tKind* pKind, const std::string& s, const std::string& Key,
               const std::string& Value, const std::string& Word) {
  // Ties an option to the statements that take it. The message quotes the whole word, so the
  // source line is easy to find.
  auto Need = [&](bool bOk) {
    if (!bOk) throw tFault{"unknown option '" + Word + "' for " + s};
  };
  // Bounds come from the kind table, so a new version has to be entered there before a source can
  // ask for it. DescribeAsset and DescribeGraph then pick the fields by this number.
  if (Key == "version") {
    a.m_Version = Integer(Value);
    if (a.m_Version < pKind->m_Oldest || a.m_Version > pKind->m_Newest)
      throw tFault{s + " writes versions " + std::to_string(pKind->m_Oldest) + " to " +
                   std::to_string(pKind->m_Newest)};
  } else if (Key == "rect" && pKind->m_bNode) {
    const std::vector<std::string> p = Split(Value, ',');
    if (p.size() != 4) throw tFault{"rect is X,Y,WIDTH,HEIGHT"};
    for (int k = 0; k < 4; ++k) a.m_Rect[k] = Number(p[static_cast<size_t>(k)]);
  } else if (Key == "plugs" && pKind->m_bNode) {
    for (const std::string& p : Split(Value, ',')) {
      const std::vector<std::string> xy = Split(p, ':');
      if (xy.size() != 2) throw tFault{"a plug is X:Y"};
      a.m_Plugs.push_back({Number(xy[0]), Number(xy[1])});
    }
  } else if (Key == "anim") {
    Need(s == "animnode");
    a.m_Anim = Integer(Value);
  } else if (Key == "inputs") {
    Need(s == "blendnode" || s == "multiblendnode" || s == "feathernode" || s == "randomnode");
    for (const std::string& p : Split(Value, ',')) {
      // Each randomize input brings its own two weights, which keeps m_Weights the same length as
      // m_Inputs; DescribeAsset reads both with one index.
      if (s == "randomnode") {
        const std::vector<std::string> q = Split(p, ':');
        if (q.size() != 3) throw tFault{"a randomize input is NAME:WEIGHT0:WEIGHT1"};
        a.m_Inputs.push_back(Ref(q[0]));
        a.m_Weights.push_back({Number(q[1]), Number(q[2])});
      } else {
        a.m_Inputs.push_back(Ref(p));
      }
    }
    if (s == "feathernode" && a.m_Inputs.size() != 2) throw tFault{"a feather node has two inputs"};
  } else if (Key == "input" || Key == "a" || Key == "b") {
    Need((Key == "input" && (s == "directionnode" || s == "outputnode")) || (Key != "input" && s == "operationnode"));
    // Inputs are stored in record order, so a= has to fill slot 0 before b= fills slot 1.
    if (Key == "b" && a.m_Inputs.empty()) throw tFault{"give a= before b="};
    a.m_Inputs.push_back(Ref(Value));
  } else if (Key == "var") {
    // What remains after these exclusions is blendnode, multiblendnode, feathernode, directionnode
    // and randomnode, the kinds whose records hold a weight variable.
    Need(s != "animnode" && s != "controlvarsnode" && s != "operationnode" && s != "outputnode" &&
         s != "statenode" && pKind->m_bNode);
    a.m_Var = Integer(Value);
  } else if (Key == "ranges") {
    Need(s == "blendnode" || s == "multiblendnode");
    for (const std::string& p : Split(Value, ',')) {
      const std::vector<std::string> q = Split(p, ':');
      if (q.size() != 2) throw tFault{"a range is START:END"};
      a.m_Ranges.push_back({Number(q[0]), Number(q[1])});
    }
    // Tells given ranges from missing ones, for which DescribeAsset works out defaults. The count
    // is compared with the inputs in Statement, since ranges= may come before inputs=.
    a.m_bHasRanges = true;
  } else if (Key == "ease") {
    Need(s == "blendnode" || s == "multiblendnode");
    a.m_bEase = Integer(Value) != 0;
  } else if (Key == "mode") {
    // The same word can mean another number by kind: subtract is 0 for an operationnode but 2 for
    // the blend and feather nodes.
    if (s == "directionnode")
      a.m_Mode = ModeOf(Value, {"persecond", "perloop"});
    else if (s == "operationnode")
      a.m_Mode = ModeOf(Value, {"subtract", "add"});
    else {
      Need(s == "blendnode" || s == "multiblendnode" || s == "feathernode");
      a.m_Mode = ModeOf(Value, {"normal", "add", "subtract"});
    }
  } else if (Key == "morphmode") {
    Need(s == "blendnode" || s == "multiblendnode" || s == "feathernode");
    a.m_MorphMode = ModeOf(Value, {"normal", "add", "subtract"});
  } else if (Key == "channels" || Key == "morphs") {
    Need(s == "feathernode");
    std::vector<float>& v = Key == "channels" ? a.m_Channels : a.m_Morphs;
    for (const std::string& p : Split(Value, ',')) v.push_back(Number(p));
  } else if (Key == "start") {
    Need(s == "randomnode");
    a.m_Start = Integer(Value);
  } else if (Key == "fade") {
    Need(s == "randomnode");
    a.m_fFade = Number(Value);
  } else if (Key == "norepeat") {
    // A flag takes no value. Statement passes empty text for a bare word, so 'norepeat' fits and
    // 'norepeat=1' is refused.
    Need(s == "randomnode" && Value.empty());
    a.m_bNoRepeat = true;
  } else if (Key == "graph") {
    Need(s == "statenode");
    CheckName(Value);
    a.m_Graph = Value;
  } else if (Key == "loop") {
    Need(s == "statenode" && Value.empty());
    a.m_bLoop = true;
  } else if (Key == "default") {
    Need(s == "statenode");
    CheckName(Value);
    a.m_Default = Value;
  } else if (Key == "list") {
    Need(!pKind->m_bNode);
    CheckName(Value);
    a.m_List = Value;
  } else if (Key == "nodes") {
    Need(!pKind->m_bNode);
    for (const std::string& p : Split(Value, ',')) a.m_Entries.push_back(Ref(p));
  } else if (Key == "events") {
    Need(s == "animgraph");
    // Splitting at the last colon lets the track name hold colons itself: 'a:b:3' is track a:b
    // with 3 events.
    const size_t Colon = Value.rfind(':');
    if (Colon == std::string::npos) throw tFault{"events is TRACK:COUNT"};
    a.m_Track = Value.substr(0, Colon);
    CheckName(a.m_Track);
    a.m_Expected = Integer(Value.substr(Colon + 1));
  } else {
    Need(false);
  }
}

}  // namespace

// Returns the first asset in source order that has the name and fits Wants. Names are unique only
// within one type code, so Wants is what separates, say, a state node from a pose node of the same
// name. The pointer leads into m_Assets and holds only until another asset is added.
const tAnimPackGraphs::tAsset* tAnimPackGraphs::Named(const std::string& Name, tWants Wants) const {
  for (const tAsset& a : m_Assets) {
    if (a.m_Name != Name) continue;
    const tKind* k = KindOf(a.m_Statement);
    const bool bState = a.m_Statement == "statenode";
    const bool bFits = Wants == ANYTHING || (Wants == ANY_NODE && k->m_bNode) ||
                       (Wants == POSE_NODE && k->m_bNode && !bState) || (Wants == STATE_NODE && bState) ||
                       (Wants == ANIM_GRAPH && a.m_Statement == "animgraph");
    if (bFits) return &a;
  }
  return nullptr;
}

// A code given in the source wins without a lookup. An empty reference gives empty text, which
// callers write as a zero in place of the id; a name that cannot be resolved is a fault.
std::string tAnimPackGraphs::CodeOf(const tRef& r, tWants Wants) const {
  if (!r.m_Code.empty()) return r.m_Code;
  if (r.m_Name.empty()) return "";
  const tAsset* p = Named(r.m_Name, Wants);
  if (!p) throw tFault{"no such node '" + r.m_Name + "' (give NAME@CODE for one outside the source)"};
  return KindOf(p->m_Statement)->m_pCode;
}

// A variable of the statgraph just read.
void tAnimPackGraphs::AddVariable(const std::vector<std::string>& w) {
    // Five words count the statement word itself. m_Context is an index and not a pointer because
    // m_Assets may move when it grows. It stays set after a variable, so several in a row go to
    // the same statgraph.
    if (m_Context < 0 || m_Assets[static_cast<size_t>(m_Context)].m_Statement != "statgraph" || w.size() != 5)
      throw tFault{"variable NAME MIN MAX VALUE after a statgraph"};
    CheckName(w[1]);
    m_Assets[static_cast<size_t>(m_Context)].m_Variables.push_back({w[1], Number(w[2]), Number(w[3]), Number(w[4])});
}

// A transition of the statenode just read.
void tAnimPackGraphs::AddTransition(const std::vector<std::string>& w) {
    if (m_Context < 0 || m_Assets[static_cast<size_t>(m_Context)].m_Statement != "statenode" || w.size() < 4)
      throw tFault{"transition NAME TIME DESTINATION after a statenode"};
    // Filled completely before it is stored, so a fault in a later word leaves the state node
    // without a half-read transition.
    tTransition t;
    t.m_Name = w[1];
    t.m_fTime = Number(w[2]);
    t.m_Destination = w[3];
    CheckName(t.m_Name);
    CheckName(t.m_Destination);
    for (size_t i = 4; i < w.size(); ++i) {
      // Without '=' the key is the whole word, so the npos test is needed to refuse a bare 'from'.
      const size_t Eq = w[i].find('=');
      const std::string Key = w[i].substr(0, Eq);
      if (Eq == std::string::npos || (Key != "from" && Key != "to")) throw tFault{"unknown option '" + w[i] + "'"};
      (Key == "from" ? t.m_From : t.m_To) = Integer(w[i].substr(Eq + 1));
    }
    m_Assets[static_cast<size_t>(m_Context)].m_Transitions.push_back(t);
}

// True means the word belongs to this class, even when the statement was refused, so a caller has
// to look at Fault as well. Fault is not cleared on success. The word list must hold at least the
// statement word.
bool tAnimPackGraphs::Statement(const std::vector<std::string>& w, std::string& Fault) {
  const std::string& s = w[0];
  try {
    if (s == "variable") {
      AddVariable(w);
      return true;
    }
    if (s == "transition") {
      AddTransition(w);
      return true;
    }
    const tKind* pKind = KindOf(s);
    if (!pKind) return false;
    if (w.size() < 2) throw tFault{s + " needs a name"};
    tAsset a;
    a.m_Statement = s;
    a.m_Name = w[1];
    CheckName(a.m_Name);
    // A name may be reused by an asset of another code, such as an animnode and a blendnode both
    // called walk. The cast to std::string makes this a comparison of text and not of pointers.
    for (const tAsset& Other : m_Assets)
      if (Other.m_Name == a.m_Name && std::string(KindOf(Other.m_Statement)->m_pCode) == pKind->m_pCode)
        throw tFault{"'" + a.m_Name + "' is given twice"};
    a.m_Version = pKind->m_Newest;
    std::set<std::string> Seen;
    for (size_t i = 2; i < w.size(); ++i) {
      const size_t Eq = w[i].find('=');
      const std::string Key = w[i].substr(0, Eq);
      const std::string Value = Eq == std::string::npos ? std::string() : w[i].substr(Eq + 1);
      // Options that append, like inputs= or plugs=, would otherwise grow their lists with each
      // repeat.
      if (!Seen.insert(Key).second) throw tFault{"option '" + Key + "' is given twice"};
      SetOption(a, pKind, s, Key, Value, w[i]);
    }
    // These checks wait until the whole line is read because options may come in nearly any order,
    // and a missing option never reaches SetOption.
    if ((s == "directionnode" || s == "outputnode") && a.m_Inputs.size() != 1) throw tFault{s + " needs input="};
    if (s == "operationnode" && a.m_Inputs.empty()) throw tFault{"operationnode needs a="};
    // An operation with only a= gets an empty second input, so DescribeAsset can always write two.
    if (s == "operationnode" && a.m_Inputs.size() == 1) a.m_Inputs.push_back(tRef());
    if (s == "feathernode" && a.m_Inputs.size() != 2) throw tFault{"feathernode needs inputs=A,B"};
    if (a.m_bHasRanges && a.m_Ranges.size() != a.m_Inputs.size()) throw tFault{"give one range for each input"};
    // Reached only when every check has passed. The new asset becomes the context whatever its
    // kind, so a variable after a blendnode is refused and not given to an earlier statgraph.
    m_Assets.push_back(a);
    m_Context = static_cast<int>(m_Assets.size()) - 1;
    return true;
  } catch (const tFault& f) {
    Fault = f.m_Text;
    return true;
  }
}

// A statgraph lists state nodes, an animgraph lists pose nodes, and a plain graph may list either.
tAnimPackGraphs::tWants tAnimPackGraphs::EntryWants(const tAsset& a) {
  return a.m_Statement == "statgraph" ? STATE_NODE : (a.m_Statement == "animgraph" ? POSE_NODE : ANY_NODE);
}

// What an asset needs loaded before it, among the source's assets (every
// name is checked to resolve here).
std::vector<const tAnimPackGraphs::tAsset*> tAnimPackGraphs::Needs(const tAsset& a) const {
  std::vector<const tAsset*> n;
  // Empty references and those with a code of their own are skipped, as they ask for nothing from
  // the source.
  for (const tRef& r : a.m_Inputs)
    if (!r.m_Name.empty() && r.m_Code.empty()) {
      const tAsset* p = Named(r.m_Name, POSE_NODE);
      if (!p) throw tFault{"'" + a.m_Name + "' takes '" + r.m_Name + "', which is no pose node of the source"};
      n.push_back(p);
    }
  for (const tRef& r : a.m_Entries)
    if (!r.m_Name.empty() && r.m_Code.empty()) {
      const tAsset* p = Named(r.m_Name, EntryWants(a));
      if (!p)
        throw tFault{"graph '" + a.m_Name + "' lists '" + r.m_Name + "', which is no " +
                     (EntryWants(a) == STATE_NODE ? "state node" : "pose node") + " of the source"};
      n.push_back(p);
    }
  // A state node's graph that is not in the source is no fault here: it adds no dependency and its
  // name is still written.
  if (!a.m_Graph.empty())
    if (const tAsset* p = Named(a.m_Graph, ANIM_GRAPH)) n.push_back(p);
  return n;
}

// Every asset after what it needs; a loop is refused.
std::vector<const tAnimPackGraphs::tAsset*> tAnimPackGraphs::LoadOrder() const {
  // Depth-first: an asset is appended after all it needs. A blend of A and C stated before both
  // comes out as A, C, blend. Assets that do not depend on each other keep their source order.
  std::vector<const tAsset*> Order;
  std::map<const tAsset*, int> State;  // 1 visiting, 2 done
  std::function<void(const tAsset&)> Visit = [&](const tAsset& a) {
    int& s = State[&a];
    if (s == 2) return;
    // Meeting an asset that is still being visited means that its own needs lead back to it.
    if (s == 1) throw tFault{"a loop of inputs through '" + a.m_Name + "'"};
    s = 1;
    for (const tAsset* p : Needs(a)) Visit(*p);
    State[&a] = 2;
    Order.push_back(&a);
  };
  for (const tAsset& a : m_Assets) Visit(a);
  return Order;
}

// One asset's records: a node's rectangle and plugs, then what its kind
// writes.
void tAnimPackGraphs::DescribeAsset(std::ostream& o, const tAsset& a) const {
  const tKind* k = KindOf(a.m_Statement);
  if (k->m_bNode) {
    // A node packs its kind's version above the low byte, which is 1: version 7 is written as 1793
    // and version 0 as 1. Graphs write their version unchanged.
    o << "asset " << k->m_pCode << " \"" << a.m_Name << "\" version=" << (1 + a.m_Version * 256) << "\n";
    o << "  f32 " << F(a.m_Rect[0]) << " " << F(a.m_Rect[1]) << " " << F(a.m_Rect[2]) << " " << F(a.m_Rect[3])
      << "  # rectangle\n";
    o << "  s32 " << a.m_Plugs.size() << "  # plugs\n";
    for (const auto& pl : a.m_Plugs) o << "    f32 " << F(pl.first) << " " << F(pl.second) << "\n";
  } else {
    o << "asset " << k->m_pCode << " \"" << a.m_Name << "\" version=" << a.m_Version << "\n";
  }
  // Writes the 32-byte name and then the type code, in that order. An empty reference still fills
  // both fields with zeros, so the record keeps its layout.
  auto Input = [&](const tRef& r) {
    const std::string Code = CodeOf(r, POSE_NODE);
    o << "  " << NameBytes(r.m_Name) << "  # input " << (r.m_Name.empty() ? "(none)" : r.m_Name) << "\n";
    if (Code.empty())
      o << "  u32 0\n";
    else
      o << "  id " << Code << "\n";
  };
  const std::string& s = a.m_Statement;
  const int v = a.m_Version;
  if (s == "animnode") {
    if (v >= 1) o << "  s32 " << a.m_Anim << "  # animation id\n";
  } else if (s == "blendnode" || s == "multiblendnode") {
    o << "  s32 " << a.m_Inputs.size() << "  # inputs\n";
    for (size_t i = 0; i < a.m_Inputs.size(); ++i) {
      Input(a.m_Inputs[i]);
      if (v >= 7) {
        std::pair<float, float> r(0.0f, 1.0f);
        if (a.m_bHasRanges) {
          r = a.m_Ranges[i];
        } else if (a.m_Inputs.size() > 1) {
          // Spreads the inputs evenly over 0 to 1, each range reaching to its neighbours' peaks.
          // Three inputs give e = 0.5 and the ranges 0 to 0.5, 0 to 1 and 0.5 to 1. A single input
          // keeps 0 to 1, which also avoids dividing by zero.
          const float e = 1.0f / static_cast<float>(a.m_Inputs.size() - 1);
          r = {std::max(0.0f, (static_cast<float>(i) - 1.0f) * e), std::min(1.0f, (static_cast<float>(i) + 1.0f) * e)};
        }
        o << "  f32 " << F(r.first) << " " << F(r.second) << "  # range\n";
      }
    }
    o << "  s32 " << a.m_Var << "  # weight variable\n";
    // Version 7 adds the ranges and ease, version 6 the two modes; a version 5 record ends with
    // the weight variable.
    if (v >= 7) o << "  u32 " << (a.m_bEase ? 1 : 0) << "  # ease\n";
    if (v >= 6) o << "  s32 " << a.m_Mode << " " << a.m_MorphMode << "  # blend modes\n";
  } else if (s == "feathernode") {
    Input(a.m_Inputs[0]);
    Input(a.m_Inputs[1]);
    o << "  s32 " << a.m_Var << "  # weight variable\n";
    // The source gives only values, so each channel gets a name made from its position:
    // channels=0.5,1 writes channel0 and channel1. Morph channels are named the same way.
    o << "  s32 " << a.m_Channels.size() << "  # node channels\n";
    for (size_t i = 0; i < a.m_Channels.size(); ++i)
      o << "    " << NameBytes("channel" + std::to_string(i)) << "\n    f32 " << F(a.m_Channels[i]) << "\n";
    o << "  s32 " << a.m_Morphs.size() << "  # morph channels\n";
    for (size_t i = 0; i < a.m_Morphs.size(); ++i)
      o << "    " << NameBytes("morph" + std::to_string(i)) << "\n    f32 " << F(a.m_Morphs[i]) << "\n";
    if (v >= 6) o << "  s32 " << a.m_Mode << " " << a.m_MorphMode << "  # blend modes\n";
  } else if (s == "directionnode") {
    // Both versions have one 32-bit field here: a zero float in version 5, the mode in version 6.
    if (v == 5) o << "  f32 0  # unused\n";
    if (v >= 6) o << "  s32 " << a.m_Mode << "  # mode\n";
    Input(a.m_Inputs[0]);
    o << "  s32 " << a.m_Var << "  # weight variable\n";
  } else if (s == "operationnode") {
    if (v >= 2) o << "  s32 " << a.m_Mode << "  # operation\n";
    Input(a.m_Inputs[0]);
    Input(a.m_Inputs[1]);
  } else if (s == "outputnode") {
    Input(a.m_Inputs[0]);
  } else if (s == "randomnode") {
    o << "  s32 " << a.m_Start << "  # starting input\n";
    o << "  f32 " << F(a.m_fFade) << "  # cross-fade\n";
    o << "  u32 " << (a.m_bNoRepeat ? 1 : 0) << "  # no repeat\n";
    o << "  s32 " << a.m_Inputs.size() << "  # inputs\n";
    for (size_t i = 0; i < a.m_Inputs.size(); ++i) {
      Input(a.m_Inputs[i]);
      o << "  f32 " << F(a.m_Weights[i].first) << " " << F(a.m_Weights[i].second) << "  # weights\n";
    }
    o << "  s32 " << a.m_Var << "  # weight variable\n";
  } else if (s == "statenode") {
    // Only the name is written, with no type code after it as Input would add. Version 1 ends
    // here, version 2 adds the transitions, version 3 the loop flag and default.
    o << "  " << NameBytes(a.m_Graph) << "  # animation graph " << a.m_Graph << "\n";
    if (v >= 2) {
      o << "  s32 " << a.m_Transitions.size() << "  # transitions\n";
      for (const tTransition& t : a.m_Transitions) {
        o << "    u32 0\n    " << NameBytes(t.m_Name) << "  # transition " << t.m_Name << "\n";
        o << "    f32 " << F(t.m_fTime) << "\n    s32 " << t.m_From << " " << t.m_To << "\n";
        o << "    " << NameBytes(t.m_Destination) << "  # to " << t.m_Destination << "\n";
      }
    }
    if (v >= 3) {
      o << "  u32 " << (a.m_bLoop ? 1 : 0) << "  # loop\n";
      o << "  " << NameBytes(a.m_Default) << "  # default transition " << a.m_Default << "\n";
    }
  } else if (!k->m_bNode) {
    // A controlvarsnode matches none of the branches, so its record ends after the plugs.
    DescribeGraph(o, a);
  }
}

// A graph's records: its entries, each after the entries it takes as
// inputs, and what its kind adds.
void tAnimPackGraphs::DescribeGraph(std::ostream& o, const tAsset& a) const {
  const std::string& s = a.m_Statement;
  const int v = a.m_Version;
  // The graph's entries, each after the entries it takes as inputs.
  std::vector<const tRef*> Entries;
  std::set<std::string> Placed;
  // Places an entry's inputs before the entry itself. If out takes blend and blend takes walk,
  // nodes=out,blend,walk is written as walk, blend, out. State nodes have no inputs, so a
  // statgraph keeps the order of its source.
  std::function<void(const tRef&, int)> Place = [&](const tRef& r, int Depth) {
    // A chain without repeats cannot be deeper than the number of entries, so going past it proves
    // a loop and stops the recursion.
    if (Depth > static_cast<int>(a.m_Entries.size()) + 1) throw tFault{"a loop of inputs in '" + a.m_Name + "'"};
    // A name listed twice is written once, while each '-' keeps its own empty slot.
    if (!r.m_Name.empty() && Placed.count(r.m_Name)) return;
    if (const tAsset* pNode = r.m_Code.empty() ? Named(r.m_Name, EntryWants(a)) : nullptr)
      for (const tRef& In : pNode->m_Inputs) {
        // An input with a code of its own does not have to be listed in the graph.
        if (In.m_Name.empty() || !In.m_Code.empty()) continue;
        const tRef* pListed = nullptr;
        for (const tRef& e : a.m_Entries)
          if (e.m_Name == In.m_Name) pListed = &e;
        if (!pListed)
          throw tFault{"'" + r.m_Name + "' of graph '" + a.m_Name + "' takes '" + In.m_Name +
                       "', which the graph does not list"};
        Place(*pListed, Depth + 1);
      }
    if (!r.m_Name.empty()) Placed.insert(r.m_Name);
    Entries.push_back(&r);
  };
  for (const tRef& r : a.m_Entries) Place(r, 0);
  o << "  " << NameBytes(a.m_List) << "  # animation list " << a.m_List << "\n";
  // Counts the placed entries and not m_Entries, which may hold repeated names.
  o << "  s32 " << Entries.size() << "  # nodes\n";
  for (const tRef* r : Entries) {
    o << "    " << NameBytes(r->m_Name) << "  # node " << r->m_Name << "\n";
    const std::string Code = CodeOf(*r, EntryWants(a));
    if (Code.empty())
      o << "    u32 0\n";
    else
      o << "    id " << Code << "\n";
  }
  if (s == "animgraph" && v >= 3) {
    o << "  " << NameBytes(a.m_Track) << "  # event track " << a.m_Track << "\n";
    o << "  s32 " << a.m_Expected << "  # expected events\n";
  }
  if (s == "statgraph") {
    o << "  s32 " << a.m_Variables.size() << "  # variables\n";
    for (const tVariable& var : a.m_Variables)
      o << "    u32 0\n    " << NameBytes(var.m_Name) << "  # variable " << var.m_Name << "\n    f32 "
        << F(var.m_fMin) << " " << F(var.m_fMax) << " " << F(var.m_fValue) << "\n";
  }
}

bool tAnimPackGraphs::Describe(std::string& Out, std::string& Fault) const {
  try {
    // Text gathers in a local stream, so Out stays untouched when any asset is refused. LoadOrder
    // finishes before the first record is written, which means unresolved inputs and loops are
    // found first.
    std::ostringstream o;
    for (const tAsset* p : LoadOrder()) DescribeAsset(o, *p);
    Out = o.str();
    return true;
  } catch (const tFault& f) {
    Fault = f.m_Text;
    return false;
  }
}
