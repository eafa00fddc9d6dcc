#!/usr/bin/env bash
# Sets up the machine, builds the viewer optimised in build/viewer and starts it on the prepared
# report FILE, or on the bundled sample without one. Needs a graphical desktop.
# Usage: tools/viewer.sh [FILE]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/viewer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPGN_BUILD_TESTS=OFF -DPGN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/viewer" --target paginor-viewer
exec "$root/build/viewer/app/paginor-viewer" "$@"
