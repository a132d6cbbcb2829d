// homemenu_demo: the Home-button menu drawn over a grey frame, headless, with
// the sample disc's menu files and font, as the engine's driver draws it:
// the menu projection, the library's pipeline state, the menu through the
// driver's draw sink; or the refusal icon at full opacity (--show icon).
#include <cstdio>
#include <string>

#include "Platform/HomeMenu.h"
#include "QF2D/QF2D.h"
#include "QFFont/QFFont.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "Support/DemoRun.h"

namespace {

constexpr uint32_t GREY = 0x808080FF;

void Grey() {
  tQF2DBox Box;
  QF2D_GetScreenRect(&Box);
  const float Margin = MSScreen_IsWideScreen() ? (Box.BotRight.X - Box.TopLeft.X) / 6.0f : 0.0f;
  const tQF2DCoordCol Quad[4] = {{Box.TopLeft.X - Margin, Box.TopLeft.Y, GREY},
                                 {Box.BotRight.X + Margin, Box.TopLeft.Y, GREY},
                                 {Box.TopLeft.X - Margin, Box.BotRight.Y, GREY},
                                 {Box.BotRight.X + Margin, Box.BotRight.Y, GREY}};
  QF2D_PlotQuad(Quad, QF2D_PLOTSOLID);
}

}  // namespace

int main(int argc, char** argv) {
  tDemoRun Run("homemenu_demo", "[--show menu|icon]");
  Run.m_Disc = tDemoRun::BesideProgram("../disc");
  std::string Show = "menu";
  const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int Count, char** ppArgs) {
    if (std::string(ppArgs[i]) != "--show" || i + 1 >= Count) return false;
    Show = ppArgs[++i];
    return true;
  });
  if (Exit >= 0) return Exit;
  if (Show != "menu" && Show != "icon") return Run.Usage(("no picture called " + Show).c_str());
  // Nine frames: the menu's fade-in (8 sixtieths) is over.
  if (!Run.StartScreen(9)) return 1;
  QFFont_Initialise(2048);
  if (!gMSFont.pDefaultFont) {
    std::fprintf(stderr, "homemenu_demo: no font on the disc %s\n", Run.m_Disc.c_str());
    return 1;
  }
  MSScreenHomeMenu_Initialise();
  if (Show == "icon") {
    if (!MSHomeMenu::s_bHomeMenuBanIconBound) {
      std::fprintf(stderr, "homemenu_demo: the disc's icon was not read\n");
      return 1;
    }
    MSHomeMenu::s_HomeMenuBanAlpha = 1.0f;
  } else {
    // The menu opened as the release build's driver opens it.
    MSScreenHomeMenu_InitialiseHomeButtonInfo();
    HBMCreate(&MSHomeMenu::s_HomeMenuInfo);
    HBMInit();
    HBMSetAdjustFlag(true);
  }
  const HBMControllerData NoControllers = {};
  for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) {
    Grey();
    MSScreenHomeMenu_SetProjection();
    MSScreenHomeMenu_InitialiseGX();
    if (Show == "icon") {
      MSScreenHomeMenu_RenderBanIcon(0);
    } else {
      HBMCalc(&NoControllers);
      HBMDraw();
    }
    QFScreen_Ready();
  }
  const int Status = Run.Finish();
  MSScreenHomeMenu_ResetForTests();
  tDemoRun::StopScreen();
  return Status;
}
