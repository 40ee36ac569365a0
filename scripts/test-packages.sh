#!/usr/bin/env bash
# Checks the Debian packages as a user gets them: builds both (scripts/package.sh), runs lintian,
# installs them on this machine, starts the installed server as an unprivileged user without a
# screen on port 80 and fetches its home page, checks that its logs went to that user's data
# folder, runs the installed directory server, and purges both packages again. Needs root (CI
# runs it as root). The servers run in a network namespace of their own, so port 80 of the
# machine is neither used nor can it be busy; only its loopback interface is up.
set -euo pipefail
cd "$(dirname "$0")/.."

program_folder=/usr/lib/tavlo-webserver
unit=/lib/systemd/system/tavlo-directory.service

# Inside the namespaces (network and processes: whatever is left there ends with this script):
# the two servers as nobody, each fetched once with curl, then ended as the system would.
if [ "${1:-}" = "--serve" ]; then
    tmp=$2
    ip link set lo up
    as_user() { # exec: the background job's pid is the program's own
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" \
            XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen "$@"
    }
    as_user "$program_folder/Tavlo_WebServer" >"$tmp/server.out" 2>&1 &
    server=$!
    as_user /usr/bin/tavlo-directory --listen 127.0.0.1:8000 --data "$tmp/directory" \
        >"$tmp/directory.out" 2>&1 &
    directory=$!
    # The splash stands for 5 s before the server listens.
    for _ in $(seq 1 60); do
        curl -sf -o "$tmp/home.htm" http://127.0.0.1/ && break
        kill -0 "$server" 2>/dev/null || break
        sleep 1
    done
    curl -sf -o "$tmp/list.htm" http://127.0.0.1:8000/list.htm || true
    kill -TERM "$server" "$directory" 2>/dev/null || true
    status=0
    wait "$server" || status=$?
    echo "$status" >"$tmp/server.status"
    wait "$directory" || true
    exit 0
fi

passed=0
failed=0
skipped=0
check() { # check NAME COMMAND...: one named check, its output shown when it fails
    local name=$1
    shift
    if out=$("$@" 2>&1); then
        echo "PASS   : $name"
        passed=$((passed + 1))
    else
        echo "FAIL!  : $name"
        printf '%s\n' "$out" | sed 's/^/         /'
        failed=$((failed + 1))
    fi
}
skip() {
    echo "SKIP   : $1"
    skipped=$((skipped + 1))
}
summary() {
    echo "packages: $passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
}

if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/test-packages.sh installs packages: run it as root (sudo)." >&2
    exit 1
fi
scripts/deps.sh --test
scripts/package.sh
debs=(build-package/packages/*.deb)
for deb in "${debs[@]}"; do
    # Warnings are shown; only errors fail.
    lintian --tag-display-limit 0 "$deb" || true
    check "lintian $(basename "$deb"): no errors" lintian --fail-on error "$deb"
done
# Read from the package: some machines leave manual pages out when installing.
check "manual page of tavlo-directory" sh -c "dpkg-deb --fsys-tarfile build-package/packages/tavlo-directory_*.deb |
    tar -xO ./usr/share/man/man1/tavlo-directory.1.gz | zcat | grep -q 'HOST:PORT'"

# Several copies of this test on one machine take turns; an installation of the user's own is
# never replaced or purged.
exec 9>/var/lock/tavlo-test-packages.lock
if ! flock -w 900 9; then
    echo "scripts/test-packages.sh: another run holds /var/lock/tavlo-test-packages.lock" >&2
    exit 1
fi
for package in tavlo-webserver tavlo-directory; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed; then
        skip "install and purge: $package is installed on this machine and stays as it is"
        summary
        exit $?
    fi
done

tmp=$(mktemp -d /tmp/tavlo-test-packages.XXXXXX)
cleanup() {
    apt-get purge -y -q tavlo-webserver tavlo-directory >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

check "apt-get install" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${debs[@]/#/./}"
check "the installed server may listen on port 80" \
    sh -c "getcap $program_folder/Tavlo_WebServer | grep -q cap_net_bind_service"
if command -v systemd-analyze >/dev/null; then
    # It warns of an unknown key and still succeeds: any word from it fails the check.
    check "systemd-analyze verify tavlo-directory.service" \
        sh -c 'out=$(systemd-analyze verify "$0" 2>&1) && [ -z "$out" ] || { echo "$out"; false; }' "$unit"
else
    skip "systemd-analyze verify: systemd is not installed on this machine"
fi

# A user's first start of the installed server: prepared settings, a share folder with the
# page templates, nothing of the user's elsewhere.
mkdir -p "$tmp/home" "$tmp/config/Tavlo_WebServer" "$tmp/data" "$tmp/runtime" "$tmp/share" \
    "$tmp/directory"
for page in files.htm files_blank.htm index.htm notfound.htm full.htm help.htm; do
    cp "$program_folder/$page" "$tmp/share/"
done
printf '[Startup]\ndir=%s\nip=127.0.0.1\n' "$tmp/share" >"$tmp/config/Tavlo_WebServer/Tavlo_WebServer.conf"
chmod 755 "$tmp"
chmod 700 "$tmp/runtime"
chown -R nobody:nogroup "$tmp"/*
before=$(find "$program_folder" | sort)

if unshare --net --pid --fork true 2>/dev/null; then
    unshare --net --pid --fork --kill-child "$0" --serve "$tmp" 9>&-
    check "the server as nobody answers / on port 80" cmp "$tmp/home.htm" "$tmp/share/index.htm"
    check "its logs are in the user's data folder" \
        grep -q "GET / HTTP/1.1" "$tmp/data/Tavlo_WebServer/serverlog.dat"
    check "nothing was written into the program folder" \
        test "$before" = "$(find "$program_folder" | sort)"
    check "the server ends at a termination signal" grep -qx 0 "$tmp/server.status"
    check "the installed directory server answers /list.htm" test -f "$tmp/list.htm"
    [ "$failed" -eq 0 ] || tail -n 20 "$tmp/server.out" "$tmp/directory.out"
else
    skip "running the installed servers: no network namespace can be made here"
fi

check "apt-get purge" env DEBIAN_FRONTEND=noninteractive \
    apt-get purge -y -q tavlo-webserver tavlo-directory
check "purge removed the program files" sh -c "! test -e $program_folder &&
    ! test -e /usr/bin/tavlo-directory && ! test -e $unit && ! test -e /etc/default/tavlo-directory"
summary
