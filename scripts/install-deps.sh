#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need, when missing.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libbenchmark-dev zlib1g-dev nlohmann-json3-dev man-db groff-base zip unzip arj lhasa arc unar nomarch clamav clamav-daemon atool tmux time)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
