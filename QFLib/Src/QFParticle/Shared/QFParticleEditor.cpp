// The particle editor: the emitter's row on its asset-browser page and, in
// the development build, the full-screen tool behind it with its five text
// pages, its two cameras and its frame loop.
#include "QFParticle/QFEmitter.h"

#include "QFAsset/QFAssetDebug.h"
#include "QFAsset/QFAssetDebugList.h"

#if ORBIAN_RELEASE_BUILD

// The release build has no editor: the page gains no row.
void tQFEmitter::DebugSelectAsset(tQFAssetDebugList&) {}

#else

#include <cmath>
#include <cstdio>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFModelViewer.h"
#include "QFParticle/QFParticleDebug.h"
#include "QFParticle/Shared/QFParticleInternal.h"
#include "QFScreen/QFScreen.h"

namespace {
constexpr uint32_t EDITOR_BOUNDS = 0xA0A0C0FFu;
constexpr uint32_t EDITOR_HIGHLIGHT = 0xFFFF00FFu;
constexpr uint32_t EDITOR_TEXT = 0xFFFFFFFFu;
constexpr uint32_t EDITOR_BACKGROUND = 0x00000080u;
constexpr uint32_t EDITOR_DIMMED = 0xFFFFFF80u;
// Frames a press waits before it repeats.
constexpr int32_t EDITOR_REPEAT = 20;
// Degrees per radian and, below, its inverse. The spin and phase sliders work in degrees while the
// emitter keeps radians.
constexpr float EDITOR_DEGREES = 57.29578f;
constexpr float EDITOR_RADIANS = 0.017453292f;
// 0.48 pi, or 86.4 degrees, in radians. Stopping short of vertical keeps the orbit view from
// lining up with Z, where its cross product with Z would have no direction.
constexpr float EDITOR_MAX_PITCH = 1.5079645f;
// The same limit for the flying camera, in units of 4096 to the turn: 979 is about 86 degrees.
constexpr int32_t EDITOR_MAX_FLY_PITCH = 979;
constexpr float EDITOR_TWO_PI = 6.2831853f;

// The one set of editor settings, built on first use. The menu options keep pointers into it, so
// it has to stay at one address, which the function-local static ensures. It outlives an editor
// session, so Open must refill whatever belongs to the emitter.
tQFParticleEditorVars& EditorVars() {
  static tQFParticleEditorVars s_Vars = [] {
    tQFParticleEditorVars v;
    std::memset(static_cast<void*>(&v), 0, sizeof(v));
    v.s_DrawPlanes = v.s_DrawForces = v.s_DrawEmit = 1;
    // 0 ends the editor, 1 gives the direction buttons to the camera, 2 gives them to the menu.
    v.s_MenuMode = 1;
    v.s_Debounce = EDITOR_REPEAT;
    v.s_Debounce2 = 2;
    v.s_Orient = qfvector(1.0f, 0.0f, 0.0f);
    return v;
  }();
  return s_Vars;
}

// A float as an integer toward zero, held to [Min, Max]; NaN counts as 0.
int32_t EditorToInt(double Value, int32_t Min, int32_t Max) {
  const int32_t v = QFParticle_ToInt(Value);
  return v < Min ? Min : (v > Max ? Max : v);
}

// The page the frame shows.
tMenuPrt* EditorPage() {
  // The flags are the same variables that the page-opening rows and the "Back" rows point to, so
  // changing such a row's value is what switches page. If several were set, the first one tested
  // here would win.
  tQFParticleEditorVars& v = EditorVars();
  if (v.s_UpdateColours) return &v.s_ColourMenu;
  if (v.s_UpdateForces) return &v.s_ForceMenu;
  if (v.s_UpdatePlanes) return &v.s_PlaneMenu;
  if (v.s_UpdateSpin) return &v.s_SpinMenu;
  return &v.s_Menu;
}

// The option being built, or null on a full page (reported).
tMenuOptionPrt* EditorBuilding(tMenuPrt* pMenu) {
  // The option at MaxOption is still under construction: selections are added to it first, then
  // AddItem or AddSlider fills in the rest and counts it. Callers must cope with null, since a
  // full page drops the option.
  if (pMenu->MaxOption >= tMenuPrt::MAX_OPTIONS) {
    QFFAILF("Particle editor page is full (%d options)", tMenuPrt::MAX_OPTIONS);
    return nullptr;
  }
  return &pMenu->Option[pMenu->MaxOption];
}

// Copies the title, so callers may pass a temporary buffer. A long title is cut to fit and stays
// terminated; null becomes an empty string.
void EditorCopyTitle(tMenuOptionPrt* pOption, const char* pTitle) {
  std::snprintf(pOption->Title, sizeof(pOption->Title), "%s", pTitle ? pTitle : "");
}

// Past either end of an option's range, after a step.
void EditorHold(tMenuOptionPrt& rOption) {
  // A float option takes precedence over an integer one. Floats run from Min to MaxFloat
  // inclusive, integers from 0 to NumSelections - 1. A wrapping float goes past the top to 0, not
  // to Min.
  if (rOption.pFloat) {
    float& f = *rOption.pFloat;
    // NaN fails both comparisons below and would otherwise stay in the setting.
    if (std::isnan(f)) f = rOption.Min;
    if (f >= rOption.MaxFloat)
      f = rOption.Wrap ? 0.0f : rOption.MaxFloat;
    else if (f < rOption.Min)
      f = rOption.Wrap ? rOption.MaxFloat : rOption.Min;
  } else if (rOption.pVar) {
    int32_t& i = *rOption.pVar;
    if (i >= rOption.NumSelections)
      i = rOption.Wrap ? 0 : rOption.NumSelections - 1;
    else if (i < 0)
      i = rOption.Wrap ? rOption.NumSelections - 1 : 0;
  }
}

// One step right (+1) or left (−1).
void EditorStep(tMenuOptionPrt& rOption, int32_t Direction) {
  // One float step is MaxFloat / NumSelections: with a maximum of 1 and 256 steps, a press moves
  // 0.00390625. Min plays no part, so a slider from -Max to Max takes twice as many presses from
  // end to end.
  if (rOption.pFloat && rOption.NumSelections > 0)
    *rOption.pFloat += static_cast<float>(Direction) * rOption.MaxFloat / static_cast<float>(rOption.NumSelections);
  else if (rOption.pVar)
    *rOption.pVar += Direction;
  EditorHold(rOption);
}

// Held: 5 × a² steps, a the button's analogue value, never past the ends.
void EditorHeldStep(tMenuOptionPrt& rOption, int32_t Direction, float Analogue) {
  // Squaring makes a light press much finer: full pressure gives 5 steps a frame, half pressure
  // 1.25. Unlike EditorStep, this stops at the ends even where the option wraps.
  const float a = std::isfinite(Analogue) ? Analogue : 0.0f;
  const float Steps = 5.0f * a * a;
  if (rOption.pFloat && rOption.NumSelections > 0) {
    float& f = *rOption.pFloat;
    f += static_cast<float>(Direction) * rOption.MaxFloat * Steps / static_cast<float>(rOption.NumSelections);
    // Written as negated comparisons so that NaN also lands on the end being moved towards.
    if (Direction > 0 && !(f <= rOption.MaxFloat)) f = rOption.MaxFloat;
    if (Direction < 0 && !(f >= rOption.Min)) f = rOption.Min;
  } else if (rOption.pVar) {
    int32_t& i = *rOption.pVar;
    // Integers move by whole steps, the fraction being dropped: 0.5 gives 1.25 and moves 1, while
    // 0.4 gives 0.8 and moves nothing.
    const int32_t n = EditorToInt(static_cast<double>(Steps), 0, 1000000);
    // Summed in 64 bits, so a large starting value cannot overflow before it is clamped. Top is at
    // least 0 even for an option with no selections.
    const int64_t Next = static_cast<int64_t>(i) + static_cast<int64_t>(Direction) * n;
    const int64_t Top = rOption.NumSelections - 1 > 0 ? rOption.NumSelections - 1 : 0;
    i = static_cast<int32_t>(Next > Top ? Top : (Next < 0 ? 0 : Next));
  }
}

void EditorMove(tMenuPrt* pPage, int32_t Direction) {
  // An empty page would make the remainder below divide by zero.
  if (pPage->MaxOption < 1) return;
  // Adding MaxOption first keeps the sum from going negative: up from row 0 of 18 gives (0 - 1 +
  // 18) % 18 = 17. This relies on CurrentOption being in range already, which Test_Particle_Menu
  // sees to.
  pPage->CurrentOption = (pPage->CurrentOption + Direction + pPage->MaxOption) % pPage->MaxOption;
}

void EditorCloseLine(const qfvector& rA, const qfvector& rB) { QFParticleDebug_DrawLine(rA, rB, EDITOR_BOUNDS, EDITOR_BOUNDS); }

// The cull box's twelve edges.
void EditorDrawBox(const tQFCullBox& rBox) {
  const qfvector& a = rBox.m_Min;
  const qfvector& b = rBox.m_Max;
  qfvector c[8];
  // The bits of the index choose the corner: bit 0 takes the maximum X, bit 1 the maximum Y, bit 2
  // the maximum Z. Corner 5 is therefore (b.X, a.Y, b.Z).
  for (int32_t i = 0; i < 8; ++i) c[i] = qfvector(i & 1 ? b.X : a.X, i & 2 ? b.Y : a.Y, i & 4 ? b.Z : a.Z);
  // Two corners share an edge when their indices differ in one bit. Drawing just from the corner
  // whose bit is clear gives 8 x 3 / 2 = 12 lines with no edge drawn twice.
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t Bit = 1; Bit < 8; Bit <<= 1)
      if (!(i & Bit)) EditorCloseLine(c[i], c[i | Bit]);
}

