#!/usr/bin/env bash
# Soak run: builds the optimized server (build-soak), starts it on a free loopback port with a
# temporary program folder, settings and share folder (pages, downloads of 4 KB to 2 MB,
# uploads allowed), and runs bench/soak.py against it; then starts a second one with a limit of
# 64 open descriptors and runs bench/descriptor_limit.py against that. Then the upload attacks
# of bench/upload_attacks.py, each against a server of its own: one form of 3,000 files, and
# uploads into a full share folder (a 1 MiB tmpfs in a mount namespace of the server's own;
# skipped, saying why, where none can be made). Prints PASS/FAIL per figure and exits non-zero
# on any FAIL.
# Usage: bench/soak.sh [connections, default 100000] [more soak.py options...]
# TAVLO_BENCH_BUILD names another release build folder to use (default build-soak).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-soak}"
CONNECTIONS="${1:-100000}"
[ $# -gt 0 ] && shift

for tool in python3 ss; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target Tavlo_WebServer tavlo_data >/dev/null

WORK="$(mktemp -d /tmp/tavlo-soak.XXXXXX)"
SERVER_PID=""
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

. "$ROOT/bench/ports.sh"

# Share folder: the templates, a 2 KB index.htm, x.htm and downloads of several sizes.
SHARE="$WORK/share"
mkdir -p "$SHARE"
for f in files_blank.htm notfound.htm full.htm help.htm; do cp "$BUILD/app/$f" "$SHARE/"; done
python3 - "$SHARE" <<'PY'
import os, random, sys
share = sys.argv[1]
line = b"<p>Tavlo WebServer soak page, a line of text to fill the page.</p>\r\n"
def page(title, size):
    body = b"<html>\r\n<head><title>" + title + b"</title></head>\r\n<body>\r\n<div class=Section1>\r\n"
    while len(body) < size - 40:
        body += line
    return body + b"</div>\r\n</body>\r\n</html>\r\n"
open(os.path.join(share, "index.htm"), "wb").write(page(b"Soak", 2048))
open(os.path.join(share, "x.htm"), "wb").write(page(b"X", 6000))
rng = random.Random(7)
for name, size in (("small.zip", 4096), ("medium.zip", 65536 + 3), ("large.zip", 524288),
                   ("huge.zip", 2 * 1024 * 1024 + 17)):
    open(os.path.join(share, name), "wb").write(rng.randbytes(size))
PY

# Starts a server from its own copy of the program folder, with the settings above; a limit
# of open descriptors when one is given. Sets PORT, PROGRAM and SERVER_PID. SERVER_SHARE names
# another share folder, and the command in LAUNCH (an array) is put before the program's.
LAUNCH=()
start_server() { # folder-name [descriptor-limit]
    PORT=$(free_port)
    PROGRAM="$WORK/$1"
    cp -r "$BUILD/app" "$PROGRAM"
    rm -f "$PROGRAM"/serverlog.dat "$PROGRAM"/downloadlog.dat
    mkdir -p "$WORK/config-$1/Tavlo_WebServer"
    printf '[Startup]\ndir=%s\nip=127.0.0.1\nPort=%s\nUploading=True\n' "${SERVER_SHARE:-$SHARE}" \
        "$PORT" > "$WORK/config-$1/Tavlo_WebServer/Tavlo_WebServer.conf"
    local limit=()
    [ -n "${2:-}" ] && limit=(prlimit --nofile="$2")
    XDG_CONFIG_HOME="$WORK/config-$1" HOME="$WORK" QT_QPA_PLATFORM=offscreen \
        "${limit[@]}" "${LAUNCH[@]}" "$PROGRAM/Tavlo_WebServer" >"$WORK/$1.out" 2>&1 &
    SERVER_PID=$!
    wait_port "$PORT" "$WORK/$1.out"
}
stop_server() {
    kill -0 "$SERVER_PID" 2>/dev/null || { echo "FAIL the server is gone"; rc=1; }
    kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
}

# A share folder of its own with only the templates.
fresh_share() { # folder
    mkdir -p "$1"
    for f in files_blank.htm notfound.htm full.htm help.htm index.htm; do cp "$BUILD/app/$f" "$1/"; done
}

start_server program
echo "== soak: $CONNECTIONS connections, server pid $SERVER_PID on port $PORT"
rc=0
python3 "$ROOT/bench/soak.py" --port "$PORT" --pid "$SERVER_PID" --program "$PROGRAM" \
    --share "$SHARE" --connections "$CONNECTIONS" "$@" || rc=$?
kill -0 "$SERVER_PID" 2>/dev/null || { echo "FAIL the server is gone"; rc=1; }
kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true

# The descriptor limit: a second server with 64 descriptors is offered 300 connections at once.
start_server limited 64
echo "== descriptor limit: 300 connections held against 64 descriptors, server pid $SERVER_PID"
python3 "$ROOT/bench/descriptor_limit.py" --port "$PORT" --pid "$SERVER_PID" \
    --program "$PROGRAM" --hold 300 || rc=$?
stop_server

# One form of many small files: the server keeps answering while it takes them.
fresh_share "$WORK/share-many"
SERVER_SHARE="$WORK/share-many" start_server many-files
python3 "$ROOT/bench/upload_attacks.py" many-files --port "$PORT" --pid "$SERVER_PID" \
    --count 3000 || rc=$?
stop_server

# Uploads into a full share folder: a small file system that only the server sees, made in a
# mount namespace of its own (as root, or in a user namespace where the system allows one).
TEMPLATES="$WORK/share-many-templates"
fresh_share "$TEMPLATES"
SMALL="$WORK/share-small"
mkdir -p "$SMALL"
MOUNT_SMALL='mount -t tmpfs -o size=1m tmpfs "$1" && cp "$2"/* "$1"/ && shift 2 && exec "$@"'
for ns in "unshare -m" "unshare -rm"; do
    if $ns sh -c "$MOUNT_SMALL" sh "$SMALL" "$TEMPLATES" true 2>/dev/null; then
        read -ra LAUNCH <<<"$ns"
        LAUNCH+=(sh -c "$MOUNT_SMALL" sh "$SMALL" "$TEMPLATES")
        break
    fi
done
if [ ${#LAUNCH[@]} -eq 0 ]; then
    echo "== uploads into a full share folder"
    echo "  SKIP no small file system can be made here (a tmpfs in a mount namespace: unshare -m)"
else
    SERVER_SHARE="$SMALL" start_server full-disk
    LAUNCH=()
    python3 "$ROOT/bench/upload_attacks.py" full-disk --port "$PORT" --pid "$SERVER_PID" || rc=$?
    stop_server
fi
exit "$rc"
