#!/usr/bin/env bash
# Installs what building and testing kvedit needs on Debian, only what is
# missing: apt-get (through sudo when not root), one 'apt-get update' first.
# What it installs is said on stderr; apt-get's own output goes to stdout,
# which run-tests.sh keeps in its log and run-examples.sh drops.
#   scripts/deps.sh [--run-only]
set -euo pipefail

# lintian checks the Debian package in the package test; it is skipped
# where lintian is missing.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libncurses-dev
  libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales acl
  libuchardet-dev pkg-config lintian)
[ "${1:-}" = "--run-only" ] &&
  packages=(cmake ninja-build g++ libncurses-dev libuchardet-dev pkg-config)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
