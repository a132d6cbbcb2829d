// Particle emitters, forces, planes and polygon lists loaded from packages
// that astpack writes, with a camera at the origin looking along +Y, a
// 640 × 480 screen record, the recording graphics back end and a bin sort.
//
//   ParticleDesc::Emitter e;                   // a sprite emitter "e" of 10 particles
//   e.m_Forces = {"g"};
//   ASSERT_TRUE(Load(ParticleDesc::Force("g", {0, 0, 0}, {0, 0, -1}, 30) + ParticleDesc::EmitterRecord(e)));
//   tWIISpriteEmitter* p = Sprite("e");
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QFAsset/QFAssetBlock.h"
#include "QFCamera/QFCamera.h"
#include "QFParticle/QFParticle.h"
#include "Support/GXTestSupport.h"
#include "Support/ParticleDesc.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"


// Exactly the same X, Y and Z.
inline bool Same(const qfvector& a, const qfvector& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

class ParticleTest : public PackageTest {
 protected:
  // Kind: the graphics back end (the null one for long runs that check no
  // drawing).
  explicit ParticleTest(HostGXBackendKind Kind = HostGXBackendKind::Recording)
      : m_Screen(GXEurgb60Hz480IntDf), m_GX(Kind), m_bRecording(Kind == HostGXBackendKind::Recording) {}
  void SetUp() override;
  void TearDown() override;

  // Loads the records ("set QFAS" first) through a memory path; true when
  // the package read to its end.
  bool Load(const std::string& Records);
  // Loads the package of mdlpack model statements, with the material "mat"
  // before them, through a memory path.
  bool LoadModels(const std::string& Models);
  // The mdlpack statements of a unit box "Name" in the material "mat", made
  // instanced for Instances with a matrix per instance (Kinds: the instance
  // kinds).
  static std::string InstancedBox(const std::string& Name, int32_t Instances, const std::string& Kinds = "matrix");
  // A loaded asset of that name (no reference), or null.
  static tQFAsset* Find(const char* pName, uint32_t Type);
  static tWIISpriteEmitter* Sprite(const char* pName) {
    return static_cast<tWIISpriteEmitter*>(static_cast<tQFAssetReferenceable*>(Find(pName, tQFSpriteEmitter::TypeID)));
  }
  static tWIIPointEmitter* Point(const char* pName) {
    return static_cast<tWIIPointEmitter*>(static_cast<tQFAssetReferenceable*>(Find(pName, tQFPointEmitter::TypeID)));
  }
  static tQFModelEmitter* ModelEmitter(const char* pName) {
    return static_cast<tQFModelEmitter*>(static_cast<tQFAssetReferenceable*>(Find(pName, tQFModelEmitter::TypeID)));
  }
  static tQFForce* Force(const char* pName) { return static_cast<tQFForce*>(Find(pName, tQFForce::TypeID)); }
  static tQFPlane* Plane(const char* pName) { return static_cast<tQFPlane*>(Find(pName, tQFPlane::TypeID)); }
  static tQFPolygon* Polygon(const char* pName) { return static_cast<tQFPolygon*>(Find(pName, tQFPolygon::TypeID)); }
  // Steps the emitter Frames times as the world pass would (IsVisible, then
  // Process unless culled); answers how many steps were taken.
  int32_t Step(tQFEmitter* pEmitter, int32_t Frames);
  // The calls queued in the bin sort since the last clear.
  void ClearQueue();

  ScopedTestScreen m_Screen;
  ScopedGX m_GX;
  bool m_bRecording;
  qfcamera m_Camera;
  std::vector<std::unique_ptr<tQFAssetBlock>> m_Blocks;
};