// The cull sphere as three circles of 32 lines.
void EditorDrawSphere(const tQFCullSphere& rSphere) {
  const qfvector& o = rSphere.m_Centre;
  const float r = rSphere.m_Radius;
  // Angles are in units of 4096 to the turn, so steps of 128 make 32 segments. The last segment
  // ends at 4096, back at the start of the circle.
  for (int32_t Theta = 0; Theta < 4096; Theta += 128) {
    const float c0 = QFTrig_Cos(Theta) * r, s0 = QFTrig_Sin(Theta) * r;
    const float c1 = QFTrig_Cos(Theta + 128) * r, s1 = QFTrig_Sin(Theta + 128) * r;
    EditorCloseLine(o + qfvector(c0, s0, 0.0f), o + qfvector(c1, s1, 0.0f));
    EditorCloseLine(o + qfvector(c0, 0.0f, s0), o + qfvector(c1, 0.0f, s1));
    EditorCloseLine(o + qfvector(0.0f, c0, s0), o + qfvector(0.0f, c1, s1));
  }
}

bool EditorHasForces(tQFEmitter* p) { return p->GetNumForces() > 0; }
bool EditorHasPlanes(tQFEmitter* p) { return p->GetNumPlanes() > 0; }
// The three tests decide which rows a page gets, so row positions differ between emitters and must
// not be assumed elsewhere.
bool EditorHasPolygons(tQFEmitter* p) { return p->GetEmitPolygon() != nullptr; }

// Gives the row two selections that look alike. With two selections and wrapping, a page flag
// toggles between 0 and 1: Select on "Back" raises it from 1 to 2, and EditorHold wraps that to 0.
void EditorDots(tMenuPrt* pMenu) {
  Test_Particle_MenuAddSelection(pMenu, "...");
  Test_Particle_MenuAddSelection(pMenu, "...");
}

// The names must go in before the item, because adding the item closes the option. The option
// stores the name pointers without copying, so the names have to outlive the page; string literals
// do.
void EditorChoice(tMenuPrt* pMenu, const char* pTitle, int32_t* pVar, std::initializer_list<const char*> Names) {
  for (const char* pName : Names) Test_Particle_MenuAddSelection(pMenu, pName);
  Test_Particle_MenuAddItem(pMenu, pTitle, pVar, true);
}

// The value lives behind pFloat and pVar stays null, so Select has no effect on these rows; left
// and right change them, without wrapping.
void EditorFloat(tMenuPrt* pMenu, const char* pTitle, float* pFloat, int32_t Steps, float Max, float Min = 0.0f) {
  Test_Particle_MenuAddSlider(pMenu, pTitle, nullptr, Steps, Max, false, false, pFloat, Min);
}

// Steps is a count, so the value runs from 0 to Steps - 1: 181 steps give 0 to 180. The zero
// MaxFloat makes Test_Particle_OptionText print an integer; bCentre shifts just the printed
// number, not the stored one.
void EditorInt(tMenuPrt* pMenu, const char* pTitle, int32_t* pVar, int32_t Steps, bool bCentre = false) {
  Test_Particle_MenuAddSlider(pMenu, pTitle, pVar, Steps, 0.0f, false, bCentre, nullptr, 0.0f);
}

// Widens the byte channels to int32_t, the type that the sliders point to.
void EditorColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t* pR, int32_t* pG, int32_t* pB, int32_t* pA) {
  *pR = r;
  *pG = g;
  *pB = b;
  *pA = a;
}
}  // namespace

tQFParticleEditorVars& QFParticleDebug_Vars() { return EditorVars(); }

// The row carries this emitter as its user data, which DisplayParticles casts back, so the type
// passed here and the cast there must agree.
void tQFEmitter::DebugSelectAsset(tQFAssetDebugList& rList) {
  rList.AddRow(tQFAssetDebug::DisplayAsset, DisplayParticles, this,
               nullptr, "Display particles");
}

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------
void Test_Particle_MenuReset(tMenuPrt* pMenu) { std::memset(static_cast<void*>(pMenu), 0, sizeof(*pMenu)); }

// Adds to the option under construction and does not advance the page. Names beyond MAX_SELECTIONS
// are dropped without a report.
void Test_Particle_MenuAddSelection(tMenuPrt* pMenu, const char* pName) {
  tMenuOptionPrt* p = EditorBuilding(pMenu);
  if (!p || p->NumSelections >= tMenuOptionPrt::MAX_SELECTIONS) return;
  p->pItem[p->NumSelections++] = pName;
}

// Leaves NumSelections as the earlier AddSelection calls counted it. This works because
// Test_Particle_MenuReset has zeroed the options, so the count starts from 0.
void Test_Particle_MenuAddItem(tMenuPrt* pMenu, const char* pTitle, int32_t* pVar, bool bWrap) {
  tMenuOptionPrt* p = EditorBuilding(pMenu);
  if (!p) return;
  EditorCopyTitle(p, pTitle);
  p->pVar = pVar;
  p->pFloat = nullptr;
  p->Slider = 0;
  p->Wrap = bWrap;
  ++pMenu->MaxOption;
}

