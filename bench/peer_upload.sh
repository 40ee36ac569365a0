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

. "$ROOT/bench/upload_server.sh"
build_for_upload_bench bench_peer_send
start_upload_server ""

read -r DL DL_SIZE < <(curl -s -o /dev/null -w '%{speed_download} %{size_download}\n' "http://127.0.0.1:$PORT/download.zip")
[ "$DL_SIZE" = "$BYTES" ] || { echo "the download gave $DL_SIZE bytes"; cat "$WORK/server.out"; exit 1; }
read -r UP_SECONDS SENDER_RSS < <(XDG_CONFIG_HOME="$WORK/config-sender" \
    "$BUILD/bench/bench_peer_send" "127.0.0.1:$PORT" "$OUTBOX" big.zip 2>"$WORK/sender.err")
RECEIVER_RSS=$(upload_server_peak_rss)
stop_upload_server

cmp -s "$SHARE/big.zip" "$OUTBOX/big.zip" && SAME=identical || { SAME=DIFFERENT; cat "$WORK/sender.err"; }
UP=$(python3 -c "print($BYTES / $UP_SECONDS)")
echo "== peer upload of ${SIZE_MIB} MiB, loopback, files in $BASE"
echo "download MB/s  : $(python3 -c "print('%.1f' % ($DL/1e6))")"
echo "upload   MB/s  : $(python3 -c "print('%.1f' % ($UP/1e6))")  (bytes $SAME; seconds $UP_SECONDS, from the press to the end)"
echo "ratio          : $(python3 -c "print('%.2f' % ($UP / $DL))")   (target >= 0.80)"
echo "sender   peak RSS: $SENDER_RSS MB   (target < 100)"
echo "receiver peak RSS: $RECEIVER_RSS MB   (target < 100)"
