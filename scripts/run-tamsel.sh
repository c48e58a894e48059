#!/usr/bin/env bash
# Installs what is missing, builds tamsel and starts it; the arguments go to
# tamsel (the first names the QL device or floppy image).
#   scripts/run-tamsel.sh --demo   starts it on a floppy image made by the
#                                  project's flopkit double in a scratch
#                                  directory, which is removed afterwards
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
if [ "${1:-}" != "--demo" ]; then
  cmake --build build -j "$(nproc)" --target tamsel
  exec build/tamsel/tamsel "$@"
fi

cmake --build build -j "$(nproc)" --target tamsel flopkit_double
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The double stands in for the real tool for this run alone.
export PATH="$top/build/doubles:$PATH"
image="$scratch/demo.img"
flopkit "$image" -fdd DEMO
mkdir -p "$scratch/host/docs"
printf 'A QL floppy image made by the project'"'"'s flopkit double.\n' >"$scratch/host/readme.txt"
printf '10 PRINT "HELLO"\n20 GOTO 10\n' >"$scratch/host/hello_bas"
printf 'notes\n' >"$scratch/host/docs/notes.txt"
flopkit "$image" -W "$scratch/host/readme.txt=readme_txt"
flopkit "$image" -M progs
flopkit "$image" -W "$scratch/host/hello_bas=progs_hello_bas"
cd "$scratch/host"
status=0
"$top/build/tamsel/tamsel" "$image" || status=$?
exit $status