// Sets NumSelections from Steps, so a slider needs no selections added beforehand. If both
// pointers were given, the stepping code would use pFloat.
void Test_Particle_MenuAddSlider(tMenuPrt* pMenu, const char* pTitle, int32_t* pVar, int32_t Steps, float MaxFloat,
                                 bool bWrap, bool bCentre, float* pFloat, float Min) {
  tMenuOptionPrt* p = EditorBuilding(pMenu);
  if (!p) return;
  EditorCopyTitle(p, pTitle);
  p->pVar = pVar;
  p->pFloat = pFloat;
  p->Slider = 1;
  p->NumSelections = Steps;
  // A limit that is not a number keeps the slider at 0.
  p->MaxFloat = std::isfinite(MaxFloat) ? MaxFloat : 0.0f;
  p->Min = std::isfinite(Min) ? Min : 0.0f;
  p->Wrap = bWrap;
  p->Centre = bCentre;
  ++pMenu->MaxOption;
}

// Rebuilds the five pages for one emitter. The rows depend on what the emitter has, and several
// ranges on its values at this moment, so the pages must be built again for another emitter.
void Test_Particle_CreateMenu(tQFEmitter* pEmitter) {
  tQFParticleEditorVars& v = EditorVars();
  tMenuPrt* m = &v.s_Menu;
  Test_Particle_MenuReset(m);
  EditorChoice(m, "Camera Mode:", &v.s_CameraMode, {"MAX", "Alternate"});
  // The range is four times the emitter's present value: a speed of 3 gives 0 to 12 in steps of
  // 0.046875. A value of 0 gives a slider with no travel.
  EditorFloat(m, "Emit speed:", &v.s_EmitSpeed, 256, 4.0f * pEmitter->GetEmitSpeed());
  EditorFloat(m, "Emit variance:", &v.s_EmitVar, 256, 1.0f);
  EditorFloat(m, "Lifespan (sec):", &v.s_Lifespan, 256, 4.0f * pEmitter->GetLifespan());
  EditorFloat(m, "Emit rate scale:", &v.s_EmitRateDisp, 256, 1.0f);
  if (EditorHasPolygons(pEmitter))
    EditorChoice(m, "Emit type:", &v.s_EmitType, {"Position", "Points", "Perimeter", "Area"});
  EditorInt(m, "Off axis:", &v.s_OffAxis, 360, true);
  EditorInt(m, "Off axis spread:", &v.s_OffAxisVar, 181);
  EditorInt(m, "Off plane:", &v.s_OffPlane, 360, true);
  EditorInt(m, "Off plane spread:", &v.s_OffPlaneVar, 181);
  EditorFloat(m, "Drag:", &v.s_Drag, 256, 1.0f);
  EditorFloat(m, "Size:", &v.s_Size, 256, 4.0f * pEmitter->GetSize());
  EditorFloat(m, "Size Variance:", &v.s_SizeV, 256, 1.0f);
  // Grow and fade are limited by the lifespan read here; moving the lifespan slider later does not
  // change these ranges.
  EditorFloat(m, "Grow (sec):", &v.s_Grow, 256, pEmitter->GetLifespan());
  EditorFloat(m, "Fade (sec):", &v.s_Fade, 256, pEmitter->GetLifespan());
  EditorFloat(m, "Frame rate:", &v.s_FrameRate, 256, 255.0f);
  EditorChoice(m, "Update bounds:", &v.s_UpdateBound, {"Off", "On"});
  EditorChoice(m, "Draw bounds:", &v.s_DrawBound, {"Off", "Sphere", "Box"});
  if (EditorHasPlanes(pEmitter)) EditorChoice(m, "Draw collision planes:", &v.s_DrawPlanes, {"No", "Yes"});
  if (EditorHasForces(pEmitter)) EditorChoice(m, "Draw forces:", &v.s_DrawForces, {"No", "Yes"});
  if (EditorHasPolygons(pEmitter)) EditorChoice(m, "Draw emit volume:", &v.s_DrawEmit, {"No", "Yes"});
  EditorDots(m);
  Test_Particle_MenuAddItem(m, "Set colours:", &v.s_UpdateColours, true);
  EditorDots(m);
  Test_Particle_MenuAddItem(m, "Set rotation:", &v.s_UpdateSpin, true);
  if (EditorHasForces(pEmitter)) {
    EditorDots(m);
    Test_Particle_MenuAddItem(m, "Modify forces:", &v.s_UpdateForces, true);
  }
  if (EditorHasPlanes(pEmitter)) {
    EditorDots(m);
    Test_Particle_MenuAddItem(m, "Modify planes:", &v.s_UpdatePlanes, true);
  }
  EditorFloat(m, "Bubble Amplitude:", &v.s_BublAmp, 512, 50.0f);
  EditorFloat(m, "Bubble Amplitude Var:", &v.s_BublAmpVar, 256, 1.0f);
  EditorFloat(m, "Bubble Period:", &v.s_BublPer, 1024, 255.0f);
  EditorFloat(m, "Bubble Period Var:", &v.s_BublPerVar, 256, 1.0f);
  EditorInt(m, "Bubble Phase:", &v.s_BublPhase, 360);
  EditorFloat(m, "Bubble Phase Var:", &v.s_BublPhaseVar, 256, 1.0f);

  m = &v.s_SpinMenu;
  Test_Particle_MenuReset(m);
  EditorFloat(m, "Spin (Degs/sec):", &v.s_Spin, 256, 1440.0f);
  EditorFloat(m, "Spin Variance:", &v.s_Spinv, 256, 1.0f);
  EditorFloat(m, "Phase (Deg):", &v.s_Phase, 256, 360.0f);
  EditorFloat(m, "Phase Variance:", &v.s_Phasev, 256, 1.0f);
  EditorInt(m, "Random Axis:", &v.s_RandomAxis, 2);
  EditorDots(m);
  Test_Particle_MenuAddItem(m, "Back", &v.s_UpdateSpin, true);

  m = &v.s_ColourMenu;
  Test_Particle_MenuReset(m);
  EditorFloat(m, "Midpoint:", &v.s_Mid, 256, 1.0f);
  // Four steps, 0 to 3, the same range to which QFParticleDebug_GetVars holds the value.
  EditorInt(m, "ColInterp:", &v.s_ColInterp, 4);
  static const char* const s_Colours[12] = {"Start R:", "Start G:", "Start B:", "Start A:", "Mid R:", "Mid G:",
                                            "Mid B:",   "Mid A:",   "End R:",   "End G:",   "End B:", "End A:"};
  // Paired by index with the labels above, so the two lists must keep the same order.
  int32_t* const Components[12] = {&v.s_StartR, &v.s_StartG, &v.s_StartB, &v.s_StartA, &v.s_MidR, &v.s_MidG,
                                   &v.s_MidB,   &v.s_MidA,   &v.s_EndR,   &v.s_EndG,   &v.s_EndB, &v.s_EndA};
  for (int32_t i = 0; i < 12; ++i) EditorInt(m, s_Colours[i], Components[i], 256);
  EditorDots(m);
  Test_Particle_MenuAddItem(m, "Back", &v.s_UpdateColours, true);

  // One buffer serves all the force and plane titles, since EditorCopyTitle copies the text before
  // the next one is written.
  char Title[tMenuOptionPrt::TITLE_LENGTH];
  m = &v.s_ForceMenu;
  Test_Particle_MenuReset(m);
  // Stops at MAX_FORCES, as Open and Frame do for the same arrays. Each force takes five rows, and
  // rows that no longer fit on the page are reported and dropped by EditorBuilding.
  for (int32_t i = 0; i < pEmitter->GetNumForces() && i < tQFEmitter::MAX_FORCES; ++i) {
    tQFForce* pForce = pEmitter->GetForce(i);
    const char* pName = pForce ? pForce->GetName() : "";
    const float Strength = pForce ? pForce->GetStrength() : 0.0f;
    const float Decay = pForce ? pForce->GetDecay() : 0.0f;
    std::snprintf(Title, sizeof(Title), "'%s' strength:", pName);
    // The absolute value keeps Min below Max for a negative force: a strength of -2 gives -8 to 8
    // in steps of 0.03125.
    EditorFloat(m, Title, &v.s_Strength[i], 256, std::fabs(4.0f * Strength), -std::fabs(4.0f * Strength));
    std::snprintf(Title, sizeof(Title), "'%s' turbulence:", pName);
    EditorFloat(m, Title, &v.s_Turbulence[i], 256, std::fabs(Strength));
    std::snprintf(Title, sizeof(Title), "'%s' turbulence speed:", pName);
    EditorFloat(m, Title, &v.s_TurbulenceSpeed[i], 256, 1.0f);
    std::snprintf(Title, sizeof(Title), "'%s' decay:", pName);
    EditorFloat(m, Title, &v.s_Decay[i], 256, 10.0f * Decay);
    std::snprintf(Title, sizeof(Title), "'%s' type:", pName);
    EditorChoice(m, Title, &v.s_Type[i], {"Planar", "Spherical"});
  }
  EditorDots(m);
  Test_Particle_MenuAddItem(m, "Back", &v.s_UpdateForces, true);

  m = &v.s_PlaneMenu;
  Test_Particle_MenuReset(m);
  for (int32_t i = 0; i < pEmitter->GetNumPlanes() && i < tQFEmitter::MAX_PLANES; ++i) {
    const tQFPlane* pPlane = pEmitter->GetPlane(i);
    const char* pName = pPlane ? pPlane->GetName() : "";
    std::snprintf(Title, sizeof(Title), "'%s' elasticity:", pName);
    EditorFloat(m, Title, &v.s_Elasticity[i], 256, 2.0f);
    std::snprintf(Title, sizeof(Title), "'%s' friction:", pName);
    EditorFloat(m, Title, &v.s_Friction[i], 256, 2.0f);
  }
  EditorDots(m);
  Test_Particle_MenuAddItem(m, "Back", &v.s_UpdatePlanes, true);
}

