// What the demo programs share: the options every demo takes, the start of
// a run and its end (the picture written as PNG and compared with a stored
// image, Support/StoredImage.h).
//
//   tDemoRun Run("draw2d_demo");
//   for (int i = 1; i < argc; ++i)
//     if (!Run.Take(i, argc, argv)) ...          // the program's own options
//   if (!Run.Problem().empty()) ...              // a wrong value
//   Run.Start();                                 // before the screen starts
//   for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) ...
//   return Run.Finish();                         // 0, or 1 on a failure
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Settings.h"

class tDemoRun {
 public:
  explicit tDemoRun(const char* pProgram);

  // Takes argv[i] (and its value, moving i on) when it is --headless,
  // --frames N, --screenshot FILE, --expect FILE or --aspect 4:3|16:9.  A
  // wrong value is taken and kept in Problem().
  bool Take(int& i, int argc, char** argv);
  // What was wrong with the options taken, or empty.
  const std::string& Problem() const { return m_Problem; }
  // The console layer's settings with --headless, the signal handlers and,
  // headless, the virtual clock.  A headless run draws HeadlessFrames
  // frames unless --frames says otherwise; a window stays until it is closed.
  void Start(int32_t HeadlessFrames = 1);
  // Whether frame Frame is drawn: within the frames asked for, and until
  // power is pressed.
  bool Continues(int32_t Frame) const;
  // Reads the shown picture when a file is named, writes the screenshot and
  // compares with the stored image, printing what went wrong under the
  // program's name: 0 when all went well, else 1.
  int Finish() const;

  HostConfig m_Config;

 private:
  const char* m_pProgram;
  int32_t m_Frames = -1;
  std::string m_Screenshot;
  std::string m_Expect;
  std::string m_Problem;
};
