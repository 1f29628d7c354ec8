#!/usr/bin/env sh
# Runs the demo in the current folder with the programs of the given build
# folder (default: build beside this folder): writes the KVX demo scene to
# out/kvx_demo.kvx, then runs hevra on demo.hev, kvx.hev, skin.hev,
# modelling.hev, facetkit.hev, edits.hev, viewport.hev, splineCaster.hev,
# bake.hev and strokes.hev in one session.
# Every file it makes goes to out/; the log ends with the list of the
# pictures written.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
mkdir -p out
started=$(mktemp)
trap 'rm -f "$started"' EXIT
"$build/bin/kvx_demo_scene" out/kvx_demo.kvx
QT_QPA_PLATFORM=offscreen "$build/bin/hevra" "$here/demo.hev" "$here/kvx.hev" "$here/skin.hev" "$here/modelling.hev" "$here/facetkit.hev" "$here/edits.hev" "$here/viewport.hev" \
    "$here/splineCaster.hev" "$here/bake.hev" "$here/strokes.hev"

# The pictures of this run, one a line; README.md ("The demo") says what
# each shows.
echo
echo "== Pictures written (what each shows: README.md, \"The demo\") =="
find out -name '*.png' -newer "$started" | sort
