# Shared by the upload benchmarks (source it after setting ROOT, BUILD and SIZE_MIB): a release
# build, a work folder, a random file of SIZE_MIB in OUTBOX (and its copy download.zip in the
# share folder, for the download it is compared with), and the server program started on a free
# loopback port with uploads allowed.
# SHARE_FILES, when set, adds that many empty files to the share.
# Sets BASE, WORK, SHARE, OUTBOX, BYTES, PORT and SERVER_PID; the EXIT trap stops the server.

# Builds the program and the extra targets named as arguments.
build_for_upload_bench() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_BUILD_TESTS=OFF \
        -DTAVLO_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD" --target Tavlo_WebServer tavlo_data "$@" >/dev/null
}

# Starts the server; the argument is added to the [Startup] settings (lines ending in \n).
start_upload_server() {
    # In memory where there is room: otherwise the disk's writeback of the uploaded gigabyte,
    # not the program, decides the figure (it varied 3-fold from run to run on /tmp).
    local shm_free_mib
    shm_free_mib=$(df -m --output=avail /dev/shm 2>/dev/null | tail -1 || echo 0)
    if [ "${shm_free_mib:-0}" -gt $((SIZE_MIB * 4)) ]; then BASE=/dev/shm; else BASE=/tmp; fi
    WORK="$(mktemp -d "$BASE/tavlo-upload-bench.XXXXXX")"
    SERVER_PID=""
    trap 'stop_upload_server; rm -rf "$WORK"' EXIT

    . "$ROOT/bench/ports.sh"
    SHARE="$WORK/share"
    OUTBOX="$WORK/outbox"
    mkdir -p "$SHARE" "$OUTBOX"
    for f in files_blank.htm notfound.htm full.htm help.htm index.htm; do
        cp "$BUILD/app/$f" "$SHARE/"
    done
    echo "generating a ${SIZE_MIB} MiB file..."
    head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom > "$OUTBOX/big.zip"
    cp "$OUTBOX/big.zip" "$SHARE/download.zip"
    BYTES=$(stat -c %s "$OUTBOX/big.zip")
    # A share of many small files when SHARE_FILES asks for it.
    if [ "${SHARE_FILES:-0}" -gt 0 ]; then
        echo "making $SHARE_FILES files..."
        (cd "$SHARE" && seq -f "file-%06g.bin" 1 "$SHARE_FILES" | xargs touch)
    fi

    PORT=$(free_port)
    cp -r "$BUILD/app" "$WORK/program"
    mkdir -p "$WORK/config/Tavlo_WebServer"
    printf '[Startup]\ndir=%s\nip=127.0.0.1\nPort=%s\nUploading=True\n%b' "$SHARE" "$PORT" "$1" \
        > "$WORK/config/Tavlo_WebServer/Tavlo_WebServer.conf"
    XDG_CONFIG_HOME="$WORK/config" HOME="$WORK" QT_QPA_PLATFORM=offscreen \
        "$WORK/program/Tavlo_WebServer" >"$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    wait_port "$PORT" "$WORK/server.out"
}

# The server's peak resident memory in MB.
upload_server_peak_rss() {
    awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$SERVER_PID/status"
}

stop_upload_server() {
    [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
    SERVER_PID=""
}
