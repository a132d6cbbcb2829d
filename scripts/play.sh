#!/usr/bin/env bash
# Sets up, builds and runs the development build on the sample disc.  Without
# a display it runs headless.  Extra arguments go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$ROOT/scripts/build.sh"
args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless --frames 600 --screenshot "$ROOT/build/last-frame.png")
fi
exec "$ROOT/build/orbian_debug" "${args[@]}" "$@"
