#!/usr/bin/env bash
# Sets up the machine, builds the sample designer host optimised in build/viewer and opens the
# designer on the template FILE, or on the bundled samples/sample.qtm without one. Needs a
# graphical desktop.
# Usage: tools/designer.sh [FILE]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/viewer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPGN_BUILD_TESTS=OFF -DPGN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/viewer" --target design_sample
exec "$root/build/viewer/samples/design_sample" "$@"
