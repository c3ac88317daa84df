#!/usr/bin/env bash
# The project's one entry point. Each command installs with apt-get (Debian 12)
# the packages it needs that are missing, whatever ran before it, so any of
# them may come first; installing needs root, or sudo for another user.
#   ./build.sh test          install what is missing, build natively and for
#                            Windows, run every test (native, then under Wine)
#   ./build.sh run [FILE]    build and run the element counter on FILE (or on
#                            the bundled sample drawing)
#   ./build.sh bench         optimised build, generate the large drawings, run
#                            the benchmarks
#   ./build.sh fuzz [SECS]   build and run the reader's fuzz target
#   ./build.sh dist          build the release exe and write
#                            dist/jwcount-<version>.zip
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc 2>/dev/null || echo 2)

log() { printf '\n== %s\n' "$*"; }

# Runs a command as root: as it is when this is root, else through sudo.
as_root() {
  if [ "$(id -u)" = 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "build.sh: installing needs root: run it as root or install sudo" >&2
    exit 1
  fi
}

need_pkgs() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
}

need_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    log "generating the ja_JP.UTF-8 locale"
    as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
  fi
}

# Each command installs all it needs itself, whatever ran before it: the
# build tools come with every list. Python runs the project's scripts: the
# zip's packer in every Windows build, the drawings' generator for the
# benchmarks, the tests' models.
install_native() {  # the native builds with their tests
  need_pkgs cmake make g++ googletest libgtest-dev python3 libxlsxwriter-dev zlib1g-dev \
    python3-openpyxl
}

# The cross build with its tests (GoogleTest's sources, built with MinGW-w64;
# the window's driver jwdrive is one of the test programs), and what runs its
# programs: Wine with the Japanese locale and a font, a virtual display, and
# ImageMagick's `import` for screenshots.
install_windows() {
  need_pkgs cmake make g++-mingw-w64-x86-64-posix python3 googletest wine64 wine xvfb \
    imagemagick fonts-ipafont-gothic locales python3-openpyxl
  need_locale
  xlsxwriter_mingw
}

# libxlsxwriter, built as a static library for the self-contained programs
# (the Windows build, and the optimised Linux jwcount-cli): Debian's source
# package, fetched through an apt folder of this build's own (the system's
# apt settings stay as they are) and built with the given toolchain into
# build/deps/xlsxwriter-NAME, once. Nothing of its source is kept in the
# repository.
XLSX_DEPS=$ROOT/build/deps
fetch_xlsxwriter_source() {
  local src=$XLSX_DEPS/src/libxlsxwriter
  [ -f "$src/CMakeLists.txt" ] && grep -q Z_BEST_SPEED "$src/src/packager.c" && return
  need_pkgs dpkg-dev
  local apt=$XLSX_DEPS/apt
  mkdir -p "$apt/lists/partial" "$apt/parts" "$apt/cache/archives/partial" "$XLSX_DEPS/src"
  cat >"$apt/parts/debian-src.sources" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root)
  log "fetching Debian's source package of libxlsxwriter"
  apt-get -q "${opts[@]}" update >/dev/null
  rm -rf "$apt/dl" && mkdir -p "$apt/dl"
  (cd "$apt/dl" && apt-get -q "${opts[@]}" source --download-only libxlsxwriter >/dev/null)
  rm -rf "$src.new"
  dpkg-source -x "$apt"/dl/libxlsxwriter_*.dsc "$src.new" >/dev/null
  # The one change: the workbook's parts are compressed at zlib's fastest
  # level instead of its default. On a drawing of a million entities that
  # saves 0.4 s of the 1.3 s the workbook takes, for a file a quarter larger
  # (9 MB instead of 7 MB).
  sed -i 's/Z_DEFAULT_COMPRESSION/Z_BEST_SPEED/' "$src.new/src/packager.c"
  grep -q Z_BEST_SPEED "$src.new/src/packager.c" ||
    { echo "build.sh: libxlsxwriter's packager.c has changed: see build.sh" >&2; exit 1; }
  rm -rf "$src"
  mv "$src.new" "$src"
}
build_xlsxwriter() {  # NAME [cmake options...]
  local name=$1; shift
  local prefix=$XLSX_DEPS/xlsxwriter-$name
  [ -f "$prefix/lib/libxlsxwriter.a" ] && return
  fetch_xlsxwriter_source
  log "building libxlsxwriter ($name, static)"
  local bdir=$XLSX_DEPS/build-xlsxwriter-$name
  rm -rf "$bdir"
  cmake -S "$XLSX_DEPS/src/libxlsxwriter" -B "$bdir" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON "-DCMAKE_INSTALL_PREFIX=$prefix" "$@" >/dev/null
  cmake --build "$bdir" -j "$JOBS" >/dev/null
  cmake --install "$bdir" >/dev/null
  rm -rf "$bdir"
}
xlsxwriter_mingw() {
  need_pkgs cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  build_xlsxwriter mingw "-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/mingw-w64.cmake" \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
}
xlsxwriter_linux() {
  need_pkgs cmake make g++ zlib1g-dev
  build_xlsxwriter linux
}

