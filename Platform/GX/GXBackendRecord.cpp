// The recording and null back ends.  The recording keeps every call with its
// arguments and, per draw, the resolved state, matrices, bound textures and
// decoded vertices, printable as text.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "GXBackend.h"

namespace gx {

namespace {

// Prints a state as text with its fields in a fixed order, so two recordings can be compared line
// by line. The unsigned() casts matter for byte-sized fields, which a stream would otherwise print
// as characters.
std::string DescribeState(const State& s) {
  std::ostringstream o;
  o << "chans " << unsigned(s.numChans);
  static const char* kChanNames[4] = {"COLOR0", "COLOR1", "ALPHA0", "ALPHA1"};
  for (int i = 0; i < 4; ++i) {
    const ChanCtrl& c = s.chan[i];
    // std::hex stays in force on a stream until it is changed, so std::dec has to follow the light
    // mask or the later numbers would come out in hexadecimal.
    o << " " << kChanNames[i] << "(en " << unsigned(c.enable) << " amb " << unsigned(c.ambSrc) << " mat "
      << unsigned(c.matSrc) << " lights 0x" << std::hex << unsigned(c.lightMask) << std::dec << " diff "
      << unsigned(c.diffFn) << " attn " << unsigned(c.attnFn) << ")";
  }
  o << "\ntexgens " << unsigned(s.numTexGens);
  // Only the texgens in use are printed, and likewise the stages below, so leftover settings of
  // unused ones do not appear as differences.
  for (int i = 0; i < s.numTexGens; ++i) {
    const TexGen& g = s.texGens[i];
    o << " [" << i << ": type " << unsigned(g.type) << " src " << unsigned(g.src) << " mtx " << unsigned(g.mtx)
      << " norm " << unsigned(g.normalize) << " post " << unsigned(g.postMtx) << "]";
  }
  o << "\nstages " << unsigned(s.numTevStages) << "\n";
  for (int i = 0; i < s.numTevStages; ++i) {
    const TevStage& t = s.tev[i];
    o << "  stage " << i << ": order " << unsigned(t.texCoord) << "/" << unsigned(t.texMap) << "/"
      << unsigned(t.channel) << " colour in " << unsigned(t.colorIn[0]) << "," << unsigned(t.colorIn[1]) << ","
      << unsigned(t.colorIn[2]) << "," << unsigned(t.colorIn[3]) << " op " << unsigned(t.colorOp) << "/"
      << unsigned(t.colorBias) << "/" << unsigned(t.colorScale) << "/" << unsigned(t.colorClamp) << "/"
      << unsigned(t.colorReg) << " alpha in " << unsigned(t.alphaIn[0]) << "," << unsigned(t.alphaIn[1]) << ","
      << unsigned(t.alphaIn[2]) << "," << unsigned(t.alphaIn[3]) << " op " << unsigned(t.alphaOp) << "/"
      << unsigned(t.alphaBias) << "/" << unsigned(t.alphaScale) << "/" << unsigned(t.alphaClamp) << "/"
      << unsigned(t.alphaReg) << " ksel " << unsigned(t.kcsel) << "/" << unsigned(t.kasel) << " swap "
      << unsigned(t.rasSwap) << "/" << unsigned(t.texSwap);
    // Indirect settings are printed only when a matrix, the add-previous flag or a wrap is set. A
    // stage without them keeps a shorter line.
    if (t.indMtx != GX_ITM_OFF || t.indAddPrev || t.indWrapS || t.indWrapT)
      o << " indirect " << unsigned(t.indStage) << " fmt " << unsigned(t.indFormat) << " mtx " << unsigned(t.indMtx);
    o << "\n";
  }
  o << "indirect stages " << unsigned(s.numIndStages);
  for (int i = 0; i < s.numIndStages; ++i)
    o << " [" << i << ": " << unsigned(s.ind[i].texCoord) << "/" << unsigned(s.ind[i].texMap) << " scale "
      << unsigned(s.ind[i].scaleS) << "/" << unsigned(s.ind[i].scaleT) << "]";
  char line[256];
  std::snprintf(line, sizeof line,
                "\nalpha compare %u %u %u %u %u\nz %u %u %u before-tex %u ztex %u %u 0x%06X\nblend %u %u %u %u "
                "colour %u alpha %u dst-alpha %u %u\nfog %u\ncull %u",
                s.alphaComp0, s.alphaRef0, s.alphaOp, s.alphaComp1, s.alphaRef1, s.zEnable, s.zFunc, s.zUpdate,
                s.zCompBeforeTex, s.zTexOp, s.zTexFmt, s.zTexBias, s.blendMode, s.blendSrc, s.blendDst, s.logicOp,
                s.colorUpdate, s.alphaUpdate, s.dstAlphaEnable, s.dstAlpha, s.fog.type, s.cullMode);
  o << line;
  return o.str();
}

// Accepts draws and drops them, for running without any output.
class NullBackend : public Backend {
 public:
  void Draw(const DrawCall&) override {}
};

// Stores calls and draws in m_Rec. Matrices, vertices and the state text are copied at the time of
// the draw, so later state changes do not alter what was recorded.
class RecordingBackend : public Backend {
 public:
  bool MergesPrimitives() const override { return false; }
  bool WantsCallLog() const override { return true; }
  void Call(const char* name, const std::string& args) override { m_Rec.calls.push_back({name, args}); }

