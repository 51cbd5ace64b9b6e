#!/usr/bin/env bash
# Installs those packages of packages.txt that are missing. A package named NAME:ARCH brings in that architecture.
set -euo pipefail

# A name without an architecture stands for each one that the package is there for.
installed() {
    local status
    status=$(dpkg-query -W -f '${db:Status-Status}\n' "$1" 2>/dev/null) && [[ $(sort -u <<<"$status") == installed ]]
}

missing=()
for package in $(sed 's/#.*//' "$(dirname "$0")/packages.txt"); do
    installed "$package" || missing+=("$package")
done
((${#missing[@]})) || exit 0

as_root=()
((EUID == 0)) || as_root=(sudo)
echo "Installing ${missing[*]}"
for architecture in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*://p' | sort -u); do
    [[ $architecture == "$(dpkg --print-architecture)" ]] || dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        "${as_root[@]}" dpkg --add-architecture "$architecture"
done
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
