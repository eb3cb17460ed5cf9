#!/usr/bin/env bash
# The installed tree: `cmake --install` of the build into the prefix given,
# then every file checked as a desktop, a software centre and man would check
# it, and the command line answered with no display. (The installed program's
# start is an end-to-end test under Xvfb.)
#   install_test.sh BUILD_DIR PREFIX BINDIR APP_ID VERSION SOURCE_DIR
set -uo pipefail
build=$1 prefix=$2 bindir=$3 id=$4 version=$5 source=$6
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Runs a check, naming it when it fails.
check() {
  local what=$1; shift
  "$@" || fail "$what"
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
program=$prefix/$bindir/korvalen

check "desktop entry" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "metainfo" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo release $version"
# The page names the battle record in Japanese: checked on the UTF-8 terminal
# device man uses for it.
man_warnings=$(groff -man -ww -z -Tutf8 "$prefix/share/man/man6/korvalen.6" 2>&1)
[[ -z "$man_warnings" ]] || fail "manual page: $man_warnings"
grep -q "\"Korvalen $version\"" "$prefix/share/man/man6/korvalen.6" || fail "manual page version $version"
changelog_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[[ "${changelog_version%-*}" == "$version" ]] || fail "debian/changelog has $changelog_version, the project $version"

for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  # The PNG header's width and height, big-endian, at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" 2>/dev/null |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ "${w:-}x${h:-}" == "${size}x${size}" ]] || fail "icon $size: ${w:-none}x${h:-none}"
done
check "every data file installed" diff -r -x .generated "$build/dat" "$prefix/share/korvalen/dat"

# The command line needs no display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "--help status $?"
[[ "$out" == usage:* ]] || fail "--help says: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "--version status $?"
[[ "$out" == "korvalen $version" ]] || fail "--version says: $out"
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --bogus 2>&1 >/dev/null)
status=$?
[[ $status -eq 2 ]] || fail "an unknown option gives status $status"
[[ "$(head -n1 <<<"$err")" == 'korvalen: unknown option "--bogus"' ]] || fail "an unknown option says: $err"

if ((failures > 0)); then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "the installed tree is whole and valid"