configure_build() {  # preset [targets...]
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "build/$preset" -j "$JOBS" --target "$@"
  else
    cmake --build "build/$preset" -j "$JOBS"
  fi
}

# Starts a virtual display for the windowed tests unless one is given.
XVFB_PID=""
start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=99
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
}
stop_display() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  XVFB_PID=""
}

wine_prefix_ready() {  # initialise the Windows build's Wine prefix once
  export JW_WINEPREFIX=$ROOT/build/windows/wineprefix
  "$ROOT/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
}

cmd_test() {
  install_native
  install_windows
  log "native build (AddressSanitizer + UndefinedBehaviorSanitizer)"
  configure_build native
  log "native tests"
  (cd build/native && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j "$JOBS")
  log "ThreadSanitizer build (the reader's and the count's threads)"
  configure_build tsan
  log "tests under ThreadSanitizer"
  (cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --no-tests=error -j "$JOBS")
  log "windows build (MinGW-w64)"
  configure_build windows
  log "windows tests under Wine"
  start_display
  trap stop_display EXIT
  wine_prefix_ready
  (cd build/windows && ctest --output-on-failure --no-tests=error)
  stop_display
  if [ -n "${JW_WINEPREFIX:-}" ]; then WINEPREFIX=$JW_WINEPREFIX wineserver -k 2>/dev/null || true; fi
}

