#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quick when they are already there. Works as
# root and as a normal user with sudo.
#   scripts/deps.sh          what building and running the programs need
#   scripts/deps.sh --package  that, plus what building the Debian packages needs
#   scripts/deps.sh --test   all of that, plus the tools the tests and benchmarks use
set -euo pipefail

# Build and run: compiler, Qt (with the SQLite and PostgreSQL drivers of the directory's store),
# OpenSSL's libcrypto (signed updates), setcap (low ports), the MIME database (content types of
# answers), the Avahi client library (servers find each other on the local network; it talks to
# the desktop's avahi-daemon through the system bus), libqrencode (the QR codes of "Connect a
# Phone") and pkg-config to find both.
PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev libcap2-bin shared-mime-info libqt6sql6-sqlite libqt6sql6-psql pkg-config libavahi-client-dev libqrencode-dev"
# Debian packages: shared-library dependencies (dpkg-shlibdeps, file), the manual page.
PACKAGE_PACKAGES="dpkg-dev file help2man"
# Tests and benchmarks: sanitizer runtime and fuzzing (clang), formatting, real clients and a
# reference server, a virtual screen, a browser, picture tools and fonts for screenshots,
# PostgreSQL for the directory's shared store (tests start private clusters of their own), a
# system bus and an Avahi daemon that the discovery test starts for itself, a QR code reader; the
# package checks (lintian, systemd-analyze, a network namespace with its loopback up); the
# clients that mount the share as a folder (rclone, cadaver, GNOME's gvfs with gio, davfs2 as a
# kernel file system); a tus client
# (python3-tuspy) for the resumable uploads.
TEST_PACKAGES="$PACKAGE_PACKAGES lintian systemd iproute2 clang libclang-rt-14-dev clang-format curl python3 python3-tuspy apache2-utils wrk nginx-light xvfb xauth imagemagick chromium fonts-dejavu-core openssl postgresql dbus-daemon avahi-daemon zbar-tools rclone cadaver gvfs gvfs-backends libglib2.0-bin davfs2"

case "${1:-}" in
--test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
--package) PACKAGES="$PACKAGES $PACKAGE_PACKAGES" ;;
esac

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
# davfs2 asks whether unprivileged users may mount: no (the tests mount as root), asked by nobody.
if [[ " ${missing[*]} " == *" davfs2 "* ]]; then
    echo "davfs2 davfs2/suid_file boolean false" | $SUDO debconf-set-selections
fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
