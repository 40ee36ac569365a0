#!/usr/bin/env bash
# Installs what the server needs, builds an optimized program folder in build/app and starts
# the server program. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_SANITIZE=OFF -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build build

# The server listens on port 80, which Linux keeps for privileged programs: the built program
# gets the one right it needs for that (listening on low ports), nothing more.
program=build/app/Tavlo_WebServer
setcap_tool=$(command -v setcap || echo /usr/sbin/setcap)
getcap_tool=$(command -v getcap || echo /usr/sbin/getcap)
if ! "$getcap_tool" "$program" 2>/dev/null | grep -q cap_net_bind_service; then
    granted=no
    if [ "$(id -u)" -eq 0 ]; then
        "$setcap_tool" cap_net_bind_service=+ep "$program" && granted=yes
    elif command -v sudo >/dev/null; then
        echo "Letting the server listen on port 80 (sudo setcap cap_net_bind_service=+ep $program):"
        sudo "$setcap_tool" cap_net_bind_service=+ep "$program" && granted=yes
    fi
    if [ "$granted" = no ]; then
        cat >&2 <<MSG
The server could not be given the right to listen on port 80 (no root and no sudo).
Either run, as root:  setcap cap_net_bind_service=+ep $PWD/$program
or let it listen on a higher port: put  Port=8080  under [Startup] in
~/.config/Tavlo_WebServer/Tavlo_WebServer.conf and enter your address with that port.
MSG
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No desktop session found: starting without a screen (QT_QPA_PLATFORM=offscreen)." >&2
    export QT_QPA_PLATFORM=offscreen
fi
exec "$program" "$@"
