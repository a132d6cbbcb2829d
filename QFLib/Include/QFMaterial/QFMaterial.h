// The portable material asset.
#pragma once

#include <cstdint>

class tQFMaterial {
 public:
  // Material flag bits.
  enum : uint32_t {
    FLAG_TRANSFORMUV = 0x4,  // UV transforms on
    FLAG_NOZTEST = 0x8,      // drawn without depth test
  };

  class tEffect {
   public:
    // How a map is mixed into the colour before it.
    enum tBlend : int32_t {
      BLEND_NONE = 0,
      BLEND_ADDITIVE = 1,
      BLEND_SUBTRACTIVE = 2,
      BLEND_AVERAGED = 3,
      BLEND_BLENDED = 4,
      BLEND_LIGHTMAP = 5,
      BLEND_MODULATEADD = 6,
      BLEND_MODULATE = 7,
    };
    struct tMaterialBlend {
      tBlend m_BlendType;
      float m_BlendValue;
    };
  };

  uint32_t GetFlags() const;
  // Specular colour as an RGBA word (red in the top byte).
  uint32_t GetSpecular() const;
  float GetShininess() const;
};
