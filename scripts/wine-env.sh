# shellcheck shell=bash
# Sourced (not run): gives the Windows tests a Wine prefix of their own in a new temporary
# folder, initialised without any dialog, and exports what Wine and CTest need to use it.
#
#   source scripts/wine-env.sh
#   quillbox_wine_gui_session || exit 1   # X display, prefix, fonts; cleaned up at exit
#   ctest ...   # the toolchain's emulator (wine64) picks up WINEPREFIX and DISPLAY
#
# or, without windows: trap quillbox_wine_cleanup EXIT; quillbox_wine_init || exit 1
#
# Exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, QUILLBOX_WINE (the wine64 to run) and, with a
# display, DISPLAY. The display comes before the prefix: Wine's desktop process starts with the
# prefix and keeps the display it found then.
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

# Starts an Xvfb (1280 x 800, 24-bit, no TCP) on the first free display from :90 on and exports
# DISPLAY; with --window-manager also openbox, without which Wine draws no title bars.
quillbox_wine_display_start() {
  local with_manager=false number socket
  [ "${1:-}" = --window-manager ] && with_manager=true
  command -v Xvfb > /dev/null 2>&1 || {
    echo "wine-env: Xvfb not found (Debian package xvfb)" >&2
    return 1
  }
  for number in $(seq 90 129); do
    socket=/tmp/.X11-unix/X$number
    [ -e "/tmp/.X$number-lock" ] || [ -e "$socket" ] && continue
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
    QUILLBOX_XVFB_PID=$!
    # Up when its socket appears; gone when another server took the number first.
    for _ in $(seq 100); do
      [ -S "$socket" ] && break
      kill -0 "$QUILLBOX_XVFB_PID" 2> /dev/null || break
      sleep 0.1
    done
    if [ -S "$socket" ] && kill -0 "$QUILLBOX_XVFB_PID" 2> /dev/null; then
      export DISPLAY=:$number
      break
    fi
    kill "$QUILLBOX_XVFB_PID" 2> /dev/null
    wait "$QUILLBOX_XVFB_PID" 2> /dev/null
    unset QUILLBOX_XVFB_PID
  done
  if [ -z "${QUILLBOX_XVFB_PID:-}" ]; then
    echo "wine-env: no free X display between :90 and :129" >&2
    return 1
  fi
  $with_manager || return 0
  command -v openbox > /dev/null 2>&1 || {
    echo "wine-env: openbox not found (Debian package openbox)" >&2
    return 1
  }
  local log attempt
  log=$(mktemp "${TMPDIR:-/tmp}/quillbox-openbox.XXXXXX") || return 1
  for attempt in 1 2; do
    openbox --sm-disable > "$log" 2>&1 &
    QUILLBOX_WM_PID=$!
    # A window manager announces itself on the root window.
    for _ in $(seq 300); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; then
        rm -f "$log"
        return 0
      fi
      kill -0 "$QUILLBOX_WM_PID" 2> /dev/null || break
      sleep 0.1
    done
    kill "$QUILLBOX_WM_PID" 2> /dev/null
    wait "$QUILLBOX_WM_PID" 2> /dev/null
    unset QUILLBOX_WM_PID
    echo "wine-env: openbox did not start on $DISPLAY (attempt $attempt):" >&2
    cat "$log" >&2
  done
  rm -f "$log"
  return 1
}

# Stops the window manager and the X server that quillbox_wine_display_start started.
quillbox_wine_display_stop() {
  local pid
  for pid in "${QUILLBOX_WM_PID:-}" "${QUILLBOX_XVFB_PID:-}"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  unset QUILLBOX_WM_PID QUILLBOX_XVFB_PID
  return 0
}

# The window's Japanese texts under Wine. Its fonts A and B ask for the face "ＭＳ 明朝": a font
# replacement draws it with IPA Mincho (Debian package fonts-ipafont-mincho). Everything in the
# interface font (Wine's Tahoma, no Japanese glyphs) gets IPA Gothic (fonts-ipafont-gothic) as
# its fallback through a system link, as a Windows with Japanese support has one; without it
# those labels are boxes. regedit reads the Japanese name intact only from a UTF-16LE "Windows
# Registry Editor Version 5.00" file (an ANSI REGEDIT4 file garbles it); both keys are exported
# again and compared line by line.
quillbox_wine_japanese_fonts() {
  local replacements='HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements'
  local links='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  local mincho='"ＭＳ 明朝"="IPAMincho"' gothic face
  # A one-string REG_MULTI_SZ in .reg notation: UTF-16LE bytes, two NULs at the end.
  gothic=hex\(7\):$(printf 'ipag.ttf,IPAGothic\0\0' | iconv -f UTF-8 -t UTF-16LE |
    od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /,/g')
  local lines=("[$replacements]" "$mincho" "" "[$links]")
  for face in Tahoma "Microsoft Sans Serif"; do lines+=("\"$face\"=$gothic"); done
  local file=$WINEPREFIX/japanese-fonts.reg
  {
    printf '\xff\xfe'
    printf 'Windows Registry Editor Version 5.00\r\n\r\n' | iconv -f UTF-8 -t UTF-16LE
    printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t UTF-16LE
  } > "$file" || return 1
  timeout 120 "$QUILLBOX_WINE" regedit /S "$(quillbox_windows_path "$file")" \
    < /dev/null > /dev/null 2>&1
  # reg query prints names in the console's ANSI code page (the Japanese as "?"): the
  # replacement is exported (UTF-16) and compared; the links' names are ASCII.
  local exported=$WINEPREFIX/japanese-fonts-check.reg
  timeout 120 "$QUILLBOX_WINE" reg export "$replacements" "$(quillbox_windows_path "$exported")" \
    /y < /dev/null > /dev/null 2>&1
  if ! iconv -f UTF-16 -t UTF-8 "$exported" 2> /dev/null | tr -d '\r' | grep -qxF "$mincho"; then
    echo "wine-env: $mincho did not reach $replacements" >&2
    return 1
  fi
  for face in Tahoma "Microsoft Sans Serif"; do
    if ! timeout 120 "$QUILLBOX_WINE" reg query "$links" /v "$face" < /dev/null 2> /dev/null |
      grep -qF 'ipag.ttf,IPAGothic'; then
      echo "wine-env: the IPAGothic link of $face did not reach $links" >&2
      return 1
    fi
  done
}

# For a script that shows Windows windows: an X display with a window manager, a fresh prefix
# with the Japanese fonts mapped, and all of it stopped again when the script exits. A signal
# ends the script through exit, so the cleanup runs then too (X server, wineserver).
quillbox_wine_gui_session() {
  trap quillbox_wine_cleanup EXIT
  trap 'exit 130' INT TERM HUP PIPE
  quillbox_wine_display_start --window-manager && quillbox_wine_init &&
    quillbox_wine_japanese_fonts
}

# Stops this prefix's wineserver (and any Windows process left in it), removes the prefix, and
# stops the display if one was started.
quillbox_wine_cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    timeout 60 "$(quillbox_wineserver)" -k 2> /dev/null || true
    timeout 60 "$(quillbox_wineserver)" -w 2> /dev/null || true
    case $WINEPREFIX in
      "${TMPDIR:-/tmp}"/quillbox-wine.*) rm -rf "$WINEPREFIX" ;;
    esac
    unset WINEPREFIX
  fi
  quillbox_wine_display_stop
}
