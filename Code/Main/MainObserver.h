// What the game shell's tests put beside tMain: while one is set, each
// registration the start-up runs (a screen's or a module's set-up before or
// after the screen files load) is reported to it just before it runs, and
// the intro's steps while the loads are awaited are answered by it in place
// of the intro's own (the intro is still made and released).
//
//   class tLog : public tMainObserver { ... };
//   tLog Log;
//   tMain::SetObserverForTest(&Log);
//   tMain::LMInitialisePreLoad(Params);   // Log.Registration(tScreenStartMenu::InitialisePreLoad), ...
//   tMain::SetObserverForTest(nullptr);
#pragma once

#include <cstdint>

class tStartUp;

class tMainObserver {
 public:
  typedef void (*tRegistrationFn)();
  virtual ~tMainObserver() = default;
  // The registration about to run (on the thread that runs it).
  virtual void Registration(tRegistrationFn pFn) = 0;
  // One step of the intro with the loading progress (100: complete; -1: the
  // progress handed over last): true once the intro has finished.
  virtual bool IntroStep(tStartUp* pIntro, int32_t Percent) = 0;
};
