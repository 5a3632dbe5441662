#!/usr/bin/env bash
# Installs the independent ADIF parser from the lock file into the build
# tree: setup.sh <source dir> <target dir>. Without node or npm it does
# nothing (the peer test then skips and says why).
set -eu
src=$1
dst=$2
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "node/npm not found: the ADIF peer check will be skipped"
  exit 0
fi
mkdir -p "$dst"
cp "$src/package.json" "$src/package-lock.json" "$src/peer.js" "$dst/"
cd "$dst"
if [ -f node_modules/.package-lock.json ] && cmp -s package-lock.json .installed-lock.json; then
  exit 0
fi
npm ci --no-audit --no-fund --prefer-offline
cp package-lock.json .installed-lock.json
