#!/usr/bin/env bash
# Builds the Debian packages tavlo-webserver and tavlo-directory from an optimized build in
# build-package/ and leaves them in build-package/packages/. Extra arguments go to CMake, e.g.
#   scripts/package.sh -DTAVLO_DIRECTORY_SERVER=192.0.2.1:8000 -DTAVLO_UPDATE_PUBLIC_KEY=key.pub
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --package
# Only what the packages hold is built (no tests, no benchmarks), with Debian's hardening flags
# (fortified functions, stack protector, read-only relocations bound at start); the packages hold
# stripped programs, so no debugging information is made.
flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_SANITIZE=OFF \
    -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF -DTAVLO_FUZZ=OFF -DTAVLO_PACKAGING=ON \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    "$@" >/dev/null
cmake --build build-package
rm -f build-package/packages/*.deb
(cd build-package && cpack -G DEB -B "$PWD/packages" >/dev/null)
ls -1 "$PWD"/build-package/packages/*.deb
