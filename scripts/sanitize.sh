#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and run: a memory fault or undefined behaviour fails the test that meets it.
# Leaks are not looked for (Qt and the embedded engine keep memory until the process ends); the
# vptr check is off (it reports Qt's own objects falsely under GCC 12).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --packages
start=$(date +%s)
sanitizers="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all"
# Warnings are the plain build's to refuse: at -O1 with the sanitizers GCC also warns of what it
# cannot bound there (a test's snprintf).
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -fno-omit-frame-pointer $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
ninja -C build-sanitize -j"$(nproc)"
built=$(date +%s)
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
status=0
# The layer tests check includes at build time: the plain build runs them.
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -LE layers || status=$?
echo "Sanitizado: build $((built - start)) s, testes $(($(date +%s) - built)) s"
exit "$status"
