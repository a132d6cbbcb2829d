// The model viewer: the development tool behind a model's "Display model"
// row and a mesh chunk's "Display mesh" row in the asset browser.  It takes
// over the screen and input user 0, shows the model with two adjustable
// lights, four cameras, a level-of-detail choice, morph control, bounds and
// pivot overlays and a small text menu of its own, and ends its own frames
// (QFScreen_Ready) until the user backs out.
//
//   tQFModel::DisplayModel(pModel);   // returns when the user leaves
//
// The settings the menus edit are statics that keep their values from one
// opening to the next; the menus and the two light records are rebuilt at
// each opening (the lights from the defaults and "lights.txt").  Main thread
// only.
#pragma once

#include <cstdint>

#include "QFCull/QFCull.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tQFModel;

// One option of a viewer menu: a choice over named values or a slider.
struct tMenuOption {
  static constexpr int32_t MAX_ITEMS = 8;
  const char* pTitle;
  const char* pItem[MAX_ITEMS];
  int32_t NumSelections;  // names added (choice) or steps (slider)
  int32_t* pVar;
  int32_t Slider;   // 1 slider, 0 choice
  float MaxFloat;   // slider display scale; 0 shows the raw value
  bool Wrap;
  int32_t* pVisibility;  // shown while null or *pVisibility == Compare
  int32_t Compare;
};

struct tMenu {
  static constexpr int32_t MAX_OPTIONS = 48;
  int32_t MaxOption;
  int32_t CurrentOption;
  tMenuOption Option[MAX_OPTIONS];
  int32_t* pVisibility;  // the rule copied into the options added next
  int32_t Compare;
};

// One of the viewer's two lights (hundredths, degrees, quarter degrees as
// the fields say).
struct tLight {
  int32_t Type;  // 0 directional, 1 positional, 2 spot
  int32_t Col[3];
  int32_t Angle;   // degrees around the vertical axis
  int32_t Height;  // degrees away from the vertical axis
  int32_t Radius;
  int32_t Attenuation;   // hundred-thousandths
  int32_t CutOff;        // quarter degrees
  int32_t SpotExponent;  // thousandths
};

// The orbiting cameras' zoom step near their target: a step towards the
// target (Z < 0) slows inside a tenth of the range and, inside 0.06 of it,
// moves the target on along the view instead; a step away slows the same
// way.  Answers the step left for the distance.  Shared by the model
// viewer's and the particle editor's cameras.
float QFModel_DampOrbitZoom(float Z, float Distance, float Range, qfvector& rTarget, const qfvector& rView);

// The viewer's settings and running state.
struct tQFModelViewer {
  static int32_t s_CameraMode;  // 0 MAX, 1 Alternate, 2 Light 1, 3 Light 2
  static int32_t s_Precise;
  static int32_t s_FixedLOD;
  static int32_t s_CurrentLOD;
  static int32_t s_DrawSphere;
  static int32_t s_DrawBox;
  static int32_t s_DrawPivot;
  static int32_t s_DrawBoxes;
  static int32_t s_MorphMode;  // 0 Auto, 1 Manual
  static int32_t s_MorphSpeed;
  static int32_t s_MorphTarget;
  static int32_t s_MorphValue;
  static int32_t s_DisplayAll;
  static int32_t s_Profile;
  static int32_t s_LightMode;
  static int32_t s_Screenshot;
  static int32_t s_LightNumber;
  static int32_t s_DisplayNum;
  static void* s_pMesh;  // the single mesh shown (a tQFModel::tMesh), or null

  static int32_t s_MenuMode;  // 0 leave, 1 camera, 2 menu
  static int32_t s_Debounce;  // the repeat counter, frames
  static int32_t s_Reset;
  static float s_TextX1, s_TextX2, s_TextY, s_MaxX;
  static tLight s_Lights[2];
  static int32_t s_AmbientCol[4];  // red, green, blue 0 to 255; the multiplier in 256ths
  static tMenu s_Menu, s_LightMenu, s_ProfileMenu;
  static int32_t s_NumMorphTargets;
  static float s_Weights[32];  // the delta morph weights
};

// The polygon totals of the last model or mesh preview page drawn.
extern int32_t g_Prims, g_MeshPolys, g_RenderPolys, g_Degens;

// Menu building.
void QFModel_MenuReset(tMenu* pMenu);
void QFModel_MenuAddSelection(tMenu* pMenu, const char* pName);
void QFModel_MenuAddItem(tMenu* pMenu, const char* pTitle, int32_t* pVar, bool bWrap);
void QFModel_MenuAddSlider(tMenu* pMenu, const char* pTitle, int32_t* pVar, int32_t Steps, float MaxFloat, bool bWrap);
void QFModel_MenuAddVisibility(tMenu* pMenu, int32_t* pVar, int32_t Value);
// Whether the option is shown and reachable now.
bool QFModel_MenuVisible(const tMenuOption& rOption);
// The option's value text (the choice's name, or the slider's "%.5f" / "%d").
void QFModel_OptionText(const tMenuOption& rOption, char* pOut, int32_t Size);

void QFModel_DrawMenu(const tMenu* pMenu);
void QFModel_DrawString(const char* pLabel, const char* pValue, uint32_t Colour, uint32_t Background);

void QFModel_MenuInit(tQFModel* pModel);
void QFModel_CreateMenu(tQFModel* pModel);
void QFModel_CreateLightMenu();
void QFModel_CreateProfileMenu();
// Reads "lights.txt" into the light records and the ambient (nothing when
// there is no such file); ParseLights reads the script loaded (key and
// value pairs) into them.
void QFModel_ReadLights();
void QFModel_ParseLights();
// Enters the viewer's two lights into the frame's light table.
void QFModel_CreateLight();
// Input and text of one frame, over the frame's read of user 0.
void QFModel_Menu(tQFModel* pModel);
void QFModel_MorphDebug(tQFModel* pModel);
void QFModel_MorphBar(float Left, float Top, float Right, float Bottom, uint32_t Colour, float SliderX);

// The instanced stream kinds of a list ended by INSTANCED_END, by name,
// " | " between them.
void QFModel_InstancedStreamText(const int8_t* pList, char* pOut, int32_t Size);

// A bone label's box in the skeleton drawing, and its place: moved off the
// earlier boxes (up, right, left, then down by a growing step; boxes touch
// when they overlap across and by more than 3 units down) within 1000 moves.
struct tQFLabelBox {
  float l, t, r, b;
};
tQFLabelBox QFModel_PlaceLabel(const tQFLabelBox& rHome, const tQFLabelBox* pBoxes, int32_t Count);

// Drawing helpers over the current camera.  Transform: the point times the
// matrix, projected; false when it is behind the camera or far off screen.
bool QFModel_Transform(const msmatrix* pMatrix, const qfvector& rPoint, qfvector* pScreen, float* pDepth);
void QFModel_DrawLine(const qfvector& rStart, const qfvector& rEnd, uint32_t StartColour, uint32_t EndColour);
void QFModel_DrawEdge(const qfvector& rA, const qfvector& rB, const msmatrix* pMatrix, uint32_t Colour);
