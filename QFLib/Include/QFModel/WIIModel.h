// The console model.
#pragma once

#include <cstdint>

#include "QFModel/QFModel.h"

class tWIIModel : public tQFModel {
 public:
  // The type's start-up, once, in the engine's start-up order.
  static void Initialise();

  // Console flags.
  enum : uint32_t {
    SKIN = 0x1,
    LIGHTING = 0x2,
    PLOTALWAYS = 0x4,  // passes are drawn without depth test
    NOZWRITE = 0x8,    // passes do not write depth
    SHADOW = 0x10,
  };

  // True when any bit of Flag is set.
  bool FlagIsSet(uint32_t Flag) const;
};
