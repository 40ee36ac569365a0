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

. "$ROOT/bench/upload_server.sh"
build_for_upload_bench
start_upload_server "MaxUploadMB=$((SIZE_MIB + 1))\n"

read -r DL DL_SIZE < <(curl -s --http0.9 -o /dev/null -w '%{speed_download} %{size_download}\n' \
    "http://127.0.0.1:$PORT/download.zip")
[ "$DL_SIZE" = "$BYTES" ] || { echo "the download gave $DL_SIZE bytes"; cat "$WORK/server.out"; exit 1; }
read -r STATUS UP_SECONDS < <(python3 "$ROOT/bench/browser_upload.py" 127.0.0.1 "$PORT" \
    "$OUTBOX/big.zip" big.zip)
UP=$(python3 -c "print($BYTES / $UP_SECONDS)")
SERVER_RSS=$(upload_server_peak_rss)
stop_upload_server

[ "$STATUS" = 201 ] || { echo "the upload was answered $STATUS"; exit 1; }
cmp -s "$SHARE/big.zip" "$OUTBOX/big.zip" && SAME=identical || SAME=DIFFERENT
echo "== browser upload (PUT) of ${SIZE_MIB} MiB, loopback, files in $BASE"
echo "download MB/s   : $(python3 -c "print('%.1f' % ($DL/1e6))")"
echo "upload   MB/s   : $(python3 -c "print('%.1f' % ($UP/1e6))")  (bytes $SAME; $UP_SECONDS s until the answer)"
echo "ratio           : $(python3 -c "print('%.2f' % ($UP / $DL))")   (target >= 0.80)"
echo "server peak RSS : $SERVER_RSS MB   (target < 100)"