  // Builds one record from the resolved draw. Texture images are kept as pointers with their size
  // and format, so the texels themselves are not preserved.
  void Draw(const DrawCall& d) override {
    const State& s = *d.state;
    HostGXRecordedDraw r{};
    r.primitive = d.primitive;
    r.vtxFmt = d.vtxFmt;
    std::memcpy(r.projection, s.projection, sizeof r.projection);
    r.projectionType = s.projectionType;
    // currentMtx counts matrix rows and each matrix has three, so row 6 selects the matrix at
    // index 2. The normal matrix uses the same index.
    std::memcpy(r.posMtx, s.posMtx[s.currentMtx / 3], sizeof r.posMtx);
    std::memcpy(r.nrmMtx, s.nrmMtx[s.currentMtx / 3], sizeof r.nrmMtx);
    std::memcpy(r.texMtx, s.texMtx, sizeof r.texMtx);
    std::memcpy(r.postMtx, s.postMtx, sizeof r.postMtx);
    const VertexLayout& l = *d.layout;
    r.vertices.resize(d.vertexCount);
    for (uint32_t i = 0; i < d.vertexCount; ++i) {
      const uint8_t* v = d.vertices + static_cast<size_t>(i) * l.stride;
      HostGXRecordedVertex& o = r.vertices[i];
      // Attributes that the layout lacks stay zero, and present tells such a zero from one that
      // was really sent.
      std::memset(&o, 0, sizeof o);
      o.present = l.present;
      // Copies n floats of one attribute from the packed vertex if the layout has its slot. offset
      // is read only when the slot's bit is set.
      auto floats = [&](int slot, float* out, int n) {
        if (l.present & (1u << slot)) std::memcpy(out, v + l.offset[slot], sizeof(float) * n);
      };
      floats(kSlotPos, o.pos, 3);
      floats(kSlotNrm, o.nrm, 3);
      floats(kSlotTangent, o.tangent, 3);
      floats(kSlotBinormal, o.binormal, 3);
      for (int c = 0; c < 2; ++c)
        if (l.present & (1u << (kSlotClr0 + c))) std::memcpy(o.color[c], v + l.offset[kSlotClr0 + c], 4);
      for (int t = 0; t < 8; ++t) floats(kSlotTex0 + t, o.tex[t], 2);
    }
    // Collects the textures that the active stages use, in the order of first use and once each,
    // even when several stages share a map.
    for (int i = 0; i < s.numTevStages; ++i) {
      uint32_t map = s.tev[i].texMap;
      // The range test comes first because a stage without a texture can hold a number beyond the
      // texMaps array.
      if (map >= kMaxTexMaps || !s.texMaps[map].bound) continue;
      bool seen = false;
      for (const auto& t : r.textures) seen = seen || t.map == map;
      if (seen) continue;
      const TexBinding& b = s.texMaps[map];
      r.textures.push_back({map, b.obj.image, b.obj.width, b.obj.height, b.obj.format, b.levels, b.obj.valid != 0});
    }
    r.state = DescribeState(s);
    // r is moved into the list, so it must not be read after this line.
    m_Rec.draws.push_back(std::move(r));
  }

  // Hands out the live recording, which belongs to this back end: it keeps growing with further
  // calls and ends with the back end.
  HostGXRecording* Recording() override { return &m_Rec; }

 private:
  HostGXRecording m_Rec;
};

}  // namespace

std::unique_ptr<Backend> CreateNullBackend() { return std::make_unique<NullBackend>(); }
std::unique_ptr<Backend> CreateRecordingBackend() { return std::make_unique<RecordingBackend>(); }

}  // namespace gx

void HostGXRecording::Clear() {
  calls.clear();
  draws.clear();
}

size_t HostGXRecording::Count(const std::string& name) const {
  size_t n = 0;
  for (const auto& c : calls) n += c.name == name;
  return n;
}

// Searches from the newest call backwards and gives null if the name never occurred. The result
// points into calls, so it must not be used after Clear.
const HostGXRecordedCall* HostGXRecording::Last(const std::string& name) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// Prints all calls first and then all draws, so the text does not show which calls came between
// two draws.
std::string HostGXRecording::Text() const {
  std::ostringstream o;
  for (const auto& c : calls) o << c.name << "(" << c.args << ")\n";
  for (size_t i = 0; i < draws.size(); ++i) {
    const HostGXRecordedDraw& d = draws[i];
    char head[96];
    std::snprintf(head, sizeof head, "draw %zu: primitive 0x%02X format %u, %zu vertices\n", i, d.primitive, d.vtxFmt,
                  d.vertices.size());
    o << head << d.state << "\n";
    for (const auto& v : d.vertices) {
      char line[256];
      int n = std::snprintf(line, sizeof line, "  pos (%g %g %g)", v.pos[0], v.pos[1], v.pos[2]);
      // present has one bit per attribute slot: 2 is the normal, 16 and 32 the two colours, 64 and
      // up the eight texture coordinates. The literals here have to follow the slot numbering used
      // when the draw was recorded. The position is printed without a test.
      if (v.present & 2) n += std::snprintf(line + n, sizeof line - n, " nrm (%g %g %g)", v.nrm[0], v.nrm[1], v.nrm[2]);
      for (int c = 0; c < 2; ++c)
        if (v.present & (16u << c))
          n += std::snprintf(line + n, sizeof line - n, " clr%d %02X%02X%02X%02X", c, v.color[c][0], v.color[c][1],
                             v.color[c][2], v.color[c][3]);
      // One coordinate pair takes at most about 33 characters, so starting below 200 keeps n
      // inside the 256-byte line and the remaining size positive. Pairs that come after that point
      // are left out of the text.
      for (int t = 0; t < 8 && n < 200; ++t)
        if (v.present & (64u << t))
          n += std::snprintf(line + n, sizeof line - n, " tex%d (%g %g)", t, v.tex[t][0], v.tex[t][1]);
      o << line << "\n";
    }
  }
  return o.str();
}
