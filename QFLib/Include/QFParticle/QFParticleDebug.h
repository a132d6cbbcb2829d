// The particle editor (development build): a full-screen tool that runs one
// emitter live, with an orbit or fly camera, wire overlays of its emission
// polygons, forces, collision planes and bounds, and five small text pages
// that change its settings while it runs.  The asset browser opens it from
// an emitter's page ("Display particles"); tQFEmitter::DisplayParticles
// runs it until the user backs out.
//
//   QFParticleDebug_DrawForce(pForce);        // inside a frame, after the camera is current
//
//   tQFParticleEditor Editor;                 // what DisplayParticles does, a frame at a time
//   Editor.Open(pEmitter);
//   while (Editor.Frame(*tQFInput::Get()->GetUser(0)->ReadInput())) QFScreen_Ready();
//   Editor.Close();
//
// The overlays draw depth-tested 2D lines between points projected through
// the current camera; a point less than one unit in front of the camera,
// behind it or far off the screen is not visible, and a line is drawn only
// when both its ends are.  Colours are 0xRRGGBBAA words.  Main thread only.
#pragma once

#include <cstdint>

#include "QFInput/QFInput.h"
#include "QFMaths/QFVector.h"

class tQFEmitter;
class tQFForce;
class tQFPlane;
class tQFPolygon;

#if !ORBIAN_RELEASE_BUILD

// --- Overlays ---
// The screen point (x, y, depth) of a world point; false when not visible.
bool QFParticleDebug_Transform(const qfvector& rPoint, qfvector* pScreen);
void QFParticleDebug_DrawLine(const qfvector& rA, const qfvector& rB, uint32_t ColourA, uint32_t ColourB);
// The line From → To and two barbs at To, (To − d ± (d × Side) × Size) with
// d = (To − From) × Size.
void QFParticleDebug_DrawArrow(const qfvector& rFrom, const qfvector& rTo, uint32_t ColourFrom, uint32_t ColourTo,
                               const qfvector& rSide, float Size);
// Every polygon's outline and a normal arrow from its centre.
void QFParticleDebug_DrawEmit(const tQFPolygon* pPolygons);
// The force's arrows (its current direction × strength) and its outline (a
// circle for a spherical force, a square for a planar one).
void QFParticleDebug_DrawForce(tQFForce* pForce);
// The plane's edges, each a line of HalfLength either way cut where it
// crosses an earlier edge; open ends get arrows, each edge an inside marker.
void QFParticleDebug_DrawPlane(const tQFPlane* pPlane, float HalfLength);

// --- Text pages ---
struct tMenuOptionPrt {
  static constexpr int32_t TITLE_LENGTH = 64;
  static constexpr int32_t MAX_SELECTIONS = 32;
  char Title[TITLE_LENGTH];
  const char* pItem[MAX_SELECTIONS];
  int32_t NumSelections;
  int32_t* pVar;
  float* pFloat;
  int32_t Slider;
  float MaxFloat;
  bool Wrap;
  bool Centre;
  float Min;
};

struct tMenuPrt {
  // The most options any emitter needs: 16 planes × 2 and "Back".
  static constexpr int32_t MAX_OPTIONS = 33;
  int32_t MaxOption;
  int32_t CurrentOption;
  tMenuOptionPrt Option[MAX_OPTIONS];
};

void Test_Particle_MenuReset(tMenuPrt* pMenu);
void Test_Particle_MenuAddSelection(tMenuPrt* pMenu, const char* pName);
// A page already full reports and adds nothing.
void Test_Particle_MenuAddItem(tMenuPrt* pMenu, const char* pTitle, int32_t* pVar, bool bWrap);
void Test_Particle_MenuAddSlider(tMenuPrt* pMenu, const char* pTitle, int32_t* pVar, int32_t Steps, float MaxFloat,
                                 bool bWrap, bool bCentre, float* pFloat, float Min);
