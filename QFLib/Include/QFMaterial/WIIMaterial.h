// The console material.
#pragma once

#include <cstdint>

#include "QFMaterial/QFMaterial.h"

class tTEV;

class tWIIMaterial : public tQFMaterial {
 public:
  // The pipeline set-up of pass Index, or null past the last pass.
  tTEV* GetPass(int32_t Index);
  // Sends the material's cull mode to the hardware.
  void ApplyCullMode();
};
