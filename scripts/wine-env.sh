# shellcheck shell=bash
# Sourced (not run): gives the Windows tests a Wine prefix of their own in a new temporary
# folder, initialised without any dialog, and exports what Wine and CTest need to use it.
#
#   source scripts/wine-env.sh && quillbox_wine_init || exit 1
#   trap quillbox_wine_cleanup EXIT
#   ctest ...   # the toolchain's emulator (wine64) picks up WINEPREFIX
#
# Exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and QUILLBOX_WINE (the wine64 to run).
# The caller's shell options are left as they were; functions return non-zero on failure.

# The Wine of Debian's wine64 package, or one on PATH.
quillbox_find_wine() {
  if command -v wine64 > /dev/null 2>&1; then
    command -v wine64
  elif [ -x /usr/lib/wine/wine64 ]; then
    echo /usr/lib/wine/wine64
  else
    echo "wine-env: wine64 not found (Debian package wine64)" >&2
    return 1
  fi
}

quillbox_wine_init() {
  local start=$SECONDS
  QUILLBOX_WINE=$(quillbox_find_wine) || return 1
  export QUILLBOX_WINE
  export WINEDEBUG=-all
  # Wine turns command lines and file names into UTF-16 with the Unix locale's character set:
  # only a UTF-8 locale keeps Japanese names intact.
  if [ "$(locale charmap 2> /dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
  # No Mono or Gecko install prompt: .NET and the HTML engine are not needed.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-wine.XXXXXX") || return 1
  export WINEPREFIX
  # wineboot -i creates the prefix; -w waits for the wineserver it leaves running to settle.
  if ! timeout 300 "$QUILLBOX_WINE" wineboot -i > "$WINEPREFIX/wineboot.log" 2>&1; then
    echo "wine-env: wineboot failed in $WINEPREFIX:" >&2
    tail -n 20 "$WINEPREFIX/wineboot.log" >&2
    return 1
  fi
  timeout 120 "$(quillbox_wineserver)" -w || true
  # A persistent wineserver spares each test executable starting one (seconds each). Wine's
  # own background processes (services.exe, winedevice.exe) start with the first program and
  # live as long as the server: start them now, away from the output pipes CTest waits on.
  "$(quillbox_wineserver)" -p || return 1
  timeout 120 "$QUILLBOX_WINE" cmd.exe /c exit 0 < /dev/null > /dev/null 2>&1 || return 1
  echo "wine-env: prefix $WINEPREFIX ready in $((SECONDS - start))s" >&2
}

# The Windows name of an absolute Unix path (Wine maps drive Z: to /): /tmp/a/b -> Z:\tmp\a\b
quillbox_windows_path() {
  printf 'Z:%s\n' "${1//\//\\}"
}

# The wineserver that belongs to the chosen wine64.
quillbox_wineserver() {
  local dir
  dir=$(dirname "$(readlink -f "$QUILLBOX_WINE")")
  if [ -x "$dir/wineserver64" ]; then
    echo "$dir/wineserver64"
  elif [ -x "$dir/wineserver" ]; then
    echo "$dir/wineserver"
  else
    command -v wineserver
  fi
}

# Stops this prefix's wineserver (and any Windows process left in it) and removes the prefix.
quillbox_wine_cleanup() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  timeout 60 "$(quillbox_wineserver)" -k 2> /dev/null || true
  timeout 60 "$(quillbox_wineserver)" -w 2> /dev/null || true
  case $WINEPREFIX in
    "${TMPDIR:-/tmp}"/quillbox-wine.*) rm -rf "$WINEPREFIX" ;;
  esac
  unset WINEPREFIX
}
