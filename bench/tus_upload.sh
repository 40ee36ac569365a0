#!/usr/bin/env bash
# Resumable uploads (/tus/) over loopback against a plain upload (PUT) of the same size, to the
# same server in the same run:
#   - the server is the program (release build), started with uploads allowed;
#   - PUT /upload/NAME, then the same bytes through tus in one PATCH, and in pieces of 8 MiB
#     (bench/tus_upload.py; both clients hand the file to the kernel);
#   - an upload cut off half-way: the time from the HEAD until the first byte was accepted;
#   - MB/s of each, the ratios to PUT, and the server's peak resident memory.
# Usage: bench/tus_upload.sh [file size in MiB, default 1024]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-bench-serve}"
SIZE_MIB="${1:-1024}"

command -v python3 >/dev/null || { echo "missing python3 (scripts/deps.sh --test installs it)"; exit 1; }

. "$ROOT/bench/upload_server.sh"
build_for_upload_bench
start_upload_server "MaxUploadMB=$((SIZE_MIB + 1))\n"
rm -f "$SHARE/download.zip" # not used here: room for the uploads

mbs() { python3 -c "print('%.1f' % ($BYTES / $1 / 1e6))"; }
# Uploads under the name, checks the bytes and removes the file again; prints the seconds.
check() {
    local name="$1" status="$2"
    [ "$status" = 201 ] || [ "$status" = 204 ] || { echo "$name: answered $status"; exit 1; }
    cmp -s "$SHARE/$name" "$OUTBOX/big.zip" || { echo "$name: bytes differ"; exit 1; }
    rm -f "$SHARE/$name"
}

read -r STATUS PUT_S < <(python3 "$ROOT/bench/browser_upload.py" 127.0.0.1 "$PORT" "$OUTBOX/big.zip" put.zip)
check put.zip "$STATUS"
read -r STATUS ONE_S < <(python3 "$ROOT/bench/tus_upload.py" 127.0.0.1 "$PORT" "$OUTBOX/big.zip" one.zip one)
check one.zip "$STATUS"
read -r STATUS PIECES_S < <(python3 "$ROOT/bench/tus_upload.py" 127.0.0.1 "$PORT" "$OUTBOX/big.zip" pieces.zip $((8 * 1024 * 1024)))
check pieces.zip "$STATUS"
read -r STATUS _ RESUME_S < <(python3 "$ROOT/bench/tus_upload.py" 127.0.0.1 "$PORT" "$OUTBOX/big.zip" resumed.zip resume)
check resumed.zip "$STATUS"
SERVER_RSS=$(upload_server_peak_rss)
stop_upload_server

echo "== resumable upload (tus) of ${SIZE_MIB} MiB against PUT, loopback, files in $BASE"
echo "PUT             MB/s : $(mbs "$PUT_S")"
echo "tus, one PATCH  MB/s : $(mbs "$ONE_S")   ratio $(python3 -c "print('%.2f' % ($PUT_S / $ONE_S))") (target >= 0.90)"
echo "tus, 8 MiB      MB/s : $(mbs "$PIECES_S")   ratio $(python3 -c "print('%.2f' % ($PUT_S / $PIECES_S))")"
echo "resume after a cut   : $(python3 -c "print('%.1f' % ($RESUME_S * 1000))") ms from HEAD to the first byte accepted"
echo "server peak RSS      : $SERVER_RSS MB   (target < 100)"
