// The suites' main.  Without options it is GoogleTest's own: every test the
// filter selects runs in this process.
//
// With --each-in-child, every selected test runs in a child process of its
// own, forked from this one after start-up: each test starts from the state
// a fresh program has (nothing of another test's globals, heaps or threads),
// while the program is loaded, relocated and initialised once instead of once
// per test, which is most of what a short test costs.  ctest runs the cases
// of a fixture that way, in one program:
//
//   SuiteTests_debug --gtest_filter='Fixture.*' --each-in-child
//
// The program ends with status 1 when any child failed or ended by a signal,
// and names them.  Where this process already runs more than one thread (a
// fork would copy only the calling one), each child runs the program again
// from the start instead.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* EACH_IN_CHILD_OPTION = "--each-in-child";

// GoogleTest's wildcard match: '*' any run of characters, '?' any one.
bool WildcardMatch(const char* pPattern, const char* pName) {
  if (*pPattern == '\0') return *pName == '\0';
  if (*pPattern == '*') return WildcardMatch(pPattern + 1, pName) || (*pName != '\0' && WildcardMatch(pPattern, pName + 1));
  if (*pName == '\0') return false;
  return (*pPattern == '?' || *pPattern == *pName) && WildcardMatch(pPattern + 1, pName + 1);
}

// True when a name matches any of the ':'-separated patterns.
bool MatchesAny(const std::string& Patterns, const std::string& Name) {
  size_t Start = 0;
  for (;;) {
    const size_t End = Patterns.find(':', Start);
    if (WildcardMatch(Patterns.substr(Start, End - Start).c_str(), Name.c_str())) return true;
    if (End == std::string::npos) return false;
    Start = End + 1;
  }
}

// GoogleTest's filter: positive patterns, then '-' and negative ones.
bool FilterSelects(const std::string& Filter, const std::string& Name) {
  const size_t Dash = Filter.find('-');
  const std::string Positive = Filter.substr(0, Dash);
  const std::string Negative = Dash == std::string::npos ? std::string() : Filter.substr(Dash + 1);
  if (!MatchesAny(Positive.empty() ? std::string("*") : Positive, Name)) return false;
  return Negative.empty() || !MatchesAny(Negative, Name);
}

bool Disabled(const char* pName) { return std::strncmp(pName, "DISABLED_", 9) == 0; }

// The full names of the tests the filter selects, in the order they run.
std::vector<std::string> SelectedTests() {
  std::vector<std::string> Names;
  const testing::UnitTest& Unit = *testing::UnitTest::GetInstance();
  const std::string Filter = GTEST_FLAG_GET(filter);
  const bool bAlsoDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
  for (int SuiteIndex = 0; SuiteIndex < Unit.total_test_suite_count(); ++SuiteIndex) {
    const testing::TestSuite& Suite = *Unit.GetTestSuite(SuiteIndex);
    for (int TestIndex = 0; TestIndex < Suite.total_test_count(); ++TestIndex) {
      const testing::TestInfo& Info = *Suite.GetTestInfo(TestIndex);
      if (!bAlsoDisabled && (Disabled(Info.test_suite_name()) || Disabled(Info.name()))) continue;
      const std::string Name = std::string(Info.test_suite_name()) + "." + Info.name();
      if (FilterSelects(Filter, Name)) Names.push_back(Name);
    }
  }
  return Names;
}

// The number of threads of this process.
int ThreadCount() {
  DIR* pDir = opendir("/proc/self/task");
  if (!pDir) return -1;
  int Count = 0;
  while (const dirent* pEntry = readdir(pDir)) {
    if (pEntry->d_name[0] != '.') ++Count;
  }
  closedir(pDir);
  return Count;
}

// Runs one test in a child and gives its wait status.  Arguments holds the
// program's own arguments, used only when the child starts the program again.
int RunInChild(const std::string& Name, bool bRestart, const std::vector<std::string>& Arguments) {
  std::fflush(nullptr);
  std::cout.flush();
  const pid_t Child = fork();
  if (Child < 0) {
    std::perror("fork");
    return -1;
  }
  if (Child == 0) {
    // A child outlives no ended parent (ctest's time limit ends the parent).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (bRestart) {
      std::vector<std::string> Own = Arguments;
      Own.push_back("--gtest_filter=" + Name);
      std::vector<char*> Argv;
      for (std::string& Argument : Own) Argv.push_back(Argument.data());
      Argv.push_back(nullptr);
      execv("/proc/self/exe", Argv.data());
      std::perror("execv");
      _exit(127);
    }
    GTEST_FLAG_SET(filter, Name);
    // Ends as a program ends: static destructors and exit handlers (the leak
    // check among them) run.
    std::exit(RUN_ALL_TESTS());
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("waitpid");
      return -1;
    }
  }
  return Status;
}

int RunEachInChild(const std::vector<std::string>& Arguments) {
  const std::vector<std::string> Names = SelectedTests();
  const bool bRestart = ThreadCount() != 1;
  std::vector<std::string> Failed;
  for (const std::string& Name : Names) {
    const int Status = RunInChild(Name, bRestart, Arguments);
    if (Status == -1) {
      Failed.push_back(Name + " (no child process)");
    } else if (WIFSIGNALED(Status)) {
      Failed.push_back(Name + " (ended by signal " + std::to_string(WTERMSIG(Status)) + ", " +
                       strsignal(WTERMSIG(Status)) + ")");
    } else if (WEXITSTATUS(Status) != 0) {
      Failed.push_back(Name + " (exit status " + std::to_string(WEXITSTATUS(Status)) + ")");
    }
  }
  std::printf("[ children ] %zu test%s, each in its own process%s: %zu failed\n", Names.size(),
              Names.size() == 1 ? "" : "s", bRestart ? " (started again)" : "", Failed.size());
  for (const std::string& Name : Failed) std::printf("[  FAILED  ] %s\n", Name.c_str());
  std::fflush(stdout);
  return Failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // What GoogleTest left: the program's name and options of its own.
  bool bEachInChild = false;
  std::vector<std::string> Arguments;
  for (int Index = 0; Index < argc; ++Index) {
    if (Index > 0 && std::strcmp(argv[Index], EACH_IN_CHILD_OPTION) == 0) {
      bEachInChild = true;
    } else {
      Arguments.push_back(argv[Index]);
    }
  }
  // A death test's own run of the program runs its one statement here.
  if (bEachInChild && GTEST_FLAG_GET(internal_run_death_test).empty() && !GTEST_FLAG_GET(list_tests)) {
    return RunEachInChild(Arguments);
  }
  return RUN_ALL_TESTS();
}
