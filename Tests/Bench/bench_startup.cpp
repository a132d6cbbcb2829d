// Start-up of the flavour's program on a copy of the sample disc that skips
// the intro pictures, measured in the same run against the least a run of
// the program costs:
//   the wall time from starting `--headless` to its "-- Start Main Loop --"
//   line, against the wall time of `--headless --frames 1` (start, first
//   frame and orderly exit).
// Target: at most 3 times the reference, and under 1 s.  Each is the median
// of five runs, with a fresh save and output folder each.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/TempFolder.h"

namespace {

using tClock = std::chrono::steady_clock;

constexpr int RUNS = 5;
constexpr double TARGET_RATIO = 3.0;
constexpr double TARGET_SECONDS = 1.0;
const char* const MAIN_LOOP_LINE = "-- Start Main Loop --";

struct tRun {
  double m_Seconds = 0.0;
  bool m_bOk = false;
};

// Starts the program with its output (both streams) on a pipe; the child's
// id, or -1.
pid_t Start(const std::vector<std::string>& Args, int& rReadEnd) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    dup2(Pipe[1], STDOUT_FILENO);
    dup2(Pipe[1], STDERR_FILENO);
    close(Pipe[0]);
    close(Pipe[1]);
    std::vector<char*> Argv;
    for (const std::string& rArg : Args) Argv.push_back(const_cast<char*>(rArg.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  close(Pipe[1]);
  rReadEnd = Pipe[0];
  return Child;
}

std::vector<std::string> Command(const TempFolder& Folder, int Index, bool bOneFrame) {
  const std::string Run = "run" + std::to_string(Index) + (bOneFrame ? "f" : "s");
  Folder.MakeFolder(Run + "/save");
  Folder.MakeFolder(Run + "/out");
  std::vector<std::string> Args = {ORBIAN_BENCH_PROGRAM, "--headless",   "--disc", Folder / "disc",
                                   "--save",             Folder / (Run + "/save"), "--out", Folder / (Run + "/out")};
  if (bOneFrame) {
    Args.push_back("--frames");
    Args.push_back("1");
  }
  return Args;
}

// Reads what the program says until it closes its output, so that it never
// blocks on a full pipe, then waits for its end; its wait status.
int DrainAndWait(pid_t Child, int ReadEnd) {
  char Buffer[4096];
  while (read(ReadEnd, Buffer, sizeof(Buffer)) > 0) {
  }
  close(ReadEnd);
  int Status = 0;
  waitpid(Child, &Status, 0);
  return Status;
}

// Until the main loop's line: then the program is asked to end (power).
tRun ToMainLoop(const TempFolder& Folder, int Index) {
  tRun Result;
  int ReadEnd = -1;
  const tClock::time_point Begin = tClock::now();
  const pid_t Child = Start(Command(Folder, Index, false), ReadEnd);
  if (Child < 0) return Result;
  std::string Seen;
  char Buffer[4096];
  for (;;) {
    const ssize_t Got = read(ReadEnd, Buffer, sizeof(Buffer));
    if (Got <= 0) break;
    Seen.append(Buffer, static_cast<size_t>(Got));
    if (Seen.find(MAIN_LOOP_LINE) != std::string::npos) {
      Result.m_Seconds = std::chrono::duration<double>(tClock::now() - Begin).count();
      Result.m_bOk = true;
      break;
    }
  }
  kill(Child, SIGTERM);
  DrainAndWait(Child, ReadEnd);
  return Result;
}

// Start, one frame and the orderly exit.
tRun OneFrame(const TempFolder& Folder, int Index) {
  tRun Result;
  int ReadEnd = -1;
  const tClock::time_point Begin = tClock::now();
  const pid_t Child = Start(Command(Folder, Index, true), ReadEnd);
  if (Child < 0) return Result;
  const int Status = DrainAndWait(Child, ReadEnd);
  Result.m_Seconds = std::chrono::duration<double>(tClock::now() - Begin).count();
  Result.m_bOk = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  return Result;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

}  // namespace

int main() {
  TempFolder Folder("orbian-bench-startup");
  std::filesystem::copy(ORBIAN_BENCH_DISC, Folder / "disc", std::filesystem::copy_options::recursive);
  Folder.Write("disc/local.ini", "[Local]\r\nSkipLogos = TRUE\r\n");

  std::vector<double> Starts, Frames;
  for (int i = 0; i < RUNS; ++i) {
    // Alternated, so that a busy spell of the machine falls on both.
    const tRun Start = ToMainLoop(Folder, i);
    const tRun Frame = OneFrame(Folder, i);
    if (!Start.m_bOk || !Frame.m_bOk) {
      std::printf("run %d failed: %s\n", i, !Start.m_bOk ? "no main loop line" : "the one-frame run did not end with 0");
      return 1;
    }
    Starts.push_back(Start.m_Seconds);
    Frames.push_back(Frame.m_Seconds);
  }
  const double Start = Median(Starts);
  const double Frame = Median(Frames);
  const double Ratio = Start / Frame;
  const bool bMet = Ratio <= TARGET_RATIO && Start < TARGET_SECONDS;
  std::printf("%-44s %8.3f s   reference (--frames 1) %8.3f s   ratio %.2f (target %.2f, under %.1f s) %s\n",
              "start-up to the main loop (median of 5)", Start, Frame, Ratio, TARGET_RATIO, TARGET_SECONDS,
              bMet ? "met" : "NOT MET");
  return 0;
}