// Starts on the main page with the camera in control. Rebuilding the pages also returns their
// cursors to the first row, because the reset zeroes them.
void Test_Particle_MenuInit(tQFEmitter* pEmitter) {
  Test_Particle_CreateMenu(pEmitter);
  tQFParticleEditorVars& v = EditorVars();
  v.s_MenuMode = 1;
  v.s_UpdateColours = 0;
  v.s_UpdateForces = 0;
  v.s_UpdatePlanes = 0;
}

// Prints a selection's name, a float to three places, or an integer, chosen by Slider and then by
// whether MaxFloat is above 0.
void Test_Particle_OptionText(const tMenuOptionPrt& rOption, char* pOut, int32_t Size) {
  const int32_t Value = rOption.pVar ? *rOption.pVar : 0;
  if (!rOption.Slider) {
    // A value outside the selections prints as blank, so pItem is not read past its used entries.
    const char* pName = Value >= 0 && Value < rOption.NumSelections ? rOption.pItem[Value] : nullptr;
    std::snprintf(pOut, static_cast<size_t>(Size), "%s", pName ? pName : "");
  } else if (rOption.MaxFloat > 0.0f) {
    // An integer slider with a MaxFloat is scaled so that its last selection shows MaxFloat, hence
    // the division by NumSelections - 1.
    const float Shown = rOption.pFloat ? *rOption.pFloat
                                       : (rOption.NumSelections > 1 ? static_cast<float>(Value) * rOption.MaxFloat /
                                                                          static_cast<float>(rOption.NumSelections - 1)
                                                                    : 0.0f);
    std::snprintf(pOut, static_cast<size_t>(Size), "%.3f", static_cast<double>(Shown));
  } else {
    // A centred slider shows its middle as 0: with 360 steps, a stored 180 prints 0 and 270 prints
    // 90.
    const int64_t Shown = static_cast<int64_t>(Value) - (rOption.Centre ? rOption.NumSelections / 2 : 0);
    std::snprintf(pOut, static_cast<size_t>(Size), "%lld", static_cast<long long>(Shown));
  }
}

// Draws one row at the shared text position and moves that position down. It also records the
// right edge of the widest label, which Test_Particle_Menu uses to place the value column.
void Test_Particle_DrawString(const char* pLabel, const char* pValue, uint32_t Colour, uint32_t Background) {
  tQFParticleEditorVars& v = EditorVars();
  qffontstyle Style;
  Style.FGColour = Colour;
  Style.BGColour = Background;
  const tQF2DBox Box = QFFont_Plot(&Style, 640.0f, v.s_TextX1, v.s_TextY, pLabel, true, nullptr);
  if (Box.BotRight.X > v.s_MaxX) v.s_MaxX = Box.BotRight.X;
  QFFont_Plot(&Style, 640.0f, v.s_TextX2, v.s_TextY, pValue, true, nullptr);
  v.s_TextY += QFFont_GetHeight(nullptr, false);
}

void Test_Particle_DrawMenu(const tMenuPrt* pMenu) {
  const tQFParticleEditorVars& v = EditorVars();
  char Value[64];
  for (int32_t i = 0; i < pMenu->MaxOption && i < tMenuPrt::MAX_OPTIONS; ++i) {
    const tMenuOptionPrt& rOption = pMenu->Option[i];
    Test_Particle_OptionText(rOption, Value, sizeof(Value));
    // The cursor is highlighted just in mode 2; in mode 1 the page is dimmed, because the buttons
    // are driving the camera.
    if (v.s_MenuMode == 2)
      Test_Particle_DrawString(rOption.Title, Value, i == pMenu->CurrentOption ? EDITOR_HIGHLIGHT : EDITOR_TEXT,
                               EDITOR_BACKGROUND);
    else
      Test_Particle_DrawString(rOption.Title, Value, EDITOR_DIMMED, 0);
  }
}

