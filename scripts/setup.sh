#!/usr/bin/env bash
# Installs, with apt-get and only when missing, every Debian package that the
# build and the tests need.  Quiet and quick when everything is present.
set -euo pipefail

packages=(
  # compilers and build
  build-essential cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev lld
  # tests
  googletest libgtest-dev libgmock-dev
  # host services of the console layer: window, sound, OpenGL and EGL
  libsdl2-dev libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri libpng-dev
  # the archive benchmark's reference
  zlib1g-dev
  # a virtual X server for the window checks, and the X client library
  # through which they resize and close the window
  xvfb xauth libx11-dev
  # the XML documents (award rules, shader scripts, mix levels, narration)
  libtinyxml-dev
  # Ogg Vorbis: the engine decodes with libvorbis over libogg; the encoder
  # and the file reader of that package serve the tools, tests and benchmark
  libogg-dev libvorbis-dev
  # the sound tool's WAV reader
  libsndfile1-dev
  # the font tool: FreeType, and the free font the sample disc's fonts are made from
  libfreetype-dev fonts-dejavu-core
  # the movie kit of the console layer: FFmpeg's demuxer, decoders, scaler
  # and resampler, and the encoders with which the tools write movies
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
