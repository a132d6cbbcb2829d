// Particle emitters and the forces and shapes that move them.  Each class
// registers its asset type when the engine starts.
//
// The three emitter assets are culled and drawn through their process
// interface under a world node; nothing loads them yet, so a search of a
// group for one finds none.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFWorld/QFWorldProcessAPI.h"

class tQFPointEmitter : public tQFAsset, public tQFWorldProcessAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PRPT");
  explicit tQFPointEmitter(const char* pName) : tQFAsset(pName) {}
};
class tQFSpriteEmitter : public tQFAsset, public tQFWorldProcessAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PRSP");
  explicit tQFSpriteEmitter(const char* pName) : tQFAsset(pName) {}
};
class tQFModelEmitter : public tQFAsset, public tQFWorldProcessAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PRMD");
  explicit tQFModelEmitter(const char* pName) : tQFAsset(pName) {}
  static void Initialise();
};
class tWIISpriteEmitter {
 public:
  static void Initialise();
};
class tWIIPointEmitter {
 public:
  static void Initialise();
};
class tQFForce {
 public:
  static void Initialise();
};
class tQFPlane {
 public:
  static void Initialise();
};
class tQFPolygon {
 public:
  static void Initialise();
};
