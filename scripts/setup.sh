#!/usr/bin/env bash
# Installs, when missing, every Debian package the project builds, tests or runs with.
# Does nothing when all are present; uses sudo only when not running as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache clang libclang-rt-14-dev clang-format
  libboost-all-dev libwxgtk3.2-dev libssh2-1-dev zlib1g-dev libminizip-dev libbz2-dev
  libarchive-dev libmbedtls-dev libpng-dev libfreetype-dev libfontconfig-dev libcairo2-dev guile-3.0-dev libseccomp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openssh-server openssh-client sqlite3 libsqlite3-dev expat
  zip unzip bzip2 x11-utils x11-apps xdotool python3 gettext
  fonts-dejavu-core unicode-data python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
