// Shape generators of mdlpack: the vertices of a box, sphere, cone, tube or grid
// and one triangle strip over them (the shape's strips joined by degenerate
// triangles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mdlpack {

struct tShapeOptions {
  std::string m_Kind;                     // box, sphere, cone, tube, grid
  std::vector<int8_t> m_Streams;          // pos first, then norm, rgba (white) and uv in any order
  std::vector<float> m_Size = {1, 1, 1};  // box edges; grid width and height
  std::vector<float> m_Centre = {0, 0, 0};
  float m_Radius = 0.5f, m_Height = 1.0f;
  int32_t m_Rings = 6, m_Segments = 12;
  int32_t m_Cells[2] = {4, 4};
  // A sphere in the globe's frame (see MdlPack.h).
  bool m_bGlobeFrame = false;
};

// Appends the shape's vertex records (each stream's words) to rRows and its
// strip (vertex numbers) to rStrip.
void MakeShape(const tShapeOptions& rShape, std::vector<std::vector<uint32_t>>& rRows, std::vector<uint32_t>& rStrip);

// Joins strip B onto strip A with degenerate triangles, keeping B's winding.
void JoinStrip(std::vector<uint32_t>& rA, const std::vector<uint32_t>& B);

}  // namespace mdlpack