void Test_Particle_CreateMenu(tQFEmitter* pEmitter);
void Test_Particle_MenuInit(tQFEmitter* pEmitter);
// Input and text of one frame, from the record given.
void Test_Particle_Menu(tQFEmitter* pEmitter, const tQFInput::tReadData& rRead);
void Test_Particle_DrawMenu(const tMenuPrt* pMenu);
void Test_Particle_DrawString(const char* pLabel, const char* pValue, uint32_t Colour, uint32_t Background);
// The text an option shows for its value.
void Test_Particle_OptionText(const tMenuOptionPrt& rOption, char* pOut, int32_t Size);

void QFParticleDebug_GetVars(tQFEmitter* pEmitter);
void QFParticleDebug_SetVars(tQFEmitter* pEmitter);

// The editor's state, kept between openings where it says so.
struct tQFParticleEditorVars {
  // Settings (see the pages' titles).
  int32_t s_CameraMode;
  float s_EmitSpeed, s_EmitVar, s_Lifespan, s_EmitRateDisp, s_EmitRate;
  int32_t s_EmitType;
  int32_t s_OffAxis, s_OffPlane, s_OffAxisVar, s_OffPlaneVar;
  float s_Drag, s_Size, s_SizeV, s_Grow, s_Fade, s_FrameRate;
  int32_t s_UpdateBound, s_DrawBound, s_DrawPlanes, s_DrawForces, s_DrawEmit;
  int32_t s_UpdateColours, s_UpdateSpin, s_UpdateForces, s_UpdatePlanes;
  float s_BublAmp, s_BublAmpVar, s_BublPer, s_BublPerVar, s_BublPhaseVar;
  int32_t s_BublPhase;
  float s_Spin, s_Phase, s_Spinv, s_Phasev;
  int32_t s_RandomAxis;
  float s_Mid;
  int32_t s_ColInterp;
  int32_t s_StartR, s_StartG, s_StartB, s_StartA, s_MidR, s_MidG, s_MidB, s_MidA, s_EndR, s_EndG, s_EndB, s_EndA;
  float s_Strength[4], s_Turbulence[4], s_TurbulenceSpeed[4], s_Decay[4];
  int32_t s_Type[4];
  float s_Elasticity[16], s_Friction[16];
  // Running state.
  int32_t s_MenuMode;
  int32_t s_Debounce;
  int32_t s_Debounce2;
  qfvector s_EmitVec;
  int32_t s_MaxActive;
  qfvector s_Orient;
  float s_TextX1, s_TextX2, s_TextY, s_MaxX;
  // The pages.
  tMenuPrt s_Menu, s_ColourMenu, s_SpinMenu, s_ForceMenu, s_PlaneMenu;
};
tQFParticleEditorVars& QFParticleDebug_Vars();

// One opening of the editor.
class tQFParticleEditor {
 public:
  // Opening: the bin sort, user 0's linking off, the camera at the bounds,
  // the settings read, the pages built, the emit-rate scale.
  void Open(tQFEmitter* pEmitter);
  // One frame from user 0's record; false when the user has left (nothing
  // drawn then).  The caller ends the frame.
  bool Frame(const tQFInput::tReadData& rRead);
  // Leaving: the bin sort released, the emitter's direction given back.
  void Close();

  const qfvector& GetCameraLocation() const { return m_Location; }
  const qfvector& GetCameraTarget() const { return m_Target; }
  float GetOrbitPitch() const { return m_Pitch; }
  int32_t GetFlyPitch() const { return m_IPitch; }

 private:
  void ResetCamera();
  void MoveOrbit(const tQFInput::tReadData& rRead);
  void MoveFly(const tQFInput::tReadData& rRead);

  tQFEmitter* m_pEmitter = nullptr;
  qfvector m_Centre, m_Location, m_Target, m_Direction;
  float m_S = 0.0f, m_Step = 0.0f, m_Distance = 0.0f;
  float m_Pitch = 0.0f, m_Yaw = 0.0f;
  int32_t m_IPitch = 0, m_IYaw = 0;
  int32_t m_LastMode = 0;
  float m_Nf = 0.0f, m_B = 0.0f, m_LastRate = 0.0f;
};

#endif
