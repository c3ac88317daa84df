#!/usr/bin/env bash
# End-to-end run of jwcount.exe under Wine, driven from outside by jwdrive.exe:
# count a small drawing, look at the six pages, leave with OK and check the
# settings file, start again in the saved place, leave with the close box,
# start with settings files that would put the window out of reach, start
# without a drawing, leave with OK when the settings cannot be saved, and
# save the pages as a workbook: cancel, save, replace, a read-only file.
#   window_e2e.sh JWCOUNT.EXE JWDRIVE.EXE WORKDIR DRAWING
# Needs an X display (exit 77: skipped without one).
set -u
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }

EXE=$1 DRIVER=$2 WORK=$3 DRAWING=$4
WINE="$(dirname "$0")/../cmake/wine-run.sh"
rm -rf "$WORK"
mkdir -p "$WORK"
cp "$EXE" "$WORK/jwcount.exe"
cp "$DRIVER" "$WORK/jwdrive.exe"
cd "$WORK" || exit 1

APP_PID=""
cleanup() { [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null; }
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
# The driver's own exit status, not tr's, so that a step that fails fails its check.
drive() {
  "$WINE" jwdrive.exe "$@" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
expect() {  # expect WHAT WANT GOT
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: want [$2] got [$3]"; fi
}
start_app() {
  "$WINE" jwcount.exe >/dev/null 2>&1 &
  APP_PID=$!
  drive wait-window 30000 >/dev/null || { fail "window did not appear"; exit 1; }
}
wait_app_gone() {
  drive wait-gone 10000 >/dev/null || fail "window did not close"
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
}

# Windows that are hidden or destroyed cost seconds when Wine waits for a
# window manager that is not there.
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# Control IDs (app/win32/ControlIds.hpp).
BUTTON1=101 BUTTON4=103 LABEL_M=120 LABEL1=221 LABEL2=222 LABEL13=233

echo "== first run: drawing, no settings file"
cp "$DRAWING" JWC_TEMP.TXT
start_app
expect "status after count" "要素数をカウントしました" "$(drive wait-status 20000)"
expect "Label1" "線データ数：3" "$(drive text $LABEL1)"
expect "Label2" "円・円弧・楕円・楕円弧データ数：2" "$(drive text $LABEL2)"
expect "Label13" "円環ソリッド図形データ数：0" "$(drive text $LABEL13)"
expect "SG1 2-A lines" "3" "$(drive cell 1 1 47)"
expect "SG1 2-A arcs" "2" "$(drive cell 1 2 47)"
expect "SG2 [2] lines" "3" "$(drive cell 2 1 3)"
expect "SG5 total" "3" "$(drive cell 5 1 30003)"
expect "first place: defaults" "50 50 475 475" "$(drive rect)"
read -r L T W H <<<"$(drive rect)"
for p in 0 1 2 3 4 5; do
  drive page $p || fail "page $p"
  sleep 0.3
  import -window root -crop "${W}x${H}+${L}+${T}" "page$((p + 1)).png" || fail "screenshot $p"
done
drive page 0 >/dev/null
# The user moves and sizes the window, then leaves with OK.
drive move 120 80 600 520 || fail "move"
expect "moved" "120 80 600 520" "$(drive rect)"
drive click $BUTTON1 || fail "click OK"
wait_app_gone
want=$(printf '\xEF\xBB\xBF120\r\n80\r\n600\r\n520\r\n1\r\n0\r\n0\r\nファイル名：\r\n0\r\n\r\n' | od -An -tx1)
expect "settings file bytes" "$want" "$(od -An -tx1 jwcount.dat 2>/dev/null)"
cp jwcount.dat saved.dat

echo "== second run: back in the saved place, leave with the close box"
start_app
drive wait-status 20000 >/dev/null || fail "second count"
expect "second place" "120 80 600 520" "$(drive rect)"
drive close || fail "close"
wait_app_gone
cmp -s saved.dat jwcount.dat && echo "ok: close box keeps the settings file" ||
  fail "settings file changed by the close box"

echo "== settings files that would put the window out of reach"
read -r AL AT AW AH <<<"$(drive workarea | head -1)"
# saved place -> the place shown (one monitor: the work area's)
while read -r name saved shown; do
  printf '\xEF\xBB\xBF%s\r\n%s\r\n%s\r\n%s\r\n' ${saved//,/ } >jwcount.dat
  start_app
  drive wait-status 20000 >/dev/null || fail "count ($name)"
  expect "$name" "$shown" "$(drive rect)"
  import -window root "hostile-$name.png" || fail "screenshot ($name)"
  drive close >/dev/null
  wait_app_gone
done <<EOT
off-top-left -500,-400,475,475 $AL $AT 475 475
minimised-place -32000,-32000,475,475 $AL $AT 475 475
far-right 32000,100,475,475 $((AL + AW - 475)) 100 475 475
largest-size 0,0,2147483647,2147483647 $AL $AT $AW $AH
left-20 -20,60,475,300 -20 60 475 300
EOT

echo "== third run: no JWC_TEMP.TXT"
rm -f JWC_TEMP.TXT
start_app
expect "status without drawing" "JWC_TEMP.TXTを読み込めませんでした" "$(drive wait-status 20000)"
expect "Label1 without drawing" "線データ数：0" "$(drive text $LABEL1)"
expect "SG1 total without drawing" "0" "$(drive cell 1 1 289)"
drive close >/dev/null
wait_app_gone

echo "== fourth run: the settings file cannot be saved (a folder of its name)"
rm -f jwcount.dat
mkdir jwcount.dat
start_app
drive wait-status 20000 >/dev/null || fail "fourth count"
drive click $BUTTON1 || fail "click OK"
box=$(drive box 10000) || fail "no message box"
expect "box caption" "k481－要素数表示→EXCEL" "$(head -n 1 <<<"$box")"
text=$(tail -n +2 <<<"$box")
case $text in
  "設定ファイルを保存できませんでした："*'\jwcount.dat') echo "ok: box names the file: $text" ;;
  *) fail "box text: [$text]" ;;
esac
import -window root settings-not-saved.png || fail "screenshot of the box"
drive box-ok || fail "box OK"
wait_app_gone
[ -d jwcount.dat ] && echo "ok: the folder is left as it was" || fail "jwcount.dat changed"

echo "== fifth run: ファイルに保存"
rmdir jwcount.dat
HERE_WIN=$(printf 'Z:%s' "$PWD" | tr / '\\')
# The drawing's file= line names a drawing in this folder.
{ printf '\xEF\xBB\xBFfile=%s\\図面 1.jww\r\n' "$HERE_WIN"; cat "$DRAWING"; } >JWC_TEMP.TXT
BOOK="図面 1_要素数.xlsx"
start_app
drive wait-status 20000 >/dev/null || fail "fifth count"
import -window root save-button.png || fail "screenshot of the button"
saved_status() {  # waits for the status line to say the workbook is saved
  local t=""
  for _ in $(seq 80); do
    t=$(drive text $LABEL_M)
    case $t in 保存しました*) break ;; esac
    sleep 0.25
  done
  echo "$t"
}
drive click $BUTTON4 || fail "click ファイルに保存"
dialog=$(drive save-dialog 15000) || fail "no save dialog"
expect "dialog: file name" "$BOOK" "$(sed -n 2p <<<"$dialog")"
expect "dialog: file type" "Excel ブック (*.xlsx)" "$(sed -n 3p <<<"$dialog")"
expect "dialog: the drawing's folder" "$HERE_WIN" "$(sed -n 4p <<<"$dialog")"
import -window root save-dialog.png || fail "screenshot of the dialog"
drive save-cancel || fail "cancel"
sleep 1
expect "cancel writes nothing" "" "$(ls | grep -E '\.xlsx$|\.tmp$')"
expect "cancel: status unchanged" "要素数をカウントしました" "$(drive text $LABEL_M)"

