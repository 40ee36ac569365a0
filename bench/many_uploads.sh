#!/usr/bin/env bash
# Many small uploads into the server program on loopback (bench/many_uploads.py), each run
# against a server of its own with uploads allowed:
#   - one multipart POST of 3,000 one-byte files, then one of 10,000 (each into a fresh share
#     folder): time until the answer, the server's RSS, and how long a GET /index.htm sent
#     meanwhile waits for its answer (target under 50 ms);
#   - one-byte PUTs one after another for 5 s into a share folder of 20,000 files: PUTs per
#     second (target at least 200) with GETs still answered in under 50 ms;
#   - for scale, the time a start with 100,000 files takes until the home page answers.
# Usage: bench/many_uploads.sh [longest wait for one answer in s, default 300]
# TAVLO_BENCH_BUILD names the release build folder (default build-release; configured with the
# benchmarks and built here). TAVLO_BENCH_APP instead names a built program folder used as it
# is (to measure another build, such as an older one, against the same script).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-release}"
TIMEOUT="${1:-300}"
command -v python3 >/dev/null || { echo "missing python3"; exit 1; }

if [ -n "${TAVLO_BENCH_APP:-}" ]; then
    APP="$TAVLO_BENCH_APP"
else
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF \
        -DTAVLO_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD" --target Tavlo_WebServer tavlo_data >/dev/null
    APP="$BUILD/app"
fi

WORK="$(mktemp -d /tmp/tavlo-many-uploads.XXXXXX)"
SERVER_PID=""
# A server still busy with an upload may not get to its end for a long time: it is killed.
stop_server() {
    if [ -n "$SERVER_PID" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    SERVER_PID=""
}
trap 'stop_server; rm -rf "$WORK"' EXIT
. "$ROOT/bench/ports.sh"

# A share folder with the templates and `count` one-byte files already in it.
make_share() { # folder count
    mkdir -p "$1"
    for f in files_blank.htm notfound.htm full.htm help.htm index.htm; do cp "$APP/$f" "$1/"; done
    python3 - "$1" "$2" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "shared%06d.zip" % i), "wb") as f:
        f.write(b"z")
PY
}

# Starts a server on the share folder; sets PORT and SERVER_PID.
start_server() { # name share
    PORT=$(free_port)
    cp -r "$APP" "$WORK/$1"
    rm -f "$WORK/$1"/serverlog.dat "$WORK/$1"/downloadlog.dat
    mkdir -p "$WORK/config-$1/Tavlo_WebServer"
    printf '[Startup]\ndir=%s\nip=127.0.0.1\nPort=%s\nUploading=True\n' "$2" "$PORT" \
        > "$WORK/config-$1/Tavlo_WebServer/Tavlo_WebServer.conf"
    XDG_CONFIG_HOME="$WORK/config-$1" HOME="$WORK" QT_QPA_PLATFORM=offscreen \
        "$WORK/$1/Tavlo_WebServer" >"$WORK/$1.out" 2>&1 &
    SERVER_PID=$!
    wait_port "$PORT" "$WORK/$1.out"
    # Listening comes after the share folder's first reading; the page answers once it is in.
    for _ in $(seq 1 600); do
        curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$PORT/index.htm" 2>/dev/null \
            | grep -q 200 && return 0
        sleep 0.1
    done
}

rc=0
echo "== many small uploads, program folder $APP"
for count in 3000 10000; do
    make_share "$WORK/share-post$count" 0
    start_server "post$count" "$WORK/share-post$count"
    python3 "$ROOT/bench/many_uploads.py" post --port "$PORT" --pid "$SERVER_PID" \
        --count "$count" --timeout "$TIMEOUT" --target-get-ms 50 || rc=1
    stop_server
done

make_share "$WORK/share-put" 20000
start_server put "$WORK/share-put"
python3 "$ROOT/bench/many_uploads.py" put --port "$PORT" --pid "$SERVER_PID" --seconds 5 \
    --timeout "$TIMEOUT" --target-puts 200 --target-get-ms 50 || rc=1
stop_server

# For scale: how long a start takes until the first page answers, with 100,000 files.
make_share "$WORK/share-start" 100000
START=$(date +%s.%N)
start_server start "$WORK/share-start"
echo "start with 100,000 files: home page answered after" \
    "$(python3 -c "import time; print('%.2f' % (time.time() - $START))") s;" \
    "RSS $(awk '/VmRSS/ {printf "%.0f", $2/1024}' "/proc/$SERVER_PID/status") MB"
stop_server
exit "$rc"
