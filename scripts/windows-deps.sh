#!/usr/bin/env bash
# Cross-builds Quillbox's Windows dependencies from Debian source packages with MinGW-w64
# (x86_64-w64-mingw32, posix thread model), all static, into a cache folder outside the clone:
#   ${QUILLBOX_WINDOWS_DEPS:-~/.cache/quillbox-windows-deps}/<key>/
#     include/  lib/ (libmicrohttpd.a, libgtest*.a, libgmock*.a, libpng16.a, libz.a, libqrencode.a,
#               lib/pkgconfig/*.pc relocatable, lib/cmake/GTest/)
#     bin/7z.exe  bin/qrencode.exe  LICENSES/<component>/  versions.txt  build-times.txt
# The key is a hash of the source versions, the toolchain's versions and this recipe's revision,
# so a later run with the same inputs reuses the folder and a fresh machine builds it from scratch.
# Sources come only from the Debian archive this machine's apt sources already name: deb-src
# entries for those archives and suites go into a private apt configuration inside the cache
# (the machine's own apt configuration is left alone).
#
# usage: scripts/windows-deps.sh
# Progress goes to stderr; the prefix folder is printed on stdout.
set -euo pipefail

recipe_revision=2 # bump when a build step below changes what lands in the cache
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
cache_root=${QUILLBOX_WINDOWS_DEPS:-$HOME/.cache/quillbox-windows-deps}
jobs=${QUILLBOX_JOBS:-2}
step_timeout=${QUILLBOX_WINDOWS_DEPS_STEP_TIMEOUT:-2400} # seconds, per build step
lock_timeout=10800

log() { printf '[windows-deps] %s\n' "$*" >&2; }
die() {
  log "error: $*"
  exit 1
}

for tool in "$cc" "$cxx" "$host-ar" "$host-windres" "$host-objdump" "$host-strip" apt-get \
  apt-cache dpkg-source cmake make flock sha256sum tar; do
  command -v "$tool" > /dev/null || die "$tool not found (bash scripts/install-deps.sh scripts/debian-windows-packages.txt)"
