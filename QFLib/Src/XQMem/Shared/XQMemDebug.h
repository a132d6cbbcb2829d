// The heap display's arithmetic, apart from its drawing: the label step and
// the fading of the byte and bit rows by the span in view, and the view's
// clamp.  Shared by the display (XQMemDebug.cpp) and its tests.
#pragma once

#include <cstdint>

// The address labels' step: the smallest power of two, at least 1, that is
// not below Span / 6.
double XQMemDebug_LabelStep(double Span);
// The byte values' alpha, or -1 when no byte is shown (Span of 128 or more).
int32_t XQMemDebug_ByteAlpha(double Span);
// The bit rows' alpha, or -1 when they are not shown (Span of 16 or more).
int32_t XQMemDebug_BitAlpha(double Span);
// Keeps the detail view (centre and half-width, in bytes) within the used
// range Start to End: half-width at least 2.0 and at most End - Start, the
// centre between Start and End.
void XQMemDebug_ClampView(double Start, double End, double& rCentre, double& rHalfWidth);

// When non-zero, the next frame of the display centres its detail view on
// this address and clears it (set from outside while the display runs).
extern uintptr_t g_MemJump;
// The options panel is shown (initially 1) and its selected row (0 to 10);
// both carry over to the next run.
extern int32_t s_Menu;
extern int32_t s_Selected;

// The display's drawing helpers: a box of four one-pixel lines; a bar filled
// in Colour (0: none) with a line at its left in LineCol (0: none); the
// address labels over a bar of host addresses AdrLeft to AdrRight and, with
// Display non-zero, the bytes and bits at high zoom.
void XQMemDebug_DrawBox(float Left, float Top, float Right, float Bot, uint32_t Col);
void XQMemDebug_PlotBar(float Left, float Right, float Top, float Bot, uint32_t Colour, uint32_t LineCol);
void XQMemDebug_DrawValues(double AdrLeft, double AdrRight, float Left, float Right, float Top, int32_t Display);
