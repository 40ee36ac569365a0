#!/usr/bin/env bash
# The share mounted as a folder (WebDAV), over loopback, in one run:
#   - PROPFIND Depth 1 of a share of 10,000 and of 100,000 files: time to the first byte, total
#     time, bytes, and the server's resident memory before and at its peak;
#   - a file of SIZE MiB copied out and in with rclone against curl's GET and PUT of the same
#     file to the same server: MB/s of each and their ratio (target >= 0.8).
# Usage: bench/dav.sh [file size in MiB, default 1024]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-release}"
SIZE="${1:-1024}"
PY=/usr/bin/python3

for tool in curl rclone "$PY"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh --test installs it)"; exit 1; }
done

. "$ROOT/bench/upload_server.sh"
build_for_upload_bench

rss_now() { awk '/VmRSS/ {printf "%.1f", $2/1024}' "/proc/$SERVER_PID/status"; }
mbps() { "$PY" -c "print('%.1f' % ($1 / $2 / 1e6))"; }
# Runs a command with its output dropped; prints the seconds it took.
timed() {
    local s
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    "$PY" -c "print($(date +%s.%N) - $s)"
}

echo "== PROPFIND Depth 1 (loopback)"
for files in 10000 100000; do
    SIZE_MIB=1 SHARE_FILES=$files start_upload_server ""
    BEFORE=$(rss_now)
    read -r FIRST TOTAL LISTED < <(curl -s -o /dev/null -X PROPFIND -H "Depth: 1" \
        -w '%{time_starttransfer} %{time_total} %{size_download}\n' "http://127.0.0.1:$PORT/")
    echo "$files files: first byte ${FIRST}s, total ${TOTAL}s, $LISTED bytes," \
        "server RSS $BEFORE MB before, peak $(upload_server_peak_rss) MB"
    stop_upload_server
    rm -rf "$WORK"
done

SIZE_MIB=$SIZE
start_upload_server "MaxUploadMB=$((SIZE_MIB + 1))\n"
URL="http://127.0.0.1:$PORT/"
RCLONE=(rclone --config "$WORK/rclone.conf" --webdav-url "$URL" --retries 1 --low-level-retries 1)

GET_S=$(timed curl -sf -o "$WORK/curl-out.zip" "${URL}download.zip")
RCLONE_OUT_S=$(timed "${RCLONE[@]}" copyto :webdav:download.zip "$WORK/rclone-out.zip")
PUT_S=$(timed curl -sf -T "$OUTBOX/big.zip" "${URL}curl-in.zip")
RCLONE_IN_S=$(timed "${RCLONE[@]}" copyto "$OUTBOX/big.zip" :webdav:rclone-in.zip)
SERVER_RSS=$(upload_server_peak_rss)
stop_upload_server

same() { cmp -s "$1" "$OUTBOX/big.zip" && echo identical || echo DIFFERENT; }
echo "== ${SIZE_MIB} MiB out and in (loopback, files in $BASE)"
echo "curl GET     MB/s : $(mbps "$BYTES" "$GET_S")  ($(same "$WORK/curl-out.zip"))"
echo "rclone out   MB/s : $(mbps "$BYTES" "$RCLONE_OUT_S")  ($(same "$WORK/rclone-out.zip"))"
echo "curl PUT     MB/s : $(mbps "$BYTES" "$PUT_S")  ($(same "$SHARE/curl-in.zip"))"
echo "rclone in    MB/s : $(mbps "$BYTES" "$RCLONE_IN_S")  ($(same "$SHARE/rclone-in.zip"))"
echo "ratio out         : $("$PY" -c "print('%.2f' % ($GET_S / $RCLONE_OUT_S))")   (target >= 0.80)"
echo "ratio in          : $("$PY" -c "print('%.2f' % ($PUT_S / $RCLONE_IN_S))")   (target >= 0.80)"
echo "server peak RSS   : $SERVER_RSS MB"
