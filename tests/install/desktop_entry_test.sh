#!/usr/bin/env bash
# scripts/install.sh into a temporary home folder whose path needs quoting: the portable folder,
# the first-run folders, and a desktop entry that desktop-file-validate accepts and whose Exec and
# Icon name the installed files. usage: desktop_entry_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

home="$work/home of \$USER's \"100%\" back\\slash ユーザー"
mkdir -p "$home"
# Nothing of the real user's is read or written.
HOME=$home XDG_DATA_HOME='' "$source_dir/scripts/install.sh" "$build_dir" > "$work/install.log" ||
  fail "install failed: $(cat "$work/install.log")"
prefix="$home/Quillbox"
entry="$home/.local/share/applications/quillbox.desktop"

[ -x "$prefix/quillbox" ] || fail "no executable $prefix/quillbox"
[ -d "$prefix/Send" ] && [ -d "$prefix/Receive" ] || fail "no Send and Receive folders"
expected_config=$(printf '[FOLDER]\r\nSEND=%s\r\nREC=%s\r\n_' "$prefix/Send" "$prefix/Receive")
[ "$(cat "$prefix/config.ini"; echo _)" = "$expected_config" ] || fail "unexpected config.ini"
[ -f "$entry" ] || fail "no desktop entry $entry"

command -v desktop-file-validate > /dev/null || fail "desktop-file-validate missing (desktop-file-utils)"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate says: $report"

# The value of key in the entry, with the string escapes undone.
value() {
  local line
  line=$(grep -m1 "^$1=" "$entry") || fail "no $1 in the entry"
  line=${line#*=}
  printf '%s' "${line//\\\\/\\}"
}
for key in Name 'Name\[ja\]' Comment 'Comment\[ja\]'; do
  [ -n "$(value "$key")" ] || fail "empty $key"
done
[ "$(value Name)" = Quillbox ] || fail "Name is $(value Name)"
value 'Name\[ja\]' | grep -q 'フォルダ共有' || fail "Name[ja] is not Japanese"

# Exec is one quoted argument: undo the quoting rules of the Exec key.
exec_value=$(value Exec)
exec_value=${exec_value//%%/%}
[ "${exec_value:0:1}" = '"' ] && [ "${exec_value: -1}" = '"' ] || fail "Exec not quoted: $exec_value"
exec_value=${exec_value:1:-1}
exec_path=$(printf '%s' "$exec_value" | sed -e 's/\\\([\\"`$]\)/\1/g')
[ "$exec_path" = "$prefix/quillbox" ] || fail "Exec names $exec_path"
[ "$(value TryExec)" = "$prefix/quillbox" ] || fail "TryExec names $(value TryExec)"
icon=$(value Icon)
[ "$icon" = "$prefix/quillbox.png" ] || fail "Icon names $icon"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "Icon is no PNG"

# A second install keeps the user's settings and writes the same entry.
printf '[FOLDER]\r\nSEND=/elsewhere\r\nREC=/other\r\n' > "$prefix/config.ini"
cp "$entry" "$work/first.desktop"
HOME=$home XDG_DATA_HOME='' "$source_dir/scripts/install.sh" "$build_dir" > "$work/install.log" ||
  fail "second install failed: $(cat "$work/install.log")"
grep -q '^SEND=/elsewhere' "$prefix/config.ini" || fail "the second install replaced config.ini"
cmp -s "$entry" "$work/first.desktop" || fail "the second install wrote another entry"
echo "PASS"
