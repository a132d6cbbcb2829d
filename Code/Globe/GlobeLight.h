// The globe's own light ("//menu/globe/light_globe"): on while a globe
// screen shows, when the scene's fill light goes dark, and off again (the
// fill light back to its home colour) when the globe is released.
//
//   m_GlobeLight.Initialise();           // once: finds the light, switches it on
//   m_GlobeLight.SwitchGlobeLightOff();  // on release
//   m_GlobeLight.SwitchGlobeLightOn();   // on the next bind
//
// A missing light is reported once ("Globe Light missing", a warning) and
// switching then does nothing.  Main thread only.
#pragma once

#include "QFLight/QFLight.h"

class tGlobeLight {
 public:
  static constexpr const char* LIGHT_NAME = "//menu/globe/light_globe";

  void Initialise();
  // The light takes its own colour and the fill light goes black.
  void SwitchGlobeLightOn();
  // The light goes black and the fill light takes its home colour.
  void SwitchGlobeLightOff();

  // The light's diffuse colour as it loaded.
  tQFLight::tColour m_GlobeLightColour = {0.0f, 0.0f, 0.0f, 0.0f};
  // The pool holds the light for the whole run: no reference is kept.
  tQFLight* m_pGlobeLight = nullptr;
};
