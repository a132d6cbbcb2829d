# The environment of every test (read by ctest before it runs the tests):
# Mesa's software renderer, SDL without a video or audio device, and the
# programs headless.
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ORBIAN_HEADLESS} 1)
