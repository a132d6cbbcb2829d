// FFmpeg's libraries, opened on the first movie call (see MovieFFmpeg.h).
#include "MovieFFmpeg.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/MovieKit.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace {

// The libraries, in load order: each after those it needs.
enum tLibrary { Util, Resample, Scale, Codec, Format, LIBRARY_COUNT };

// Run-time names of the versions whose headers the layer is built against.
const char* const DEFAULT_NAMES[LIBRARY_COUNT] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct tState {
  std::mutex m_Lock;
  std::atomic<bool> m_bOpen{false};
  bool m_bTried = false;   // under m_Lock
  std::string m_Why;       // the loader's reason, once a try failed
  std::string m_Names[LIBRARY_COUNT];
  tMovieFFmpeg m_Calls;
  tState() {
    for (int i = 0; i < LIBRARY_COUNT; ++i) m_Names[i] = DEFAULT_NAMES[i];
  }
};

// Never destroyed: decode threads may still reach the calls while the
// process ends.
tState& State() {
  static tState* s_pState = new tState;
  return *s_pState;
}

// Opens every library and finds every call; false with the reason.
bool Load(tState& S) {
  void* Handles[LIBRARY_COUNT] = {};
  for (int i = 0; i < LIBRARY_COUNT; ++i) {
    // Kept open for the life of the process (a library's handle is counted,
    // so a second open after a test's reset costs nothing).
    Handles[i] = dlopen(S.m_Names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handles[i]) {
      const char* pWhy = dlerror();
      S.m_Why = "cannot load " + S.m_Names[i] + ": " + (pWhy ? pWhy : "unknown reason");
      return false;
    }
  }
  tMovieFFmpeg Calls;
  bool bFound = true;
#define MOVIE_FFMPEG_FIND(Lib, Name)                                                     \
  Calls.Name = reinterpret_cast<decltype(&::Name)>(dlsym(Handles[Lib], #Name));           \
  if (bFound && !Calls.Name) {                                                           \
    bFound = false;                                                                      \
    S.m_Why = S.m_Names[Lib] + " has no function " #Name;                                \
  }
  MOVIE_FFMPEG_CALLS(MOVIE_FFMPEG_FIND)
#undef MOVIE_FFMPEG_FIND
  if (!bFound) return false;
  // FFmpeg's own messages would reach standard error for every bad file; the
  // kit reports through its error callback instead.
  Calls.av_log_set_level(AV_LOG_QUIET);
  S.m_Calls = Calls;
  return true;
}

}  // namespace

bool MovieFFmpeg_Open(std::string* pWhy) {
  tState& S = State();
  if (S.m_bOpen.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> Lock(S.m_Lock);
  if (!S.m_bTried) {
    S.m_bTried = true;
    if (Load(S)) S.m_bOpen.store(true, std::memory_order_release);
  }
  const bool bOpen = S.m_bOpen.load();
  if (!bOpen && pWhy) *pWhy = S.m_Why;
  return bOpen;
}

const tMovieFFmpeg& FF() { return State().m_Calls; }

std::vector<std::string> HostMVLibraryNames() {
  tState& S = State();
  std::lock_guard<std::mutex> Lock(S.m_Lock);
  return std::vector<std::string>(S.m_Names, S.m_Names + LIBRARY_COUNT);
}

void HostMVUseLibraryNames(const std::vector<std::string>& names) {
  tState& S = State();
  std::lock_guard<std::mutex> Lock(S.m_Lock);
  for (int i = 0; i < LIBRARY_COUNT; ++i)
    S.m_Names[i] = size_t(i) < names.size() ? names[size_t(i)] : std::string(DEFAULT_NAMES[i]);
  S.m_bOpen.store(false);
  S.m_bTried = false;
  S.m_Why.clear();
  S.m_Calls = tMovieFFmpeg();
}