// Handles the buttons first and draws afterwards, so a change of value or page shows in the same
// frame. It must run once a frame, since the repeat counters count frames.
void Test_Particle_Menu(tQFEmitter* pEmitter, const tQFInput::tReadData& rRead) {
  tQFParticleEditorVars& v = EditorVars();
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  v.s_TextX1 = Screen.TopLeft.X + 32.0f;
  v.s_TextY = Screen.TopLeft.Y + 32.0f;
  // The value column stands 16 units right of the widest label drawn last time. The width is then
  // cleared and measured again, so after a change of page the column settles one frame later.
  v.s_TextX2 = v.s_MaxX + 16.0f;
  v.s_MaxX = 0.0f;

  tMenuPrt* pPage = EditorPage();
  // Keeps the cursor valid before it is used as an index here and in EditorMove.
  if (pPage->CurrentOption < 0 || pPage->CurrentOption >= pPage->MaxOption) pPage->CurrentOption = 0;
  tMenuOptionPrt* pOption = pPage->MaxOption > 0 ? &pPage->Option[pPage->CurrentOption] : nullptr;
  const uint32_t Held = rRead.m_Pressed;
  const bool bBack = Held & tQFInput::ACTION_BACK;
  const bool bSelect = Held & tQFInput::ACTION_SELECT;
  const bool bUp = Held & tQFInput::ACTION_UP;
  const bool bDown = Held & tQFInput::ACTION_DOWN;
  const bool bLeft = Held & tQFInput::ACTION_LEFT;
  const bool bRight = Held & tQFInput::ACTION_RIGHT;

  // The counter equals EDITOR_REPEAT just on the first frame of a press. That frame acts and
  // leaves 19; the next 19 frames do nothing, and from the 21st the counter is 0 and the repeat
  // branch runs. The counter restarts when no button is held, so a second button added to a held
  // one is not a new press.
  if (Held && v.s_Debounce == EDITOR_REPEAT) {
    if (v.s_MenuMode == 1) {
      if (bBack)
        v.s_MenuMode = 0;
      else if (bSelect)
        v.s_MenuMode = 2;
    } else if (v.s_MenuMode == 2) {
      // Back leaves a sub-page first. A further press from the main page hands control to the
      // camera, and one more there ends the editor.
      if (bBack) {
        if (v.s_UpdateColours || v.s_UpdateForces || v.s_UpdatePlanes || v.s_UpdateSpin)
          v.s_UpdateColours = v.s_UpdateForces = v.s_UpdatePlanes = v.s_UpdateSpin = 0;
        else
          v.s_MenuMode = 1;
      } else if (bUp) {
        EditorMove(pPage, -1);
      } else if (bDown) {
        EditorMove(pPage, 1);
      } else if (bSelect) {
        // Advances a choice to its next name, or opens or closes a page when the variable is a
        // page flag. EditorHold then wraps the value or stops it at the top.
        if (pOption && pOption->pVar) {
          ++*pOption->pVar;
          EditorHold(*pOption);
        }
      } else if (bRight) {
        if (pOption) EditorStep(*pOption, 1);
      } else if (bLeft) {
        if (pOption) EditorStep(*pOption, -1);
      }
    }
  } else if (Held && v.s_Debounce == 0 && v.s_MenuMode == 2) {
    // Just the direction buttons repeat. Back and Select need a fresh press, so holding Back
    // cannot run through the modes and out of the editor.
    if (bRight) {
      if (pOption) EditorHeldStep(*pOption, 1, rRead.m_AnalogueValues[tQFInput::INDEX_RIGHT]);
    } else if (bLeft) {
      if (pOption) EditorHeldStep(*pOption, -1, rRead.m_AnalogueValues[tQFInput::INDEX_LEFT]);
    } else if (bUp || bDown) {
      // Slows the held cursor to one row in three frames: the counter goes 2, 1, 0, and the frame
      // that finds 0 moves and resets it.
      if (v.s_Debounce2 == 0) {
        EditorMove(pPage, bUp ? -1 : 1);
        v.s_Debounce2 = 2;
      } else {
        --v.s_Debounce2;
      }
    }
  }
  // The countdown stops at 0, which keeps the repeat going until the buttons are released.
  if (Held) {
    if (v.s_Debounce > 0) --v.s_Debounce;
  } else {
    v.s_Debounce = EDITOR_REPEAT;
    v.s_Debounce2 = 2;
  }

  // The page is looked up again because the input above may have switched it.
  Test_Particle_DrawMenu(EditorPage());

  const float X = v.s_TextX2 + 100.0f;
  float Y = Screen.TopLeft.Y + 32.0f;
  const qfvector& Location = pEmitter->GetLocation();
  Y = QFFont_DrawString(X, Y, "Particles:\t%d", pEmitter->GetNumParticles());
  Y = QFFont_DrawString(X, Y, "Emit pos:\t(%.2f, %.2f, %.2f)", static_cast<double>(Location.X),
                        static_cast<double>(Location.Y), static_cast<double>(Location.Z));
  Y = QFFont_DrawString(X, Y, "Emit dir:\t(%.2f, %.2f, %.2f)", static_cast<double>(v.s_EmitVec.X),
                        static_cast<double>(v.s_EmitVec.Y), static_cast<double>(v.s_EmitVec.Z));
  Y = QFFont_DrawString(X, Y, "Emit rate:\t%.2f/sec", static_cast<double>(v.s_EmitRate));
  // For an emitter that does not respawn, also shows the highest active count seen since Open
  // cleared it.
  if (!pEmitter->GetRespawn()) {
    const int32_t Active = pEmitter->GetNumActive();
    if (Active > v.s_MaxActive) v.s_MaxActive = Active;
    Y = QFFont_DrawString(X, Y, "Active (%s):\t%d", pEmitter->GetName(), Active);
    QFFont_DrawString(X, Y, "Max (%s):\t%d", pEmitter->GetName(), v.s_MaxActive);
  }
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------
void QFParticleDebug_GetVars(tQFEmitter* pEmitter) {
  // Copies the emitter's settings into the slider variables, converting to the sliders' units.
  // QFParticleDebug_SetVars goes the other way, so a setting added to one needs its counterpart in
  // the other.
  tQFParticleEditorVars& v = EditorVars();
  v.s_EmitSpeed = pEmitter->GetEmitSpeed();
  v.s_EmitVar = pEmitter->GetEmitVariation();
  v.s_Lifespan = pEmitter->GetLifespan();
  v.s_Drag = pEmitter->GetDrag();
  v.s_Spin = pEmitter->GetSpin() * EDITOR_DEGREES;
  v.s_Spinv = pEmitter->GetSpinVariation();
  v.s_Phase = pEmitter->GetPhase() * EDITOR_DEGREES;
  v.s_Phasev = pEmitter->GetPhaseVariation();
  v.s_RandomAxis = pEmitter->GetRandomAxis() ? 1 : 0;
  v.s_Mid = pEmitter->GetMidpoint();
  v.s_ColInterp = EditorToInt(static_cast<double>(pEmitter->GetColourInterpolate()), 0, 3);
  v.s_FrameRate = pEmitter->GetFrameRate();
  // Angles from the file are held to their sliders' ranges.
  v.s_OffAxis = EditorToInt(static_cast<double>(pEmitter->GetOffAxis()) * 360.0 / 4096.0 + 180.0, 0, 359);
  // Converts 4096 units to 360 degrees and moves zero to the slider's middle: 1024 becomes 270,
  // shown as 90. A half turn of 2048 would give 360 and is held to 359.
  v.s_OffPlane = EditorToInt(static_cast<double>(pEmitter->GetOffPlane()) * 360.0 / 4096.0 + 180.0, 0, 359);
  // Spreads have no sign, so they are not shifted: 2048 units become 180 degrees.
  v.s_OffAxisVar = EditorToInt(static_cast<double>(pEmitter->GetOffAxisVariation()) * 360.0 / 4096.0, 0, 180);
  v.s_OffPlaneVar = EditorToInt(static_cast<double>(pEmitter->GetOffPlaneVariation()) * 360.0 / 4096.0, 0, 180);
  v.s_Size = pEmitter->GetSize();
  v.s_SizeV = pEmitter->GetSizeVariation();
  v.s_Grow = pEmitter->GetGrowTime();
  v.s_Fade = pEmitter->GetFadeTime();
  v.s_EmitType = pEmitter->GetEmitType();
  v.s_BublAmp = pEmitter->GetBubbleAmplitude();
  v.s_BublAmpVar = pEmitter->GetBubbleAmplitudeVariation();
  v.s_BublPer = pEmitter->GetBubblePeriod();
  v.s_BublPerVar = pEmitter->GetBubblePeriodVariation();
  v.s_BublPhase = pEmitter->GetBubblePhase();
  v.s_BublPhaseVar = pEmitter->GetBubblePhaseVariation();
  uint8_t r = 0, g = 0, b = 0, a = 0;
  pEmitter->GetStartCol(&r, &g, &b, &a);
  EditorColour(r, g, b, a, &v.s_StartR, &v.s_StartG, &v.s_StartB, &v.s_StartA);
  // Cleared before the next getter, so that a channel it left unwritten would read as 0 and not as
  // the previous colour's value.
  r = g = b = a = 0;
  pEmitter->GetMidCol(&r, &g, &b, &a);
  EditorColour(r, g, b, a, &v.s_MidR, &v.s_MidG, &v.s_MidB, &v.s_MidA);
  r = g = b = a = 0;
  pEmitter->GetEndCol(&r, &g, &b, &a);
  EditorColour(r, g, b, a, &v.s_EndR, &v.s_EndG, &v.s_EndB, &v.s_EndA);
}

// Writes the slider variables to the emitter. Frame calls it every time it draws, so a value set
// on the emitter elsewhere is overwritten unless the variables are updated too. s_FrameRate must
// be above 0, because it is divided by below; Frame raises it to at least 5 first.
void QFParticleDebug_SetVars(tQFEmitter* pEmitter) {
  tQFParticleEditorVars& v = EditorVars();
  pEmitter->SetDrag(v.s_Drag);
  pEmitter->SetEmitSpeed(v.s_EmitSpeed);
  pEmitter->SetEmitType(v.s_EmitType);
  pEmitter->SetFrameRate(v.s_FrameRate);

  pEmitter->SetSpin(v.s_Spin * EDITOR_RADIANS);
  pEmitter->SetSpinVariation(v.s_Spinv);
  pEmitter->SetPhase(v.s_Phase * EDITOR_RADIANS);
  pEmitter->SetPhaseVariation(v.s_Phasev);

  // The added 1 makes whole degrees survive the truncation in both directions. One degree is 11.38
  // units: 12 is stored and reads back as 1.05, so 1, whereas 11 would read back as 0.97, so 0.
  // The callers treat zero separately so that it stays exactly 0.
  const auto Angle = [](int32_t Degrees) {
    return QFParticle_ToInt(static_cast<double>(Degrees) * 4096.0 / 360.0 + 1.0);
  };
  pEmitter->SetOffAxis(v.s_OffAxis == 180 ? 0 : Angle(v.s_OffAxis - 180));
  pEmitter->SetOffAxisVariation(v.s_OffAxisVar == 0 ? 0 : Angle(v.s_OffAxisVar));
  pEmitter->SetOffPlane(v.s_OffPlane == 180 ? 0 : Angle(v.s_OffPlane - 180));
  pEmitter->SetOffPlaneVariation(v.s_OffPlaneVar == 0 ? 0 : Angle(v.s_OffPlaneVar));

  pEmitter->SetOrientation(&v.s_Orient);
  pEmitter->SetMidpoint(v.s_Mid);
  pEmitter->SetEmitVariation(v.s_EmitVar);

  pEmitter->SetStartCol(v.s_StartR, v.s_StartG, v.s_StartB, v.s_StartA);
  pEmitter->SetMidCol(v.s_MidR, v.s_MidG, v.s_MidB, v.s_MidA);
  pEmitter->SetEndCol(v.s_EndR, v.s_EndG, v.s_EndB, v.s_EndA);
  pEmitter->SetColourInterpolate(static_cast<uint32_t>(v.s_ColInterp));

  pEmitter->SetSize(v.s_Size);
  pEmitter->SetSizeVariation(v.s_SizeV);
  pEmitter->SetGrowTime(v.s_Grow);
  pEmitter->SetFadeTime(v.s_Fade);

  // A particle has to live for at least one frame: 0.2 seconds at 5 frames a second. The negated
  // test also replaces NaN, and the result goes back into the variable so that the slider shows
  // it.
  const float OneFrame = 1.0f / v.s_FrameRate;
  if (!(v.s_Lifespan >= OneFrame)) v.s_Lifespan = OneFrame;
  pEmitter->SetLifespan(v.s_Lifespan);

  pEmitter->SetRandomAxis(v.s_RandomAxis != 0);
  pEmitter->SetBubbleAmplitude(v.s_BublAmp);
  pEmitter->SetBubbleAmplitudeVariation(v.s_BublAmpVar);
  pEmitter->SetBubblePeriod(v.s_BublPer);
  pEmitter->SetBubblePeriodVariation(v.s_BublPerVar);
  pEmitter->SetBubblePhase(v.s_BublPhase);
  pEmitter->SetBubblePhaseVariation(v.s_BublPhaseVar);
}

// ---------------------------------------------------------------------------
// The editor's frames
// ---------------------------------------------------------------------------
void tQFParticleEditor::ResetCamera() {
  // Puts the camera two sizes back along Y, looking at the centre, and clears the angles of both
  // cameras. It needs m_Centre and m_S to be set.
  m_Location = m_Centre - qfvector(0.0f, 2.0f * m_S, 0.0f);
  m_Target = m_Centre;
  m_Pitch = m_Yaw = 0.0f;
  m_IPitch = m_IYaw = 0;
  m_Distance = 2.0f * m_S;
  // Recording the mode stops Frame from resetting the camera again on the next frame.
  m_LastMode = EditorVars().s_CameraMode;
}

// Prepares a session for one emitter. The settings are read from it before the first Frame, which
// writes them back; without that, the values left by the previous emitter would be applied to this
// one.
void tQFParticleEditor::Open(tQFEmitter* pEmitter) {
  tQFParticleEditorVars& v = EditorVars();
  m_pEmitter = pEmitter;
  // Paired with the Release in Close, so Open and Close have to be called in turn.
  tQFBinSort::InitSort(tQFModel::tMesh::GetNumSortBins(), 256, 2048);
  if (tQFInput* pInput = tQFInput::Get())
    if (tQFInput::tUser* pUser = pInput->GetUser(0)) pUser->AllowLink(false);
  v.s_MaxActive = 0;
  QFParticle_BoxCentreAndSize(pEmitter->GetCullBox(), &m_Centre, &m_S);
  // Camera movement is scaled by the size of the cull box, so small and large emitters handle
  // alike.
  m_Step = 0.2f * m_S;
  ResetCamera();
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  Camera.Location = m_Location;
  Camera.Target = m_Target;
  QFCamera_SetCurrent(nullptr, &Camera);

  QFParticleDebug_GetVars(pEmitter);
  // Forces and planes have their own arrays, filled here for the same reason as the other
  // settings: Frame writes them back.
  for (int32_t i = 0; i < pEmitter->GetNumForces() && i < tQFEmitter::MAX_FORCES; ++i) {
    tQFForce* pForce = pEmitter->GetForce(i);
    v.s_Strength[i] = pForce->GetStrength();
    v.s_Turbulence[i] = pForce->GetTurbulence();
    v.s_TurbulenceSpeed[i] = pForce->GetTurbulenceSpeed();
    v.s_Decay[i] = pForce->GetDecay();
    v.s_Type[i] = pForce->GetForceType();
  }
  for (int32_t i = 0; i < pEmitter->GetNumPlanes() && i < tQFEmitter::MAX_PLANES; ++i) {
    const tQFPlane* pPlane = pEmitter->GetPlane(i);
    v.s_Friction[i] = pPlane->GetFriction();
    v.s_Elasticity[i] = pPlane->GetElasticity();
  }
  v.s_DrawBound = 2;
  // Built after the emitter is known, since both the rows and their ranges come from it.
  Test_Particle_MenuInit(pEmitter);
  // A button still held from the browser's choice waits like a new press.
  v.s_Debounce = EDITOR_REPEAT;
  v.s_Debounce2 = 2;
  // The emitter's own direction is kept apart from s_EmitVec: Frame aims relative to it, and Close
  // restores it.
  m_Direction = pEmitter->GetDirection();
  v.s_EmitVec = m_Direction;

  // The scale maps s in [0, 1] to Nf / (1 + B (1 − s)).  An emitter with no
  // rate, or whose lifespan is one frame (B = 0), opens at 1.
  m_Nf = static_cast<float>(pEmitter->GetNumParticles()) * pEmitter->GetFrameRate();
  m_B = 2.0f * (pEmitter->GetLifespan() * pEmitter->GetFrameRate() - 1.0f);
  const float Rate = pEmitter->GetEmitRate();
  float Scale = 1.0f;
  // Solves the formula for s. With 100 particles, 30 frames a second and a 2 second lifespan, Nf
  // is 3000 and B is 118. A rate of 50 gives 1 - (60 - 1) / 118 = 0.5, and back again 3000 / (1 +
  // 59) = 50.
  if (Rate > 0.0f && m_B != 0.0f) Scale = 1.0f - (m_Nf / Rate - 1.0f) / m_B;
  // The negated tests hold the scale to [0, 1] and turn NaN into 0.
  if (!(Scale >= 0.0f)) Scale = 0.0f;
  if (!(Scale <= 1.0f)) Scale = 1.0f;
  v.s_EmitRateDisp = Scale;
  // The rate is worked out again from the clamped scale with the formula Frame uses. Frame then
  // finds it equal to m_LastRate and leaves the emitter's rate alone until the slider moves.
  const float Denominator = 1.0f + m_B * (1.0f - Scale);
  v.s_EmitRate = Denominator > 0.0f ? m_Nf / Denominator : Rate;
  m_LastRate = v.s_EmitRate;
}

// Orbits a target: the sticks pan the target, the wing buttons change the distance, the direction
// buttons turn. The location is then derived from those three, so writing to m_Location alone
// would not move this camera.
void tQFParticleEditor::MoveOrbit(const tQFInput::tReadData& rRead) {
  const tQFParticleEditorVars& v = EditorVars();
  const float* a = rRead.m_AnalogueValues;
  const float PanX = 0.05f * rRead.m_XOffset * m_Step;
  const float PanY = 0.05f * -rRead.m_YOffset * m_Step;
  qfvector View = m_Target - m_Location;
  QFVector_Normalise(&View);
  // The length of the second vector does not matter, as the result is normalised next.
  qfvector Right = View.Cross(qfvector(0.0f, 0.0f, 0.1f));
  QFVector_Normalise(&Right);
  // This vector points downwards: a view along +Y gives Right = +X and Up = -Z. The minus sign on
  // the Y offset above makes up for it.
  const qfvector Up = View.Cross(Right);
  m_Target += Up * PanY + Right * PanX;
  float z = 0.3f * m_Step * (a[tQFInput::INDEX_WINGLEFT] - a[tQFInput::INDEX_WINGRIGHT]);
  const float R = 2.0f * m_S;
  z = QFModel_DampOrbitZoom(z, m_Distance, R, m_Target, View);
  m_Distance += z;
  // In mode 2 the direction buttons belong to the menu, so they must not turn the camera as well.
  if (v.s_MenuMode == 1) {
    const float YawRate = (a[tQFInput::INDEX_RIGHT] - a[tQFInput::INDEX_LEFT]) / 20.0f;
    const float PitchRate = (a[tQFInput::INDEX_DOWN] - a[tQFInput::INDEX_UP]) / 20.0f;
    // At full press the turn is 1/20 radian, about 2.9 degrees, a frame. Non-finite rates are
    // skipped because they would stay in the angle, and an infinite yaw would never leave the
    // wrapping loops below.
    if (std::isfinite(PitchRate)) m_Pitch += PitchRate;
    if (std::isfinite(YawRate)) m_Yaw += YawRate;
  }
  if (m_Pitch > EDITOR_MAX_PITCH) m_Pitch = EDITOR_MAX_PITCH;
  if (m_Pitch < -EDITOR_MAX_PITCH) m_Pitch = -EDITOR_MAX_PITCH;
  while (m_Yaw >= EDITOR_TWO_PI) m_Yaw -= EDITOR_TWO_PI;
  while (m_Yaw < 0.0f) m_Yaw += EDITOR_TWO_PI;
  msmatrix M;
  QFMatrix_CreateIR(&M, 0, QFParticle_ToInt(static_cast<double>(m_Pitch * tQFEmitter::UNITS_PER_RADIAN)),
                    QFParticle_ToInt(static_cast<double>(m_Yaw * tQFEmitter::UNITS_PER_RADIAN)));
  // The camera's offset starts along X and is turned by pitch and yaw, then added to the target.
  const qfvector Out(m_Distance, 0.0f, 0.0f);
  qfvector Offset;
  QFVector_TransformNorm(&Offset, &Out, &M);
  m_Location = m_Target + Offset;
}

// Moves the location itself and places the target ahead of it. Its angles are integers of 4096 to
// the turn, separate from the orbit's radians.
void tQFParticleEditor::MoveFly(const tQFInput::tReadData& rRead) {
  const tQFParticleEditorVars& v = EditorVars();
  const float* a = rRead.m_AnalogueValues;
  float YawStep = 0.0f, PitchStep = 0.0f;
  if (v.s_MenuMode == 1) {
    // 20 units a frame at full press, about 1.8 degrees.
    YawStep = 20.0f * (a[tQFInput::INDEX_LEFT] - a[tQFInput::INDEX_RIGHT]);
    PitchStep = 20.0f * (a[tQFInput::INDEX_UP] - a[tQFInput::INDEX_DOWN]);
  }
  const float SlideX = 0.2f * rRead.m_XOffset * m_Step;
  const float SlideY = 0.2f * -rRead.m_YOffset * m_Step;
  const float Forward = m_Step * (a[tQFInput::INDEX_WINGRIGHT] - a[tQFInput::INDEX_WINGLEFT]);
  msmatrix Yaw, Pitch, Ahead, M;
  QFMatrix_CreateIR(&Yaw, 0, 0, m_IYaw);
  QFMatrix_CreateIR(&Pitch, m_IPitch, 0, 0);
  // A point 100 units ahead along Y, carried through pitch and then yaw. The translation column of
  // the product is the heading times 100, which serves as the offset to the target and, scaled by
  // 0.01, as the unit view.
  QFMatrix_CreateIT(&Ahead, 0.0f, 100.0f, 0.0f);
  QFMatrix_Multiply(&M, &Pitch, &Ahead);
  QFMatrix_Multiply(&M, &Yaw, &M);
  const qfvector Translation(M.m44[0][3], M.m44[1][3], M.m44[2][3]);
  const qfvector View = Translation * 0.01f;
  // Not normalised: its length is the cosine of the pitch, so sideways and vertical slides slow
  // down as the view gets steeper.
  const qfvector Right = View.Cross(qfvector(0.0f, 0.0f, 1.0f));
  const qfvector Up = View.Cross(Right);
  m_Location += Right * SlideX + View * Forward + Up * SlideY;
  // The location and the target use the heading from before this turn, so the turn shows on the
  // next frame. Fractions of a unit are dropped, so a press below 0.05 does not turn at all, and
  // the clamp keeps the sum from overflowing.
  m_IPitch -= EditorToInt(static_cast<double>(PitchStep), -100000, 100000);
  m_IYaw += EditorToInt(static_cast<double>(YawStep), -100000, 100000);
  if (m_IPitch > EDITOR_MAX_FLY_PITCH) m_IPitch = EDITOR_MAX_FLY_PITCH;
  if (m_IPitch < -EDITOR_MAX_FLY_PITCH) m_IPitch = -EDITOR_MAX_FLY_PITCH;
  // Wraps in both directions: 4100 becomes 4 and -20 becomes 4076.
  m_IYaw &= 4095;
  m_Target = m_Location + Translation;
}

// One frame: camera, guides, the emitter, then the settings, and the menu last. A menu change
// therefore reaches the emitter on the next call. Returns false when the editor should end.
bool tQFParticleEditor::Frame(const tQFInput::tReadData& rRead) {
  tQFParticleEditorVars& v = EditorVars();
  tQFEmitter* const pEmitter = m_pEmitter;
  if (v.s_CameraMode != m_LastMode || (rRead.m_Pressed & tQFInput::ACTION_BUTTON5)) ResetCamera();
  // Back in mode 1 sets this inside the menu, so the session ends on the following call, before
  // anything is drawn.
  if (v.s_MenuMode == 0) return false;

  if (v.s_CameraMode == 0)
    MoveOrbit(rRead);
  else if (v.s_CameraMode == 1)
    MoveFly(rRead);
  // The camera is made current before the drawing and the visibility test below, which reads it
  // back through QFCamera_GetCurrent.
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  Camera.Location = m_Location;
  Camera.Target = m_Target;
  QFCamera_SetCurrent(nullptr, &Camera);

  if (v.s_DrawPlanes)
    for (int32_t i = 0; i < pEmitter->GetNumPlanes(); ++i) QFParticleDebug_DrawPlane(pEmitter->GetPlane(i), 2.0f * m_S);
  if (v.s_DrawForces)
    for (int32_t i = 0; i < pEmitter->GetNumForces(); ++i) QFParticleDebug_DrawForce(pEmitter->GetForce(i));
  if (v.s_DrawEmit && pEmitter->GetEmitPolygon()) QFParticleDebug_DrawEmit(pEmitter->GetEmitPolygon());
  // Refreshed before the bounds are drawn, so that the shape shows the updated ones.
  if (v.s_UpdateBound) pEmitter->UpdateBounds();
  if (v.s_DrawBound == 1)
    EditorDrawSphere(pEmitter->GetCullSphere());
  else if (v.s_DrawBound == 2)
    EditorDrawBox(pEmitter->GetCullBox());

  // A culled emitter is not processed in this frame; otherwise the cull result is passed on to
  // Process.
  const tQFCullResult Result = pEmitter->IsVisible(QFCULL_ONSCREEN, QFCamera_GetCurrent());
  if (Result != QFCULL_CULLED) pEmitter->Process(QFCamera_GetCurrent(), Result);

  // Keeps the division in QFParticleDebug_SetVars valid, for NaN as well. The slider itself goes
  // down to 0, but a lower value comes back as 5.
  if (!(v.s_FrameRate >= 5.0f)) v.s_FrameRate = 5.0f;
  QFParticleDebug_SetVars(pEmitter);
  for (int32_t i = 0; i < pEmitter->GetNumForces() && i < tQFEmitter::MAX_FORCES; ++i) {
    tQFForce* pForce = pEmitter->GetForce(i);
    pForce->SetStrength(v.s_Strength[i]);
    pForce->SetTurbulence(v.s_Turbulence[i]);
    pForce->SetTurbulenceSpeed(v.s_TurbulenceSpeed[i]);
    pForce->SetDecay(v.s_Decay[i]);
    pForce->SetForceType(v.s_Type[i]);
  }
  for (int32_t i = 0; i < pEmitter->GetNumPlanes() && i < tQFEmitter::MAX_PLANES; ++i) {
    tQFPlane* pPlane = pEmitter->GetPlane(i);
    pPlane->SetFriction(v.s_Friction[i]);
    pPlane->SetElasticity(v.s_Elasticity[i]);
  }

  // The stick is added to the direction saved by Open and does not accumulate, so letting go
  // returns to that direction. If the two cancel out, as (1, 0, 0) with a stick X of -1, the last
  // direction is kept.
  const qfvector Aim = m_Direction + qfvector(rRead.m_XOffset2, rRead.m_YOffset2, 0.0f);
  if (Aim.LengthSquared() > 0.0f) v.s_EmitVec = Aim.Normalised();
  pEmitter->SetDirection(&v.s_EmitVec);

  // m_Nf and m_B still hold the values from Open, so moving the lifespan or frame rate sliders
  // does not shift this scale.
  const float Denominator = 1.0f + m_B * (1.0f - v.s_EmitRateDisp);
  if (Denominator > 0.0f) v.s_EmitRate = m_Nf / Denominator;
  // Set just on a change. The lifespan is read back afterwards because setting the rate may alter
  // it, and the next QFParticleDebug_SetVars would otherwise write the old one over it.
  if (v.s_EmitRate != m_LastRate) {
    pEmitter->SetEmitRate(v.s_EmitRate);
    v.s_Lifespan = pEmitter->GetLifespan();
    m_LastRate = v.s_EmitRate;
  }

  Test_Particle_Menu(pEmitter, rRead);
  tQFBinSort::SortMeshList(27);
  return true;
}

// Undoes the aiming by restoring the saved direction; the other edits stay on the emitter.
// Clearing the pointer ends the editor's use of it.
void tQFParticleEditor::Close() {
  tQFBinSort::Release();
  if (m_pEmitter) m_pEmitter->SetDirection(&m_Direction);
  m_pEmitter = nullptr;
}

// The asset browser's callback, which holds the browser until Frame returns false. QFScreen_Ready
// runs after each frame that wants another.
tQFAssetDebugList::RetType tQFEmitter::DisplayParticles(void* pUserData) {
  tQFEmitter* pEmitter = static_cast<tQFEmitter*>(pUserData);
  if (!pEmitter) return tQFAssetDebugList::RETTYPE_NONE;
  tQFParticleEditor Editor;
  Editor.Open(pEmitter);
  // With no input system or no first user there is nothing to end the loop with, so no frame runs
  // and the editor closes at once.
  tQFInput::tUser* pUser = tQFInput::Get() ? tQFInput::Get()->GetUser(0) : nullptr;
  while (pUser && Editor.Frame(*pUser->ReadInput())) QFScreen_Ready();
  Editor.Close();
  return tQFAssetDebugList::RETTYPE_NONE;
}

#endif
