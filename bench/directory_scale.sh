#!/usr/bin/env bash
# The directory server at scale, on loopback: COUNT servers (default 100,000) on addresses spread
# over 127.0.0.0/8, all answered by one small responder (bench/directory_scale.py), registered
# through /add.htm, then tested at --check-seconds CHECK (default 300). Run twice: one node on
# SQLite, then two nodes on one PostgreSQL (a private cluster in a temporary folder). Prints per
# run: time to register, the first whole check round (tests per second done against the pace
# COUNT/CHECK needs, the most the checks fell behind), peak resident memory and descriptors of
# each node, and list.htm answers per second against nginx serving the node's own list.htm file.
# Needs root (the responder ties itself to the loopback device). Not part of CI: one run takes
# about 2 × (CHECK + 2 minutes).
# Usage: bench/directory_scale.sh [COUNT] [CHECK] [sqlite|postgresql|both]
# TAVLO_BENCH_BUILD names another release build folder to use (default build-bench-serve).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TAVLO_BENCH_BUILD:-$ROOT/build-bench-serve}"
COUNT="${1:-100000}"
CHECK="${2:-300}"
WHICH="${3:-both}"
WRK_SECONDS=10

[ "$(id -u)" -eq 0 ] || { echo "run as root: the responder binds to the loopback device"; exit 1; }
for tool in wrk curl nginx python3 runuser; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh --test installs it)"; exit 1; }
done
PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tavlo-directory >/dev/null

WORK="$(mktemp -d /tmp/tavlo-bench-directory.XXXXXX)"
chmod 755 "$WORK"
PIDS=()
PG_DATA=""
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
    if [ -n "$PG_DATA" ]; then
        runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DATA" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
. "$ROOT/bench/ports.sh"

# The number on a line of a node's /status.
status_of() { curl -s "http://$1/status" | awk -v name="$2:" '$1 == name {print $2}'; }
descriptors_of() { ls "/proc/$1/fd" | wc -l; }
peak_rss_mb() { awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }
wrk_rps() {
    wrk -t2 -c50 -d"${WRK_SECONDS}s" -H 'Connection: close' "$1" 2>&1 | awk '/Requests\/sec/ {print $2}'
}

RESPONDER_PORT=$(free_port)
python3 "$ROOT/bench/directory_scale.py" respond "$RESPONDER_PORT" &
PIDS+=($!)
wait_port "$RESPONDER_PORT"

