// The shape generators: vertices in the data chunk's stream order and one
// strip over them.
#include "MdlPackShapes.h"

#include <cmath>
#include <cstring>

#include "MdlPackSource.h"

namespace mdlpack {
namespace {

constexpr float kPi = 3.14159265358979f;

struct tVec {
  float x, y, z;
};

tVec Add(tVec a, tVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
tVec Scale(tVec a, float s) { return {a.x * s, a.y * s, a.z * s}; }

uint32_t Bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

class tBuilder {
 public:
  tBuilder(const tShapeOptions& rShape, std::vector<std::vector<uint32_t>>& rRows)
      : m_rShape(rShape), m_rRows(rRows), m_Centre{rShape.m_Centre[0], rShape.m_Centre[1], rShape.m_Centre[2]} {}
  // A vertex at the shape's centre plus p; its number.
  uint32_t Vertex(tVec p, tVec n, float u, float v) {
    std::vector<uint32_t> Row;
    const tVec q = Add(p, m_Centre);
    for (int8_t s : m_rShape.m_Streams) {
      if (s == S_POS) Row.insert(Row.end(), {Bits(q.x), Bits(q.y), Bits(q.z)});
      if (s == S_NORM) Row.insert(Row.end(), {Bits(n.x), Bits(n.y), Bits(n.z)});
      if (s == S_UV) Row.insert(Row.end(), {Bits(u), Bits(v)});
      if (s == S_RGBA) Row.push_back(0xFFFFFFFFu);  // white, opaque
    }
    m_rRows.push_back(Row);
    return uint32_t(m_rRows.size() - 1);
  }

 private:
  const tShapeOptions& m_rShape;
  std::vector<std::vector<uint32_t>>& m_rRows;
  tVec m_Centre;
};

void Box(const tShapeOptions& s, tBuilder& b, std::vector<uint32_t>& rStrip) {
  const tVec h = {s.m_Size[0] * 0.5f, s.m_Size[1] * 0.5f, s.m_Size[2] * 0.5f};
  // Each face: its normal and two edges across it (u × v along the normal).
  const struct {
    tVec n, u, v;
  } Faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const auto& f : Faces) {
    auto Corner = [&](float su, float sv) {
      const tVec p = {f.n.x * h.x + (f.u.x * su + f.v.x * sv) * h.x, f.n.y * h.y + (f.u.y * su + f.v.y * sv) * h.y,
                      f.n.z * h.z + (f.u.z * su + f.v.z * sv) * h.z};
      return b.Vertex(p, f.n, (su + 1) * 0.5f, (sv + 1) * 0.5f);
    };
    const std::vector<uint32_t> Face = {Corner(-1, -1), Corner(1, -1), Corner(-1, 1), Corner(1, 1)};
    JoinStrip(rStrip, Face);
  }
}

void Sphere(const tShapeOptions& s, tBuilder& b, std::vector<uint32_t>& rStrip) {
  const int32_t R = s.m_Rings, S = s.m_Segments;
  std::vector<uint32_t> Grid;
  for (int32_t i = 0; i <= R; ++i) {
    // The poles and the seam are exact, so that their triangles are
    // degenerate by their positions and the seam closes.
    const float Theta = kPi * float(i) / float(R);
    const float SinTheta = i == 0 || i == R ? 0.0f : std::sin(Theta);
    const float CosTheta = i == 0 ? 1.0f : i == R ? -1.0f : std::cos(Theta);
    for (int32_t j = 0; j <= S; ++j) {
      const float Phi = 2.0f * kPi * float(j % S) / float(S);
      tVec n = {SinTheta * std::cos(Phi), SinTheta * std::sin(Phi), CosTheta};
      // The globe's frame is the same sphere a quarter turn about z: the
      // map's middle (u = 0.5) at -y and its east (u = 0.75) at +x.
      if (s.m_bGlobeFrame) n = {-n.y, n.x, n.z};
      Grid.push_back(b.Vertex(Scale(n, s.m_Radius), n, float(j) / float(S), float(i) / float(R)));
    }
  }
  for (int32_t i = 0; i < R; ++i) {
    std::vector<uint32_t> Band;
    for (int32_t j = 0; j <= S; ++j) {
      Band.push_back(Grid[size_t(i * (S + 1) + j)]);
      Band.push_back(Grid[size_t((i + 1) * (S + 1) + j)]);
    }
    JoinStrip(rStrip, Band);
  }
}

void Cone(const tShapeOptions& s, tBuilder& b, std::vector<uint32_t>& rStrip) {
  const int32_t S = s.m_Segments;
  const float r = s.m_Radius, h = s.m_Height;
  const float Slant = std::sqrt(r * r + h * h);
  const tVec Apex = {0, 0, h * 0.5f}, Base = {0, 0, -h * 0.5f};
  auto Ring = [&](int32_t j) {
    const float Phi = 2.0f * kPi * float(j % S) / float(S);
    return tVec{r * std::cos(Phi), r * std::sin(Phi), -h * 0.5f};
  };
  auto SideNormal = [&](float Phi) { return tVec{h / Slant * std::cos(Phi), h / Slant * std::sin(Phi), r / Slant}; };
  for (int32_t j = 0; j < S; ++j) {
    const float Phi0 = 2.0f * kPi * float(j) / float(S), Phi1 = 2.0f * kPi * float(j + 1) / float(S);
    const uint32_t a = b.Vertex(Apex, SideNormal((Phi0 + Phi1) * 0.5f), (float(j) + 0.5f) / float(S), 0.0f);
    const uint32_t p0 = b.Vertex(Ring(j), SideNormal(Phi0), float(j) / float(S), 1.0f);
    const uint32_t p1 = b.Vertex(Ring(j + 1), SideNormal(Phi1), float(j + 1) / float(S), 1.0f);
    JoinStrip(rStrip, {p0, a, p1});
  }
  const tVec Down = {0, 0, -1};
  const uint32_t c = b.Vertex(Base, Down, 0.5f, 0.5f);
  std::vector<uint32_t> Rim;
  for (int32_t j = 0; j <= S; ++j) {
    const tVec p = Ring(j);
    Rim.push_back(b.Vertex(p, Down, 0.5f + p.x / (2 * r), 0.5f + p.y / (2 * r)));
  }
  for (int32_t j = 0; j < S; ++j) JoinStrip(rStrip, {Rim[size_t(j)], c, Rim[size_t(j + 1)]});
}

// A cylinder along z, capped at both ends: Rings bands of Segments faces up
// its side, each cap a fan round its centre.
void Tube(const tShapeOptions& s, tBuilder& b, std::vector<uint32_t>& rStrip) {
  const int32_t R = s.m_Rings, S = s.m_Segments;
  const float r = s.m_Radius, h = s.m_Height;
  auto Around = [&](int32_t j) {
    const float Phi = 2.0f * kPi * float(j % S) / float(S);
    return tVec{std::cos(Phi), std::sin(Phi), 0.0f};
  };
  std::vector<uint32_t> Side;
  for (int32_t i = 0; i <= R; ++i)
    for (int32_t j = 0; j <= S; ++j) {
      const tVec n = Around(j);
      const tVec p = {n.x * r, n.y * r, h * (float(i) / float(R) - 0.5f)};
      Side.push_back(b.Vertex(p, n, float(j) / float(S), float(i) / float(R)));
    }
  for (int32_t i = 0; i < R; ++i) {
    std::vector<uint32_t> Band;
    for (int32_t j = 0; j <= S; ++j) {
      // Upper ring first, as the sphere's bands run, for the same winding.
      Band.push_back(Side[size_t((i + 1) * (S + 1) + j)]);
      Band.push_back(Side[size_t(i * (S + 1) + j)]);
    }
    JoinStrip(rStrip, Band);
  }
  for (const float End : {-1.0f, 1.0f}) {
    const tVec n = {0, 0, End};
    const uint32_t c = b.Vertex({0, 0, End * h * 0.5f}, n, 0.5f, 0.5f);
    std::vector<uint32_t> Rim;
    for (int32_t j = 0; j <= S; ++j) {
      const tVec a = Around(j);
      Rim.push_back(b.Vertex({a.x * r, a.y * r, End * h * 0.5f}, n, 0.5f + a.x * 0.5f, 0.5f + a.y * 0.5f));
    }
    // Each cap faces outwards: the bottom one winds as the cone's base, the
    // top one the other way round.
    for (int32_t j = 0; j < S; ++j)
      JoinStrip(rStrip, End < 0 ? std::vector<uint32_t>{Rim[size_t(j)], c, Rim[size_t(j + 1)]}
                                : std::vector<uint32_t>{Rim[size_t(j + 1)], c, Rim[size_t(j)]});
  }
}

void Grid(const tShapeOptions& s, tBuilder& b, std::vector<uint32_t>& rStrip) {
  const int32_t cx = s.m_Cells[0], cy = s.m_Cells[1];
  const float w = s.m_Size[0], h = s.m_Size[1];
  const tVec n = {0, -1, 0};
  std::vector<uint32_t> Points;
  for (int32_t j = 0; j <= cy; ++j)
    for (int32_t i = 0; i <= cx; ++i) {
      const float u = float(i) / float(cx), v = float(j) / float(cy);
      Points.push_back(b.Vertex({(u - 0.5f) * w, 0.0f, (v - 0.5f) * h}, n, u, 1.0f - v));
    }
  for (int32_t j = 0; j < cy; ++j) {
    std::vector<uint32_t> Row;
    for (int32_t i = 0; i <= cx; ++i) {
      Row.push_back(Points[size_t((j + 1) * (cx + 1) + i)]);
      Row.push_back(Points[size_t(j * (cx + 1) + i)]);
    }
    JoinStrip(rStrip, Row);
  }
}

}  // namespace

void JoinStrip(std::vector<uint32_t>& rA, const std::vector<uint32_t>& B) {
  if (B.empty()) return;
  if (rA.empty()) {
    rA = B;
    return;
  }
  // B's first triangle must start at an even place to keep its winding.
  if (rA.size() % 2) rA.push_back(rA.back());
  rA.push_back(rA.back());
  rA.push_back(B.front());
  rA.insert(rA.end(), B.begin(), B.end());
}

void MakeShape(const tShapeOptions& rShape, std::vector<std::vector<uint32_t>>& rRows, std::vector<uint32_t>& rStrip) {
  tBuilder b(rShape, rRows);
  if (rShape.m_Kind == "box")
    Box(rShape, b, rStrip);
  else if (rShape.m_Kind == "sphere")
    Sphere(rShape, b, rStrip);
  else if (rShape.m_Kind == "cone")
    Cone(rShape, b, rStrip);
  else if (rShape.m_Kind == "tube")
    Tube(rShape, b, rStrip);
  else
    Grid(rShape, b, rStrip);
}

}  // namespace mdlpack
