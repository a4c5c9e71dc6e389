#!/usr/bin/env bash
# Builds the Debian package into build-package/ from the ordinary build in build/
# (the same RelWithDebInfo objects, stripped when packed): zoren-mqtt_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=${PACKAGE_DIR:-build-package}
BUILD_DIR=$BUILD_DIR scripts/build.sh
rm -rf "$OUT"
mkdir -p "$OUT"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$OUT" -G DEB >"$OUT/cpack.log" 2>&1 ||
  { cat "$OUT/cpack.log" >&2; echo "package: cpack failed" >&2; exit 1; }
ls "$OUT"/*.deb
