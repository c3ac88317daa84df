#!/usr/bin/env bash
# End-to-end runs of jwcount.exe against the stand-in Excel under Wine, driven
# from outside as a user would (jwdrive.exe for the window, excel-drive.exe for
# the message boxes and the file dialog):
#   way 1, then page 1 and page 4 sent at C7 and compared with jwcount-cli;
#   the close box leaves the workbook open;
#   way 2 with the dialog answered, the chosen path saved through OK;
#   way 2 failing after the dialog (the chosen path shown behind the box);
#   way 3 without a running Excel (the information box) and with one (its
#   window placed at the work area's left edge);
#   a server failure during an export (the error box, the window goes on);
#   page 2 cell by cell and in blocks (the check box), the same cells, the
#   calls and times of both printed, the check box kept through OK; a server
#   failure part-way through the blocks.
#   excel_e2e.sh JWCOUNT.EXE JWDRIVE.EXE EXCEL-DRIVE.EXE EXCEL-STANDIN.EXE JWCOUNT-CLI.EXE WORKDIR DRAWING
# Runs in the prefix JW_WINEPREFIX, where the stand-in is registered.
# Needs an X display (exit 77: skipped without one).
set -u -o pipefail
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }

EXE=$1 JWDRIVE=$2 XLDRIVE=$3 STANDIN=$4 CLI=$5 WORK=$6 DRAWING=$7
HERE=$(cd "$(dirname "$0")" && pwd)
WINE="$HERE/../cmake/wine-run.sh"
rm -rf "$WORK"
mkdir -p "$WORK"
cp "$EXE" "$WORK/jwcount.exe"
cp "$JWDRIVE" "$WORK/jwdrive.exe"
cp "$XLDRIVE" "$WORK/excel-drive.exe"
cp "$DRAWING" "$WORK/JWC_TEMP.TXT"
cd "$WORK" || exit 1

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
LOG=$WORK/standin.log
KEY='HKCU\Software\JwTest\ExcelStandin'

APP_PID="" XL_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XL_PID" ] && kill "$XL_PID" 2>/dev/null
  "$WINE" reg delete "$KEY" /f >/dev/null 2>&1
}
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
drive() { "$WINE" jwdrive.exe "$@" | tr -d '\r'; }
xl() { "$WINE" excel-drive.exe "$@" | tr -d '\r'; }
expect() {  # expect WHAT WANT GOT
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: want [$2] got [$3]"; fi
}
# The stand-in's settings for the next server started; a fresh log.
standin() {  # standin [NAME VALUE]...
  "$WINE" reg delete "$KEY" /f >/dev/null 2>&1
  rm -f "$LOG"
  "$WINE" reg add "$KEY" /v Log /d "$(winpath "$LOG")" /f >/dev/null
  while [ $# -ge 2 ]; do
    case $2 in
      [0-9]*) "$WINE" reg add "$KEY" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null ;;
      *) "$WINE" reg add "$KEY" /v "$1" /d "$2" /f >/dev/null ;;
    esac
    shift 2
  done
}
# Settings file for the next start: radio buttons 1-3, the workbook line and,
# when given, the check box line.
settings() {  # settings R1 R2 R3 CAPTION [BULK]
  printf '\xEF\xBB\xBF50\r\n50\r\n475\r\n475\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3" "$4" >jwcount.dat
  [ $# -lt 5 ] || printf '%s\r\n' "$5" >>jwcount.dat
}
start_app() {
  "$WINE" jwcount.exe >/dev/null 2>&1 &
  APP_PID=$!
  drive wait-window 30000 >/dev/null || { fail "window did not appear"; exit 1; }
  drive wait-status 20000 >/dev/null || fail "count did not end"
}
stop_app() {  # the close box
  drive close >/dev/null
  drive wait-gone 10000 >/dev/null || fail "window did not close"
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
}
count() { cat "$LOG" 2>/dev/null | grep -c "^$1"; }
# Waits until the stand-in has ended (its last line is "stop").
wait_stop() {
  for _ in $(seq 100); do
    [ "$(tail -1 "$LOG" 2>/dev/null)" = stop ] && return 0
    sleep 0.1
  done
  fail "stand-in did not end"
}

# Control IDs (app/win32/ControlIds.hpp).
BUTTON1=101 RADIO1=112 RADIO2=113 RADIO3=114 LABEL_FNAME=115 BUTTON_EXE=116 BUTTON3=117 LABEL_M=120
CHECKBOX1=121
SENDING="EXCELへデータ送信中です"
TITLE="k481－要素数表示→EXCEL"

for p in 1 2 4; do "$WINE" "$CLI" --page $p JWC_TEMP.TXT | tr -d '\r' >"cli$p.txt" || fail "jwcount-cli page $p"; done

echo "== way 1: new Excel, pages 1 and 4 at C7, then the close box"
standin SelectionRow 7 SelectionColumn 3
rm -f jwcount.dat
start_app
drive click $BUTTON_EXE || fail "click ButtonExe"
xl wait-enabled $BUTTON3 10000 || fail "Button3 not enabled"
expect "ButtonExe disabled" "1" "$(xl wait-enabled $BUTTON_EXE 0 >/dev/null; echo $?)"
drive click $BUTTON3 || fail "click Button3 (page 1)"
xl wait-text $LABEL_M - 30000 >/dev/null || fail "page 1 did not end"
drive page 3 || fail "page 4 tab"
T0=$(date +%s.%N)
drive click $BUTTON3 || fail "click Button3 (page 4)"
xl wait-text $LABEL_M - 120000 >/dev/null || fail "page 4 did not end"
echo "page 4 ($(count cell) cells so far) sent in $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $T0 }") s"
python3 "$HERE/excel_standin/compare_cells.py" "$LOG" 1 cli1.txt 7 3 || fail "page 1 cells"
python3 "$HERE/excel_standin/compare_cells.py" "$LOG" 2 cli4.txt 7 3 || fail "page 4 cells"
expect "formats" "$(printf 'format Book1 C7:D19 @\nformat Book1 C7:P275 @')" "$(grep '^format' "$LOG")"
expect "visible" "visible 1" "$(grep '^visible' "$LOG")"
stop_app
wait_stop
expect "references released at close" "1" "$(count released)"
expect "workbook left open" "0" "$(count close)"

