// The portable model asset.
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tQFModel {
 public:
  // Begin and end the model part of a sorted frame (the render sort bins
  // call them around their calls).
  static void StartScene();
  static void EndScene();

  // The model's culling volumes.
  class tBounds {
   public:
    // Centre of the cull sphere, in model space.
    const qfvector& GetCentre() const;
  };

  // Model flags.
  enum : uint32_t {
    MODEL_INSTANCED = 0x40,  // drawn once per instance from the instance data
  };
  // Instance stream types (GetInstancedStreams).
  enum : uint8_t {
    INSTANCE_STREAM_TRANSLATION = 0,  // three floats per instance
    INSTANCE_STREAM_MATRIX = 1,       // a whole msmatrix per instance
  };

  virtual ~tQFModel() {}

  // The current matrix stack; element 0 places the model in the world.
  msmatrix* GetMatrixStack();
  // How many matrices the stack holds (0 without one).
  int32_t GetMatrixStackSize();

  // Morph targets, and their weights for the next drawing.
  virtual int32_t GetNumMorphTargets();
  virtual void Morph(const float* pWeights);
  // The model's alpha, 0 to 255.
  virtual void SetAlpha(uint8_t Alpha);

  // The model's flag word (0x40: instanced; 0x4000: textured passes take the
  // material's diffuse colour).
  uint32_t GetModelFlags();
  // Instancing: the most instances the data holds (0: not instanced), the
  // picking colour (a running instance counter while instanced), the stream
  // type, the bytes per instance and the data itself (GetMaxInstances ×
  // GetInstancedStride bytes); SetUpdatedInstanceData marks the data for
  // upload.
  uint16_t GetMaxInstances();
  uint32_t GetPickingCol();
  void SetPickingCol(uint32_t Colour);
  uint8_t GetInstancedStreams();
  int32_t GetInstancedStride();
  void* GetInstancedData();
  void SetUpdatedInstanceData();
  // The bounds chunk, or null.
  tBounds* GetBound();
};
