// The menus' 3D control: models, animation and hit testing in a control.
//
//   tMLControl3::Initialise();   // once, from tMenuLib::Initialise
#pragma once

class tMLControl3 {
 public:
  // The 3D controls' shared start-up.
  static void Initialise();
};
