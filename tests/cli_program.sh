#!/usr/bin/env bash
# jwcount-cli as a program on a POSIX system: a file name that is not UTF-8
# opens, and output that cannot be written is a failure with a message.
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
[ "$err" = "jwcount-cli: cannot read $WORK/"$'y\xe9.txt' ] || fail "missing name: $err"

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
