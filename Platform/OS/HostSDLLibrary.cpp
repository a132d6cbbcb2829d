// SDL2, loaded when the layer first asks for it.
//
// Only a window run (its window, events, controllers and sound device) uses
// SDL2, and the library brings in its whole desktop stack (X11, Wayland,
// PulseAudio, D-Bus and more).  Linked directly, every process would load
// and relocate that stack at start-up, which costs more than most unit tests
// take to run; headless runs and tests never use it.  So the layer links no
// SDL2 and defines here the SDL2 calls it makes: each finds the library's own
// function on its first call (the library is opened then) and passes the call
// on.  A program that links SDL2 itself (a test that feeds the window events)
// gets the same, already loaded, library.
//
// Where the library cannot be opened, SDL_InitSubSystem fails with the
// loader's reason through SDL_GetError, so every caller takes its existing
// "no window / no sound / no controllers" path; the other calls are reached
// only after a subsystem started.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "Platform/HostReport.h"

namespace {

// The library's run-time name (its soname, which every SDL 2 release keeps).
constexpr const char* SDL_LIBRARY_NAME = "libSDL2-2.0.so.0";

struct tLibrary {
  std::once_flag m_Once;
  std::atomic<bool> m_bAsked{false};  // set once the library was tried
  void* m_pHandle = nullptr;
  std::string m_Why;  // the loader's reason when it could not be opened
};

tLibrary& Library() {
  static tLibrary s_Library;
  return s_Library;
}

// The open library, opened on the first call; null when it cannot be.
void* Handle() {
  tLibrary& Lib = Library();
  std::call_once(Lib.m_Once, [&Lib] {
    // Never closed: the library's own threads (audio, events) live as long
    // as the process.
    Lib.m_pHandle = dlopen(SDL_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (!Lib.m_pHandle) {
      const char* pWhy = dlerror();
      Lib.m_Why = std::string("cannot load ") + SDL_LIBRARY_NAME + ": " + (pWhy ? pWhy : "unknown reason");
    }
    Lib.m_bAsked.store(true);
  });
  return Lib.m_pHandle;
}

bool Loaded() {
  Handle();
  return Library().m_pHandle != nullptr;
}

// True once the library has been asked for (whether or not it opened),
// without opening it.
bool Asked() { return Library().m_bAsked.load(); }

// The library's function of that name.  A call that cannot be passed on is a
// fault of the layer (it is made only after a subsystem started), so it ends
// the process with the reason rather than calling through null.
void* Symbol(const char* pName) {
  void* pHandle = Handle();
  void* pFn = pHandle ? dlsym(pHandle, pName) : nullptr;
  if (!pFn) {
    HostReport("SDL: %s is not available (%s)", pName, pHandle ? "no such function" : Library().m_Why.c_str());
    std::abort();
  }
  return pFn;
}

}  // namespace

// Each call finds the library's function once and passes its arguments on.
#define HOST_SDL_FORWARD(Ret, Name, Params, Args)                                      \
  extern "C" Ret SDLCALL Name Params {                                                 \
    static const auto pReal = reinterpret_cast<decltype(&Name)>(Symbol(#Name));       \
    return pReal Args;                                                                 \
  }

extern "C" int SDLCALL SDL_InitSubSystem(Uint32 Flags) {
  if (!Loaded()) return -1;  // SDL_GetError gives the loader's reason
  static const auto pReal = reinterpret_cast<decltype(&SDL_InitSubSystem)>(Symbol("SDL_InitSubSystem"));
  return pReal(Flags);
}

extern "C" Uint32 SDLCALL SDL_WasInit(Uint32 Flags) {
  // Nothing was started before the library was opened.
  if (!Asked() || !Loaded()) return 0;
  static const auto pReal = reinterpret_cast<decltype(&SDL_WasInit)>(Symbol("SDL_WasInit"));
  return pReal(Flags);
}

extern "C" const char* SDLCALL SDL_GetError(void) {
  if (!Asked()) return "";
  if (!Loaded()) return Library().m_Why.c_str();
  static const auto pReal = reinterpret_cast<decltype(&SDL_GetError)>(Symbol("SDL_GetError"));
  return pReal();
}

extern "C" SDL_bool SDLCALL SDL_SetHint(const char* pName, const char* pValue) {
  if (!Loaded()) return SDL_FALSE;
  static const auto pReal = reinterpret_cast<decltype(&SDL_SetHint)>(Symbol("SDL_SetHint"));
  return pReal(pName, pValue);
}

HOST_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 Flags), (Flags))
HOST_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * pEvent), (pEvent))

// Sound device.
HOST_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
                 (const char* pDevice, int IsCapture, const SDL_AudioSpec* pDesired, SDL_AudioSpec* pObtained,
                  int AllowedChanges),
                 (pDevice, IsCapture, pDesired, pObtained, AllowedChanges))
HOST_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID Device, int PauseOn), (Device, PauseOn))
HOST_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID Device), (Device))

// Window and OpenGL context.
HOST_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* pTitle, int X, int Y, int W, int H, Uint32 Flags),
                 (pTitle, X, Y, W, H, Flags))
HOST_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * pWindow), (pWindow))
HOST_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * pWindow, int* pW, int* pH), (pWindow, pW, pH))
HOST_SDL_FORWARD(SDL_Window*, SDL_GetMouseFocus, (void), ())
HOST_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), ())
HOST_SDL_FORWARD(int, SDL_GL_LoadLibrary, (const char* pPath), (pPath))
HOST_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr Attribute, int Value), (Attribute, Value))
HOST_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * pWindow), (pWindow))
HOST_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext Context), (Context))
HOST_SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * pWindow, SDL_GLContext Context), (pWindow, Context))
HOST_SDL_FORWARD(SDL_Window*, SDL_GL_GetCurrentWindow, (void), ())
HOST_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * pWindow, int* pW, int* pH), (pWindow, pW, pH))
HOST_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int Interval), (Interval))
HOST_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * pWindow), (pWindow))

// Game controllers.
HOST_SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int JoystickIndex), (JoystickIndex))
HOST_SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController * pController), (pController))
HOST_SDL_FORWARD(const char*, SDL_GameControllerName, (SDL_GameController * pController), (pController))
HOST_SDL_FORWARD(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * pController), (pController))
HOST_SDL_FORWARD(int, SDL_GameControllerRumble,
                 (SDL_GameController * pController, Uint16 Low, Uint16 High, Uint32 Milliseconds),
                 (pController, Low, High, Milliseconds))
HOST_SDL_FORWARD(SDL_bool, SDL_GameControllerHasSensor, (SDL_GameController * pController, SDL_SensorType Type),
                 (pController, Type))
HOST_SDL_FORWARD(int, SDL_GameControllerSetSensorEnabled,
                 (SDL_GameController * pController, SDL_SensorType Type, SDL_bool Enabled),
                 (pController, Type, Enabled))
HOST_SDL_FORWARD(SDL_JoystickPowerLevel, SDL_JoystickCurrentPowerLevel, (SDL_Joystick * pJoystick), (pJoystick))
HOST_SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * pJoystick), (pJoystick))
