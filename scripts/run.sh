#!/usr/bin/env bash
# Sets everything up, builds a release, writes the sample tables and opens the sample in
# Rowscope. Without a display the window is drawn into a PNG file instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

SAMPLES="$BUILD/samples"
"$BUILD/mksample" "$SAMPLES" >/dev/null
TABLE="${1:-$SAMPLES/sample.db}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  OUT="$BUILD/rowscope-snapshot.png"
  "$BUILD/rowscope" --snapshot "$OUT" "$TABLE" >/dev/null
  echo "No display: Rowscope drew the sample table into $OUT"
  exit 0
fi
exec "$BUILD/rowscope" "$TABLE"
