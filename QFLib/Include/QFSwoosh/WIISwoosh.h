// The console's ribbon trail: two vertices a point, built in world space and
// drawn as one triangle strip with direct vertex data through one of two
// class-wide pixel-pipeline set-ups, built by the first Init:
// - the default set-up: the texture "//Vantrel/swoosh" (the default texture
//   when it is not loaded then) through texture coordinate 0; colour = the
//   vertex colour, alpha = the vertex alpha × the texture's alpha;
// - the custom set-up, used while the trail has a bitmap: the same, then
//   colour and alpha multiplied by the bitmap's at the same coordinate.
// Both blend by source alpha and test depth (less or equal) without writing
// it.  A strip's V is 1 along one edge and 0 along the other; U runs from 0
// at the first point to the texture repeat at the last.
#pragma once

#include <cstdint>

#include "QFSwoosh/QFSwoosh.h"

class tTEV;

class tWIISwoosh : public tQFSwoosh {
 public:
  struct tVertex {
    qfvector Position;            // the point's, then the strip's corner in world space
    qfvector LineVector;          // the trail's direction at the point
    float Taper;                  // +half-width on the first vertex of a point, −half-width on the second
    float SwooshLengthAtPoint;    // the point's fraction of the trail
    uint32_t Colour;              // 0xRRGGBBAA
    float U, V;
  };

  // The most points a trail holds: one strip draws at most 65,535 vertices.
  static constexpr uint16_t MAX_POINTS = 32767;

  tWIISwoosh();
  ~tWIISwoosh() override;

  void Render() override;
  void UpdateVertexBuffer() override;
  void Release() override;
  bool Init(uint16_t MaxPoints) override;

  // The built vertices (2 × the points in use after UpdateVertexBuffer).
  const tVertex* GetVertices() const { return m_pVertexBuffer; }

  // Describes the strip's vertices as Render sends them (vertex format 0,
  // direct): three 32-bit float positions, an RGBA8 colour, two 32-bit float
  // texture coordinates.
  static void SendVertexFormat();

  // The class-wide set-ups (empty until the first Init).
  static const tTEV& GetDefaultTEV();
  static const tTEV& GetCustomTEV();

 private:
  tVertex* m_pVertexBuffer;
};