echo "== way 2: the chosen workbook, saved through OK"
standin
: >"$WORK/plan.xlsx"
settings 0 1 0 'D:\old\前回.xlsx'
start_app
drive click $BUTTON_EXE || fail "click ButtonExe"
expect "dialog preset" "前回.xlsx" "$(xl dialog 15000 "$(winpath "$WORK/plan.xlsx")")"
xl wait-enabled $BUTTON3 10000 || fail "Button3 not enabled"
expect "LabelFName" "$(winpath "$WORK/plan.xlsx")" "$(drive text $LABEL_FNAME)"
expect "opened" "open $(winpath "$WORK/plan.xlsx")" "$(grep '^open' "$LOG")"
expect "activated" "1" "$(count activate)"
drive click $BUTTON1 || fail "click OK"
drive wait-gone 10000 >/dev/null || fail "window did not close"
wait "$APP_PID" 2>/dev/null
APP_PID=""
wait_stop
expect "settings line 8" "$(winpath "$WORK/plan.xlsx")" "$(sed -n 8p jwcount.dat | tr -d '\r')"
expect "settings line 6" "1" "$(sed -n 6p jwcount.dat | tr -d '\r')"

echo "== way 2 failing after the dialog: the window behind the error box"
standin FailMember WorkSheets
settings 0 1 0 'ファイル名：'
start_app
drive click $BUTTON_EXE || fail "click ButtonExe"
xl dialog 15000 "$(winpath "$WORK/plan.xlsx")" >/dev/null || fail "dialog"
expect "error box up" "$(printf '%s\tスタンドインのエラー: WorkSheets' "$TITLE")" "$(xl wait-box 20000)"
# What the handler set before the failing call shows while the box is up.
expect "LabelFName behind the box" "$(winpath "$WORK/plan.xlsx")" "$(drive text $LABEL_FNAME)"
import -window root "$WORK/way2-failure.png" || fail "screenshot"
echo "screenshot with the box up: $WORK/way2-failure.png"
xl box 5000 >/dev/null || fail "close the error box"
expect "Button3 still disabled" "1" "$(xl wait-enabled $BUTTON3 500 >/dev/null; echo $?)"
stop_app
wait_stop

echo "== way 3 without a running Excel"
standin
settings 0 0 1 'ファイル名：'
start_app
drive click $BUTTON_EXE || fail "click ButtonExe"
expect "information box" "$(printf '情報\tエクセルは起動していません')" "$(xl box 10000)"
expect "Button3 still disabled" "1" "$(xl wait-enabled $BUTTON3 500 >/dev/null; echo $?)"
expect "no server started" "0" "$(count start)"

echo "== way 3 with a running Excel"
standin SelectionRow 2 SelectionColumn 2
"$WINE" "$STANDIN" >/dev/null 2>&1 &
XL_PID=$!
xl wait-class XLMAIN 20000 || fail "stand-in window did not appear"
drive click $BUTTON_EXE || fail "click ButtonExe"
xl wait-enabled $BUTTON3 10000 || fail "Button3 not enabled"
read -r WL WT WR WB <<<"$(xl workarea)"
read -r _ _ MW _ <<<"$(drive rect)"
expect "Excel window placed" "window $WL $WT $((WR - MW)) $((WB - WT)) 1" "$(grep '^window' "$LOG" | tail -1)"
drive page 0 >/dev/null
drive click $BUTTON3 || fail "click Button3"
xl wait-text $LABEL_M - 30000 >/dev/null || fail "export did not end"
expect "sent to B2" "cell Book1 2 2 線" "$(grep '^cell' "$LOG" | head -1)"
stop_app
xl close-class XLMAIN >/dev/null || fail "close stand-in"
wait "$XL_PID" 2>/dev/null
XL_PID=""

