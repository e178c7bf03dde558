#!/usr/bin/env bash
# Makes a share tree of about ENTRIES entries: groups of 10 folders, each folder holding 100
# files of three sizes (sparse, so the tree costs no disk), about a quarter with names that need
# escaping or percent-encoding (non-ASCII, spaces, & ' %).
#   bench/make_tree.sh DIR ENTRIES
set -euo pipefail
dir=${1:?usage: make_tree.sh DIR ENTRIES}
entries=${2:?usage: make_tree.sh DIR ENTRIES}
folders=$(((entries + 100) / 101))
mkdir -p "$dir"
cd "$dir"
for ((f = 0; f < folders; f++)); do
  if ((f % 4 == 1)); then folder="group_$((f / 10))/写真フォルダ $f"; else folder="group_$((f / 10))/folder_$f"; fi
  mkdir -p "$folder"
  small=() medium=() large=()
  for ((i = 0; i < 100; i++)); do
    case $((i % 8)) in
      0) name="写真_$i.jpg" ;;
      1) name="résumé $i.pdf" ;;
      2) name="it's & 100% $i.txt" ;;
      *) name="file_$i.dat" ;;
    esac
    case $((i % 3)) in
      0) small+=("$folder/$name") ;;
      1) medium+=("$folder/$name") ;;
      *) large+=("$folder/$name") ;;
    esac
  done
  truncate -s 517 "${small[@]}"
  truncate -s 40000 "${medium[@]}"
  truncate -s 3500000 "${large[@]}"
done
