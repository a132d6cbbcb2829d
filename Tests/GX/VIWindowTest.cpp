// The video interface in a window, under a virtual X server that the test
// program starts for itself (Xvfb): the picture fills the window at the
// console's aspect, letterboxed with black bars, and keeps that aspect when
// the test resizes the window by an X request; the window manager's close
// message is the power button and F5 the reset button.  Each case is skipped,
// with the reason, where no virtual X server can be started.
//
// The window's pixels are read back through X (what the server shows), and
// compared with the shown picture scaled into the expected rectangle.  A
// resize or a message reaches the layer at its next event pump, so each check
// presents frames until it holds, up to a number of frames (never a time).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Support/GXTestSupport.h"
#include "Support/WaitFor.h"

// Last: Xlib's macros (None, Bool, Status, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Support/XWindow.h"

namespace {

// Frames a check may present before it fails: about ten seconds at 60 Hz, far
// more than a resize or a message needs on a busy machine.
constexpr int kMaxFrames = 600;

// One Xvfb for the whole test program, started on first use and ended with
// the program (or by the kernel when the program dies).  -displayfd makes the
// server choose a free display and tell it when it accepts connections, so
// nothing waits on a guess.
class VirtualXServer {
 public:
  static VirtualXServer& Get() {
    static VirtualXServer s_Server;
    return s_Server;
  }
  bool Running() const { return s_Pid.load() > 0; }
  const std::string& Display() const { return m_Display; }
  const std::string& Failure() const { return m_Failure; }

 private:
  VirtualXServer() { Start(); }

  static std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
  }

