#!/usr/bin/env bash
# Fetches Fira Code 400 (latin) from the npm package @fontsource/fira-code into
# resources/fonts/: the monospace face of the generated-source viewer.
set -euo pipefail
version="${1:-5.3.0}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --no-audit --no-fund --loglevel=error "@fontsource/fira-code@$version")
pkg="$work/node_modules/@fontsource/fira-code"
cp "$pkg/LICENSE" "$root/resources/fonts/FiraCode.LICENSE"
cp "$pkg/files/fira-code-latin-400-normal.woff2" "$root/resources/fonts/fira-code-400.woff2"
