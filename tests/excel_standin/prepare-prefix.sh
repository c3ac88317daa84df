#!/usr/bin/env bash
# Prepares the Wine prefix of the Excel tests (JW_WINEPREFIX): windows go
# exactly where they are asked to (there is no window manager under Xvfb, and
# managed windows cost seconds each), and the stand-in is registered as
# "Excel.Application". Only this prefix is touched.
# Usage: prepare-prefix.sh <wine runner> <excel-standin.exe>
set -e
runner=$1
standin=$2
"$runner" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
# A program that crashes ends at once instead of waiting behind a dialog.
"$runner" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
"$runner" "$standin" -RegServer
