#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's settings: Japanese
# locale (ANSI code page 932), quiet, no Mono/Gecko prompts, and a prefix of
# its own (JW_WINEPREFIX, else wineprefix/ in the current build folder).
set -e
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${JW_WINEPREFIX:-}" ]; then
  d=$PWD
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] || d=$PWD
  JW_WINEPREFIX=$d/wineprefix
fi
export WINEPREFIX=$JW_WINEPREFIX
if [ ! -f "$WINEPREFIX/.jw-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  touch "$WINEPREFIX/.jw-ready"
fi
exec wine "$@"
