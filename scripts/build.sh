#!/usr/bin/env bash
# Installs what is missing and builds both programs, the tools and the sample
# disc into build/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$ROOT/scripts/setup.sh"
configure "$ROOT/build"
cmake --build "$ROOT/build" -j "$JOBS"
