// Starts this test program again as a child process, for a test whose case
// must run (and end) in a process of its own:
//
//   int ReadFd = -1;
//   const pid_t Child = ChildProcess_Start("ORBIAN_MY_CHILD=/tmp/x", "my-child", &ReadFd);
//   // the child's static initialiser sees ORBIAN_MY_CHILD and runs the case
//
// The assignment is the child's whole environment; its standard output is a
// pipe whose reading end comes back in *pReadFd.  Answers the child's id, or
// -1 (nothing started) when no pipe or process could be made.
#pragma once

#include <unistd.h>

#include <string>

inline pid_t ChildProcess_Start(const std::string& Assignment, const char* pName, int* pReadFd) {
  char* const Argv[] = {const_cast<char*>(pName), nullptr};
  char* const Envp[] = {const_cast<char*>(Assignment.c_str()), nullptr};
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  const pid_t Child = fork();
  if (Child < 0) {
    close(Pipe[0]);
    close(Pipe[1]);
    return -1;
  }
  if (Child == 0) {
    dup2(Pipe[1], STDOUT_FILENO);
    close(Pipe[0]);
    execve("/proc/self/exe", Argv, Envp);
    _exit(2);
  }
  close(Pipe[1]);
  *pReadFd = Pipe[0];
  return Child;
}
