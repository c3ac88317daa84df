#!/usr/bin/env bash
# jwcount-cli as a program on a POSIX system: a file name that is not UTF-8
# opens, a file that cannot be read is named with the reason, and output that
# cannot be written is a failure with a message.
#   cli_program.sh JWCOUNT-CLI FIXTURE WORKDIR
set -u
CLI=$1 FIXTURE=$2 WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK"
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

want=$("$CLI" --page 1 "$FIXTURE") || fail "fixture under its own name"

# Names whose bytes are not UTF-8: Latin-1, code page 932, a lone
# continuation byte, an encoded surrogate.
for name in $'x\xe9.txt' $'\x8e\x91\x97\xbf.txt' $'a\x80b' $'\xed\xa0\x80.txt'; do
  cp "$FIXTURE" "$WORK/$name"
  got=$("$CLI" --page 1 "$WORK/$name" 2>&1)
  [ "$got" = "$want" ] || fail "name $(printf %q "$name"): $got"
done
# A missing one is named in the message with its own bytes.
err=$("$CLI" "$WORK/"$'y\xe9.txt' 2>&1 >/dev/null)
[ "$err" = "jwcount-cli: cannot read $WORK/"$'y\xe9.txt'": No such file or directory" ] ||
  fail "missing name: $err"

# Files that cannot be read: the exit status 2, nothing on stdout, and the
# reason after the name. A named pipe is not opened (no writer would come).
# Root reads a file whatever its mode, so the case without read permission
# runs as root without the capabilities that let it.
mkdir "$WORK/folder"
mkfifo "$WORK/pipe"
cp "$FIXTURE" "$WORK/locked.txt"
chmod 000 "$WORK/locked.txt"
as_user=()
[ "$(id -u)" != 0 ] || as_user=(setpriv --bounding-set=-dac_override,-dac_read_search)
unreadable() {  # what FILE REASON [COMMAND...]
  local what=$1 file=$2 reason=$3 out status
  shift 3
  out=$(timeout 60 "$@" "$CLI" --page 1 "$file" 2>"$WORK/err")
  status=$?
  [ $status = 2 ] || fail "$what: exit $status"
  [ -z "$out" ] || fail "$what: stdout [$out]"
  [ "$(cat "$WORK/err")" = "jwcount-cli: cannot read $file: $reason" ] ||
    fail "$what: message [$(cat "$WORK/err")]"
}
unreadable "folder" "$WORK/folder" "Is a directory"
unreadable "named pipe" "$WORK/pipe" "a named pipe, not a file"
unreadable "device" /dev/null "a device, not a file"
unreadable "file as a folder" "$WORK/locked.txt/x" "Not a directory"
unreadable "no read permission" "$WORK/locked.txt" "Permission denied" "${as_user[@]}"

if [ -w /dev/full ]; then
  for args in "--page 1" "--page 6 --csv" ""; do
    # shellcheck disable=SC2086
    err=$("$CLI" $args "$FIXTURE" 2>&1 >/dev/full)
    status=$?
    [ $status = 1 ] || fail "full disk ($args): exit $status"
    case $err in
      "jwcount-cli: cannot write the output"*) ;;
      *) fail "full disk ($args): message [$err]" ;;
    esac
  done
fi
[ $FAILED = 0 ] && echo "cli program: all passed"
exit $FAILED
