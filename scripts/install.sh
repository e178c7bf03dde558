#!/usr/bin/env bash
# Installs a built Quillbox for the current user, without starting it:
#   scripts/install.sh [BUILD_DIR [PREFIX]]      (defaults: build, ~/Quillbox)
# - the portable folder PREFIX (cmake --install): quillbox, its icon, links to 7z and qrencode;
# - on the first install only: PREFIX/Send, PREFIX/Receive and a config.ini pointing at them, so
#   the window serves at once; later installs keep the user's config.ini;
# - the desktop entry quillbox.desktop in ~/.local/share/applications (or $XDG_DATA_HOME), so
#   Quillbox is in the desktop's application menu; rewritten by every install.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
prefix=${2:-$HOME/Quillbox}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

cmake --install "$build" --prefix "$prefix" > /dev/null
if [ ! -e "$prefix/config.ini" ]; then
  mkdir -p "$prefix/Send" "$prefix/Receive"
  [ -e "$prefix/Send/welcome.txt" ] || echo "Hello from Quillbox" > "$prefix/Send/welcome.txt"
  printf '[FOLDER]\r\nSEND=%s\r\nREC=%s\r\n' "$prefix/Send" "$prefix/Receive" > "$prefix/config.ini"
fi

# A value of type string in a desktop entry: a backslash is written as two.
desktop_string() {
  printf '%s' "${1//\\/\\\\}"
}
# One Exec argument: quoted, with ", `, $ and \ escaped inside the quotes, then as a string, and
# "%" doubled (a lone one would start a field code).
desktop_exec_argument() {
  local quoted=$1
  quoted=${quoted//\\/\\\\}
  quoted=${quoted//\"/\\\"}
  quoted=${quoted//\`/\\\`}
  quoted=${quoted//\$/\\\$}
  quoted=${quoted//%/%%}
  desktop_string "\"$quoted\""
}

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
entry="$applications/quillbox.desktop"
{
  echo "[Desktop Entry]"
  echo "Type=Application"
  echo "Version=1.4"
  echo "Name=Quillbox"
  echo "Name[ja]=Quillbox（フォルダ共有）"
  echo "GenericName=Folder Sharing"
  echo "GenericName[ja]=フォルダ共有"
  echo "Comment=Share two folders with phones and computers on the same network, through their web browsers"
  echo "Comment[ja]=同じネットワークのスマートフォンやパソコンとブラウザで二つのフォルダを共有します"
  echo "Exec=$(desktop_exec_argument "$prefix/quillbox")"
  echo "TryExec=$(desktop_string "$prefix/quillbox")"
  echo "Icon=$(desktop_string "$prefix/quillbox.png")"
  echo "Terminal=false"
  echo "Categories=Network;FileTransfer;"
  echo "StartupWMClass=quillbox"
} > "$entry.tmp"
mv "$entry.tmp" "$entry"
echo "Installed into $prefix; menu entry $entry"
