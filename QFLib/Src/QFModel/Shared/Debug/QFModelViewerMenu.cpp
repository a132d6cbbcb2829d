// The model viewer's text menu, its two lights (with "lights.txt") and its
// morph control: what one frame of the viewer reads from input user 0 and
// writes as text.
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFLight/QFLight.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFModelViewer.h"
#include "QFModel/Shared/Debug/QFModelViewerInternal.h"
#include "QFScreen/QFScreen.h"
#include "QFScript/QFScript.h"

using tV = tQFModelViewer;

// The settings are int32_t, switches included, because a tMenuOption changes its setting through
// an int32_t pointer. A two-name option therefore holds 0 or 1, the index of the name shown.
int32_t tQFModelViewer::s_CameraMode = 0;
int32_t tQFModelViewer::s_Precise = 0;
int32_t tQFModelViewer::s_FixedLOD = 0;
int32_t tQFModelViewer::s_CurrentLOD = 0;
int32_t tQFModelViewer::s_DrawSphere = 0;
int32_t tQFModelViewer::s_DrawBox = 1;
int32_t tQFModelViewer::s_DrawPivot = 0;
int32_t tQFModelViewer::s_DrawBoxes = 0;
int32_t tQFModelViewer::s_MorphMode = 0;
int32_t tQFModelViewer::s_MorphSpeed = 10;
int32_t tQFModelViewer::s_MorphTarget = 0;
int32_t tQFModelViewer::s_MorphValue = 0;
int32_t tQFModelViewer::s_DisplayAll = 0;
int32_t tQFModelViewer::s_Profile = 0;
int32_t tQFModelViewer::s_LightMode = 0;
int32_t tQFModelViewer::s_Screenshot = 0;
int32_t tQFModelViewer::s_LightNumber = 0;
int32_t tQFModelViewer::s_DisplayNum = 1;
void* tQFModelViewer::s_pMesh = nullptr;
// 2 is the active menu, where buttons move and change options. 1 draws the same rows dimmed and
// takes just Back (to 0) and Select (to 2).
int32_t tQFModelViewer::s_MenuMode = 0;
// Frames left until a held button starts to repeat. It has to start at REPEAT, since QFModel_Menu
// takes that exact value as "no button was down last frame".
int32_t tQFModelViewer::s_Debounce = 20;
int32_t tQFModelViewer::s_Reset = 0;
float tQFModelViewer::s_TextX1 = 0.0f;
float tQFModelViewer::s_TextX2 = 0.0f;
float tQFModelViewer::s_TextY = 0.0f;
// Right edge of the widest label drawn so far this frame. The next frame places its value column
// from it.
float tQFModelViewer::s_MaxX = 0.0f;
// Col is in hundredths (75 is 0.75), Angle and Height are in degrees; PlotLight converts them for
// the engine.
tLight tQFModelViewer::s_Lights[2] = {};
// Elements 0 to 2 are the ambient red, green and blue in 0 to 255. Element 3 is the global light
// multiplier in 256ths, so 256 stands for 1.0.
int32_t tQFModelViewer::s_AmbientCol[4] = {};
tMenu tQFModelViewer::s_Menu = {};
tMenu tQFModelViewer::s_LightMenu = {};
tMenu tQFModelViewer::s_ProfileMenu = {};
int32_t tQFModelViewer::s_NumMorphTargets = 0;
// One weight per morph target, 0 to 1, the whole array being handed to tQFModel::Morph. Its size
// has to match MAX_WEIGHTS, which the index checks use.
float tQFModelViewer::s_Weights[32] = {};

tQFInput::tReadData g_ModelViewerRead = {};

