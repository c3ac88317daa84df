#!/usr/bin/env bash
# The drawn table as a picture: jwcount-cli --draw writes pages 1, 3 and 7 of
# the sample drawing, tools/render_reply.py draws each reply into a PNG, and
# each picture must hold ink inside its frame: a reply whose texts or lines
# were lost or put far away gives a blank or nearly blank image.
#   draw_render.sh JWCOUNT-CLI SAMPLE WORKDIR
# Exit 77 (skipped) without ImageMagick's convert or Python 3.
set -u
CLI=$1 SAMPLE=$2 WORK=$3
command -v convert >/dev/null && command -v python3 >/dev/null || { echo "skipped"; exit 77; }
# The table is drawn at the scale of layer group 0, the sample's current one.
SCALE=$(awk '$1 == "hs" { print $2; exit }' "$SAMPLE")
TOOL="$(cd "$(dirname "$0")/../tools" && pwd)/render_reply.py"
rm -rf "$WORK" && mkdir -p "$WORK"
FAILED=0
for page in 1 3 7; do
  reply=$WORK/page$page.txt png=$WORK/page$page.png
  "$CLI" --draw $page -1000 500 "$SAMPLE" "$reply" || { echo "FAIL: --draw $page"; FAILED=1; continue; }
  python3 "$TOOL" "$reply" "$png" --scale "$SCALE" || { echo "FAIL: render page $page"; FAILED=1; continue; }
  # The share of dark pixels: a table of ruled lines and texts lies well
  # between blank (0) and solid (1).
  ink=$(convert "$png" -colorspace gray -threshold 50% -negate -format '%[fx:mean]' info:)
  if python3 -c "import sys; sys.exit(0 if 0.01 < float(sys.argv[1]) < 0.5 else 1)" "$ink"; then
    echo "ok: page $page, ink $ink ($png)"
  else
    echo "FAIL: page $page, ink $ink ($png)"; FAILED=1
  fi
done
exit $FAILED
