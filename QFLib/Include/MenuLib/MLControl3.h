// The menus' 3D control: models, animation and hit testing in a control.
//
//   tMLControl3::Initialise();   // once, from tMenuLib::Initialise
//   tMLControl3::SetAnimControllerFactory(tAnimControl::CreateAnimControlFn);  // the game, at start-up
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"

class tMLAnimControlBase;
class tMLBaseControl;
class tMLXML;
class tQFWorldNode_Base;

class tMLControl3 {
 public:
  // The readers of a description's "control3" element and of a "trigger"
  // element inside one (attributes read): ParseXML answers the control made,
  // or pParent when none was made.
  static tMLBaseControl* ParseXML(tMLXML* pXML, char* pContents, tMLBaseControl* pParent);
  static void ParseTriggerTag(tMLXML* pXML, char* pContents, tMLBaseControl* pControl3);
  // Makes an animation controller for a 3D control (null when it cannot).
  typedef tMLAnimControlBase* (*tAnimCtrlFactory)();

  // The 3D controls' shared start-up.
  static void Initialise();

  // Installs the factory that every 3D control calls for its two animation
  // controllers (null: the controls animate nothing).
  static void SetAnimControllerFactory(tAnimCtrlFactory pFn);
  static tAnimCtrlFactory s_pAnimCtrlFactory;

  // The world node that places a 3D control in the menu world (its position
  // is the control's); null for any other control.
  static tQFWorldNode_Base* GetWorldNode(tMLBaseControl* pCtrl);
  // The kind of node that places the 3D control (0: none, 1: its world
  // node, 2: its animation node).
  static int32_t GetControl3Node(tMLBaseControl* pCtrl);
  // Whether the 3D control is drawn in screen space.
  static bool GetScreenSpace(tMLBaseControl* pCtrl);
  // The animation node of a 3D control; null for any other control.
  static tQFWorldNode_Base* GetAnimNode(tMLBaseControl* pCtrl);
  // The matrix that turns the model's y-up space into the menus' 2D frame
  // (null: none).
  static const msmatrix* GetNegateMatrix(tMLBaseControl* pCtrl);
};
