#!/usr/bin/env bash
# The release zip used the way Jw_cad uses it, under Wine: unzip it into a
# fresh folder on drive C: of the test prefix (one plain folder, one whose path
# holds a space and Japanese characters), write JWC_TEMP.TXT beside the batch
# files as Jw_cad does (code page 932, first line "hq"), and run each batch file
# through `cmd /c` from another current folder. Checks that the window opens
# with the right counts, that the batch file does not return before the window
# has closed, and that JWC_TEMP.TXT is unchanged afterwards (so Jw_cad draws
# nothing).
#   dist_e2e.sh ZIP JWDRIVE.EXE WORKDIR DEFAULT_WINEPREFIX
# Needs an X display (exit 77: skipped without one).
set -u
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
BUTTON1=101 LABEL1=221 LABEL2=222 LABEL3=223 LABEL4=224 LABEL9=229

VERSION=$(basename "$ZIP" .zip)
VERSION=${VERSION#jwcount-}
RANGE_BAT='要素数カウント（範囲選択）.bat'
WHOLE_BAT='要素数カウント（図面全体）.bat'

# What Jw_cad writes for a small drawing: two layer groups, named layers,
# lines, a circle, a text, a point and a triangle solid.
write_temp() {  # write_temp FILE
  python3 - "$1" <<'EOF'
import sys
lines = [
    "hq",
    "file=C:\\jww\\図面 1.jww",
    "hk 0",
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
# with LEAVE ("ok" clicks ＯＫ, "close" the close box).
run_batch() {
  local unix=$1 bat=$2 leave=$3
  local win="C:\\${ROOT_NAME}\\${unix#"$DRIVE_C/$ROOT_NAME/"}"
  win=${win//\//\\}
  echo "== $win\\$bat (leave with $leave)"
  local dir=$unix/jwcount-$VERSION
  write_temp "$dir/JWC_TEMP.TXT"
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
  while [ $((SECONDS - shown)) -lt 3 ]; do sleep 0.2; done
  kill -0 "$BAT_PID" 2>/dev/null && echo "ok: batch file waits while the window is open" ||
    fail "batch file returned while the window was open"
  case $leave in
    ok) drive click $BUTTON1 >/dev/null || fail "click OK" ;;
    close) drive close >/dev/null || fail "close" ;;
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
  cmp -s "$WORK/written.txt" "$dir/JWC_TEMP.TXT" && echo "ok: JWC_TEMP.TXT unchanged" ||
    fail "JWC_TEMP.TXT changed"
  expect "first line" "hq" "$(head -n 1 "$dir/JWC_TEMP.TXT" | tr -d '\r')"
  case $leave in
    ok) [ -f "$dir/jwcount.dat" ] && echo "ok: settings beside the exe" ||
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
done

rm -rf "${DRIVE_C:?}/$ROOT_NAME"
echo "screenshot: $WORK/window.png"
exit $FAILED
