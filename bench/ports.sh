# Shared by the benchmark scripts (source it): loopback ports for a server under test.

# A port free on every address of both families, as the server listens.
free_port() {
    python3 -c 'import socket;s=socket.socket(socket.AF_INET6);s.bind(("::",0));print(s.getsockname()[1])'
}

# Waits up to 20 s until something listens on the port; otherwise shows the log file given as
# the second argument, if any, and ends the script.
wait_port() {
    for _ in $(seq 1 200); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "nothing listens on $1"
    [ -n "${2:-}" ] && cat "$2"
    exit 1
}
