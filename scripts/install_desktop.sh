#!/usr/bin/env bash
# Installs the program's desktop-menu entry and its icon for the current user (no root):
# $XDG_DATA_HOME/applications/lumozefra.desktop (default ~/.local/share) and the icon in every
# size of the hicolor theme under $XDG_DATA_HOME/icons. Run again after moving the build.
# Usage: install_desktop.sh [path of the program]   (default: build/release/src/wxport/lumozefra)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/release/src/wxport/lumozefra}
program=$(realpath -m -- "$program")
data=${XDG_DATA_HOME:-$HOME/.local/share}
case "$data" in /*) ;; *) data=$HOME/.local/share ;; esac  # the XDG rule: relative paths are ignored

for size in 16 24 32 48 64 128 256; do
  folder=$data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$folder"
  cp "$root/resources/icons/appicon-$size.png" "$folder/lumozefra.png"
done

mkdir -p "$data/applications"
entry=$data/applications/lumozefra.desktop
# Exec takes the path quoted as the desktop-entry format asks (backslash, quote, backtick, dollar).
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\\\&/g')
cat >"$entry.tmp" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=Lumo/Zefra
GenericName=Intercom plant tool
Comment=Design, check and program intercom, door-entry and access-control plants
Exec="$quoted" %f
Icon=lumozefra
Terminal=false
Categories=Development;Electronics;
StartupWMClass=lumozefra
ENTRY
mv "$entry.tmp" "$entry"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
echo "installed $entry"