namespace {

constexpr int32_t REPEAT = 20;
constexpr uint32_t HIGHLIGHT = 0xFFFF00FFu;
constexpr uint32_t TEXT = 0xFFFFFFFFu;
constexpr uint32_t BACKGROUND = 0x00000080u;
constexpr uint32_t DIMMED = 0xFFFFFF80u;
constexpr int32_t MAX_WEIGHTS = 32;

// The option being built, or null on a full menu (reported).
tMenuOption* Building(tMenu* pMenu) {
  // The option under construction sits at index MaxOption, just past the counted ones. It joins
  // the menu when Finish raises MaxOption, so names can be added before the title and variable are
  // known.
  if (pMenu->MaxOption >= tMenu::MAX_OPTIONS) {
    QFASSERTL(false, ASSERT_DEFAULT, "Model viewer menu is full");
    return nullptr;
  }
  return &pMenu->Option[pMenu->MaxOption];
}

// Completes the slot that Building returned. The menu's current visibility condition is copied
// into the option, so a later QFModel_MenuAddVisibility affects the options after it and leaves
// this one alone.
void Finish(tMenu* pMenu, tMenuOption* p, const char* pTitle, int32_t* pVar, bool bWrap) {
  p->pTitle = pTitle;
  p->pVar = pVar;
  p->Wrap = bWrap;
  p->pVisibility = pMenu->pVisibility;
  p->Compare = pMenu->Compare;
  // Comes last: from here on Building returns the next slot.
  ++pMenu->MaxOption;
}

// The names have to go in before the title, because QFModel_MenuAddItem closes the option.
void Choice(tMenu* pMenu, const char* pTitle, int32_t* pVar, std::initializer_list<const char*> Names) {
  for (const char* pName : Names) QFModel_MenuAddSelection(pMenu, pName);
  QFModel_MenuAddItem(pMenu, pTitle, pVar, true);
}

// An entry that opens or closes a page. Two equal names are needed: they make the top value 1, so
// a step turns the variable from 0 to 1 or wraps it back to 0, while the text stays the same.
void Dots(tMenu* pMenu, const char* pTitle, int32_t* pVar) { Choice(pMenu, pTitle, pVar, {"...", "..."}); }

// The next visible option from Current in Direction, wrapping; Current when
// no other is visible.
int32_t NextVisible(const tMenu* pMenu, int32_t Current, int32_t Direction) {
  const int32_t n = pMenu->MaxOption;
  for (int32_t Step = 1; Step <= n; ++Step) {
    // The remainder is taken twice because C++ gives a negative one for a negative number: from
    // option 0 of 5 going up, -1 % 5 is -1, and adding 5 gives 4. Step n comes back to Current
    // itself. An empty menu skips the loop, so there is no division by zero.
    const int32_t i = ((Current + Direction * Step) % n + n) % n;
    if (QFModel_MenuVisible(pMenu->Option[i])) return i;
  }
  return Current;
}

// One step of the option's value, wrapping or held at the ends.
void StepOption(tMenuOption& rOption, int32_t Direction) {
  if (!rOption.pVar) return;
  int32_t& v = *rOption.pVar;
  // The highest value is one less than the number of names or steps, and 0 for an option that has
  // none.
  const int32_t Top = rOption.NumSelections - 1 > 0 ? rOption.NumSelections - 1 : 0;
  // Added in 64 bits, so a variable at the edge of the 32-bit range can't overflow before it is
  // compared.
  const int64_t Next = static_cast<int64_t>(v) + Direction;
  if (Next > Top)
    v = rOption.Wrap ? 0 : Top;
  else if (Next < 0)
    v = rOption.Wrap ? Top : 0;
  else
    v = static_cast<int32_t>(Next);
}

// Held long: 5 × a² steps, a the button's analogue value, never past the
// ends (a wrapping option stops at its end too).
void HeldStep(tMenuOption& rOption, int32_t Direction, float Analogue) {
  if (!rOption.pVar) return;
  // A full press (1.0) gives 5 steps a frame and a half press 1.25, cut to 1. Below about 0.45 the
  // result is 0 and the value stands still.
  const int32_t n = QFModelViewer_ToInt(5.0 * static_cast<double>(Analogue) * static_cast<double>(Analogue), 0, 1000000);
  const int32_t Top = rOption.NumSelections - 1 > 0 ? rOption.NumSelections - 1 : 0;
  const int64_t Next = static_cast<int64_t>(*rOption.pVar) + static_cast<int64_t>(Direction) * n;
  *rOption.pVar = static_cast<int32_t>(Next > Top ? Top : (Next < 0 ? 0 : Next));
}

// The page that takes the input and is drawn; the light page goes before the profile page if both
// are set.
tMenu* FrameMenu() {
  if (tV::s_LightMode) return &tV::s_LightMenu;
  if (tV::s_Profile) return &tV::s_ProfileMenu;
  return &tV::s_Menu;
}

// Screenshot mode's part of a frame; true when the frame's menu work ends.
bool ScreenshotFrame(uint32_t Held) {
  // s_bArmed says that Select has been let go since the last shot or since the mode began, so
  // holding the button takes one picture, not one a frame. s_WasOn marks the mode's first frame.
  static bool s_bArmed = false;
  static int32_t s_WasOn = 0;
  if (!tV::s_Screenshot) {
    s_WasOn = 0;
    return false;
  }
  // The press that chose "Screenshot" is still down: it must be let go first.
  if (!s_WasOn) s_bArmed = false;
  // Set after the first-frame test above, which would otherwise not notice that the mode has just
  // begun.
  s_WasOn = 1;
  // Mode 1 stays set while the mode lasts; Back puts the active menu, mode 2, back.
  tV::s_MenuMode = 1;
  if (Held & tQFInput::ACTION_BACK) {
    tV::s_Screenshot = 0;
    tV::s_MenuMode = 2;
    return true;
  }
  if (!(Held & tQFInput::ACTION_SELECT)) {
    s_bArmed = true;
  } else if (s_bArmed) {
    QFScreen_SnapShot();
    s_bArmed = false;
  }
  // True even when no picture was taken: QFModel_Menu then returns before it draws, which keeps
  // its text off the screen.
  return true;
}

// The first frame of a press.
void PressFrame(tMenu* pMenu, uint32_t Held) {
  // These four shortcuts work in every menu mode, and the first match wins when several buttons
  // are down. The frame then goes on to the menu's own buttons.
  if (Held & tQFInput::ACTION_BUTTON6)
    tV::s_MorphMode ^= 1;
  else if (Held & tQFInput::ACTION_BUTTON5)
    tV::s_Reset = 1;
  else if (Held & tQFInput::ACTION_WINGLLEFT)
    tV::s_Precise ^= 1;
  else if (Held & tQFInput::ACTION_WINGLRIGHT)
    tV::s_FixedLOD ^= 1;
  if (tV::s_MenuMode == 1) {
    if (Held & tQFInput::ACTION_BACK)
      tV::s_MenuMode = 0;
    else if (Held & tQFInput::ACTION_SELECT)
      tV::s_MenuMode = 2;
    return;
  }
  if (tV::s_MenuMode != 2) return;
  // Null on an empty menu, where CurrentOption is 0 but no option 0 has been built.
  tMenuOption* pOption = pMenu->MaxOption > 0 ? &pMenu->Option[pMenu->CurrentOption] : nullptr;
  if (Held & tQFInput::ACTION_BACK) {
    // Back leaves an open page first; from the main menu it drops to the dimmed mode 1.
    if (tV::s_LightMode || tV::s_Profile || tV::s_Screenshot)
      tV::s_LightMode = tV::s_Profile = tV::s_Screenshot = 0;
    else
      tV::s_MenuMode = 1;
  } else if (Held & tQFInput::ACTION_UP) {
    if (pMenu->MaxOption > 0) pMenu->CurrentOption = NextVisible(pMenu, pMenu->CurrentOption, -1);
  } else if (Held & tQFInput::ACTION_DOWN) {
    if (pMenu->MaxOption > 0) pMenu->CurrentOption = NextVisible(pMenu, pMenu->CurrentOption, 1);
  } else if (Held & (tQFInput::ACTION_SELECT | tQFInput::ACTION_RIGHT)) {
    // Select steps forward just as Right does, which is how it flips an Off/On option or opens a
    // "..." page.
    if (pOption) StepOption(*pOption, 1);
  } else if (Held & tQFInput::ACTION_LEFT) {
    if (pOption) StepOption(*pOption, -1);
  }
}

// Declared apart from its definition to carry the format attribute, which has the compiler check
// the arguments against the format string (parameter 2, arguments from 3).
void StatLine(const char* pLabel, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
void StatLine(const char* pLabel, const char* pFormat, ...) {
  char Value[96];
  va_list Args;
  va_start(Args, pFormat);
  // Longer text is cut to the 95 characters that fit, plus the terminator.
  std::vsnprintf(Value, sizeof(Value), pFormat, Args);
  va_end(Args);
  QFModel_DrawString(pLabel, Value, DIMMED, 0);
}

void Statistics(tQFModel* pModel) {
  const float Line = QFFont_GetHeight(nullptr, false);
  if (tV::s_Profile) {
    // Leaves a gap of two lines between the profile page and its counters.
    tV::s_TextY += 2.0f * Line;
    StatLine("Total prims:", "%d", g_Prims);
    StatLine("Mesh polys:", "%d", g_MeshPolys);
    StatLine("Render polys:", "%d", g_RenderPolys);
    StatLine("Total degens:", "%d", g_Degens);
    // Degenerate polygons are added to the mesh's own: 900 and 100 give T = 1000, so 10.0 %
    // degenerate and, over 50 prims, a strip length of 20.00. The tests on T and g_Prims below
    // avoid dividing by zero when nothing was drawn.
    const int64_t T = static_cast<int64_t>(g_MeshPolys) + g_Degens;
    if (T > 0) StatLine("Degenerate %:", "%.1f", 100.0 * g_Degens / static_cast<double>(T));
    if (g_Prims > 0) StatLine("Strip length:", "%.2f", static_cast<double>(T) / g_Prims);
  }
  if (tV::s_pMesh) {
    // With a mesh set, its box size takes the place of the model's LOD, mesh count and size lines.
    const tQFCullBox& b = static_cast<tQFModel::tMesh*>(tV::s_pMesh)->GetBounds();
    StatLine("Mesh Size:", "(%.1f, %.1f, %.1f)", static_cast<double>(b.m_Max.X - b.m_Min.X),
             static_cast<double>(b.m_Max.Y - b.m_Min.Y), static_cast<double>(b.m_Max.Z - b.m_Min.Z));
    return;
  }
  StatLine("LOD:", "%d / %d", tV::s_CurrentLOD, pModel->GetNumLODs());
  // A missing LOD table, an index past its end or an empty entry leaves pLOD null, and the mesh
  // count then reads 0.
  tQFModel::tLOD* pLOD = pModel->m_ppLODs && tV::s_CurrentLOD < pModel->GetNumLODs()
                             ? pModel->m_ppLODs[tV::s_CurrentLOD]
                             : nullptr;
  StatLine("Meshes:", "%d", pLOD ? pLOD->GetNumMeshes() : 0);
  const tQFModel::tBounds* pBounds = pModel->GetBound();
  const qfvector e = pBounds ? pBounds->GetBoxMax() - pBounds->GetBoxMin() : qfvector(0.0f, 0.0f, 0.0f);
  StatLine("Model Size:", "(%.1f, %.1f, %.1f)", static_cast<double>(e.X), static_cast<double>(e.Y),
           static_cast<double>(e.Z));
}

// Reads an integer value as strtol does, held to the 32-bit range.
int32_t IntValue(const char* p) {
  // Parsed in 64 bits so that a number too large for int32_t can be held to the limit instead of
  // losing its upper bits. Text without leading digits gives 0.
  const long long v = std::strtoll(p, nullptr, 10);
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// A light file's colour component: 256ths of the file as hundredths.
int32_t ColourValue(const char* p) {
  // 192 in the file becomes 192 * 100 / 256 = 75, which PlotLight passes on as 0.75. The product
  // is taken in 64 bits because the value may be as large as an int32_t.
  const int64_t v = static_cast<int64_t>(IntValue(p)) * 100 / 256;
  return static_cast<int32_t>(v);
}

// Stores one key and value of the light file. Names are compared without regard to case and over a
// fixed number of leading characters, so "lightmultiplier" also counts as "lightmult". An unknown
// key changes nothing.
void ApplyLightKey(const char* pKey, const char* pValue) {
  static const char* const s_Ambient[3] = {"ambientr", "ambientg", "ambientb"};
  for (int32_t i = 0; i < 3; ++i)
    if (strncasecmp(pKey, s_Ambient[i], 8) == 0) {
      tV::s_AmbientCol[i] = IntValue(pValue);
      return;
    }
  if (strncasecmp(pKey, "lightmult", 8) == 0) {
    double d = std::atof(pValue);
    if (!std::isfinite(d)) d = 0.0;
    // In 256ths: "1.5" gives 384, while "2.5" would give 640 and is held to 511, just under 2.0.
    // An infinite or NaN value was set to 0 above.
    tV::s_AmbientCol[3] = QFModelViewer_ToInt(d * 256.0, INT32_MIN, 511);
    return;
  }
  static const char* const s_Colour[6] = {"light1r", "light1g", "light1b", "light2r", "light2g", "light2b"};
  for (int32_t i = 0; i < 6; ++i)
    if (strncasecmp(pKey, s_Colour[i], 7) == 0) {
      // The six names run through red, green and blue of light 1, then of light 2: index 4,
      // "light2g", is light 4 / 3 = 1, colour 4 % 3 = 1.
      tV::s_Lights[i / 3].Col[i % 3] = ColourValue(pValue);
      return;
    }
  static const char* const s_Angle[2] = {"light1angle", "light2angle"};
  static const char* const s_Height[2] = {"light1height", "light2height"};
  for (int32_t i = 0; i < 2; ++i)
    if (strncasecmp(pKey, s_Angle[i], 9) == 0) {
      tV::s_Lights[i].Angle = IntValue(pValue);
      return;
    }
  for (int32_t i = 0; i < 2; ++i)
    if (strncasecmp(pKey, s_Height[i], 9) == 0) {
      tV::s_Lights[i].Height = IntValue(pValue);
      return;
    }
}

// Turns a light's menu values into engine units, sets them on pLight and plots it. The caller
// keeps its reference to the light.
void PlotLight(tQFLight* pLight, const tLight& r) {
  // Degrees to the 4096 units a turn that QFTrig takes: 45 degrees is 512.
  const int32_t a = static_cast<int32_t>((static_cast<int64_t>(r.Angle) * 4096) / 360);
  const int32_t h = static_cast<int32_t>((static_cast<int64_t>(r.Height) * 4096) / 360);
  // A directional light sits at a fixed 100 units and ignores Radius. The distance is negative, so
  // at height 0 the position is (0, 0, -100) and the direction below points along +Z, back to the
  // origin.
  const float d = r.Type == tQFLight::DIRECTION ? -100.0f : -static_cast<float>(r.Radius);
  const qfvector Position(d * QFTrig_Sin(a) * QFTrig_Sin(h), d * QFTrig_Cos(a) * QFTrig_Sin(h), d * QFTrig_Cos(h));
  qfvector Direction = -Position;
  // A radius of 0 puts the light at the origin and leaves no direction to normalise; the vector
  // then stays zero.
  if (Direction.LengthSquared() > 0.0f) QFVector_Normalise(&Direction);
  pLight->SetAmbient(0.2f, 0.2f, 0.2f);
  pLight->SetDiffuse(r.Col[0] / 100.0f, r.Col[1] / 100.0f, r.Col[2] / 100.0f);
  pLight->SetSpecular(0.8f, 0.8f, 0.8f);
  // Held to the three types the menu offers, so the cast below can't give any other value.
  const int32_t Type = r.Type < 0 ? 0 : (r.Type > 2 ? 2 : r.Type);
  pLight->SetType(static_cast<tQFLight::tLightType>(Type));
  pLight->SetPosition(Position);
  pLight->SetDirection(Direction);
  pLight->SetQuadraticAttenuation(static_cast<float>(r.Attenuation) / 100000.0f);
  // The slider's 360 steps cover a quarter turn, which is 1024 units of 4096: step 180 gives 512,
  // or 45 degrees.
  pLight->SetSpotCutOff(static_cast<int32_t>((static_cast<int64_t>(r.CutOff) * 1024) / 360));
  pLight->SetSpotExponent(static_cast<float>(r.SpotExponent) / 1000.0f);
  pLight->Plot();
}

}  // namespace

int32_t QFModelViewer_ToInt(double Value, int32_t Min, int32_t Max) {
  // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
  // The range tests come before the cast for the same reason.
  if (std::isnan(Value)) Value = 0.0;
  if (Value < static_cast<double>(Min)) return Min;
  if (Value > static_cast<double>(Max)) return Max;
  return static_cast<int32_t>(Value);
}

// Has to run before a menu is built again: it clears the option count, the visibility condition
// and each option's NumSelections, which QFModel_MenuAddSelection counts up from zero.
void QFModel_MenuReset(tMenu* pMenu) { std::memset(static_cast<void*>(pMenu), 0, sizeof(*pMenu)); }

void QFModel_MenuAddSelection(tMenu* pMenu, const char* pName) {
  tMenuOption* p = Building(pMenu);
  // Names past MAX_ITEMS are dropped without a report.
  if (!p || p->NumSelections >= tMenuOption::MAX_ITEMS) return;
  // Just the pointer is kept, so the text has to live as long as the menu; string literals do.
  p->pItem[p->NumSelections++] = pName;
}

void QFModel_MenuAddItem(tMenu* pMenu, const char* pTitle, int32_t* pVar, bool bWrap) {
  tMenuOption* p = Building(pMenu);
  if (!p) return;
  p->Slider = 0;
  Finish(pMenu, p, pTitle, pVar, bWrap);
}

void QFModel_MenuAddSlider(tMenu* pMenu, const char* pTitle, int32_t* pVar, int32_t Steps, float MaxFloat, bool bWrap) {
  tMenuOption* p = Building(pMenu);
  if (!p) return;
  p->Slider = 1;
  // A slider has no names: NumSelections holds its number of steps, and the value runs from 0 to
  // Steps - 1.
  p->NumSelections = Steps;
  p->MaxFloat = MaxFloat;
  Finish(pMenu, p, pTitle, pVar, bWrap);
}

// Sets the condition for the options added from now on: they show while *pVar equals Value. A null
// pVar ends it.
void QFModel_MenuAddVisibility(tMenu* pMenu, int32_t* pVar, int32_t Value) {
  pMenu->pVisibility = pVar;
  pMenu->Compare = Value;
}

bool QFModel_MenuVisible(const tMenuOption& rOption) {
  return !rOption.pVisibility || *rOption.pVisibility == rOption.Compare;
}

// Writes the option's value as text, cut to Size. A name option gives its current name, or nothing
// when the value is out of range; a slider gives a number.
void QFModel_OptionText(const tMenuOption& rOption, char* pOut, int32_t Size) {
  const int32_t Value = rOption.pVar ? *rOption.pVar : 0;
  const size_t n = static_cast<size_t>(Size);
  if (!rOption.Slider) {
    const char* pName = Value >= 0 && Value < rOption.NumSelections ? rOption.pItem[Value] : nullptr;
    std::snprintf(pOut, n, "%s", pName ? pName : "");
  } else if (rOption.MaxFloat > 0.0f) {
    // The last step shows MaxFloat exactly: of 256 steps with a MaxFloat of 1, value 255 prints
    // 1.00000 and 128 prints 0.50196. A slider of one step divides by 1 instead of 0.
    const double Steps = rOption.NumSelections > 1 ? rOption.NumSelections - 1 : 1;
    std::snprintf(pOut, n, "%.5f", static_cast<double>(Value) * static_cast<double>(rOption.MaxFloat) / Steps);
  } else {
    std::snprintf(pOut, n, "%d", Value);
  }
}

// Draws one row, label and value, and moves s_TextY down for the next, so the rows appear in the
// order of the calls.
void QFModel_DrawString(const char* pLabel, const char* pValue, uint32_t Colour, uint32_t Background) {
  qffontstyle Style;
  Style.FGColour = Colour;
  Style.BGColour = Background;
  const tQF2DBox Box = QFFont_Plot(&Style, 640.0f, tV::s_TextX1, tV::s_TextY, pLabel, true, nullptr);
  // Just the labels count here, as the value column has to clear the longest of them.
  if (Box.BotRight.X > tV::s_MaxX) tV::s_MaxX = Box.BotRight.X;
  QFFont_Plot(&Style, 640.0f, tV::s_TextX2, tV::s_TextY, pValue, true, nullptr);
  tV::s_TextY += QFFont_GetHeight(&Style, true);
}

void QFModel_DrawMenu(const tMenu* pMenu) {
  char Value[64];
  for (int32_t i = 0; i < pMenu->MaxOption; ++i) {
    const tMenuOption& rOption = pMenu->Option[i];
    // Hidden options take up no row, since s_TextY moves on in QFModel_DrawString.
    if (!QFModel_MenuVisible(rOption)) continue;
    QFModel_OptionText(rOption, Value, sizeof(Value));
    if (tV::s_MenuMode == 2)
      QFModel_DrawString(rOption.pTitle, Value, i == pMenu->CurrentOption ? HIGHLIGHT : TEXT, BACKGROUND);
    else
      QFModel_DrawString(rOption.pTitle, Value, DIMMED, 0);
  }
}

// Built for one model: options that it has no use for, such as the LOD ones with a single LOD, are
// left out, so an option's index differs between models.
void QFModel_CreateMenu(tQFModel* pModel) {
  tMenu* m = &tV::s_Menu;
  QFModel_MenuReset(m);
  Choice(m, "Camera Mode:", &tV::s_CameraMode, {"MAX", "Alternate", "Light 1", "Light 2"});
  Choice(m, "Precise:", &tV::s_Precise, {"Off", "On"});
  if (pModel->GetNumLODs() > 1) {
    Choice(m, "Fixed LOD:", &tV::s_FixedLOD, {"Off", "On"});
    QFModel_MenuAddSlider(m, "LOD:", &tV::s_CurrentLOD, pModel->GetNumLODs(), 0.0f, false);
  }
  Choice(m, "Bounding Sphere:", &tV::s_DrawSphere, {"Off", "On"});
  Choice(m, "Bounding Box:", &tV::s_DrawBox, {"Off", "On"});
  Choice(m, "Pivot:", &tV::s_DrawPivot, {"Off", "On"});
  if (pModel->GetNumMeshes(0) > 1) Choice(m, "Mesh bounds:", &tV::s_DrawBoxes, {"Off", "On"});
  if (pModel->GetNumMorphTargets() > 0) {
    Choice(m, "Morph Mode:", &tV::s_MorphMode, {"Auto", "Manual"});
    QFModel_MenuAddSlider(m, "Morph Speed:", &tV::s_MorphSpeed, 256, 0.0f, false);
    // The 256 steps don't depend on the model; QFModel_Menu holds the value to the targets there
    // are.
    QFModel_MenuAddSlider(m, "Morph Target:", &tV::s_MorphTarget, 256, 0.0f, false);
    QFModel_MenuAddSlider(m, "Morph Value:", &tV::s_MorphValue, 256, 1.0f, false);
  }
  Choice(m, "Display all", &tV::s_DisplayAll, {"Off", "On"});
  Dots(m, "Profile", &tV::s_Profile);
  Dots(m, "Set Lights", &tV::s_LightMode);
  Dots(m, "Screenshot", &tV::s_Screenshot);
}

void QFModel_CreateLightMenu() {
  tMenu* m = &tV::s_LightMenu;
  QFModel_MenuReset(m);
  QFModel_MenuAddSlider(m, "Ambient R:", &tV::s_AmbientCol[0], 256, 0.0f, false);
  QFModel_MenuAddSlider(m, "Ambient G:", &tV::s_AmbientCol[1], 256, 0.0f, false);
  QFModel_MenuAddSlider(m, "Ambient B:", &tV::s_AmbientCol[2], 256, 0.0f, false);
  QFModel_MenuAddSlider(m, "Light Number:", &tV::s_LightNumber, 2, 0.0f, true);
  // Both lights' options are in the menu at once, each set tied to its own value of s_LightNumber,
  // so changing "Light Number" swaps the rows without a rebuild.
  for (int32_t i = 0; i < 2; ++i) {
    tLight& l = tV::s_Lights[i];
    QFModel_MenuAddVisibility(m, &tV::s_LightNumber, i);
    Choice(m, "Light Type:", &l.Type, {"Directional", "Positional", "Spot"});
    // Values 0 to 999 are shown as 0 to 10: 75 reads 0.75075, while PlotLight passes on 75 / 100 =
    // 0.75.
    QFModel_MenuAddSlider(m, "Light R:", &l.Col[0], 1000, 10.0f, false);
    QFModel_MenuAddSlider(m, "Light G:", &l.Col[1], 1000, 10.0f, false);
    QFModel_MenuAddSlider(m, "Light B:", &l.Col[2], 1000, 10.0f, false);
    QFModel_MenuAddSlider(m, "Light Angle:", &l.Angle, 360, 0.0f, false);
    QFModel_MenuAddSlider(m, "Light Height:", &l.Height, 180, 0.0f, false);
    QFModel_MenuAddSlider(m, "Light Radius:", &l.Radius, 2000, 0.0f, false);
    QFModel_MenuAddSlider(m, "Light Attenuation:", &l.Attenuation, 100, 0.001f, false);
    QFModel_MenuAddSlider(m, "Light Spot Cut Off:", &l.CutOff, 360, 90.0f, false);
    QFModel_MenuAddSlider(m, "Light Spot Exponent:", &l.SpotExponent, 1000, 1.0f, false);
  }
  // Ends the condition, or "Back" would show for light 2 alone.
  QFModel_MenuAddVisibility(m, nullptr, 0);
  Dots(m, "Back", &tV::s_LightMode);
}

void QFModel_CreateProfileMenu() {
  tMenu* m = &tV::s_ProfileMenu;
  QFModel_MenuReset(m);
  QFModel_MenuAddSlider(m, "Display number:", &tV::s_DisplayNum, 1024, 0.0f, false);
  Dots(m, "Back", &tV::s_Profile);
}

void QFModel_ReadLights() {
  // Opened just to see whether the file is there; it is closed again before the script system
  // loads it under the name "lights".
  const uint32_t File = QFFile_Open("lights.txt");
  if (!File) return;
  QFFile_Close(File);
  if (QFScript_Load("lights") <= 0) return;
  QFModel_ParseLights();
}

// Reads the loaded script as pairs of key and value. The value of an unknown key is read as well,
// which keeps the pairs in step; a last key without a value is dropped.
void QFModel_ParseLights() {
  while (const char* pKey = QFScript_Parse()) {
    const char* pValue = QFScript_Parse();
    if (!pValue) break;
    ApplyLightKey(pKey, pValue);
  }
}

// Builds the menus, then fills in the values they point at: first the engine's ambient light and
// the built-in defaults, last the light file, so that its entries win. The lights' other fields,
// such as Type and Radius, are not touched.
void QFModel_MenuInit(tQFModel* pModel) {
  QFModel_CreateMenu(pModel);
  QFModel_CreateLightMenu();
  QFModel_CreateProfileMenu();
  tQFLight::GetGlobalAmbient(tV::s_AmbientCol[0], tV::s_AmbientCol[1], tV::s_AmbientCol[2]);
  tV::s_AmbientCol[3] = QFModelViewer_ToInt(static_cast<double>(tQFLight::GetGlobalMultiplier()) * 256.0, INT32_MIN,
                                            INT32_MAX);
  tLight& a = tV::s_Lights[0];
  a.Col[0] = 192, a.Col[1] = 192, a.Col[2] = 128, a.Angle = 0, a.Height = 25;
  tLight& b = tV::s_Lights[1];
  b.Col[0] = 192, b.Col[1] = 128, b.Col[2] = 128, b.Angle = 128, b.Height = 45;
  QFModel_ReadLights();
}

void QFModel_CreateLight() {
  tQFLight* pLights[2] = {tQFLight::Find("//Vantrel/Lights/Default01"), tQFLight::Find("//Vantrel/Lights/Default02")};
  // Has to come before the plotting below, as it would clear the two lights again.
  tQFLight::ClearLights();
  for (int32_t i = 0; i < 2; ++i) {
    if (!pLights[i]) continue;
    PlotLight(pLights[i], tV::s_Lights[i]);
    // Gives back the reference from Find once the light is plotted; a light that wasn't found was
    // skipped above.
    pLights[i]->Release();
  }
}

// Runs one frame of the menu: input first, then the limits on the values, then the drawing and the
// global light.
void QFModel_Menu(tQFModel* pModel) {
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  tV::s_TextX1 = Screen.TopLeft.X + 32.0f;
  tV::s_TextY = Screen.TopLeft.Y + 32.0f;
  // Uses the label width of the frame before, as this frame's labels aren't drawn yet. It has to
  // be read before s_MaxX is cleared for the new measurement.
  tV::s_TextX2 = tV::s_MaxX + 16.0f;
  tV::s_MaxX = 0.0f;
  tMenu* pMenu = FrameMenu();
  if (pMenu->CurrentOption < 0 || pMenu->CurrentOption >= pMenu->MaxOption) pMenu->CurrentOption = 0;
  const tQFInput::tReadData& r = g_ModelViewerRead;
  const uint32_t Held = r.m_Pressed;
  const int32_t LOD = tV::s_CurrentLOD;

  const bool bShot = ScreenshotFrame(Held);
  if (!bShot) {
    // A press acts at once, on the frame where the counter still stands at REPEAT. After 20 held
    // frames it reaches 0, and from the 21st on Left and Right repeat through HeldStep.
    if (Held && tV::s_Debounce == REPEAT) {
      PressFrame(pMenu, Held);
    } else if (Held && tV::s_Debounce == 0 && tV::s_MenuMode == 2 && pMenu->MaxOption > 0) {
      tMenuOption& rOption = pMenu->Option[pMenu->CurrentOption];
      if (Held & tQFInput::ACTION_RIGHT)
        HeldStep(rOption, 1, r.m_AnalogueValues[tQFInput::INDEX_RIGHT]);
      else if (Held & tQFInput::ACTION_LEFT)
        HeldStep(rOption, -1, r.m_AnalogueValues[tQFInput::INDEX_LEFT]);
    }
  }
  // Counted in screenshot mode too: the Back press that ends the mode is then already under way
  // and isn't taken as a new press by the menu. The counter restarts when all buttons are up, so
  // sliding from one button to another is no new press.
  if (Held) {
    if (tV::s_Debounce > 0) --tV::s_Debounce;
  } else {
    tV::s_Debounce = REPEAT;
  }
  if (bShot) return;

  // Choosing a LOD by hand also switches "Fixed LOD" on.
  if (tV::s_CurrentLOD != LOD) tV::s_FixedLOD = 1;
  const int32_t Top = tV::s_NumMorphTargets > 0 ? tV::s_NumMorphTargets - 1 : 0;
  if (tV::s_MorphTarget > Top) tV::s_MorphTarget = Top;

  // The menu of the frame may have changed with a page opened or closed.
  pMenu = FrameMenu();
  if (pMenu->CurrentOption < 0 || pMenu->CurrentOption >= pMenu->MaxOption) pMenu->CurrentOption = 0;
  QFModel_DrawMenu(pMenu);
  tV::s_TextY += QFFont_GetHeight(nullptr, true);

  // Each component has to fit its 8 bits before it is shifted: the light file can hold 300 or -5,
  // which would spill into the neighbouring colours. They become 255 and 0.
  auto Byte = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  tQFLight::SetGlobalAmbient(Byte(tV::s_AmbientCol[0]) << 24 | Byte(tV::s_AmbientCol[1]) << 16 |
                             Byte(tV::s_AmbientCol[2]) << 8 | 0xFFu);
  tQFLight::SetGlobalMultiplier(static_cast<float>(tV::s_AmbientCol[3]) / 256.0f);
  if (!tV::s_LightMode) Statistics(pModel);
}

// ---------------------------------------------------------------------------
// Morph control
// ---------------------------------------------------------------------------
namespace {

int32_t s_MorphDirection = 1;
// -1 matches no target, so the first DeltaMorph takes its value from the stored weight.
int32_t s_LastTarget = -1;
// Set when the stick has changed the target, so one push moves one target however long it is held.
bool s_TargetLock = false;

// Moves the value and turns it round at the top: 250 + 10 becomes 255, going down. The lower end
// is left to the callers, because DeltaMorph also changes target there.
void Bounce(int32_t Step) {
  tV::s_MorphValue += Step * s_MorphDirection;
  if (tV::s_MorphValue > 255) {
    tV::s_MorphValue = 255;
    s_MorphDirection = -1;
  }
}

void DeltaMorph(tQFModel* pModel, int32_t T, float v, float y2) {
  if (tV::s_MorphMode == 1) {
    // v is cut toward zero after the factor of 5, so the value moves once v reaches 0.2 either
    // way.
    tV::s_MorphValue += QFModelViewer_ToInt(5.0 * v, -1000, 1000);
    if (!s_TargetLock && y2 < -0.5f) {
      tV::s_MorphTarget = tV::s_MorphTarget + 1 >= T ? 0 : tV::s_MorphTarget + 1;
      s_TargetLock = true;
    } else if (!s_TargetLock && y2 > 0.5f) {
      --tV::s_MorphTarget;
      s_TargetLock = true;
    }
  } else {
    Bounce(tV::s_MorphSpeed);
    if (tV::s_MorphValue < 0) {
      tV::s_MorphValue = 0;
      s_MorphDirection = 1;
      // The target being left is set to 0 here, because the weight written at the end goes to the
      // new target.
      if (tV::s_MorphTarget >= 0 && tV::s_MorphTarget < MAX_WEIGHTS) tV::s_Weights[tV::s_MorphTarget] = 0.0f;
      tV::s_MorphTarget = tV::s_MorphTarget + 1 >= T ? 0 : tV::s_MorphTarget + 1;
    }
  }
  tV::s_MorphValue = tV::s_MorphValue < 0 ? 0 : (tV::s_MorphValue > 255 ? 255 : tV::s_MorphValue);
  // Stepping back from target 0 gives -1, which becomes the last target. These corrections have to
  // come before s_Weights is indexed below.
  if (tV::s_MorphTarget < 0) tV::s_MorphTarget = T - 1;
  if (tV::s_MorphTarget > T - 1) tV::s_MorphTarget = T - 1;
  // Targets past the weights the viewer holds are stepped over.
  if (tV::s_MorphTarget >= MAX_WEIGHTS) tV::s_MorphTarget = 0;
  // A newly chosen target brings its own weight into the slider; otherwise the old target's value
  // would overwrite it. In manual mode the other weights stay, so several targets can blend.
  if (tV::s_MorphTarget != s_LastTarget)
    tV::s_MorphValue = QFModelViewer_ToInt(255.0 * tV::s_Weights[tV::s_MorphTarget], 0, 255);
  s_LastTarget = tV::s_MorphTarget;
  tV::s_Weights[tV::s_MorphTarget] = static_cast<float>(tV::s_MorphValue) / 255.0f;
  pModel->Morph(tV::s_Weights);
}

void KeyFrameMorph(tQFModel* pModel, int32_t T, float v) {
  // Spreads 0 to 255 over the T keys: with T = 4, value 100 gives 400 / 256, so frame 1 and t =
  // 0.5625 of the way to the next.
  const int32_t Frame = (tV::s_MorphValue * T) / 256;
  const float t = static_cast<float>(tV::s_MorphValue) * static_cast<float>(T) / 256.0f - static_cast<float>(Frame);
  pModel->KeyFrameMorph(Frame, Frame + 1, t);
  if (tV::s_MorphMode == 1) {
    tV::s_MorphValue += QFModelViewer_ToInt(5.0 * v, -1000, 1000);
    if (tV::s_MorphValue < 0) tV::s_MorphValue = 255;
    if (tV::s_MorphValue > 255) tV::s_MorphValue = 0;
  } else if (tV::s_MorphSpeed > 0) {
    // The step grows from about 1 to 256 / T, one whole key a frame at speed 255. With 4 keys and
    // speed 10 it is 1 + 63 * 10 / 255 = 3.47, cut to 3.
    Bounce(QFModelViewer_ToInt(1.0 + (256.0 / T - 1.0) * tV::s_MorphSpeed / 255.0, 0, 256));
    if (tV::s_MorphValue < 0) {
      tV::s_MorphValue = 0;
      s_MorphDirection = 1;
    }
  }
}

void DrawDeltaBars(int32_t T, float Left, float Right, float Bottom) {
  char Text[32];
  const int32_t Shown = T < MAX_WEIGHTS ? T : MAX_WEIGHTS;
  for (int32_t i = 0; i < Shown; ++i) {
    // Rows are 12 units apart with bars 10 high, counted up from Bottom: 3 targets and a Bottom of
    // 400 give rows at 364, 376 and 388.
    const float y = Bottom - 12.0f * static_cast<float>(T) + 12.0f * static_cast<float>(i);
    const float w = tV::s_Weights[i];
    QFModel_MorphBar(Left, y, Right, y + 10.0f, i == tV::s_MorphTarget ? 0x0000C0FFu : 0x000080FFu,
                     Left + (Right - Left) * w);
    std::snprintf(Text, sizeof(Text), "%d", i);
    QFFont_PlotI(nullptr, QFFONT_FORMAT_RIGHT, TEXT, Text, Left - 4.0f, y - 3.0f);
    std::snprintf(Text, sizeof(Text), "%.3f", static_cast<double>(w));
    QFFont_PlotI(nullptr, 0, TEXT, Text, Right + 4.0f, y - 3.0f);
  }
}

void DrawKeyBar(int32_t T, float Left, float Right, float Bottom) {
  QFModel_MorphBar(Left, Bottom - 10.0f, Right, Bottom, 0x0000C0FFu,
                   Left + static_cast<float>(tV::s_MorphValue) * (Right - Left) / 256.0f);
  char Text[16];
  for (int32_t k = 0; k < T; ++k) {
    // A model of one key has its one tick at the left end.
    const float x = T > 1 ? Left + static_cast<float>(k) * (Right - Left) / static_cast<float>(T - 1) : Left;
    const tQF2DCoord s{x, Bottom - 11.0f}, e{x, Bottom - 1.0f};
    QF2D_PlotLine(&s, &e, 0xFF8080FFu, 1.0f);
    std::snprintf(Text, sizeof(Text), "%d", k);
    QFFont_PlotI(nullptr, QFFONT_FORMAT_CENTRE, TEXT, Text, x, Bottom + 4.0f);
  }
}

}  // namespace

// Draws a filled bar with a white line down it at SliderX. The corners go left, right, left, right
// because a strip builds each triangle from the last three points.
void QFModel_MorphBar(float Left, float Top, float Right, float Bottom, uint32_t Colour, float SliderX) {
  const tQF2DCoordCol Strip[4] = {
      {Left, Top, Colour}, {Right, Top, Colour}, {Left, Bottom, Colour}, {Right, Bottom, Colour}};
  QF2D_PlotStrip(Strip, 4, QF2D_PLOTMODULATEALPHA);
  const tQF2DCoord s{SliderX, Top}, e{SliderX, Bottom};
  QF2D_PlotLine(&s, &e, 0xFFFFFFFFu, 1.0f);
}

// Moves the morph on by one frame, applies it to the model and draws its bars. The row of text at
// the end goes on from the current s_TextY.
void QFModel_MorphDebug(tQFModel* pModel) {
  const int32_t T = tV::s_NumMorphTargets;
  // Also protects the code below, which uses T - 1 as an index and divides by T.
  if (T <= 0) return;
  const tQFInput::tReadData& r = g_ModelViewerRead;
  const float x2 = std::isfinite(r.m_XOffset2) ? r.m_XOffset2 : 0.0f;
  // Squared with the sign kept, for finer control near the centre: -0.5 gives -0.25.
  const float v = x2 * std::fabs(x2);
  const float y2 = std::isfinite(r.m_YOffset2) ? r.m_YOffset2 : 0.0f;
  // The lock opens when the stick is back near the centre and no button is down.
  if (!r.m_Pressed && std::fabs(y2) <= 0.5f) s_TargetLock = false;
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  const float Left = Screen.TopLeft.X + 100.0f, Right = Screen.BotRight.X - 100.0f;
  const float Bottom = Screen.BotRight.Y - 48.0f;
  const int32_t Kind = pModel->GetMorphType();
  if (Kind == tQFModel::MORPH_DELTA) {
    DeltaMorph(pModel, T, v, y2);
  } else if (Kind == tQFModel::MORPH_KEYFRAME) {
    KeyFrameMorph(pModel, T, v);
  } else {
#if !ORBIAN_RELEASE_BUILD
    QFASSERTL(false, ASSERT_DEFAULT, "No morphing data chunks in morphing model!");
#endif
  }
  // On the profile page the morph still runs, but its bars and the stick's control of the speed
  // are left out.
  if (tV::s_Profile) return;
  if (tV::s_MorphMode == 0)
    tV::s_MorphSpeed = QFModelViewer_ToInt(tV::s_MorphSpeed + std::trunc(5.0 * v), 0, 255);
  char Value[32];
  if (Kind == tQFModel::MORPH_DELTA) {
    DrawDeltaBars(T, Left, Right, Bottom);
    std::snprintf(Value, sizeof(Value), "%d Delta morph", T);
  } else {
    DrawKeyBar(T, Left, Right, Bottom);
    std::snprintf(Value, sizeof(Value), "%d Key Frame", T);
  }
  QFModel_DrawString("Morph Targets:", Value, DIMMED, 0);
}

void QFModelViewer_ResetMorph() {
  s_MorphDirection = 1;
  // Counts the current target as already seen, so the next DeltaMorph keeps s_MorphValue for it
  // instead of reading the stored weight. The weights themselves are not cleared.
  s_LastTarget = tV::s_MorphTarget;
  s_TargetLock = false;
}
