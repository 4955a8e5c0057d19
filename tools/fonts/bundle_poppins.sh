#!/usr/bin/env bash
# Fetches Poppins 400, 500 and 600 (latin) from the npm package @fontsource/poppins
# into resources/fonts/. The package's subset files lost the typographic family
# name, so Qt would see "Poppins Medium" and "Poppins SemiBold" as families of
# their own and fake the weights of "Poppins"; the family "Poppins" with its
# style names is written back (name IDs 16 and 17) as the original fonts have it.
set -euo pipefail
version="${1:-5.3.0}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --no-audit --no-fund --loglevel=error "@fontsource/poppins@$version")
pkg="$work/node_modules/@fontsource/poppins"
cp "$pkg/LICENSE" "$root/resources/fonts/Poppins.LICENSE"
/usr/bin/python3 - "$pkg/files" "$root/resources/fonts" <<'PY'
import sys
from fontTools.ttLib import TTFont
src, dst = sys.argv[1], sys.argv[2]
for weight, style in ((400, "Regular"), (500, "Medium"), (600, "SemiBold")):
    font = TTFont(f"{src}/poppins-latin-{weight}-normal.woff2")
    names = font["name"]
    for record in list(names.names):
        if record.nameID == 1:
            names.setName("Poppins", 16, record.platformID, record.platEncID, record.langID)
            names.setName(style, 17, record.platformID, record.platEncID, record.langID)
    font.flavor = "woff2"
    font.save(f"{dst}/poppins-{weight}.woff2")
PY
