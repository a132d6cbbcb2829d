// The console classes of the sprite and point emitters, the ones the asset
// pool makes for 'PRSP' and 'PRPT'.
//
// A sprite emitter's live particles become camera-facing quads built in
// screen space (a diamond of the particle's size, turned by its rotation)
// and go to the graphics processor in batches of quads with one material
// set-up: pass 0 of its material, the hardware lights off and the vertex
// colour as the colour source, in the 2D projection.  The vertex buffer is
// claimed with the particles (four vertices each) and refilled by every
// Render, so drawing claims nothing.  A point emitter draws through the
// point kind's Render.  Main thread only.
#pragma once

#include <cstdint>

#include "QFParticle/QFEmitter.h"

// One vertex of a sprite quad: a point of the 640 × 480 frame and its depth,
// the colour word (0xRRGGBBAA) and the texture coordinates.
struct tQFParticleCoordColUVZ {
  float X, Y, Z;
  uint32_t Colour;
  float U, V;
};

class tWIISpriteEmitter : public tQFSpriteEmitter {
 public:
  // Quads of one batch: the console's vertex count is 16 bits.
  static constexpr int32_t MAX_BATCH_QUADS = 16383;

  class tType : public tQFSpriteEmitter::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  // Start-up: nothing (the record registers itself).
  static void Initialise();

  explicit tWIISpriteEmitter(const char* pName);
  ~tWIISpriteEmitter() override;

  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  // The sprite claims, the vertex buffer, then the particles initialised.
  void ClaimParticles(int32_t Count, bool bForReference) override;
  void Reset() override;
  void Render() override;
  int32_t DoGetSize() override;

  void PrepareForParticlePlot() { m_NumVertices = 0; }
  // Appends the particle's quad unless it is nearer than the near plane or
  // wholly off the screen rectangle.
  void PlotThisParticle(const qfvector& rPosition, float Age, int32_t Particle);
  // Sends the quads written (nothing under four vertices).
  void PlotAllParticles();
  int32_t GetNumVertices() const { return m_NumVertices; }
  const tQFParticleCoordColUVZ* GetVertices() const { return m_pVertexBuffer; }
  // The vertex building of one Render without the drawing (the benchmark's
  // measure): scales, cursors, the view matrix and every particle plotted.
  void BuildVertices();

 private:
  tQFParticleCoordColUVZ* m_pVertexBuffer;
  int32_t m_NumVertices;
};

class tWIIPointEmitter : public tQFPointEmitter {
 public:
  class tType : public tQFPointEmitter::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  static void Initialise();

  explicit tWIIPointEmitter(const char* pName);
  ~tWIIPointEmitter() override;

  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  // The point claims, then the particles initialised.
  void ClaimParticles(int32_t Count, bool bForReference) override;
  void Render() override { tQFPointEmitter::Render(); }
  int32_t DoGetSize() override;
};