done
[ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest missing (Debian package googletest)"

mkdir -p "$cache_root"
exec 9> "$cache_root/lock"
log "waiting for the cache lock $cache_root/lock (at most ${lock_timeout}s)"
flock -w "$lock_timeout" 9 || die "cache lock still held after ${lock_timeout}s"
# Holding the lock, nobody else is building: leftovers of an interrupted run can go.
rm -rf "$cache_root"/.build-*

# --- Private apt configuration with deb-src entries -------------------------------------------
apt_dir=$cache_root/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# APT_CONFIG replaces only the main configuration file: the machine's own sources are not read.
{
  echo "Dir::Etc::SourceList \"/dev/null\";"
  echo "Dir::Etc::SourceParts \"$apt_dir/sources.list.d\";"
  echo "Dir::State::Lists \"$apt_dir/lists\";"
  echo "Dir::Cache \"$apt_dir/cache\";"
  # The private folders are not readable by apt's download user _apt.
  if [ "$(id -u)" -eq 0 ]; then echo 'APT::Sandbox::User "root";'; fi
} > "$apt_dir/apt.conf"
export APT_CONFIG=$apt_dir/apt.conf

# Only the Debian archives (…/debian, …/debian-security) of the machine's sources, enabled ones.
debian_uri='/debian(-security)?/?([ \t]|$)'
deb822_to_deb_src() {
  awk -v uri_re="$debian_uri" '
    BEGIN { RS = ""; FS = "\n" }
    {
      types = ""; uris = ""; enabled = 1; body = ""
      for (i = 1; i <= NF; i++) {
        line = $i
        if (line ~ /^#/) continue
        lower = tolower(line)
        if (lower ~ /^types:/) { types = line; continue }
        if (lower ~ /^enabled:[ \t]*no/) enabled = 0
        if (lower ~ /^uris:/) uris = line
        body = body line "\n"
      }
      if (enabled && types ~ /[: \t]deb([ \t]|$)/ && uris ~ uri_re) printf "Types: deb-src\n%s\n", body
    }' "$@"
}
list_to_deb_src() {
  awk -v uri_re="$debian_uri" '/^[ \t]*deb[ \t]/ { sub(/^[ \t]*deb/, "deb-src"); if ($0 ~ uri_re) print }' "$@"
}
shopt -s nullglob
deb822_files=(/etc/apt/sources.list.d/*.sources)
list_files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
shopt -u nullglob
existing_lists=()
for f in "${list_files[@]}"; do [ -f "$f" ] && existing_lists+=("$f"); done
: > "$apt_dir/sources.list.d/deb-src.sources"
: > "$apt_dir/sources.list.d/deb-src.list"
if [ ${#deb822_files[@]} -gt 0 ]; then
  deb822_to_deb_src "${deb822_files[@]}" > "$apt_dir/sources.list.d/deb-src.sources"
fi
if [ ${#existing_lists[@]} -gt 0 ]; then
  list_to_deb_src "${existing_lists[@]}" > "$apt_dir/sources.list.d/deb-src.list"
fi
if [ ! -s "$apt_dir/sources.list.d/deb-src.sources" ] && [ ! -s "$apt_dir/sources.list.d/deb-src.list" ]; then
  die "no Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d"
fi
log "deb-src entries (private apt configuration in $apt_dir):"
grep -hE '^(URIs|Suites|deb-src)' "$apt_dir"/sources.list.d/deb-src.* | sed 's/^/[windows-deps]   /' >&2

log "apt-get update of the source indexes"
if ! timeout 600 apt-get -qq update >&2; then
  if compgen -G "$apt_dir/lists/*Sources*" > /dev/null; then
    log "warning: update failed; using the source indexes of an earlier run"
  else
    die "apt-get update of the deb-src entries failed"
  fi
fi

# Versions of a source package the indexes offer, newest first.
source_versions() {
  local versions=() candidate i j swap
  mapfile -t versions < <(apt-cache showsrc "$1" 2> /dev/null |
    awk -v p="$1" '/^Package:/ { pkg = $2 } /^Version:/ && pkg == p { print $2 }' | sort -u)
  for ((i = 0; i < ${#versions[@]}; i++)); do
    for ((j = i + 1; j < ${#versions[@]}; j++)); do
      if dpkg --compare-versions "${versions[j]}" gt "${versions[i]}"; then
        swap=${versions[i]}
        versions[i]=${versions[j]}
        versions[j]=$swap
      fi
    done
  done
  for candidate in "${versions[@]}"; do echo "$candidate"; done
}
# "SHA256 FILE" of the upstream tarball of PACKAGE VERSION, as the (signed) index lists it.
orig_tarball() {
  apt-cache showsrc "$1" 2> /dev/null | awk -v p="$1" -v v="$2" '
    /^Package:/ { pkg = $2 } /^Version:/ { ver = $2 }
    /^Checksums-Sha256:/ { in_sums = 1; next }
    /^[^ ]/ { in_sums = 0 }
    in_sums && pkg == p && ver == v && $3 ~ /\.orig\.tar\./ { print $1, $3; exit }'
}

# Whole source packages (with Debian's patches): the newest version.
declare -A version
for package in libmicrohttpd 7zip; do
  version[$package]=$(source_versions "$package" | sed -n 1p) # reads all: no SIGPIPE under pipefail
  [ -n "${version[$package]}" ] || die "no source package $package in the indexes"
done
# Upstream tarball only: identified by its checksum, fetched from any version that ships it.
declare -A orig_sum orig_file
for package in zlib libpng1.6 qrencode; do
  newest=$(source_versions "$package" | sed -n 1p) # reads all: no SIGPIPE under pipefail
  [ -n "$newest" ] || die "no source package $package in the indexes"
  read -r orig_sum[$package] orig_file[$package] < <(orig_tarball "$package" "$newest")
  [ -n "${orig_file[$package]:-}" ] || die "no upstream tarball listed for $package $newest"
done
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
toolchain_versions=$(dpkg-query -W -f='${Package}=${Version}\n' g++-mingw-w64-x86-64-posix \
  mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)

key_text=$(
  echo "recipe=$recipe_revision"
  echo "host=$host"
  echo "$toolchain_versions"
  echo "libmicrohttpd=${version[libmicrohttpd]}"
  echo "7zip=${version[7zip]}"
  for package in zlib libpng1.6 qrencode; do
    echo "$package=${orig_file[$package]} sha256:${orig_sum[$package]}"
  done
  echo "googletest=$gtest_version (/usr/src/googletest)"
)
key=$host-$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)
prefix=$cache_root/$key
log "inputs:"
printf '%s\n' "$key_text" | sed 's/^/[windows-deps]   /' >&2

if [ -f "$prefix/versions.txt" ]; then
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi

# --- Build into a temporary folder; moved into place only when everything succeeded -----------
work=$(mktemp -d "$cache_root/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
mkdir -p "$work/src" "$work/logs" "$stage/bin" "$stage/include" "$stage/lib" "$stage/LICENSES"
export PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig # never the build machine's own .pc files
timings=()

# step NAME FUNCTION [ARG...]: runs FUNCTION in its own shell, output to a log file, timed and
# bounded (timeout ends the whole process group of a step that hangs).
step() {
  local name=$1 start=$SECONDS
  shift
  log "$name ... (log: $work/logs/$name.log)"
  if ! timeout "$step_timeout" bash -c 'set -euo pipefail; "$@"' step "$@" \
    > "$work/logs/$name.log" 2>&1; then
    tail -n 40 "$work/logs/$name.log" >&2
    die "$name failed (or took over ${step_timeout}s)"
  fi
  timings+=("$name $((SECONDS - start))s")
  log "$name done in $((SECONDS - start))s"
}

fetch_package() { # PACKAGE VERSION: the whole source package, Debian patches applied
  cd "$work/src"
  apt-get -q source --download-only "$1=$2"
  dpkg-source -x "$(ls "$1"_*.dsc)" "$1"
}
fetch_orig() { # PACKAGE SHA256 FILE: the upstream tarball, checked against the index's checksum
  local package=$1 sum=$2 file=$3 candidate got
  cd "$work/src"
  for candidate in $(source_versions "$package"); do
    [ "$(orig_tarball "$package" "$candidate")" = "$sum $file" ] || continue
    # A Debian tarball that is gone from the archive fails the command but not the orig.
    apt-get -q source --download-only "$package=$candidate" ||
      echo "apt-get source $package=$candidate failed; checking the upstream tarball"
    if [ -f "$file" ]; then
      got=$(sha256sum "$file" | cut -d' ' -f1)
      if [ "$got" = "$sum" ]; then
        mkdir "$package"
        tar -xf "$file" -C "$package" --strip-components=1
        return 0
      fi
      echo "checksum mismatch for $file: $got"
      rm -f "$file"
    fi
  done
  echo "no intact $file in the archive"
  return 1
}

build_libmicrohttpd() {
  cd "$work/src/libmicrohttpd"
  ./configure --host=$host CC=$cc --prefix="$stage" --disable-https --disable-doc \
    --disable-examples --disable-curl --enable-static --disable-shared
  make -j"$jobs"
  make install
  # The .pc file leaves out the Winsock library a static link needs; libtool's record has it.
  local deps
  deps=$(sed -n "s/^dependency_libs='\(.*\)'/\1/p" "$stage/lib/libmicrohttpd.la")
  sed -i "s|^Libs.private:.*|Libs.private:$deps|" "$stage/lib/pkgconfig/libmicrohttpd.pc"
  mkdir -p "$stage/LICENSES/libmicrohttpd"
  cp COPYING "$stage/LICENSES/libmicrohttpd/"
}

build_7zip() {
  cd "$work/src/7zip/CPP/7zip/Bundles/Alone2"
  make -f makefile.gcc -j"$jobs" IS_MINGW=1 DISABLE_RAR=1 CC=$cc CXX=$cxx RC=$host-windres
  cp _o/7zz.exe "$stage/bin/7z.exe"
  $host-strip "$stage/bin/7z.exe"
  mkdir -p "$stage/LICENSES/7-Zip"
  cp ../../../../DOC/License.txt ../../../../DOC/copying.txt "$stage/LICENSES/7-Zip/"
}

build_zlib() { # zlib's own makefiles do not cross-build here: the library is its .c files
  cd "$work/src/zlib"
  local file
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
    inflate inftrees trees uncompr zutil; do
    $cc -O2 -c "$file.c" -o "$file.o"
  done
  $host-ar rcs "$stage/lib/libz.a" ./*.o
  cp zlib.h zconf.h "$stage/include/"
  mkdir -p "$stage/LICENSES/zlib"
  if [ -f LICENSE ]; then cp LICENSE "$stage/LICENSES/zlib/"; else cp README "$stage/LICENSES/zlib/"; fi
}

build_libpng() {
  cd "$work/src/libpng1.6"
  ./configure --host=$host CC=$cc --prefix="$stage" --enable-static --disable-shared \
    CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib"
  make -j"$jobs"
  make install
  mkdir -p "$stage/LICENSES/libpng"
  cp LICENSE "$stage/LICENSES/libpng/"
}

build_qrencode() {
  cd "$work/src/qrencode"
  ./configure --host=$host CC=$cc --prefix="$stage" --enable-static --disable-shared \
    --with-tools png_CFLAGS="-I$stage/include" png_LIBS="-L$stage/lib -lpng16 -lz"
  # -all-static: libtool would otherwise leave libwinpthread-1.dll a run-time dependency.
  make -j"$jobs" LDFLAGS=-all-static
  make install LDFLAGS=-all-static
  $host-strip "$stage/bin/qrencode.exe"
  mkdir -p "$stage/LICENSES/qrencode"
  cp COPYING "$stage/LICENSES/qrencode/"
}

build_googletest() {
  cmake -S /usr/src/googletest -B "$work/googletest-build" -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DCMAKE_RC_COMPILER=$host-windres \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$stage"
  cmake --build "$work/googletest-build" -j"$jobs"
  cmake --install "$work/googletest-build"
  mkdir -p "$stage/LICENSES/googletest"
  cp /usr/share/doc/googletest/copyright "$stage/LICENSES/googletest/"
}

toolchain_licences() { # winpthreads and the GCC runtime end up inside every executable
  mkdir -p "$stage/LICENSES/mingw-w64" "$stage/LICENSES/gcc-runtime"
  cp /usr/share/doc/mingw-w64-common/copyright "$stage/LICENSES/mingw-w64/"
  cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/LICENSES/gcc-runtime/"
}

finish_prefix() { # relocatable .pc files, no libtool archives with absolute paths
  local pc
  rm -f "$stage"/lib/*.la
  for pc in "$stage"/lib/pkgconfig/*.pc; do
    sed -i "s|$stage|\${pcfiledir}/../..|g" "$pc"
  done
  rm -rf "$stage/share/man" "$stage/share/doc"
  # libpng's own tools and scripts: bin/ holds just the two programs Quillbox ships.
  rm -f "$stage"/bin/png*.exe "$stage"/bin/libpng*-config
}

check_imports() { # the programs must need only Windows' own DLLs
  local exe dlls
  for exe in "$stage/bin/7z.exe" "$stage/bin/qrencode.exe"; do
    dlls=$($host-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }' | tr '\n' ' ')
    echo "$(basename "$exe") imports: $dlls"
    if echo "$dlls" | grep -qiE '(^| )lib|mingw|gcc|stdc'; then
      echo "$(basename "$exe") needs a non-system DLL"
      return 1
    fi
  done
}

export host cc cxx jobs work stage
export -f source_versions orig_tarball fetch_package fetch_orig build_libmicrohttpd build_7zip \
  build_zlib build_libpng build_qrencode build_googletest toolchain_licences finish_prefix check_imports

step fetch-libmicrohttpd fetch_package libmicrohttpd "${version[libmicrohttpd]}"
step fetch-7zip fetch_package 7zip "${version[7zip]}"
for package in zlib libpng1.6 qrencode; do
  step "fetch-$package" fetch_orig "$package" "${orig_sum[$package]}" "${orig_file[$package]}"
done
step build-libmicrohttpd build_libmicrohttpd
step build-zlib build_zlib
step build-libpng build_libpng
step build-qrencode build_qrencode
step build-googletest build_googletest
step build-7zip build_7zip
step licences toolchain_licences
step finish finish_prefix
step check-imports check_imports
sed 's/^/[windows-deps]   /' "$work/logs/check-imports.log" >&2

printf '%s\n' "$key_text" > "$stage/versions.txt"
printf '%s\n' "${timings[@]}" > "$stage/build-times.txt"
mv "$stage" "$prefix"
log "built: $prefix"
echo "$prefix"
