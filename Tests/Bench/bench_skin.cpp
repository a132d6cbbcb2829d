// Two speeds of skinning and morphing against plain loops measured in the same
// run (prints; not a test):
//   1. SkinVerts of a 20,000-vertex mesh on 40 bones (half the vertices on one
//      bone, 30 % on two, 15 % on three, 5 % on four), 200 times, against a
//      loop that skins the same vertices in their original order from
//      host-order float positions and normals (per bone w·(M·p), w·(M·n),
//      written as the same 20-byte records with the same normal conversion);
//   2. the 8-target delta kernel over a 16-bit position and normal chunk of
//      4,000 morph points, against a loop doing base + Σ w·d per component
//      from the same delta records with the same stores.
// Target: a ratio of at most 1.5 for each.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Processor.h"
#include "QFModel/WIISkinBuild.h"
#include "Support/BenchTiming.h"
#include "Support/GXTestSupport.h"
#include "XQMem/XQMem.h"

namespace {
// Vertex indices are stored in 16 bits below, so this must stay at 65,536 or less.
constexpr int32_t VERTICES = 20000;
// Keep this a multiple of 4: bones are drawn from BONES / 4 groups of four.
constexpr int32_t BONES = 40;
constexpr int32_t SKIN_ROUNDS = 200;
constexpr int32_t POINTS = 4000;
constexpr int32_t TARGETS = 8;
constexpr int32_t MORPH_ROUNDS = 500;


// Steps of 0.0001 from -1 to 1, both ends included: a remainder of 15,000 gives 0.5.
float Unit(uint64_t& rState) { return static_cast<float>(Next(rState) % 20001) / 10000.0f - 1.0f; }


// Only the first m_Count entries of each array are filled. Records refers to these arrays in
// place, so the vector holding them must not be resized once Records is made.
struct tWeights {
  int32_t m_Count;
  int32_t m_Bone[4];
  float m_Weight[4];
};

// Answers the engine's median time over the loop's, or 0 when the mesh cannot be built. The fixed
// seed gives each run the same mesh and bones.
double BenchSkin() {
  uint64_t State = 0x9E3779B97F4A7C15ull;
  std::vector<float> Pos(3 * VERTICES), Nrm(3 * VERTICES);
  std::vector<tWeights> W(VERTICES);
  for (int32_t i = 0; i < VERTICES; ++i) {
    // Positions stay within ±4, the bound given to PositionShiftFor below. Normal components stay
    // within ±0.57, so a normal's length is at most about 0.99.
    for (int32_t c = 0; c < 3; ++c) Pos[3 * i + c] = 4.0f * Unit(State), Nrm[3 * i + c] = Unit(State) * 0.57f;
    const int32_t r = i % 20;
    // The counts are interleaved through the mesh: vertex 36 has r = 16 and so three bones, vertex
    // 39 has r = 19 and four.
    W[i].m_Count = r < 10 ? 1 : r < 16 ? 2 : r < 19 ? 3 : 4;
    float Sum = 0.0f;
    for (int32_t j = 0; j < W[i].m_Count; ++j) {
      // Adding j to a multiple of 4 keeps a vertex's bones distinct: a draw of 7 gives bone 28 for
      // j = 0 and 29 for j = 1. The highest is 36 + 3 = 39, the last bone.
      W[i].m_Bone[j] = static_cast<int32_t>((Next(State) % (BONES / 4)) * 4 + j);
      // At least 0.2 before the division by Sum, so Sum cannot be zero.
      W[i].m_Weight[j] = 0.2f + static_cast<float>(Next(State) % 100) / 100.0f;
      Sum += W[i].m_Weight[j];
    }
    for (int32_t j = 0; j < W[i].m_Count; ++j) W[i].m_Weight[j] /= Sum;
  }
  std::vector<tQFModel::tQFVertexWeight> Records(VERTICES);
  for (int32_t i = 0; i < VERTICES; ++i) Records[i] = {W[i].m_Count, W[i].m_Bone, W[i].m_Weight};
  std::vector<uint16_t> Pairs(2 * VERTICES);
  std::vector<uint8_t> List;
  // Position and normal share one index, so each vertex's pair is (i, i).
  for (int32_t i = 0; i < VERTICES; ++i) Pairs[2 * i] = Pairs[2 * i + 1] = static_cast<uint16_t>(i);
  // Six batches of 3,000 vertices and a last one of 2,000; the finished list is padded with zeros
  // to a multiple of 32 bytes.
  for (int32_t First = 0; First < VERTICES; First += 3000) {
    const int32_t n = std::min(3000, VERTICES - First);
    // The count goes high byte first: 3,000 is 0x0BB8, written as 0x0B, 0xB8.
    List.push_back(0x90), List.push_back(static_cast<uint8_t>(n >> 8)), List.push_back(static_cast<uint8_t>(n));
    for (int32_t v = First; v < First + n; ++v)
      for (int32_t h = 0; h < 2; ++h) List.push_back(static_cast<uint8_t>(v >> 8)), List.push_back(static_cast<uint8_t>(v));
  }
  while (List.size() % 32) List.push_back(0);
  // Two bytes for each of the two indices that the list holds per vertex.
  uint8_t Sizes[16] = {};
  Sizes[1] = Sizes[2] = 2;
  WIISkin::tMeshSkinSource Src;
  Src.m_pSkinIndices = Pairs.data();
  Src.m_NumPairs = VERTICES;
  Src.m_NumDataVertices = VERTICES;
  Src.m_Position = {reinterpret_cast<const uint8_t*>(Pos.data()), 12, VERTICES, GX_F32, 0, nullptr, 0};
  Src.m_bNormals = true;
  Src.m_Normal = {reinterpret_cast<const uint8_t*>(Nrm.data()), 12, VERTICES, GX_F32, 0, nullptr, 0};
  Src.m_pWeights = Records.data();
  Src.m_NumWeights = VERTICES;
  Src.m_SkelBones = Src.m_NumBones = BONES;
  Src.m_PositionShift = WIISkin::PositionShiftFor(4.0f);
  Src.m_pDisplayList = List.data();
  Src.m_DLLength = static_cast<uint32_t>(List.size());
  Src.m_VertexFlags = 0x6;
  Src.m_pDLAttribSize = Sizes;
  WIISkin::tMeshSkinResult Out;
  if (!WIISkin::BuildMeshSkin(Src, &Out)) {
    std::printf("bench_skin: the mesh could not be built\n");
    return 0.0;
  }
  std::vector<float> Stack(12 * BONES);
  for (float& f : Stack) f = Unit(State);
  std::vector<WIISkin::tSKOVertex> Plain(VERTICES);
  std::vector<double> Engine, Loop;
  for (int32_t Repeat = 0; Repeat < 5; ++Repeat) {
    tClock::time_point t = tClock::now();
    for (int32_t r = 0; r < SKIN_ROUNDS; ++r) Out.m_pSkin->SkinVerts(Out.m_pVB, Stack.data(), BONES);
    Engine.push_back(Seconds(t));
    t = tClock::now();
    for (int32_t r = 0; r < SKIN_ROUNDS; ++r) {
      for (int32_t i = 0; i < VERTICES; ++i) {
        const float* p = &Pos[3 * i];
        const float* n = &Nrm[3 * i];
        float P[3] = {0, 0, 0}, N[3] = {0, 0, 0};
        for (int32_t j = 0; j < W[i].m_Count; ++j) {
          // Twelve floats per bone: three each for x, y and z, then the translation at 9 to 11.
          // Normals leave the translation out.
          const float* m = &Stack[12 * W[i].m_Bone[j]];
          const float w = W[i].m_Weight[j];
          for (int32_t c = 0; c < 3; ++c) {
            P[c] += w * (p[0] * m[c] + p[1] * m[3 + c] + p[2] * m[6 + c] + m[9 + c]);
            N[c] += w * (n[0] * m[c] + n[1] * m[3 + c] + n[2] * m[6 + c]);
          }
        }
        WIISkin::tSKOVertex o;
        // A normal component of 1.0 becomes 16,384. The largest possible here, 3 × 0.57 = 1.71,
        // gives about 28,017 and still fits 16 bits.
        for (int32_t c = 0; c < 3; ++c) o.m_Pos[c] = P[c], o.m_Nrm[c] = WIISkin::SaturateS16(N[c] * 16384.0f);
        o.m_Pad = 0;
        std::memcpy(&Plain[i], &o, sizeof(o));
      }
    }
    Loop.push_back(Seconds(t));
  }
  Out.m_pSkin->Release();
  tXQMem::Release(Out.m_pVB);
  const double Ratio = Median(Engine) / Median(Loop);
  std::printf("SkinVerts, %d vertices x %d: %.3f s; plain loop: %.3f s; ratio %.2f (target <= 1.5)\n", VERTICES, SKIN_ROUNDS,
              Median(Engine), Median(Loop), Ratio);
  return Ratio;
}

double BenchMorph() {
  // A chunk of 4,000 morph points (no static points): positions and normals
  // 16-bit, delta records of two 16-byte slots, nine blocks (base and 8).
  tWIIModel Model("bench");
  tWIIModel::tData Data(1, Model);
  Data.m_Streams[0] = tQFModel::tData::DATA_POSXYZ;
  Data.m_Streams[1] = tQFModel::tData::DATA_NORMXYZ;
  Data.m_Streams[2] = static_cast<int8_t>(tQFModel::tData::DATA_END);
  Data.m_NumPoints = 0;
  // Six bytes of position, then six of normal, which is why the second stream starts at byte 6.
  Data.m_Stride = 12;
  std::vector<uint8_t> Buffer(static_cast<size_t>(POINTS) * 12);
  Data.m_pStreamData[0] = Buffer.data();
  Data.m_pStreamData[1] = Buffer.data() + 6;
  Data.m_Format[0] = Data.m_Format[1] = static_cast<int8_t>(GX_S16);
  Data.m_Precision[0] = 10;
  Data.m_Precision[1] = 14;
  tWIIModel::tData::tMorph Morph{};
  Morph.m_DataAlignment = 16;
  Morph.m_DeltaStride = 32;
  Morph.m_NumPoints = POINTS;
  Data.m_pMorph = &Morph;
  uint64_t State = 0xDEADBEEFCAFEF00Dull;
  // Block 0 is the base and block t + 1 is target t, each of 4,000 points × 8 floats. Within a
  // point the position starts at float 0 and the normal at float 4.
  std::vector<float> Blocks(static_cast<size_t>(TARGETS + 1) * POINTS * 8);
  for (float& f : Blocks) f = Unit(State) * 0.5f;
  tWIIModel::tData::tMorphInfo Info{};
  Info.NumDeltas = POINTS;
  Info.NumTargets = TARGETS;
  float Weights[TARGETS];
  for (int32_t t = 0; t < TARGETS; ++t) Weights[t] = 0.1f * (t + 1);
  std::vector<double> Engine, Loop;
  for (int32_t Repeat = 0; Repeat < 5; ++Repeat) {
    tClock::time_point t0 = tClock::now();
    for (int32_t r = 0; r < MORPH_ROUNDS; ++r)
      for (int32_t s = 0; s < 2; ++s) {
        Info.StreamIndex = s;
        Info.pBase = Blocks.data() + 4 * s;
        for (int32_t t = 0; t < TARGETS; ++t) {
          // For target 2 and the normals this is 3 × 32,000 + 4 = float 96,004.
          Info.pTargets[t] = Blocks.data() + static_cast<size_t>(t + 1) * POINTS * 8 + 4 * s;
          Info.Sliders[t] = Weights[t];
        }
        // Set again for each stream, because the precision alternates between 10 and 14 bits.
        GQRSetup7(Data.m_Precision[s], OS_GQR_S16, Data.m_Precision[s], OS_GQR_S16);
        Data.Morph_8_Q_D(Info, 3);
      }
    Engine.push_back(Seconds(t0));
    t0 = tClock::now();
    for (int32_t r = 0; r < MORPH_ROUNDS; ++r)
      for (int32_t s = 0; s < 2; ++s) {
        const float Scale = std::ldexp(1.0f, Data.m_Precision[s]);
        for (int32_t k = 0; k < POINTS; ++k) {
          const float* b = Blocks.data() + static_cast<size_t>(k) * 8 + 4 * s;
          int16_t Out[3];
          for (int32_t c = 0; c < 3; ++c) {
            float v = b[c];
            // b already stands at point k of stream s, so whole blocks of 32,000 floats lead to
            // the same component in each target.
            for (int32_t t = 0; t < TARGETS; ++t) v += Weights[t] * b[static_cast<size_t>(t + 1) * POINTS * 8 + c];
            // The weights add up to 3.6, so a component can reach 0.5 + 3.6 × 0.5 = 2.3. That is
            // about 2,355 as a position but 37,683 as a normal, beyond 16 bits, hence the
            // saturation.
            Out[c] = WIISkin::SaturateS16(v * Scale);
          }
          std::memcpy(Buffer.data() + static_cast<size_t>(k) * 12 + 6 * s, Out, sizeof(Out));
        }
        // Inside the timed loop, once per stream, so the flush counts towards the reference.
        DCFlushRange(Buffer.data(), static_cast<uint32_t>(Buffer.size()));
      }
    Loop.push_back(Seconds(t0));
  }
  // Morph and Buffer are locals that Data only borrowed, so its pointers are cleared before it
  // goes out of scope.
  Data.m_pMorph = nullptr;
  for (uint8_t*& p : Data.m_pStreamData) p = nullptr;
  const double Ratio = Median(Engine) / Median(Loop);
  std::printf("Morph (8 targets), %d points x %d: %.3f s; plain loop: %.3f s; ratio %.2f (target <= 1.5)\n", POINTS,
              MORPH_ROUNDS, Median(Engine), Median(Loop), Ratio);
  return Ratio;
}
}  // namespace

// The ratios are only printed: a missed target leaves the exit code at 0.
int main() {
  ScopedGX Graphics;  // skinning runs on the graphics thread
  BenchSkin();
  BenchMorph();
  return 0;
}
