#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quick when they are already there. Works as
# root and as a normal user with sudo.
#   scripts/deps.sh          what building and running the programs need
#   scripts/deps.sh --test   that, plus the tools the tests and benchmarks use
set -euo pipefail

# Build and run: compiler, Qt (with the SQLite and PostgreSQL drivers of the directory's store),
# OpenSSL's libcrypto (signed updates), setcap (low ports), the MIME database (content types of
# answers), libqrencode (the QR codes of "Connect a Phone") and pkg-config to find it.
PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev libcap2-bin shared-mime-info libqt6sql6-sqlite libqt6sql6-psql libqrencode-dev pkg-config"
# Tests and benchmarks: sanitizer runtime and fuzzing (clang), formatting, real clients and a
# reference server, a virtual screen, a browser, picture tools and fonts for screenshots,
# PostgreSQL for the directory's shared store (tests start private clusters of their own), and a
# QR code reader.
TEST_PACKAGES="clang libclang-rt-14-dev clang-format curl python3 apache2-utils wrk nginx-light xvfb xauth imagemagick chromium fonts-dejavu-core openssl postgresql zbar-tools"

if [ "${1:-}" = "--test" ]; then
    PACKAGES="$PACKAGES $TEST_PACKAGES"
fi

missing=()
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
