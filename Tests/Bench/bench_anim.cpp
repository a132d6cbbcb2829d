// Pose speed: Build at fractional frames, then BuildMatrixStack, for a
// 64-node skeleton whose rotations are packed keys behind a look-up table and
// whose translations are plain keys, 10,000 times, as a ratio to a plain loop
// in the same run that does the same work from host-order float arrays: two
// keys per node read directly, the same QFQuat_Interpolate, the same local
// matrix and the same products with the parent.  Target: at most 1.5.
//
// Each measured loop is a function of its own, so that an instruction count
// tells them apart: Tests/Bench/callgrind_ratio.sh runs this program under
// valgrind's callgrind and prints the ratio of the counts (MeasurePoses to
// MeasurePlain), a figure that a busy machine does not move.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "AnimPack.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFQuat.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t NODES = 64;
constexpr int32_t FRAMES = 30;
constexpr int32_t POSES = 10000;
constexpr int32_t ROUNDS = 5;

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

int32_t Parent(int32_t i) { return i ? (i - 1) / 2 : -1; }

// A turn of the node about an axis of its own on each frame (few distinct
// keys, as a look-up table is made for), normalised.
qfquat Key(int32_t Node, int32_t Frame) {
  const float a = 0.05f * static_cast<float>((Frame % 10) + Node % 7);
  const float ax = static_cast<float>(Node % 3 == 0), ay = static_cast<float>(Node % 3 == 1);
  const float az = static_cast<float>(Node % 3 == 2);
  return qfquat{ax * std::sin(a), ay * std::sin(a), az * std::sin(a), std::cos(a)};
}

qfvector Tran(int32_t Node, int32_t Frame) {
  return qfvector(0.1f * static_cast<float>(Node % 5), 1.0f + 0.01f * static_cast<float>(Frame),
                  0.05f * static_cast<float>(Node % 3), 0.0f);
}

std::string Source() {
  std::ostringstream s;
  s << "list bench_anims\nskeleton body\n";
  for (int32_t i = 0; i < NODES; ++i) {
    s << "node n" << i << " ";
    if (i)
      s << "n" << Parent(i);
    else
      s << "none";
    s << "\n";
  }
  s << "raw 0 body " << FRAMES << " 30\n";
  for (int32_t i = 0; i < NODES; ++i) {
    s << "channel @" << i << " rotation packed lut\n";
    for (int32_t f = 0; f < FRAMES; ++f) {
      const qfquat q = Key(i, f);
      s << q.X << " " << q.Y << " " << q.Z << " " << q.W << "\n";
    }
    s << "channel @" << i << " translation\n";
    for (int32_t f = 0; f < FRAMES; ++f) {
      const qfvector t = Tran(i, f);
      s << t.X << " " << t.Y << " " << t.Z << "\n";
    }
  }
  s << "anim 0 raw=0 flags=0x40000\n";
  return s.str();
}

float FrameOf(int32_t Pose) { return std::fmod(static_cast<float>(Pose) * 0.37f, static_cast<float>(FRAMES - 1)); }

// The plain form's local matrix: the rotation's matrix with the translation
// in the last column.
void Local(const qfquat& q, const qfvector& t, msmatrix* pM) {
  QFMatrix_Copy(pM, QFMatrix_GetUnity());
  QFQuat_CreateMatrix(&q, pM);
  pM->m[0][3] = t.X;
  pM->m[1][3] = t.Y;
  pM->m[2][3] = t.Z;
}

// The engine's path: every pose built and turned into node matrices.
__attribute__((noinline)) float MeasurePoses(tQFDisplayFrame& rFrame, const tQFAnim* pAnim,
                                             std::vector<msmatrix>& rEngine) {
  float Sink = 0.0f;
  for (int32_t p = 0; p < POSES; ++p) {
    rFrame.Build(pAnim, FrameOf(p));
    rFrame.BuildMatrixStack(rEngine.data());
    Sink += rEngine[NODES - 1].m[1][3];
  }
  return Sink;
}

