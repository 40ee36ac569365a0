#!/usr/bin/env bash
# A peer upload between two servers on loopback, against a download of the same file from the
# receiving server in the same run:
#   - the receiver is the server program, started with uploads allowed;
#   - the sender is a server engine's upload sender as "Upload >" runs it (bench_peer_send);
#   - MB/s of both, their ratio, and the peak resident memory of both processes.
# Usage: bench/peer_upload.sh [file size in MiB, default 1024]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-bench-serve"
SIZE_MIB="${1:-1024}"

for tool in curl python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh --test installs it)"; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target Tavlo_WebServer tavlo_data bench_peer_send >/dev/null

# In memory where there is room: otherwise the disk's writeback of the uploaded gigabyte, not the
# programs, decides the figure (it varied 3-fold from run to run on /tmp).
SHM_FREE_MIB=$(df -m --output=avail /dev/shm 2>/dev/null | tail -1 || echo 0)
if [ "${SHM_FREE_MIB:-0}" -gt $((SIZE_MIB * 4)) ]; then BASE=/dev/shm; else BASE=/tmp; fi
WORK="$(mktemp -d "$BASE/tavlo-peer-bench.XXXXXX")"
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
printf '[Startup]\ndir=%s\nip=127.0.0.1\nPort=%s\nUploading=True\n' "$SHARE" "$PORT" \
    > "$WORK/config/Tavlo_WebServer/Tavlo_WebServer.conf"
XDG_CONFIG_HOME="$WORK/config" HOME="$WORK" QT_QPA_PLATFORM=offscreen \
    "$prog/Tavlo_WebServer" >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
wait_port "$PORT" "$WORK/server.out"

read -r DL DL_SIZE < <(curl -s -o /dev/null -w '%{speed_download} %{size_download}\n' "http://127.0.0.1:$PORT/download.zip")
[ "$DL_SIZE" = "$BYTES" ] || { echo "the download gave $DL_SIZE bytes"; cat "$WORK/server.out"; exit 1; }
read -r UP_SECONDS SENDER_RSS < <(XDG_CONFIG_HOME="$WORK/config-sender" \
    "$BUILD/bench/bench_peer_send" "127.0.0.1:$PORT" "$OUTBOX" big.zip 2>"$WORK/sender.err")
RECEIVER_RSS=$(awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$SERVER_PID/status")
kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=""

cmp -s "$SHARE/big.zip" "$OUTBOX/big.zip" && SAME=identical || { SAME=DIFFERENT; cat "$WORK/sender.err"; }
UP=$(python3 -c "print($BYTES / $UP_SECONDS)")
echo "== peer upload of ${SIZE_MIB} MiB, loopback, files in $BASE"
echo "download MB/s  : $(python3 -c "print('%.1f' % ($DL/1e6))")"
echo "upload   MB/s  : $(python3 -c "print('%.1f' % ($UP/1e6))")  (bytes $SAME; seconds $UP_SECONDS, from the press to the end)"
echo "ratio          : $(python3 -c "print('%.2f' % ($UP / $DL))")   (target >= 0.80)"
echo "sender   peak RSS: $SENDER_RSS MB   (target < 100)"
echo "receiver peak RSS: $RECEIVER_RSS MB   (target < 100)"
