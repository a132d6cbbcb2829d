// The layout check: holds the visible texts of the open screens (or of any
// control trees) to the rules of a finished screen, and names each fault.
//
//   tMLLayoutCheck::CheckOpenScreens(Report, nullptr);   // every open screen, in drawing order
//
// For every visible control with a text it lays the text out as the control
// draws it (the font module's own measure, bDoPlot false) and finds:
//   - a text larger than its control's inner box (it would be cut or dotted),
//     unless the control scrolls it sideways;
//   - a text outside the title-safe area of the picture;
//   - two texts that overlap where no panel drawn between them covers the
//     first, and a text partly covered by a panel drawn after it (a
//     highlight or a dialog that lets it show through at the edges);
//   - a text whose colour has less than 4.5 : 1 contrast with the panel it
//     lies on (the nearest one drawn before it that holds its whole box).
// A panel is a control whose background colour is at least PANEL_ALPHA
// opaque.  Layout and measuring belong to the main thread.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"

class tMLBaseControl;
struct msmatrix;

class tMLLayoutCheck {
 public:
  enum tFault : int32_t { FAULT_TOO_LONG, FAULT_OUTSIDE_SAFE_AREA, FAULT_OVERLAP, FAULT_HIDDEN, FAULT_LOW_CONTRAST };
  // One tree to check: its root, the name reports give it (a screen's),
  // and how its units reach the picture's 2D units: moved by m_Origin, or
  // (with m_pPlane) through that 3D plane and the current camera.
  struct tTree {
    tMLBaseControl* m_pRoot;
    const char* m_pName;
    tQF2DCoord m_Origin;
    const msmatrix* m_pPlane;
  };
  // Called once a fault, with a line naming the screen, the control(s) and
  // the fault.
  typedef void tReportFn(tFault Fault, const char* pLine, void* pUser);

  // A background at least this opaque (0-255) hides what lies behind it.
  static constexpr uint32_t PANEL_ALPHA = 0xC0;
  // Contrast (WCAG's ratio of relative luminances) below this is too low.
  static constexpr float MIN_CONTRAST = 4.5f;
  // Sizes within this many units of their limit pass (the font's rounding).
  static constexpr float SLACK = 1.0f;

  // Checks the trees, drawn in the order given, against the safe area
  // (the picture's 2D units; every size a report gives is in them).  The faults found.
  static int32_t CheckTrees(const tTree* pTrees, int32_t Count, const tQF2DBox& rSafeArea, tReportFn* pReport,
                            void* pUser);
  // The open screens of the menu library, in the order they are drawn,
  // against the safe zone of the picture.
  static int32_t CheckOpenScreens(tReportFn* pReport, void* pUser);
  // The contrast ratio of two colours (0xRRGGBBAA; alpha ignored): 1 to 21.
  static float Contrast(uint32_t A, uint32_t B);
  static const char* FaultName(tFault Fault);
};
