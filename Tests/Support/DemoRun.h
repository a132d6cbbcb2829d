// What the demo programs share: the options every demo takes, the start of
// a run with the screen, 2D drawing and a camera, and its end (the picture
// written as PNG and compared with a stored image, Support/StoredImage.h).
//
//   tDemoRun Run("draw2d_demo", "[--disc DIR]");
//   Run.m_Disc = tDemoRun::BesideProgram("../disc");   // a disc to read, if any
//   const int Exit = Run.ReadOptions(argc, argv, [&](int& i, int argc, char** argv) {
//     ...                                          // the program's own options
//   });
//   if (Exit >= 0) return Exit;                    // --help, or a wrong option
//   if (!Run.StartScreen()) return 1;              // no video output
//   for (int32_t Frame = 0; Run.Continues(Frame); ++Frame) ...
//   const int Status = Run.Finish();               // 0, or 1 on a failure
//   ... the program's releases ...
//   tDemoRun::StopScreen();
//   return Status;
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Settings.h"
#include "QFCamera/QFCamera.h"
#include "Support/StoredImage.h"

class tDemoRun {
 public:
  // pOwnOptions are the program's options for its usage line, pNotes lines
  // printed below it (each ending in a new line).
  explicit tDemoRun(const char* pProgram, const char* pOwnOptions = "", const char* pNotes = "");

  // The program's own options: takes argv[i] (and its value, moving i on)
  // when it is one.
  typedef std::function<bool(int& i, int argc, char** argv)> tOwnOptions;
  // Reads the whole command line: the options of Take, --disc DIR when
  // m_Disc is set beforehand, --help and the program's own.  -1 to go on,
  // else the status to end with (the usage printed: 0 for --help, 2 for a
  // wrong option or value).
  int ReadOptions(int argc, char** argv, const tOwnOptions& Own = nullptr);
  // Takes argv[i] (and its value, moving i on) when it is --headless,
  // --frames N, --screenshot FILE, --expect FILE or --aspect 4:3|16:9.  A
  // wrong value is taken and kept in Problem().
  bool Take(int& i, int argc, char** argv);
  // What was wrong with the options taken, or empty.
  const std::string& Problem() const { return m_Problem; }
  // Prints the usage (after pProblem on standard error when given); the
  // status to end with.
  int Usage(const char* pProblem) const;
  // The console layer's settings with --headless, the signal handlers and,
  // headless, the virtual clock.  A headless run draws HeadlessFrames
  // frames unless --frames says otherwise; a window stays until it is closed.
  void Start(int32_t HeadlessFrames = 1);
  // Start, then the file layer over m_Disc when it is set, the screen, 2D
  // drawing and m_Camera as the current camera.  False, said on standard
  // error, when there is no video output.
  bool StartScreen(int32_t HeadlessFrames = 1);
  // Whether frame Frame is drawn: within the frames asked for, and until
  // power is pressed.
  bool Continues(int32_t Frame) const;
  // Reads the shown picture when a file is named, writes the screenshot and
  // compares with the stored image, printing what went wrong under the
  // program's name: 0 when all went well, else 1.
  int Finish() const;
  // The graphics layer and the video interface ended (after the program
  // has let go of what it made).
  static void StopScreen();
  // A file in the program's own folder.
  static std::string BesideProgram(const char* pFile);
  // Plays the remotes from the input script File (none when empty); false,
  // said on standard error under the program's name, when it cannot be read.
  bool PlayInputScript(const std::string& File) const;

  HostConfig m_Config;
  // How far the picture may differ from the stored image.
  tStoredImageTolerance m_Tolerance;
  // The folder read as the disc (and written as the write folder); empty
  // for a program that reads no files.
  std::string m_Disc;
  qfcamera m_Camera;

 private:
  const char* m_pProgram;
  const char* m_pOwnOptions;
  const char* m_pNotes;
  bool m_bDiscOption = false;
  int32_t m_Frames = -1;
  std::string m_Screenshot;
  std::string m_Expect;
  std::string m_Problem;
};
