#!/usr/bin/env bash
# A browser upload (PUT /upload/NAME, what the upload page's script sends) over loopback, against
# a download of the same size from the same server in the same run:
#   - the server is the program, started with uploads allowed;
#   - curl downloads a file of the share folder, then a client that hands the file to the kernel
#     (bench/browser_upload.py) uploads another of the same size;
#   - MB/s of both, their ratio, and the server's peak resident memory.
# Usage: bench/browser_upload.sh [file size in MiB, default 1024]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-bench-serve}"
SIZE_MIB="${1:-1024}"

for tool in curl python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh --test installs it)"; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target Tavlo_WebServer tavlo_data >/dev/null

# In memory where there is room: otherwise the disk's writeback of the uploaded gigabyte, not the
# program, decides the figure.
SHM_FREE_MIB=$(df -m --output=avail /dev/shm 2>/dev/null | tail -1 || echo 0)
if [ "${SHM_FREE_MIB:-0}" -gt $((SIZE_MIB * 4)) ]; then BASE=/dev/shm; else BASE=/tmp; fi
WORK="$(mktemp -d "$BASE/tavlo-browser-upload.XXXXXX")"
SERVER_PID=""
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

. "$ROOT/bench/ports.sh"

SHARE="$WORK/share"
OUTBOX="$WORK/outbox"
mkdir -p "$SHARE" "$OUTBOX"
for f in files_blank.htm notfound.htm full.htm help.htm index.htm; do cp "$BUILD/app/$f" "$SHARE/"; done
echo "generating a ${SIZE_MIB} MiB file..."
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom > "$OUTBOX/big.zip"
cp "$OUTBOX/big.zip" "$SHARE/download.zip"
BYTES=$(stat -c %s "$OUTBOX/big.zip")

PORT=$(free_port)
prog="$WORK/program"
cp -r "$BUILD/app" "$prog"
mkdir -p "$WORK/config/Tavlo_WebServer"
printf '[Startup]\ndir=%s\nip=127.0.0.1\nPort=%s\nUploading=True\nMaxUploadMB=%s\n' \
    "$SHARE" "$PORT" "$((SIZE_MIB + 1))" > "$WORK/config/Tavlo_WebServer/Tavlo_WebServer.conf"
XDG_CONFIG_HOME="$WORK/config" HOME="$WORK" QT_QPA_PLATFORM=offscreen \
    "$prog/Tavlo_WebServer" >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
wait_port "$PORT" "$WORK/server.out"

read -r DL DL_SIZE < <(curl -s --http0.9 -o /dev/null -w '%{speed_download} %{size_download}\n' \
    "http://127.0.0.1:$PORT/download.zip")
[ "$DL_SIZE" = "$BYTES" ] || { echo "the download gave $DL_SIZE bytes"; cat "$WORK/server.out"; exit 1; }
read -r STATUS UP_SECONDS < <(python3 "$ROOT/bench/browser_upload.py" 127.0.0.1 "$PORT" \
    "$OUTBOX/big.zip" big.zip)
UP=$(python3 -c "print($BYTES / $UP_SECONDS)")
SERVER_RSS=$(awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$SERVER_PID/status")
kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=""

[ "$STATUS" = 201 ] || { echo "the upload was answered $STATUS"; exit 1; }
cmp -s "$SHARE/big.zip" "$OUTBOX/big.zip" && SAME=identical || SAME=DIFFERENT
echo "== browser upload (PUT) of ${SIZE_MIB} MiB, loopback, files in $BASE"
echo "download MB/s   : $(python3 -c "print('%.1f' % ($DL/1e6))")"
echo "upload   MB/s   : $(python3 -c "print('%.1f' % ($UP/1e6))")  (bytes $SAME; $UP_SECONDS s until the answer)"
echo "ratio           : $(python3 -c "print('%.2f' % ($UP / $DL))")   (target >= 0.80)"
echo "server peak RSS : $SERVER_RSS MB   (target < 100)"
