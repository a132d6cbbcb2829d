# The environment of every test (read by ctest before it runs the tests):
# Mesa's software renderer, SDL without a video or audio device, and the
# programs headless.
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ORBIAN_HEADLESS} 1)
# Each test draws on its own thread: ctest already keeps every processor busy
# with tests, and the software renderer's own threads, one per processor in
# every test, mostly wait for one another (a quarter of a drawing test's
# processor time, the kernel's hand-offs).  The pictures are the same.
if(NOT DEFINED ENV{LP_NUM_THREADS})
  set(ENV{LP_NUM_THREADS} 0)
endif()
