#!/usr/bin/env bash
# Installs the packages that are missing, builds, and draws the examples into build/pictures/.
# With a script as its argument (- for standard input) it runs that one in their place.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
log=$root/build/run.log

if (($# > 1)); then
    echo "Usage: $0 [SCRIPT]" >&2
    exit 2
fi

# Keeps off standard input, which may be the script, and off standard output.
build() (
    cd "$root"
    Tools/install-packages.sh
    echo "Building. The log is $log"
    if ! { cmake --preset linux && cmake --build --preset linux --target brumelo-host; } >"$log" 2>&1; then
        tail -n 30 "$log"
        exit 1
    fi
) </dev/null >&2

# All diagnostics go to the log. The names of pictures and the script's error show here too.
run() {
    local line
    { "$root/build/linux/bin/brumelo-host" "$1" 2>&1 >&3 | while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        case $line in
        "Wrote "*) printf '%s\n' "$line" ;;
        "$1":[0-9]* | Brumelo* | cannot*) printf '%s\n' "$line" >&2 ;;
        esac
    done; } 3>&1
}

mkdir -p "$root/build/pictures"
build

if (($#)); then
    run "$1"
else
    cd "$root"
    for example in Examples/*.vx; do
        run "$example"
    done
fi
