#!/usr/bin/env bash
# Our server against nginx (one worker) on the same share folder, both on loopback:
#   1. requests per second of GET / (a 2 KB index.htm), 50 clients, with a new connection each
#      and over persistent connections, each figure taken in turns with nginx ROUNDS times and
#      the median ratio printed (with a new connection each, also against nginx writing an
#      access log line per request, as our server log does); our resident memory after it; a browser-like page load (one
#      page and 20 pictures over 6 persistent connections), wall time against nginx's;
#   2. MB/s of a 1 GiB download (best of three each) and our peak resident memory during them,
#      and MB/s of the same download resumed from its middle (Range: bytes=N-);
#   3. MB/s of the same file uploaded to us through the peer protocol, and our peak memory.
# Each of our phases runs a fresh server, so its peak memory is that phase's.
# Usage: bench/serve_vs_nginx.sh [seconds per wrk run, default 10] [file size in MiB, default 1024]
#        [rounds of phase 1, default 3]
# TAVLO_BENCH_BUILD names another release build folder to use (default build-bench-serve).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-bench-serve}"
SECONDS_PER_RUN="${1:-10}"
SIZE_MIB="${2:-1024}"
ROUNDS="${3:-3}"
DOWNLOAD_TURNS=3

for tool in wrk curl nginx python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh --test installs it)"; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target Tavlo_WebServer tavlo_data >/dev/null

WORK="$(mktemp -d /tmp/tavlo-bench.XXXXXX)"
SERVER_PID=""
NGINX_PID=""
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

. "$ROOT/bench/ports.sh"

# Share folder: the templates, a 2 KB index.htm and the big file.
SHARE="$WORK/share"
mkdir -p "$SHARE"
for f in files_blank.htm notfound.htm full.htm help.htm; do cp "$BUILD/app/$f" "$SHARE/"; done
python3 - "$SHARE/index.htm" <<'PY'
import sys
line = b"<p>Tavlo WebServer benchmark page, a line of text to fill the page.</p>\r\n"
body = b"<html>\r\n<head><title>Bench</title></head>\r\n<body>\r\n<div class=Section1>\r\n"
while len(body) < 2048 - 40:
    body += line
body += b"</div>\r\n</body>\r\n</html>\r\n"
open(sys.argv[1], "wb").write(body)
PY
# A page with 20 pictures of 20 KB each, as a browser loads it.
for i in $(seq 1 20); do head -c 20480 /dev/urandom > "$SHARE/pic$i.jpg"; done
echo "generating a ${SIZE_MIB} MiB file..."
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom > "$SHARE/big.zip"
BYTES=$(stat -c %s "$SHARE/big.zip")
chmod -R a+rX "$WORK" # nginx's worker runs as another user

PORT=$(free_port)
NGINX_PORT=$(free_port)
NGINX_LOGGED_PORT=$(free_port)

