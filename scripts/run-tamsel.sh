#!/usr/bin/env bash
# Installs what is missing, builds tamsel and starts it; the arguments go to
# tamsel (the first names the QL device or floppy image).
#   scripts/run-tamsel.sh --demo   starts it on a floppy image made by the
#                                  project's flopkit double in a scratch
#                                  directory, which is removed afterwards
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Built in the repository, started in the caller's directory: that is the
# directory the host list shows, where copies off land and where a relative
# image or TAMS_DEVICE is found.
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" >/dev/null
if [ "${1:-}" != "--demo" ]; then
  cmake --build "$top/build" -j "$(nproc)" --target tamsel
  exec "$top/build/tamsel/tamsel" "$@"
fi

cmake --build "$top/build" -j "$(nproc)" --target tamsel flopkit_double
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
doubles=$top/build/doubles
image="$scratch/demo.img"
flopkit() { "$doubles/flopkit" "$@" >/dev/null; }
flopkit "$image" -fdd DEMO
mkdir -p "$scratch/host/docs"
printf 'A QL floppy image made by the project'"'"'s flopkit double.\n' >"$scratch/host/readme.txt"
printf '10 PRINT "HELLO"\n20 GOTO 10\n' >"$scratch/host/hello_bas"
printf 'notes\n' >"$scratch/host/docs/notes.txt"
flopkit "$image" -W "$scratch/host/readme.txt=readme_txt"
flopkit "$image" -M progs
flopkit "$image" -W "$scratch/host/hello_bas=progs_hello_bas"
cat <<EOF
tamsel demo: the tool flopkit in this run is the project's test stand-in from
tests/doubles, not the real tool, and the floppy image is in the stand-in's own
format, not a real QL medium. Everything lives in $scratch
and is removed when tamsel ends.
EOF
cd "$scratch/host"
status=0
# The stand-in is first on PATH for tamsel's run alone.
PATH="$doubles:$PATH" "$top/build/tamsel/tamsel" "$image" || status=$?
exit $status
