// The model shader overloads.  Shaders are generated whole per material, so
// no model registers an overload of its own: start-up has nothing to prepare.
#pragma once

class tMShaderOverload {
 public:
  // Once, at start-up.  Sets nothing up (see MShaderOverload.cpp).
  static void Init();
};