start_server() {
    local prog="$WORK/program"
    rm -rf "$prog" "$WORK/config"
    cp -r "$BUILD/app" "$prog"
    mkdir -p "$WORK/config/Tavlo_WebServer"
    printf '[Startup]\ndir=%s\nip=127.0.0.1\nPort=%s\nUploading=True\n' "$SHARE" "$PORT" \
        > "$WORK/config/Tavlo_WebServer/Tavlo_WebServer.conf"
    XDG_CONFIG_HOME="$WORK/config" HOME="$WORK" QT_QPA_PLATFORM=offscreen \
        "$prog/Tavlo_WebServer" >"$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    wait_port "$PORT"
}
stop_server() {
    kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=""
}
peak_rss_mb() { awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }
wrk_rps() { # URL [extra wrk arguments]
    local url="$1"; shift
    wrk -t2 -c50 -d"${SECONDS_PER_RUN}s" "$@" "$url" 2>&1 | tee -a "$WORK/wrk.log" \
        | awk '/Requests\/sec/ {print $2}'
}
median() { python3 -c "import statistics,sys; print(statistics.median(float(x) for x in sys.argv[1:]))" "$@"; }
# Seconds to fetch the page and its 20 pictures over at most 6 persistent connections.
page_load() {
    local args=(-o /dev/null "$1/gallery.htm")
    for i in $(seq 1 20); do args+=(-o /dev/null "$1/pic$i.jpg"); done
    local start end
    start=$(date +%s.%N)
    curl -s --no-progress-meter --parallel --parallel-max 6 "${args[@]}"
    end=$(date +%s.%N)
    python3 -c "print('%.4f' % ($end - $start))"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
best() { python3 -c "print(max($1, $2))"; }

cat > "$WORK/nginx.conf" <<NGX
worker_processes 1;
daemon off;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    # Debian's default settings for serving files.
    sendfile on;
    tcp_nopush on;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$NGINX_PORT;
        root $SHARE;
        index index.htm;
    }
    # The same, writing a line per request as our server log does: the fairer second reference.
    server {
        listen 127.0.0.1:$NGINX_LOGGED_PORT;
        access_log $WORK/nginx-access.log;
        root $SHARE;
        index index.htm;
    }
}
NGX
nginx -c "$WORK/nginx.conf" -p "$WORK" &
NGINX_PID=$!
wait_port "$NGINX_PORT"
wait_port "$NGINX_LOGGED_PORT"

python3 - "$SHARE/gallery.htm" <<'PY'
import sys
body = "<html>\r\n<body>\r\n" + "".join(
    f"<img src=/pic{i}.jpg>\r\n" for i in range(1, 21)) + "</body>\r\n</html>\r\n"
open(sys.argv[1], "w").write(body)
PY
echo "== 1. GET / (2 KB index.htm), wrk -c50, ${SECONDS_PER_RUN}s a run, $ROUNDS rounds in turns"
start_server
CLOSE_RATIOS=()
CLOSE_LOGGED_RATIOS=()
KEEP_RATIOS=()
PAGE_RATIOS=()
for round in $(seq 1 "$ROUNDS"); do
    OURS=$(wrk_rps "http://127.0.0.1:$PORT/" -H 'Connection: close')
    THEIRS=$(wrk_rps "http://127.0.0.1:$NGINX_PORT/" -H 'Connection: close')
    CLOSE_RATIOS+=("$(ratio "$OURS" "$THEIRS")")
    LOGGED=$(wrk_rps "http://127.0.0.1:$NGINX_LOGGED_PORT/" -H 'Connection: close')
    CLOSE_LOGGED_RATIOS+=("$(ratio "$OURS" "$LOGGED")")
    echo "round $round, new connection each: tavlo $OURS req/s, nginx $THEIRS req/s, nginx logging $LOGGED req/s"
    OURS=$(wrk_rps "http://127.0.0.1:$PORT/")
    THEIRS=$(wrk_rps "http://127.0.0.1:$NGINX_PORT/")
    KEEP_RATIOS+=("$(ratio "$OURS" "$THEIRS")")
    echo "round $round, persistent:         tavlo $OURS req/s, nginx $THEIRS req/s"
    OURS=$(page_load "http://127.0.0.1:$PORT")
    THEIRS=$(page_load "http://127.0.0.1:$NGINX_PORT")
    PAGE_RATIOS+=("$(ratio "$THEIRS" "$OURS")")
    echo "round $round, page + 20 pictures: tavlo ${OURS}s, nginx ${THEIRS}s"
done
OURS_PAGES_RSS=$(awk '/VmRSS/ {printf "%.1f", $2/1024}' "/proc/$SERVER_PID/status")
stop_server
echo "median ratio, new connection each: $(median "${CLOSE_RATIOS[@]}")   (target >= 1.20)"
echo "  the same against nginx logging  : $(median "${CLOSE_LOGGED_RATIOS[@]}")   (both write a line per request)"
echo "median ratio, persistent         : $(median "${KEEP_RATIOS[@]}")   (target >= 1.00)"
echo "median speed ratio, page load    : $(median "${PAGE_RATIOS[@]}")   (nginx's time / ours)"
echo "tavlo RSS after the pages: $OURS_PAGES_RSS MB   (target < 40)"

