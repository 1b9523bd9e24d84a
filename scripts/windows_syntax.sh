#!/usr/bin/env bash
# Compiles every source of src/ that needs no Qt for Windows (mingw-w64, C++20, syntax only, no
# link), so that a POSIX-only call fails here and not at the people's desks. scripts/setup.sh
# installs the cross compiler. Prints each failing source with its errors; exit status 1 then.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "$cxx não encontrado: rode scripts/setup.sh" >&2; exit 2; }

# The libraries' headers, copied aside: the cross compiler must not read the host's /usr/include.
include=$(mktemp -d)
trap 'rm -rf "$include"' EXIT
cp -r /usr/include/firebird /usr/include/ibase.h /usr/include/iberror.h /usr/include/pugixml.hpp \
  /usr/include/pugiconfig.hpp /usr/include/openssl "$include/"
cp /usr/include/x86_64-linux-gnu/openssl/*.h "$include/openssl/"

export cxx include
check() {
  local errors
  errors=$("$cxx" -std=c++20 -fsyntax-only -Isrc -isystem "$include" -DINCORPORA_VERSION='"windows"' \
    "$1" 2>&1) || { printf 'FALHOU: %s\n%s\n' "$1" "$errors"; return 1; }
}
export -f check

start=$(date +%s)
mapfile -t sources < <(find src -name '*.cpp' -not -path 'src/gui/*' -not -name main_gui.cpp | sort)
status=0
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} bash -c 'check {}' || status=1
echo "Windows: ${#sources[@]} fontes em $(($(date +%s) - start)) s$( ((status)) && echo ', com falhas')"
exit "$status"
