// The jigsaw's success sparks around the border (also fired by the slide
// puzzle).
//
//   g_jigsawparticle.EnableParticles(true, 500);
#pragma once

#include <cstdint>

class JigsawParticle {
 public:
  void EnableParticles(bool bEnabled, int32_t TimeMs);
  void ReleaseParticles();
};

extern JigsawParticle g_jigsawparticle;
