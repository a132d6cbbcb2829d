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

  // The model's flag word (0x4000: textured passes take the material's
  // diffuse colour).
  uint32_t GetFlags() const;

  // The current matrix stack; element 0 places the model in the world.
  msmatrix* GetMatrixStack();
  // The bounds chunk, or null.
  tBounds* GetBound();
};
