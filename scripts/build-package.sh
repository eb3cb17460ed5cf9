#!/usr/bin/env bash
# Builds the Debian package of Korvalen: installs the build dependencies that
# debian/control declares (asking for sudo when not run as root), builds from
# a clean copy of the checkout (the committed files with their uncommitted
# changes, nothing untracked) in build-deb/, and checks the result with
# lintian. Leaves build-deb/korvalen_<version>_<arch>.deb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build-deb
src=$out/korvalen
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

rm -rf "$out"
mkdir -p "$src"
snapshot=$(git -C "$top" stash create)
git -C "$top" archive --format=tar "${snapshot:-HEAD}" | tar -x -C "$src"

export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet.
compgen -G "/var/lib/apt/lists/*_Packages" >/dev/null || "${sudo[@]}" apt-get update
if ! dpkg-query -W -f='${Status}' lintian 2>/dev/null | grep -q "install ok installed"; then
  "${sudo[@]}" apt-get install -y --no-install-recommends lintian
fi
"${sudo[@]}" apt-get build-dep -y --no-install-recommends "$src"

# One fixed build folder and the user's compiler cache: a second package build
# compiles only what changed.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache} CCACHE_BASEDIR=$src
(cd "$src" && dpkg-buildpackage -us -uc -b --jobs-try=auto)
lintian --fail-on error "$out"/korvalen_*.changes
ls "$out"/korvalen_*.deb
