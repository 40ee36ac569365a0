#!/usr/bin/env bash
# Makes the key pair that signs update installers, and publishes a signed release in a folder
# that the directory server serves (tavlo-directory --release DIR). Needs the openssl command.
#
#   scripts/sign-release.sh keygen KEYDIR
#       Writes KEYDIR/update-key.pem (the private key: keep it secret and off any server) and
#       KEYDIR/update-key.pub (the public key: build the programs with
#       -DTAVLO_UPDATE_PUBLIC_KEY=KEYDIR/update-key.pub so that it lies beside them).
#   scripts/sign-release.sh sign PRIVATE_KEY INSTALLER VERSION RELEASEDIR
#       Writes RELEASEDIR/tavlowebserverupdate.exe (a copy of INSTALLER), its Ed25519
#       signature tavlowebserverupdate.exe.sig and VERSION (such as 1.1.0), the number last,
#       so that servers are offered the build only once its files are in place.
set -euo pipefail

usage() {
    sed -n '4,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

keygen() {
    local dir=$1
    mkdir -p "$dir"
    if [ -e "$dir/update-key.pem" ] || [ -e "$dir/update-key.pub" ]; then
        echo "sign-release.sh: $dir already holds a key; not replaced" >&2
        exit 1
    fi
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$dir/update-key.pem")
    openssl pkey -in "$dir/update-key.pem" -pubout -out "$dir/update-key.pub"
    echo "private key: $dir/update-key.pem"
    echo "public key:  $dir/update-key.pub"
}

sign() {
    local key=$1 installer=$2 version=$3 dir=$4
    if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
        echo "sign-release.sh: VERSION must look like 1.1.0; got '$version'" >&2
        exit 1
    fi
    if [ ${#version} -gt 7 ]; then
        echo "sign-release.sh: warning: servers compare only the first 7 characters of '$version'" >&2
    fi
    [ -f "$installer" ] || { echo "sign-release.sh: no installer '$installer'" >&2; exit 1; }
    mkdir -p "$dir"
    local staged=$dir/.tavlowebserverupdate.exe.new
    cp "$installer" "$staged"
    openssl pkeyutl -sign -rawin -inkey "$key" -in "$staged" -out "$staged.sig"
    # The signature is checked here as the servers will check it, with the public half.
    openssl pkey -in "$key" -pubout -out "$staged.pub"
    if ! openssl pkeyutl -verify -rawin -pubin -inkey "$staged.pub" -in "$staged" \
        -sigfile "$staged.sig" >/dev/null; then
        rm -f "$staged" "$staged.sig" "$staged.pub"
        echo "sign-release.sh: the signature does not verify" >&2
        exit 1
    fi
    rm -f "$staged.pub"
    mv -f "$staged" "$dir/tavlowebserverupdate.exe"
    mv -f "$staged.sig" "$dir/tavlowebserverupdate.exe.sig"
    printf '%s\n' "$version" >"$dir/VERSION.new"
    mv -f "$dir/VERSION.new" "$dir/VERSION"
    echo "published build $version in $dir"
}

case "${1:-}" in
keygen) [ $# -eq 2 ] || usage; keygen "$2" ;;
sign) [ $# -eq 5 ] || usage; sign "$2" "$3" "$4" "$5" ;;
*) usage ;;
esac