# Runs jwcount.exe under Wine from run/, with FILE beside it as JWC_TEMP.TXT
# (Jw_cad writes that file into the tool's folder before starting it). The
# settings file run/jwcount.dat stays from one run to the next. Without a
# display it runs on a virtual one, photographs the six pages into run/ and
# closes the window.
cmd_run() {
  local file=${1:-$ROOT/samples/sample.txt}
  [ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
  file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
  install_windows
  local bdir=${JW_RUN_BUILD_DIR:-$ROOT/build/windows}
  cmake --preset windows -B "$bdir" >/dev/null
  cmake --build "$bdir" -j "$JOBS" --target jwcount jwdrive
  local run=$ROOT/run
  mkdir -p "$run"
  cp "$bdir/app/jwcount.exe" "$bdir/tests/jwdrive.exe" "$run/"
  cp "$file" "$run/JWC_TEMP.TXT"
  export JW_WINEPREFIX=${JW_WINEPREFIX:-$bdir/wineprefix}
  local wine=$ROOT/cmake/wine-run.sh
  cd "$run"
  if [ -n "${DISPLAY:-}" ]; then
    # A desktop with a window manager: let it manage the window.
    "$wine" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
    log "jwcount.exe on $DISPLAY (folder $run)"
    "$wine" jwcount.exe
    return
  fi
  start_display
  trap stop_display EXIT
  # No window manager on the virtual display: Wine places windows itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  log "jwcount.exe on the virtual display $DISPLAY (folder $run)"
  "$wine" jwcount.exe &
  local app=$!
  local drive=("$wine" jwdrive.exe)
  # Wine's first start in a new prefix can take minutes on a busy machine.
  "${drive[@]}" wait-window 300000 >/dev/null ||
    { echo "run: the window did not appear" >&2; exit 1; }
  local status
  status=$("${drive[@]}" wait-status 300000 | tr -d '\r') ||
    { echo "run: the count did not end (status: $status)" >&2; exit 1; }
  echo "status: $status"
  local l t w h
  read -r l t w h <<<"$("${drive[@]}" rect | tr -d '\r')"
  [ -n "$h" ] || { echo "run: the window's place could not be read" >&2; exit 1; }
  for p in 1 2 3 4 5 6 7 8 9 10; do
    "${drive[@]}" page $((p - 1))
    sleep 0.3
    import -window root -crop "${w}x${h}+${l}+${t}" "$run/page$p.png"
    echo "$run/page$p.png"
  done
  "${drive[@]}" page 0
  "${drive[@]}" close
  wait "$app" || true
}

cmd_bench() {
  # No tests in either build: the release preset, and the Windows tool,
  # cross-built to be timed under Wine with the Japanese locale.
  need_pkgs cmake make g++ python3 g++-mingw-w64-x86-64-posix wine64 wine locales
  need_locale
  xlsxwriter_linux
  xlsxwriter_mingw
  configure_build release
  local wbdir=build/windows-bench
  cmake --preset windows -B "$wbdir" -DJW_BUILD_TESTS=OFF >/dev/null
  cmake --build "$wbdir" -j "$JOBS" --target jwcount-cli
  mkdir -p build/bench-data
  local n=${JW_BENCH_ENTITIES:-1000000}
  # Two drawings in both encodings: the generator's default mix, and the
  # field mix (every number with 15 significant digits, attributes that
  # change every few entities, a third of the entities Japanese texts).
  local names=() mix enc name
  for mix in plain field; do
    for enc in utf8 cp932; do
      name=temp-$n-$enc
      [ "$mix" = plain ] || name=temp-$mix-$n-$enc
      [ -f "build/bench-data/$name.txt" ] ||
        python3 tools/gen_temp.py --entities "$n" --encoding "$enc" --mix "$mix" --out "build/bench-data/$name.txt"
      names+=("$name")
    done
  done
  # Measured on fresh copies: `wc -l` reads a file just written about a third
  # faster than the same file after it has been in the page cache a while
  # (on this machine 16 ms against 24 ms for 62 MiB). A newly made drawing is
  # the first kind, and the harder yardstick.
  local fresh=()
  for name in "${names[@]}"; do
    cp "build/bench-data/$name.txt" "build/bench-data/fresh-$name.txt"
    fresh+=("build/bench-data/fresh-$name.txt")
  done
  for b in build/release/bench/*_bench; do
    case $(basename "$b") in wc_ratio_bench | workbook_bench) continue ;; esac
    [ -x "$b" ] && "$b" "${fresh[0]}" "${fresh[1]}"
  done
  # The Windows tool under a Wine prefix of the bench's own, its wineserver
  # kept running so that no run pays for starting it (the one that made the
  # prefix is stopped first: a second will not start beside it).
  export JW_WINEPREFIX=$ROOT/$wbdir/wineprefix
  "$ROOT/cmake/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
  WINEPREFIX=$JW_WINEPREFIX wineserver -k 2>/dev/null || true
  WINEPREFIX=$JW_WINEPREFIX wineserver -p
  trap 'WINEPREFIX=$JW_WINEPREFIX wineserver -k 2>/dev/null || true' EXIT
  build/release/bench/wc_ratio_bench --wine "$ROOT/cmake/wine-run.sh" \
    --win-cli "$wbdir/app/jwcount-cli.exe" "${fresh[@]}"
  # The workbook on top of the count, on the field drawings (page 6 at its
  # largest), both tools.
  build/release/bench/workbook_bench --wine "$ROOT/cmake/wine-run.sh" \
    --win-cli "$wbdir/app/jwcount-cli.exe" "${fresh[2]}" "${fresh[3]}"
  rm -f "${fresh[@]}"
}

cmd_fuzz() {
  local secs=${1:-600}
  need_pkgs cmake make clang libclang-rt-14-dev
  configure_build fuzz reader_fuzz
  mkdir -p build/fuzz/corpus
  ./build/fuzz/fuzz/reader_fuzz -max_total_time="$secs" -max_len=65536 \
    -artifact_prefix=build/fuzz/ build/fuzz/corpus fuzz/corpus
}

# The release: the cross build's jwcount.exe (static, stripped, with version
# information) and the zip made from it, copied to dist/. It has a build
# folder of its own, without the tests, so it needs neither GoogleTest nor Wine
# and leaves build/windows as the test command configured it; the exe and the
# zip are the same bytes as those of build/windows.
cmd_dist() {
  need_pkgs cmake make g++-mingw-w64-x86-64-posix python3
  xlsxwriter_mingw
  local version bdir=build/windows-dist
  version=$(sed -n 's/^project(jwcount VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  log "release build (MinGW-w64), version $version"
  # The zip's entries carry the time of the last commit (1980 outside git).
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
  export SOURCE_DATE_EPOCH
  rm -f "$bdir/dist/jwcount-$version.zip"
  cmake --preset windows -B "$bdir" -DJW_BUILD_TESTS=OFF >/dev/null
  cmake --build "$bdir" -j "$JOBS" --target jwcount jwcount_zip
  mkdir -p dist
  cp "$bdir/dist/jwcount-$version.zip" dist/
  log "DLLs jwcount.exe imports"
  x86_64-w64-mingw32-objdump -p "$bdir/app/jwcount.exe" | grep 'DLL Name'
  log "written: dist/jwcount-$version.zip"
}

case "${1:-}" in
  test) shift; cmd_test "$@" ;;
  run) shift; cmd_run "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  fuzz) shift; cmd_fuzz "$@" ;;
  dist) shift; cmd_dist "$@" ;;
  *) sed -n '2,11p' "$0"; exit 2 ;;
esac