  void Start() {
    const std::string server = FindOnPath("Xvfb");
    if (server.empty()) {
      m_Failure = "no virtual X server can be started: Xvfb is not installed (scripts/setup.sh installs it)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      m_Failure = std::string("no virtual X server can be started: pipe failed (") + std::strerror(errno) + ")";
      return;
    }
    const std::string fd = std::to_string(fds[1]);
    const char* const argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
                                "-nolisten", "tcp", "-noreset", nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls until the server runs.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execv(server.c_str(), const_cast<char* const*>(argv));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    for (;;) {
      const ssize_t n = read(fds[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (pid < 0 || number.empty()) {
      if (pid > 0) waitpid(pid, nullptr, 0);
      m_Failure = "no virtual X server can be started: " + server + " did not start";
      return;
    }
    s_Pid = pid;
    m_Display = ":" + number;
    std::atexit(Stop);
    setenv("DISPLAY", m_Display.c_str(), 1);
    // The window back end must use this server, whatever the test
    // environment chose for headless runs.
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }

  static void Stop() {
    const pid_t pid = s_Pid.exchange(-1);
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }

  static std::atomic<pid_t> s_Pid;
  std::string m_Display;
  std::string m_Failure;
};

std::atomic<pid_t> VirtualXServer::s_Pid{-1};

// X errors on the test's own connection are recorded, not fatal (Xlib's
// default handler ends the program).
std::atomic<int> s_XErrors{0};
int RecordXError(Display*, XErrorEvent* error) {
  s_XErrors.fetch_add(1);
  std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
  return 0;
}

struct PixelRect {
  int x, y, width, height;  // window pixels, rows from the top
};

struct Capture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top-down
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Power button presses seen by the callback (on the layer's callback thread).
std::atomic<int> s_PowerPresses{0};
void CountPower() { s_PowerPresses.fetch_add(1); }

// The test picture: four quadrants of distinct colours, so that a flip, a
// shift or a stretch of the shown picture shows.
constexpr uint32_t kQuadrants[4] = {0xE02010FF, 0x20C040FF, 0x3040E0FF, 0xF0F0F0FF};

class VIWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    VirtualXServer& server = VirtualXServer::Get();
    if (!server.Running()) GTEST_SKIP() << server.Failure();
    XSetErrorHandler(RecordXError);
    m_X = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(m_X, nullptr) << "cannot connect to the virtual X server " << server.Display();
    m_Saved = HostGetConfig();
  }

  void TearDown() override {
    m_GX.reset();
    if (m_X) XCloseDisplay(m_X);
    HostSetConfig(m_Saved);
  }

  // Opens the layer's window with the console's aspect setting and shows the
  // test picture; `width` × `height` is the window the layer should open.
  void Open(uint8_t aspect, int width, int height) {
    HostConfig config = m_Saved;
    config.aspect = aspect;
    HostSetConfig(config);
    {
      ReportCapture reports;
      m_GX = std::make_unique<ScopedGX>(HostGXBackendKind::OpenGLWindow, &kGXTestMode64x48);
      ASSERT_TRUE(m_GX->Started()) << "no window: " << ::testing::PrintToString(reports.Messages());
      const std::string line = "SDL: window \"Orbian Zorvel\" " + std::to_string(width) + " x " +
                               std::to_string(height) + " on x11, OpenGL 3.3 core";
      EXPECT_TRUE(reports.Contains(line)) << "the layer reports the window it opened as \"" << line
                                          << "\"; reports: " << ::testing::PrintToString(reports.Messages());
    }
    m_Window = FindWindow("Orbian Zorvel");
    ASSERT_NE(m_Window, 0u) << "no top-level window named \"Orbian Zorvel\"";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(m_X, m_Window, &attributes));
    EXPECT_EQ(attributes.width, width);
    EXPECT_EQ(attributes.height, height);

    SetUpFlatColourDrawing();
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    for (int q = 0; q < 4; ++q) {
      const float x = (q % 2) * 32.0f, y = (q / 2) * 24.0f;
      DrawFlatRect(x, y, x + 32, y + 24, kQuadrants[q]);
    }
    GXCopyDisp(m_Xfb, GX_TRUE);
    VISetNextFrameBuffer(m_Xfb);
    VISetBlack(false);
    VIFlush();
    VIWaitForRetrace();
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(HostGXReadShownPicture(m_Picture, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
  }

  Window FindWindow(const char* name) { return XWindow_Find(m_X, name); }

  // What the X server shows of the whole window.
  Capture CaptureWindow() {
    Capture capture;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_X, m_Window, &attributes)) return capture;
    XImage* image = XGetImage(m_X, m_Window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return capture;
    capture.width = attributes.width;
    capture.height = attributes.height;
    capture.rgb.resize(static_cast<size_t>(capture.width) * capture.height * 3);
    const int shifts[3] = {XWindow_ShiftOf(image->red_mask), XWindow_ShiftOf(image->green_mask),
                           XWindow_ShiftOf(image->blue_mask)};
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    for (int y = 0; y < capture.height; ++y) {
      for (int x = 0; x < capture.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        uint8_t* out = &capture.rgb[(static_cast<size_t>(y) * capture.width + x) * 3];
        for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>((pixel & masks[k]) >> shifts[k]);
      }
    }
    XDestroyImage(image);
    return capture;
  }

  // Empty when the capture shows the picture scaled into `rect` with black
  // bars around it; else the first disagreement.  Pixels whose neighbourhood
  // in the picture is not of one colour (where filtering mixes colours) are
  // not compared; the rest must be within the layer's picture tolerance.
  std::string Compare(const Capture& capture, int width, int height, const PixelRect& rect) const {
    std::ostringstream why;
    if (capture.width != width || capture.height != height) {
      why << "the window is " << capture.width << " x " << capture.height << ", not " << width << " x " << height;
      return why.str();
    }
    const int pw = 64, ph = 48;
    auto texel = [&](int x, int y) {
      x = std::clamp(x, 0, pw - 1);
      y = std::clamp(y, 0, ph - 1);
      return &m_Picture[(static_cast<size_t>(y) * pw + x) * 4];
    };
    size_t inside = 0, compared = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* got = capture.At(x, y);
        if (x < rect.x || x >= rect.x + rect.width || y < rect.y || y >= rect.y + rect.height) {
          if (got[0] || got[1] || got[2]) {
            why << "bar pixel (" << x << ", " << y << ") is (" << int(got[0]) << ", " << int(got[1]) << ", "
                << int(got[2]) << "), not black";
            return why.str();
          }
          continue;
        }
        ++inside;
        const double sx = (x - rect.x + 0.5) * pw / rect.width - 0.5;
        const double sy = (y - rect.y + 0.5) * ph / rect.height - 0.5;
        const int tx = std::clamp(static_cast<int>(std::floor(sx)), 0, pw - 1);
        const int ty = std::clamp(static_cast<int>(std::floor(sy)), 0, ph - 1);
        const uint8_t* want = texel(tx, ty);
        bool uniform = true;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) uniform = uniform && std::memcmp(texel(tx + dx, ty + dy), want, 3) == 0;
        if (!uniform) continue;
        ++compared;
        for (int k = 0; k < 3; ++k) {
          if (std::abs(got[k] - want[k]) > HOST_GX_PICTURE_TOLERANCE) {
            why << "picture pixel (" << x << ", " << y << ") is (" << int(got[0]) << ", " << int(got[1]) << ", "
                << int(got[2]) << "), the picture's texel (" << tx << ", " << ty << ") is (" << int(want[0])
                << ", " << int(want[1]) << ", " << int(want[2]) << ")";
            return why.str();
          }
        }
      }
    }
    // The quadrants' edges are few pixels: most of the picture is compared.
    if (compared * 10 < inside * 8) {
      why << "only " << compared << " of " << inside << " picture pixels could be compared";
      return why.str();
    }
    return "";
  }

  // Presents frames until the window shows the picture in `rect`.
  ::testing::AssertionResult ShowsPicture(int width, int height, const PixelRect& rect) {
    std::string last;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
      VIWaitForRetrace();
      last = Compare(CaptureWindow(), width, height, rect);
      if (last.empty()) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "after " << kMaxFrames << " frames: " << last;
  }

  // The test's X request: the window's new size (at the screen's corner, so
  // that all of it is on the screen).
  void Resize(int width, int height) {
    XMoveResizeWindow(m_X, m_Window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_X, False);
  }

  // What a window manager sends when the user closes the window.
  void SendDeleteWindow() { XWindow_SendDelete(m_X, m_Window); }

  void SendKey(KeySym key, bool down) { XWindow_SendKey(m_X, m_Window, key, down); }


  // Presents frames until the condition holds.
  template <class Fn>
  bool PresentUntil(Fn condition) {
    for (int frame = 0; frame < kMaxFrames; ++frame) {
      if (condition()) return true;
      VIWaitForRetrace();
    }
    return condition();
  }

  Display* m_X = nullptr;
  Window m_Window = 0;
  HostConfig m_Saved;
  std::unique_ptr<ScopedGX> m_GX;
  std::vector<uint8_t> m_Picture;
  alignas(32) uint8_t m_Xfb[64 * 48 * 2] = {};
};