echo "== 2. download of ${SIZE_MIB} MiB"
start_server
# Both servers are timed into /dev/null, taking turns; one download lasts about a second, so the
# best of DOWNLOAD_TURNS each is taken. A last download checks our bytes.
OURS_DL=0
NGINX_DL=0
for _ in $(seq 1 "$DOWNLOAD_TURNS"); do
    OURS_DL=$(best "$OURS_DL" "$(curl -s -o /dev/null -w '%{speed_download}' "http://127.0.0.1:$PORT/big.zip")")
    NGINX_DL=$(best "$NGINX_DL" "$(curl -s -o /dev/null -w '%{speed_download}' "http://127.0.0.1:$NGINX_PORT/big.zip")")
done
# The same download resumed from its middle: the rest is sent from that offset like a whole file.
MIDDLE=$((BYTES / 2))
OURS_RESUME=0
NGINX_RESUME=0
for _ in $(seq 1 "$DOWNLOAD_TURNS"); do
    OURS_RESUME=$(best "$OURS_RESUME" "$(curl -s -r "$MIDDLE-" -o /dev/null -w '%{speed_download}' "http://127.0.0.1:$PORT/big.zip")")
    NGINX_RESUME=$(best "$NGINX_RESUME" "$(curl -s -r "$MIDDLE-" -o /dev/null -w '%{speed_download}' "http://127.0.0.1:$NGINX_PORT/big.zip")")
done
OURS_DL_RSS=$(peak_rss_mb "$SERVER_PID")
curl -s "http://127.0.0.1:$PORT/big.zip" | cmp -s - "$SHARE/big.zip" && DL_SAME=identical || DL_SAME=DIFFERENT
curl -s -r "$MIDDLE-" "http://127.0.0.1:$PORT/big.zip" | cmp -s - <(tail -c +"$((MIDDLE + 1))" "$SHARE/big.zip") \
    && RESUME_SAME=identical || RESUME_SAME=DIFFERENT
stop_server
echo "tavlo  MB/s : $(python3 -c "print('%.1f' % ($OURS_DL/1e6))")  (bytes $DL_SAME)"
echo "nginx  MB/s : $(python3 -c "print('%.1f' % ($NGINX_DL/1e6))")"
echo "ratio       : $(ratio "$OURS_DL" "$NGINX_DL")   (target >= 1.00)"
echo "tavlo peak RSS: $OURS_DL_RSS MB   (target < 100)"
echo "-- resumed from its middle (Range: bytes=$MIDDLE-)"
echo "tavlo  MB/s : $(python3 -c "print('%.1f' % ($OURS_RESUME/1e6))")  (bytes $RESUME_SAME)"
echo "nginx  MB/s : $(python3 -c "print('%.1f' % ($NGINX_RESUME/1e6))")"
echo "resumed / whole: $(ratio "$OURS_RESUME" "$OURS_DL")   (target: the same MB/s, >= 0.90)"

echo "== 3. upload of ${SIZE_MIB} MiB through the peer protocol"
start_server
UP_SECONDS=$(python3 "$ROOT/bench/peer_upload.py" 127.0.0.1 "$PORT" "$SHARE/big.zip" upload.zip)
OURS_UP_RSS=$(peak_rss_mb "$SERVER_PID")
stop_server
cmp -s "$SHARE/upload.zip" "$SHARE/big.zip" && UP_SAME=identical || UP_SAME=DIFFERENT
rm -f "$SHARE/upload.zip"
echo "tavlo  MB/s : $(python3 -c "print('%.1f' % ($BYTES/$UP_SECONDS/1e6))")  (bytes $UP_SAME)"
echo "tavlo peak RSS: $OURS_UP_RSS MB   (target < 100)"
