// The video interface: video modes, the external frame buffer shown from the
// next vertical retrace, retraces and their callbacks, blanking and gamma.
//
// A retrace comes at the mode's rate (50 or 60 Hz).  Windowed, a clock thread
// ticks in real time, runs the retrace callbacks there (never OpenGL), and
// VIWaitForRetrace shows the picture in the window on the calling (graphics)
// thread and pumps the window's events.  Headless, VIWaitForRetrace makes the
// next retrace happen at once, runs the callbacks on the calling thread and
// advances the virtual clock by one field period (HostVISetRealTimeRetrace
// gives a headless run the real-time clock instead).  Each retrace wait counts
// as a presented frame (HostOSFramePresented: --frames, input scripts) once
// the output has been unblanked since VIInit; before that it only moves the
// clock.  Headless on OpenGL, the frames after the first one presented with a
// power request pending draw nothing and are not shown (nobody sees them: the
// command line's screenshot is of that first frame), so a program's exit fade
// costs no rendering.
#pragma once

#include <cstdint>

#include "Platform/GX.h"
#include "Platform/Settings.h"  // the TV formats VI_NTSC, VI_PAL, VI_MPAL, VI_EURGB60

enum { VI_INTERLACE = 0, VI_NON_INTERLACE = 1, VI_PROGRESSIVE = 2 };
enum { VI_XFBMODE_SF = 0, VI_XFBMODE_DF = 1 };
enum { VI_FIELD_BELOW = 0, VI_FIELD_ABOVE = 1 };

constexpr uint32_t VI_TVMODE(uint32_t format, uint32_t mode) { return format * 4 + mode; }
enum : uint32_t {
  VI_TVMODE_NTSC_INT = VI_TVMODE(VI_NTSC, VI_INTERLACE),
  VI_TVMODE_NTSC_DS = VI_TVMODE(VI_NTSC, VI_NON_INTERLACE),
  VI_TVMODE_NTSC_PROG = VI_TVMODE(VI_NTSC, VI_PROGRESSIVE),
  VI_TVMODE_PAL_INT = VI_TVMODE(VI_PAL, VI_INTERLACE),
  VI_TVMODE_PAL_DS = VI_TVMODE(VI_PAL, VI_NON_INTERLACE),
  VI_TVMODE_MPAL_INT = VI_TVMODE(VI_MPAL, VI_INTERLACE),
  VI_TVMODE_MPAL_DS = VI_TVMODE(VI_MPAL, VI_NON_INTERLACE),
  VI_TVMODE_MPAL_PROG = VI_TVMODE(VI_MPAL, VI_PROGRESSIVE),
  VI_TVMODE_EURGB60_INT = VI_TVMODE(VI_EURGB60, VI_INTERLACE),
  VI_TVMODE_EURGB60_DS = VI_TVMODE(VI_EURGB60, VI_NON_INTERLACE),
  VI_TVMODE_EURGB60_PROG = VI_TVMODE(VI_EURGB60, VI_PROGRESSIVE),
};

typedef void (*VIRetraceCallback)(uint32_t retraceCount);

void VIInit();
// Accepted for the call order; the host output has no trap filter.
void VISetTrapFilter(bool filter);
// Sets the video mode; the embedded frame buffer takes the mode's size.
void VIConfigure(const GXRenderModeObj* rm);
// The TV format of the console: the territory's (PAL for the European
// default) unless the settings name one.
uint32_t VIGetTvFormat();
// 1 when a component cable is connected (a console setting), else 0.
uint32_t VIGetDTVStatus();
// The output is black while set.
void VISetBlack(bool black);
// The field that the next retrace shows (VI_FIELD_ABOVE or VI_FIELD_BELOW).
uint32_t VIGetNextField();
// The frame buffer shown from the next retrace after VIFlush.
void VISetNextFrameBuffer(void* fb);
void* VIGetNextFrameBuffer();
void* VIGetCurrentFrameBuffer();
void VIFlush();
void VIWaitForRetrace();
uint32_t VIGetRetraceCount();
// The video line being scanned now (from the time since the last retrace).
uint32_t VIGetCurrentLine();
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb);
// Display gamma in tenths: 10 is 1.0, 1..30.  A value v is shown as
// 255·(v/255)^(10/gamma).
void VISetGamma(uint32_t gammaTenths);

// ---------------------------------------------------------------------------
// Host calls
// ---------------------------------------------------------------------------
uint32_t HostVIGetGamma();
bool HostVIIsBlack();
// The mode's field rate (50 or 60) and period in time-base ticks.
uint32_t HostVIGetRate();
OSTime HostVIGetRetracePeriod();
const GXRenderModeObj* HostVIGetRenderMode();
// Called on the graphics thread with each window event (an SDL_Event) that
// the layer does not handle itself (the input layer installs one).
typedef void (*HostVIEventHook)(const void* sdlEvent);
HostVIEventHook HostVISetEventHook(HostVIEventHook hook);
// The switch for real-time pacing without a window (off at start and after
// HostVIShutdown): on, a headless run's retraces come from the clock thread
// at the mode's rate, as a window's do, and VIWaitForRetrace waits for the
// next one; off, a retrace wait makes the next retrace at once.  For
// benchmarks of the achieved frame rate and checks that need real-time
// pacing; a window run always ticks in real time.
void HostVISetRealTimeRetrace(bool realTime);
// Whether retraces come from the real-time clock: in a window, or with the
// switch on.
bool HostVIRetraceIsRealTime();
// Where the picture lies in a window of width × height (in any one unit):
// as large as fits at the console's aspect setting, centred, black bars
// around it.  The presentation and the mouse pointer both place it so.
void HostVIFitPicture(int32_t windowWidth, int32_t windowHeight, int32_t& x, int32_t& y, int32_t& width,
                      int32_t& height);
// Ends the retrace clock and the video state (tests, program end).
void HostVIShutdown();
// Takes the window's pending events (the reset key, closing the window) on
// the graphics thread without presenting; nothing headless or elsewhere.
void HostVIPumpEvents();