// Each row opens a window at one aspect setting, checks that the picture
// fills it, then resizes it and checks the bars.
struct AspectRow {
  const char* name;
  uint8_t aspect;
  int openWidth, openHeight;  // the window the layer opens
  int width, height;          // the size the test asks for
  PixelRect picture;          // where the picture must then be
};

TEST_F(VIWindow, ThePictureKeepsTheConsolesAspectWhenTheWindowIsResized) {
  const AspectRow rows[] = {
      {"4:3 in a 16:9 window is pillarboxed", SC_ASPECT_RATIO_4x3, 960, 720, 1280, 720, {160, 0, 960, 720}},
      {"4:3 in a square window is letterboxed", SC_ASPECT_RATIO_4x3, 960, 720, 800, 800, {0, 100, 800, 600}},
      {"16:9 in a 4:3 window is letterboxed", SC_ASPECT_RATIO_16x9, 1280, 720, 1280, 960, {0, 120, 1280, 720}},
      {"16:9 in a tall window fills its width", SC_ASPECT_RATIO_16x9, 1280, 720, 640, 720, {0, 180, 640, 360}},
  };
  for (const AspectRow& row : rows) {
    SCOPED_TRACE(row.name);
    Open(row.aspect, row.openWidth, row.openHeight);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ShowsPicture(row.openWidth, row.openHeight, {0, 0, row.openWidth, row.openHeight}))
        << "the window the layer opens is the picture's own shape";
    Resize(row.width, row.height);
    EXPECT_TRUE(ShowsPicture(row.width, row.height, row.picture));
    m_GX.reset();
  }
  EXPECT_EQ(s_XErrors.load(), 0);
}

// The window shows the picture with the display gamma: drawn as it is at
// 1.0, brighter at 2.0 (each channel to the power 1/2), as the screenshot
// reads it.  The two gammas are presented by programs of their own.
TEST_F(VIWindow, TheWindowShowsThePictureWithTheDisplayGamma) {
  Open(SC_ASPECT_RATIO_4x3, 960, 720);
  if (HasFatalFailure()) return;
  for (const uint32_t gamma : {20u, 10u}) {
    SCOPED_TRACE(gamma);
    VISetGamma(gamma);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(HostGXReadShownPicture(m_Picture, w, h));
    // The top-left quadrant's red, 0xE0.
    const int red = gamma == 10 ? 0xE0 : static_cast<int>(std::lround(255.0 * std::sqrt(0xE0 / 255.0)));
    EXPECT_NEAR(m_Picture[0], red, 1);
    EXPECT_TRUE(ShowsPicture(960, 720, {0, 0, 960, 720}));
  }
}

TEST_F(VIWindow, ABlankedOutputShowsABlackWindow) {
  Open(SC_ASPECT_RATIO_4x3, 960, 720);
  if (HasFatalFailure()) return;
  VISetBlack(true);
  EXPECT_TRUE(ShowsPicture(960, 720, {0, 0, 0, 0}));
}

TEST_F(VIWindow, ClosingTheWindowPressesThePowerButton) {
  OSPowerCallback previous = OSSetPowerCallback(CountPower);
  Open(SC_ASPECT_RATIO_4x3, 960, 720);
  if (HasFatalFailure()) return;
  EXPECT_EQ(s_PowerPresses.load(), 0) << "nothing pressed power before the close message";
  SendDeleteWindow();
  EXPECT_TRUE(PresentUntil([] { return HostOSPowerRequested(); })) << "the close message did not reach the layer";
  EXPECT_TRUE(WaitFor([] { return s_PowerPresses.load() > 0; })) << "the power callback did not run";
  OSSetPowerCallback(previous);
  HostOSForgetPowerRequest();  // the later tests draw headless frames
}

TEST_F(VIWindow, F5IsTheResetButtonWhileItIsHeld) {
  Open(SC_ASPECT_RATIO_4x3, 960, 720);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(OSGetResetButtonState());
  SendKey(XK_F5, true);
  EXPECT_TRUE(PresentUntil([] { return OSGetResetButtonState() == TRUE; })) << "F5 down did not press reset";
  SendKey(XK_F5, false);
  EXPECT_TRUE(PresentUntil([] { return OSGetResetButtonState() == FALSE; })) << "F5 up did not release reset";
}

}  // namespace