# run LABEL STORE NODES: starts NODES directory processes on STORE, registers, watches a round,
# compares list.htm with nginx, stops them.
run() {
    local label="$1" store="$2" nodes="$3"
    local addresses=() pids=() data=()
    for n in $(seq 1 "$nodes"); do
        local port folder
        port=$(free_port)
        folder="$WORK/$label-node$n"
        mkdir -p "$folder"
        "$BUILD/app/tavlo-directory" --listen "127.0.0.1:$port" --data "$folder" \
            --check-seconds "$CHECK" ${store:+--store "$store"} >"$folder.log" 2>&1 &
        pids+=($!)
        PIDS+=($!)
        addresses+=("127.0.0.1:$port")
        data+=("$folder")
        wait_port "$port" "$folder.log"
    done
    echo "== $label: $nodes node(s), $COUNT servers, --check-seconds $CHECK"

    local result seconds listed
    result=$(python3 "$ROOT/bench/directory_scale.py" register "$COUNT" "$RESPONDER_PORT" "${addresses[@]}")
    read -r seconds listed refused gaveup <<<"$result"
    local registered_at
    registered_at=$(date +%s)
    echo "registered      : $listed of $COUNT in $seconds s ($(python3 -c "print('%.0f' % ($listed / $seconds))")/s; refused $refused, gave up $gaveup)"

    # The first round: every server is due CHECK s after it registered. Watched until every one
    # has been tested once, with the most the checks fell behind and the most descriptors.
    local tested=0 failed=0 behind=0 most_behind=0 most_fds=0 first_test=0 last_test=0
    local deadline=$((registered_at + CHECK + 3 * ${seconds%.*} + 120))
    while [ "$tested" -lt "$listed" ] && [ "$(date +%s)" -lt "$deadline" ]; do
        sleep 2
        tested=0; failed=0
        for i in "${!addresses[@]}"; do
            tested=$((tested + $(status_of "${addresses[$i]}" tests-since-start)))
            failed=$((failed + $(status_of "${addresses[$i]}" failed-since-start)))
            behind=$(status_of "${addresses[$i]}" behind-seconds)
            [ "$behind" -gt "$most_behind" ] && most_behind=$behind
            local fds
            fds=$(descriptors_of "${pids[$i]}")
            [ "$fds" -gt "$most_fds" ] && most_fds=$fds
        done
        if [ "$tested" -gt 0 ] && [ "$first_test" -eq 0 ]; then first_test=$(date +%s); fi
        last_test=$(date +%s)
    done
    local round=$((last_test - first_test))
    [ "$round" -gt 0 ] || round=1
    echo "first round     : $tested tests ($failed failed) in about $round s: $((tested / round))/s done;" \
         "steady pace needs $((COUNT / CHECK))/s; the due times were packed into the $seconds s of registering"
    echo "behind at most  : $most_behind s (the oldest due test, sampled every 2 s)"
    for i in "${!addresses[@]}"; do
        echo "node $((i + 1))          : peak RSS $(peak_rss_mb "${pids[$i]}") MB (target < 300)," \
             "descriptors now $(descriptors_of "${pids[$i]}"), at most $most_fds seen;" \
             "listed $(status_of "${addresses[$i]}" listed) of $(status_of "${addresses[$i]}" servers)"
    done

    # list.htm from the first node against nginx serving that node's own list.htm file.
    local nginx_port
    nginx_port=$(free_port)
    cat >"$WORK/nginx-$label.conf" <<NGX
worker_processes 1;
daemon off;
pid $WORK/nginx-$label.pid;
error_log $WORK/nginx-$label-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    default_type text/html;
    server {
        listen 127.0.0.1:$nginx_port;
        root ${data[0]};
    }
}
NGX
    chmod -R a+rX "$WORK"
    nginx -c "$WORK/nginx-$label.conf" -p "$WORK" &
    local nginx_pid=$!
    PIDS+=($nginx_pid)
    wait_port "$nginx_port"
    local ours theirs
    ours=$(wrk_rps "http://${addresses[0]}/list.htm")
    theirs=$(wrk_rps "http://127.0.0.1:$nginx_port/list.htm")
    kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true
    echo "list.htm req/s  : directory $ours, nginx $theirs, ratio" \
         "$(python3 -c "print('%.2f' % ($ours / $theirs))") (target >= 0.80)"
    for pid in "${pids[@]}"; do kill "$pid"; wait "$pid" 2>/dev/null || true; done
}

if [ "$WHICH" = sqlite ] || [ "$WHICH" = both ]; then
    run sqlite "" 1
fi
if [ "$WHICH" = postgresql ] || [ "$WHICH" = both ]; then
    [ -n "$PG_BIN" ] || { echo "PostgreSQL is not installed (scripts/deps.sh --test)"; exit 1; }
    PG_DATA="$WORK/pg/data"
    mkdir -p "$WORK/pg" && chown postgres "$WORK/pg"
    runuser -u postgres -- "$PG_BIN/initdb" -D "$PG_DATA" -U tavlo --auth=trust -E UTF8 >/dev/null
    PG_PORT=$(free_port)
    runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DATA" -l "$WORK/pg/server.log" -w \
        -o "-p $PG_PORT -c listen_addresses=127.0.0.1 -c unix_socket_directories=$WORK/pg" start >/dev/null
    run postgresql "postgresql://tavlo@127.0.0.1:$PG_PORT/postgres" 2
fi