echo "== a server failure during an export"
standin SelectionRow 1 SelectionColumn 1 FailMember Value FailNth 10
settings 1 0 0 'ファイル名：'
start_app
drive click $BUTTON_EXE || fail "click ButtonExe"
xl wait-enabled $BUTTON3 10000 || fail "Button3 not enabled"
drive click $BUTTON3 || fail "click Button3"
expect "error box" "$(printf '%s\tスタンドインのエラー: Value' "$TITLE")" "$(xl box 20000)"
expect "cells before the failure" "9" "$(count cell)"
expect "status kept" "$SENDING" "$(drive text $LABEL_M)"
drive click $BUTTON3 || fail "click Button3 again"
xl wait-text $LABEL_M - 30000 >/dev/null || fail "second export did not end"
expect "cells after the second export" "35" "$(count cell)"
stop_app
wait_stop

echo "== page 2 cell by cell, then in blocks"
standin SelectionRow 1 SelectionColumn 1
settings 1 0 0 'ファイル名：'
start_app
expect "check box clear after an eight-line file" "0" "$(xl checked $CHECKBOX1)"
drive click $BUTTON_EXE || fail "click ButtonExe"
xl wait-enabled $BUTTON3 10000 || fail "Button3 not enabled"
xl wait-enabled $CHECKBOX1 0 || fail "check box disabled by the connection"
drive page 1 || fail "page 2 tab"
send_page() {  # one export: its automation calls in CALLS, its seconds in SECS
  local c0 t0
  c0=$(count invoke)
  t0=$(date +%s.%N)
  drive click $BUTTON3 || fail "click Button3"
  xl wait-text $LABEL_M - 300000 >/dev/null || fail "export did not end"
  SECS=$(awk "BEGIN { printf \"%.2f\", $(date +%s.%N) - $t0 }")
  CALLS=$(($(count invoke) - c0))
}
send_page
CALLS1=$CALLS SECS1=$SECS
drive click $CHECKBOX1 || fail "tick the check box"
expect "check box ticked" "1" "$(xl checked $CHECKBOX1)"
send_page
CALLS2=$CALLS SECS2=$SECS
echo "page 2 cell by cell: $CALLS1 automation calls, $SECS1 s"
echo "page 2 in blocks:    $CALLS2 automation calls, $SECS2 s"
awk "BEGIN { printf \"page 2: %.0f times fewer calls, %.0f times faster\\n\", $CALLS1 / $CALLS2, $SECS1 / $SECS2 }"
[ "$CALLS2" -gt 0 ] && [ $((CALLS1 / CALLS2)) -ge 20 ] || fail "blocks: not 20 times fewer calls"
python3 "$HERE/excel_standin/compare_cells.py" "$LOG" 1 cli2.txt 1 1 || fail "page 2 cells one by one"
python3 "$HERE/excel_standin/compare_cells.py" "$LOG" 2 cli2.txt 1 1 || fail "page 2 cells in blocks"
expect "formats" "$(printf 'format Book1 A1:O290 @\nformat Book1 A1:O290 @')" "$(grep '^format' "$LOG")"
expect "blocks" "$(printf 'values Book1 B1:O1 1x14\nvalues Book1 A2:O290 289x15')" "$(grep '^values' "$LOG")"
expect "no refusal" "0" "$(count fail)"
drive click $BUTTON1 || fail "click OK"
drive wait-gone 10000 >/dev/null || fail "window did not close"
wait "$APP_PID" 2>/dev/null
APP_PID=""
wait_stop
expect "settings line 9" "1" "$(sed -n 9p jwcount.dat | tr -d '\r')"
# The tenth, the folder of the last workbook saved: none yet.
expect "settings line 10" "" "$(sed -n 10p jwcount.dat | tr -d '\r')"
expect "settings lines" "10" "$(wc -l <jwcount.dat)"

echo "== a server failure part-way through the blocks"
standin SelectionRow 1 SelectionColumn 1 FailMember Value FailNth 2
settings 1 0 0 'ファイル名：' 1
start_app
expect "check box ticked from line 9" "1" "$(xl checked $CHECKBOX1)"
drive click $BUTTON_EXE || fail "click ButtonExe"
xl wait-enabled $BUTTON3 10000 || fail "Button3 not enabled"
drive page 1 || fail "page 2 tab"
drive click $BUTTON3 || fail "click Button3"
expect "error box" "$(printf '%s\tスタンドインのエラー: Value' "$TITLE")" "$(xl box 20000)"
expect "one box only" "1" "$(xl wait-box 1000 >/dev/null; echo $?)"
expect "the first block stays" "14" "$(count cell)"
expect "status kept" "$SENDING" "$(drive text $LABEL_M)"
drive click $BUTTON3 || fail "click Button3 again"
xl wait-text $LABEL_M - 30000 >/dev/null || fail "second export did not end"
expect "cells after the second export" "$((14 + 14 + 289 * 15))" "$(count cell)"
python3 "$HERE/excel_standin/compare_cells.py" "$LOG" 2 cli2.txt 1 1 || fail "page 2 cells after the failure"
stop_app
wait_stop

exit $FAILED
