#!/usr/bin/env bash
# Checks the Debian package that `cpack -G DEB` built: its control data, its contents, that
# its Depends cover every shared library the programs load (so it installs and runs on a
# clean Debian 12), that apt can resolve them, and that both programs start from the
# unpacked files.  Then lintian, desktop-file-validate and appstreamcli, where installed.
#   usage: scripts/check-deb.sh [PACKAGE.deb]    (default: build/quillmark_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."

deb="${1:-$(ls build/quillmark_*.deb 2>/dev/null | head -n 1)}"
[ -f "$deb" ] || { echo "check-deb: no package; run 'cpack -G DEB' in build/ first" >&2; exit 1; }
deb="$(realpath "$deb")"
failures=0
fail() { echo "check-deb: $*" >&2; failures=$((failures + 1)); }

# ---- control data ----
field() { dpkg-deb -f "$deb" "$1"; }
version="$(sed -n 's/^project(Quillmark VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ "$(field Package)" = quillmark ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version '$(field Version)' is not the project's $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture '$(field Architecture)'"
[ "$(field Section)" = math ] || fail "Section '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends="$(field Depends)"
depends_names=" $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | tr '\n' ' ') "
# libqt6gui6 also holds the X11 display plug-in the window loads at run time.
for required in libc6 libstdc++6 libqt6gui6 libqt6widgets6; do
  [[ "$depends_names" == *" $required "* ]] || fail "Depends lacks $required: $depends"
done

# ---- contents ----
contents="$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')"
expect_file() {  # path, mode
  grep -qx -- "$2 ./$1" <<<"$contents" || fail "missing or wrong mode ($2): /$1"
}
expect_file usr/bin/quillmark -rwxr-xr-x
expect_file usr/bin/quillmark-cli -rwxr-xr-x
expect_file usr/share/applications/quillmark.desktop -rw-r--r--
expect_file usr/share/metainfo/org.example.quillmark.metainfo.xml -rw-r--r--
expect_file usr/share/doc/quillmark/manual.html -rw-r--r--
expect_file usr/share/doc/quillmark/copyright -rw-r--r--
expect_file usr/share/doc/quillmark/changelog.gz -rw-r--r--
expect_file usr/share/man/man1/quillmark.1.gz -rw-r--r--
expect_file usr/share/man/man1/quillmark-cli.1.gz -rw-r--r--
expect_file usr/share/icons/hicolor/scalable/apps/quillmark.svg -rw-r--r--
for size in 16 22 24 32 48 64 128 256; do
  expect_file "usr/share/icons/hicolor/${size}x${size}/apps/quillmark.png" -rw-r--r--
done
outside="$(awk '{print $2}' <<<"$contents" | grep -v -e '^\./$' -e '^\./usr/' || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -q '^\S* \./usr/local' <<<"$contents" || fail "files under /usr/local"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
root="$work/root"

for size in 16 22 24 32 48 64 128 256; do
  grep -q "PNG image data, $size x $size" <<<"$(file "$root/usr/share/icons/hicolor/${size}x${size}/apps/quillmark.png")" ||
    fail "icon ${size}x${size} has another size"
done
for page in quillmark quillmark-cli; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)"
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

# ---- every library the programs load comes from a declared package ----
for exe in quillmark quillmark-cli; do
  grep -q ', stripped' <<<"$(file "$root/usr/bin/$exe")" || fail "$exe is not stripped"
  for soname in $(objdump -p "$root/usr/bin/$exe" | awk '/NEEDED/ {print $2}'); do
    # awk reads to the end: leaving early would kill ldconfig with SIGPIPE, which pipefail
    # and set -e turn into a failed check.
    path="$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ && !found {print $NF; found = 1}')"
    [ -n "$path" ] || { fail "$exe needs $soname, which no installed package provides"; continue; }
    owner="$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)"
    package="${owner%%:*}"
    [ -n "$package" ] || { fail "$exe needs $path, which belongs to no package"; continue; }
    [[ "$depends_names" == *" $package "* ]] || fail "$exe needs $soname from $package, not in Depends"
  done
done

[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so ] &&
  [ "$(dpkg -S /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so | cut -d: -f1)" != libqt6gui6 ] &&
  fail "the X11 display plug-in has moved out of libqt6gui6: name its package in Depends"

# ---- apt can install it with its dependencies ----
if ! apt-get install --simulate --no-install-recommends "$deb" > "$work/apt.log" 2>&1; then
  fail "apt-get cannot install the package: $(tail -n 5 "$work/apt.log")"
fi

# ---- the unpacked programs run ----
out="$(printf '4 3\n6 3\n' | "$root/usr/bin/quillmark-cli" --a - 'Det(A)')" ||
  fail "quillmark-cli failed"
[ "$(tr -s ' \n' ' ' <<<"$out")" = "Det(A)= -6 " ] || fail "quillmark-cli printed: $out"
[ "$("$root/usr/bin/quillmark-cli" --version)" = "quillmark-cli (Quillmark) $version" ] ||
  fail "quillmark-cli --version"
# The window runs until it is closed: still running after 3 seconds is a start.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/quillmark" > "$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "quillmark ended with status $status: $(head -n 5 "$work/window.log")"

# ---- validators, where installed ----
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$root/usr/share/applications/quillmark.desktop" || fail "desktop file"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net --pedantic \
    "$root/usr/share/metainfo/org.example.quillmark.metainfo.xml" || fail "metainfo"
fi
if command -v lintian > /dev/null; then
  # Errors and warnings fail; lintian refuses nothing for running as root.
  tags="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)"
  [ -z "$tags" ] || fail "lintian: $tags"
else
  echo "check-deb: lintian not installed, skipped"
fi

if [ "$failures" -ne 0 ]; then
  echo "check-deb: $failures problem(s) in $deb" >&2
  exit 1
fi
echo "check-deb: $deb is sound"