// The same work from host-order float arrays.
__attribute__((noinline)) float MeasurePlain(const std::vector<qfquat>& rRot, const std::vector<qfvector>& rPos,
                                             const msmatrix& rWorld, std::vector<msmatrix>& rPlain) {
  float Sink = 0.0f;
  for (int32_t p = 0; p < POSES; ++p) {
    const float f = FrameOf(p);
    const int32_t f0 = static_cast<int32_t>(f);
    const int32_t f1 = std::min(f0 + 1, FRAMES - 1);
    const float t = f - static_cast<float>(f0);
    for (int32_t i = 0; i < NODES; ++i) {
      qfquat q;
      QFQuat_Interpolate(&rRot[i * FRAMES + f0], &rRot[i * FRAMES + f1], t, &q);
      const qfvector& a = rPos[i * FRAMES + f0];
      const qfvector& b = rPos[i * FRAMES + f1];
      const qfvector Tr(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t, 0.0f);
      msmatrix L;
      Local(q, Tr, &L);
      msmatrix& rOut = rPlain[i];
      QFMatrix_Multiply(&rOut, i ? &rPlain[Parent(i)] : &rWorld, &L);
      rOut.m44[3][0] = rOut.m44[3][1] = rOut.m44[3][2] = 0.0f;
      rOut.m44[3][3] = 1.0f;
    }
    Sink += rPlain[NODES - 1].m[1][3];
  }
  return Sink;
}

}  // namespace

int main() {
  QFFile_Initialise();
  QFAnim_Initialise();
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!AnimPack_Build(Source(), "bench.anim", Bytes, Error)) {
    std::fprintf(stderr, "bench_anim: %s\n", Error.c_str());
    return 1;
  }
  const int32_t Size = static_cast<int32_t>(Bytes.size());
  void* pBytes = tXQMem::Claim(Size, XQMEM_NORMAL, __LINE__, "bench_anim");
  std::copy(Bytes.begin(), Bytes.end(), static_cast<uint8_t*>(pBytes));
  char Path[QFFILE_MEMPATH_LENGTH];
  QFFile_CreateMemPath(pBytes, Size, Path);
  tQFAssetBlock Block;
  if (!tQFAssetPool::Load(Path, &Block, true)) {
    std::fprintf(stderr, "bench_anim: the package did not load\n");
    return 1;
  }
  tQFAnimList* pList = tQFAnimList::Find("bench_anims");
  const tQFAnim* pAnim = pList ? pList->GetAnim(0) : nullptr;
  if (!pAnim) {
    std::fprintf(stderr, "bench_anim: no animation\n");
    return 1;
  }

  // The plain form's keys: host-order floats, node by node.
  std::vector<qfquat> Rot(NODES * FRAMES);
  std::vector<qfvector> Pos(NODES * FRAMES);
  for (int32_t i = 0; i < NODES; ++i)
    for (int32_t f = 0; f < FRAMES; ++f) {
      Rot[i * FRAMES + f] = Key(i, f);
      Pos[i * FRAMES + f] = Tran(i, f);
    }

  tQFDisplayFrame Frame;
  Frame.Initialise(NODES, -1);
  std::vector<msmatrix> Engine(NODES), Plain(NODES);
  msmatrix World;
  QFMatrix_Copy(&World, QFMatrix_GetUnity());
  double Best[2] = {1e30, 1e30};
  float Sink = 0.0f;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    auto Start = std::chrono::steady_clock::now();
    Sink += MeasurePoses(Frame, pAnim, Engine);
    Best[0] = std::min(Best[0], Seconds(Start));

    Start = std::chrono::steady_clock::now();
    Sink += MeasurePlain(Rot, Pos, World, Plain);
    Best[1] = std::min(Best[1], Seconds(Start));
  }
  // A hash of every bit of the engine's matrices over all the poses, outside
  // the timed runs: a change that speeds the engine up must leave it as it is.
  uint64_t Hash = 1469598103934665603ull;
  for (int32_t p = 0; p < POSES; ++p) {
    Frame.Build(pAnim, FrameOf(p));
    Frame.BuildMatrixStack(Engine.data());
    const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(Engine.data());
    for (size_t b = 0; b < Engine.size() * sizeof(msmatrix); ++b) Hash = (Hash ^ pBytes[b]) * 1099511628211ull;
  }
  float Largest = 0.0f;
  for (int32_t i = 0; i < NODES; ++i)
    for (int32_t a = 0; a < 3; ++a)
      for (int32_t b = 0; b < 4; ++b) Largest = std::max(Largest, std::fabs(Engine[i].m[a][b] - Plain[i].m[a][b]));
  std::printf("%d poses of a %d-node skeleton (packed rotations behind a look-up table, plain translations), "
              "best of %d\n",
              POSES, NODES, ROUNDS);
  std::printf("  Build + BuildMatrixStack %.2f ms, plain loop %.2f ms, ratio %.2f (target <= 1.5)\n", Best[0] * 1e3,
              Best[1] * 1e3, Best[0] / Best[1]);
  std::printf("  (largest difference of the last poses %.5f; checksum %.1f; engine matrices hash %016llx)\n", Largest,
              Sink, static_cast<unsigned long long>(Hash));
  Block.Release();
  tXQMem::Release(pBytes);
  return 0;
}
