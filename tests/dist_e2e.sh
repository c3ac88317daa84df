#!/usr/bin/env bash
# The release zip used the way Jw_cad uses it, under Wine: unzip it into a
# fresh folder on drive C: of the test prefix (one plain folder, one whose path
# holds a space and Japanese characters), write JWC_TEMP.TXT beside the batch
# files as Jw_cad does (code page 932, first line "hq"), and run each batch file
# through `cmd /c` from another current folder. Checks that the window opens
# with the right counts, that the batch file does not return before the window
# has closed, and that JWC_TEMP.TXT is unchanged afterwards (so Jw_cad draws
# nothing). The third batch file asks for the table's corner as well (Jw_cad
# then writes "hp1"); its window shows 図面に作図, which is pressed: the reply
# in JWC_TEMP.TXT must hold the page drawn there.
#   dist_e2e.sh ZIP JWDRIVE.EXE WORKDIR DEFAULT_WINEPREFIX
# Needs an X display (exit 77: skipped without one).
set -u -o pipefail  # a jwdrive that fails fails the `drive` pipeline too
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }

abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
ZIP=$(abs "$1") DRIVER=$(abs "$2") WORK=$3
export JW_WINEPREFIX=${JW_WINEPREFIX:-$4}
WINE="$(cd "$(dirname "$0")/../cmake" && pwd)/wine-run.sh"
rm -rf "$WORK"
mkdir -p "$WORK/elsewhere"
cp "$DRIVER" "$WORK/jwdrive.exe"
cd "$WORK" || exit 1

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
drive() { (cd "$WORK" && "$WINE" jwdrive.exe "$@") | tr -d '\r'; }
# A run cut short leaves no window behind for the next run or test.
BAT_PID=""
stop_batch() {
  if [ -n "$BAT_PID" ]; then
    drive close >/dev/null 2>&1
    kill "$BAT_PID" 2>/dev/null
    BAT_PID=""
  fi
}
trap stop_batch EXIT
expect() {  # expect WHAT WANT GOT
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: want [$2] got [$3]"; fi
}

# No window manager on the test display: Wine places the windows itself. This
# first Wine call also makes the prefix if it is new, so that drive_c exists.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
DRIVE_C=$JW_WINEPREFIX/drive_c
ROOT_NAME=jwcount-dist-test
rm -rf "${DRIVE_C:?}/$ROOT_NAME"

# Control IDs (app/win32/ControlIds.hpp).
BUTTON1=101 BUTTON_DRAW=104 LABEL1=221 LABEL2=222 LABEL3=223 LABEL4=224 LABEL9=229

