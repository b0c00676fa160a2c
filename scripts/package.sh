#!/usr/bin/env bash
# Builds the Debian package of kvedit from this tree: the Release build in
# BUILD_DIR (default build-release), packed by cpack into
# BUILD_DIR/kvedit_VERSION_ARCH.deb, then checked by lintian when it is
# installed (its errors and warnings fail the run). The last line printed
# is the package's path.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
scripts/deps.sh --run-only >/dev/null

# The changelog's date: the last commit's, so that a package built twice
# from one commit is the same.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && t=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$t
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVEDIT_TESTS=OFF \
  -DKVEDIT_BENCH=OFF >/dev/null
cmake --build "$build"
out=$(cd "$build" && cpack -G DEB)
echo "$out"
deb=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$out")
[ -f "$deb" ] || { echo "cpack made no package" >&2; exit 1; }

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb"
else
  echo "lintian is not installed: the package is not checked"
fi
echo "$deb"