drive click $BUTTON4 || fail "click ファイルに保存 again"
drive save-dialog 15000 >/dev/null || fail "no save dialog (save)"
drive save-as "$BOOK" || fail "save"
expect "status after saving" "保存しました：$HERE_WIN\\$BOOK" "$(saved_status)"
[ "$(head -c 2 "$BOOK" 2>/dev/null)" = PK ] && echo "ok: a workbook is written" ||
  fail "no workbook"
if /usr/bin/python3 -c 'import openpyxl' 2>/dev/null; then
  got=$(/usr/bin/python3 -c '
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(len(wb.sheetnames), wb.sheetnames[0], ws["A1"].value, ws["B1"].value, ws["B1"].number_format)
print(wb.properties.title)' "$BOOK")
  expect "workbook read back" "$(printf '10 要素数 線 3 @\n%s' "$HERE_WIN\\図面 1.jww")" "$got"
fi
import -window root saved.png || fail "screenshot after saving"

drive click $BUTTON4 || fail "click ファイルに保存 (replace)"
expect "dialog: the last folder" "$HERE_WIN" "$(drive save-dialog 15000 | sed -n 4p)"
drive save-as "$BOOK" || fail "save over"
drive prompt 10000 >/dev/null || fail "no overwrite question"
drive prompt-yes || fail "yes"
expect "status after replacing" "保存しました：$HERE_WIN\\$BOOK" "$(saved_status)"
cp "$BOOK" before.xlsx

echo "-- a read-only workbook in the way"
chmod a-w "$BOOK"
drive click $BUTTON4 || fail "click ファイルに保存 (read-only)"
drive save-dialog 15000 >/dev/null || fail "no save dialog (read-only)"
drive save-as "$BOOK" || fail "save over read-only"
drive prompt 10000 >/dev/null || fail "no overwrite question (read-only)"
drive prompt-yes || fail "yes (read-only)"
box=$(drive box 30000) || fail "no error box"
expect "error box caption" "k481－要素数表示→EXCEL" "$(head -n 1 <<<"$box")"
expect "error box names the file" "ファイルに保存できませんでした：$HERE_WIN\\$BOOK" \
  "$(sed -n 2p <<<"$box")"
[ -n "$(sed -n 3p <<<"$box")" ] && echo "ok: and the reason: $(sed -n 3p <<<"$box")" ||
  fail "no reason in the box"
import -window root save-failed.png || fail "screenshot of the error box"
drive box-ok || fail "error box OK"
cmp -s before.xlsx "$BOOK" && echo "ok: the read-only file is as it was" ||
  fail "the read-only file changed"
expect "no temporary file left" "" "$(ls | grep -E '\.tmp$')"
chmod u+w "$BOOK"
drive click $BUTTON1 || fail "click OK (fifth run)"
wait_app_gone
expect "settings line 10: the folder" "$HERE_WIN\\" "$(sed -n 10p jwcount.dat | tr -d '\r')"

echo "screenshots: $WORK/page1.png .. page6.png, $WORK/settings-not-saved.png,"
echo "  $WORK/save-button.png, save-dialog.png, saved.png, save-failed.png"
exit $FAILED
