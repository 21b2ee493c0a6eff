#!/usr/bin/env bash
# Sets everything up, builds a release and runs the main program on the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

if [ -x "$BUILD/rowscope" ]; then
  exec "$BUILD/rowscope" "$@"
fi
# Until the table browser lands, show what the engine makes of the sample document.
exec "$BUILD/velart" dump tests/data/sample.vld