VERSION=$(basename "$ZIP" .zip)
VERSION=${VERSION#jwcount-}
RANGE_BAT='要素数カウント（範囲選択）.bat'
WHOLE_BAT='要素数カウント（図面全体）.bat'
DRAW_BAT='要素数カウント（図面に作図）.bat'

# What Jw_cad writes for a small drawing: two layer groups, named layers,
# lines, a circle, a text, a point and a triangle solid.
write_temp() {  # write_temp FILE [POINT_LINE]
  python3 - "$1" "${2:-}" <<'EOF'
import sys
lines = [
    "hq",
    "file=C:\\jww\\図面 1.jww",
    "hk 0",
    "hs 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50",
] + ([sys.argv[2]] if sys.argv[2] else []) + [
    "lg0 1",
    "lgn平面図",
    "ly1 1",
    "lyn壁 芯",
    "lc2",
    "lt1",
    "lw0",
    " 0 0 100 0",
    " 100 0 100 50",
    "ci 50 25 10",
    "lg1 1",
    "ly0 1",
    "lc5",
    "ch 0 0 1 0 \"テスト 文字",
    "pt 10 10",
    "sl 0 0 10 0 10 10",
]
open(sys.argv[1], "wb").write("".join(l + "\r\n" for l in lines).encode("cp932"))
EOF
}

# run_batch DIR BAT LEAVE: runs DIR\BAT as Jw_cad would and leaves the window
# with LEAVE ("ok" clicks ＯＫ, "close" the close box, "draw" 図面に作図).
run_batch() {
  local unix=$1 bat=$2 leave=$3 point=""
  [ "$leave" = draw ] && point="hp1 -1000 500"
  local win="C:\\${ROOT_NAME}\\${unix#"$DRIVE_C/$ROOT_NAME/"}"
  win=${win//\//\\}
  echo "== $win\\$bat (leave with $leave)"
  local dir=$unix/jwcount-$VERSION
  write_temp "$dir/JWC_TEMP.TXT" "$point"
  cp "$dir/JWC_TEMP.TXT" "$WORK/written.txt"
  rm -f "$dir/jwcount.dat"

  (cd "$WORK/elsewhere" && exec "$WINE" cmd /c "$win\\jwcount-$VERSION\\$bat") \
    >"$WORK/batch.log" 2>&1 &
  BAT_PID=$!
  if ! drive wait-window 60000 >/dev/null; then
    fail "window did not appear"
    cat "$WORK/batch.log"
    stop_batch
    return
  fi
  local shown=$SECONDS
  expect "status" "要素数をカウントしました" "$(drive wait-status 20000)"
  expect "Label1" "線データ数：2" "$(drive text $LABEL1)"
  # The counts do not depend on the way the program was started: look at
  # them all once, and at the screen once.
  if [ ! -f "$WORK/window.png" ]; then
    expect "Label2" "円・円弧・楕円・楕円弧データ数：1" "$(drive text $LABEL2)"
    expect "Label3" "文字データ数：1" "$(drive text $LABEL3)"
    expect "Label4" "点データ数：1" "$(drive text $LABEL4)"
    expect "Label9" "三角形ソリッド図形データ数：1" "$(drive text $LABEL9)"
    expect "SG1 0-1 lines" "2" "$(drive cell 1 1 2)"
    expect "SG2 [1] texts" "1" "$(drive cell 2 3 2)"
    expect "SG2 total solids" "1" "$(drive cell 2 9 17)"
    local l t w h
    read -r l t w h <<<"$(drive rect)"
    import -window root -crop "${w}x${h}+${l}+${t}" "$WORK/window.png" || fail "screenshot"
  fi
  # The count has run, so the window has stood for more than half a second;
  # give a batch file that does not wait two seconds to end before looking.
  expect "図面に作図 visible" "$([ "$leave" = draw ] && echo 1 || echo 0)" \
    "$(drive visible $BUTTON_DRAW)"
  if [ "$leave" = draw ] && [ ! -f "$WORK/window-draw.png" ]; then
    local l t w h
    read -r l t w h <<<"$(drive rect)"
    import -window root -crop "${w}x${h}+${l}+${t}" "$WORK/window-draw.png" || fail "screenshot"
  fi
  while [ $((SECONDS - shown)) -lt 3 ]; do sleep 0.2; done
  kill -0 "$BAT_PID" 2>/dev/null && echo "ok: batch file waits while the window is open" ||
    fail "batch file returned while the window was open"
  case $leave in
    ok) drive click $BUTTON1 >/dev/null || fail "click OK" ;;
    close) drive close >/dev/null || fail "close" ;;
    draw) drive click $BUTTON_DRAW >/dev/null || fail "click 図面に作図" ;;
  esac
  drive wait-gone 10000 >/dev/null || fail "window did not close"
  local i
  for i in $(seq 100); do kill -0 "$BAT_PID" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$BAT_PID" 2>/dev/null; then
    fail "batch file still running after the window closed"
    stop_batch
  else
    wait "$BAT_PID"
    expect "batch file exit code" 0 $?
    BAT_PID=""
  fi
  if [ "$leave" = draw ]; then
    # Page 1 at the point, text height 2.5 x 50: the frame's first line
    # starts there, the first text is 線 and its count 2 follows.
    cp "$dir/JWC_TEMP.TXT" "$WORK/reply.txt"
    local reply
    reply=$(iconv -f cp932 -t utf-8 "$dir/JWC_TEMP.TXT" | tr -d '\r')
    expect "reply: colour, line type, frame" "lc1|lt1|-1000 500 " \
      "$(echo "$reply" | head -n 3 | tr '\n' '|' | cut -c1-18)"
    expect "reply: text kind" "cn0 2.5 2.5 0 1" "$(echo "$reply" | grep '^cn0')"
    expect "reply: first texts" '"線|"2' \
      "$(echo "$reply" | grep '^ch ' | head -n 2 | sed 's/^[^"]*//' | tr '\n' '|' | sed 's/|$//')"
    expect "reply: no layer lines" 0 "$(echo "$reply" | grep -c '^l[gy]')"
  else
    cmp -s "$WORK/written.txt" "$dir/JWC_TEMP.TXT" && echo "ok: JWC_TEMP.TXT unchanged" ||
      fail "JWC_TEMP.TXT changed"
    expect "first line" "hq" "$(head -n 1 "$dir/JWC_TEMP.TXT" | tr -d '\r')"
  fi
  case $leave in
    ok | draw) [ -f "$dir/jwcount.dat" ] && echo "ok: settings beside the exe" ||
      fail "no jwcount.dat beside the exe after OK" ;;
    close) [ ! -e "$dir/jwcount.dat" ] && echo "ok: no settings after the close box" ||
      fail "jwcount.dat written after the close box" ;;
  esac
}

for sub in "要素 数 テスト" plain; do
  dir=$DRIVE_C/$ROOT_NAME/$sub
  mkdir -p "$dir"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$ZIP" "$dir" ||
    { fail "unzip into $dir"; continue; }
  run_batch "$dir" "$RANGE_BAT" ok
  run_batch "$dir" "$WHOLE_BAT" close
  run_batch "$dir" "$DRAW_BAT" draw
done

rm -rf "${DRIVE_C:?}/$ROOT_NAME"
echo "screenshots: $WORK/window.png $WORK/window-draw.png"
exit $FAILED
