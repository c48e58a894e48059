#!/usr/bin/env bash
# Installs what is missing, builds korvel and starts it.
#   bash scripts/run-korvel.sh          korvel with your own settings and tools
#   bash scripts/run-korvel.sh --demo   korvel on a scratch host directory, floppy
#                                       image and QXL.WIN file, with the project's
#                                       stand-ins for the two tools
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Built in the repository, started in the directory this was called from:
# a relative path in the settings means what it means there.
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" >/dev/null
help_dir=${KORVEL_HELP_DIR:-$top/resources/help}

if [ "${1:-}" != "--demo" ]; then
  cmake --build "$top/build" -j "$(nproc)" --target korvel
  KORVEL_HELP_DIR=$help_dir exec "$top/build/korvel/korvel" "$@"
fi

cmake --build "$top/build" -j "$(nproc)" --target korvel flopkit_double volkit_double
doubles=$top/build/doubles
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A host directory with a few files and a subdirectory.
host=$scratch/host
mkdir -p "$host/projects" "$scratch/config"
printf 'Files to copy onto the floppy or into the QXL.WIN file.\n' >"$host/readme.txt"
printf 'Dear QL user,\n\nthis letter is only a demonstration.\n' >"$host/letter.txt"
printf '10 PRINT "Hello from korvel"\n20 STOP\n' >"$host/projects/hello_bas"
printf 'A second file in the subdirectory.\n' >"$host/projects/notes.txt"

# A floppy image and a QXL.WIN file, made by the stand-ins.
floppy=$scratch/demo.img
qxl=$scratch/demo.win
"$doubles/flopkit" "$floppy" -fhd DEMO >/dev/null
"$doubles/flopkit" "$floppy" -W "$host/readme.txt=readme_txt" >/dev/null
"$doubles/flopkit" "$floppy" -M games >/dev/null
"$doubles/flopkit" "$floppy" -W "$host/projects/hello_bas=games_hello_bas" >/dev/null
"$doubles/volkit" -W "$qxl" 8 DEMO >/dev/null

# The left pane on the host directory, the right pane on the floppy image;
# the QXL.WIN file is one Options change away.
cat >"$scratch/config/korvel.conf" <<EOF
left=0
right=1
Device=$host
QXLDev=$qxl
QLfloppy=$floppy
QXLMode=1
EOF

cat <<EOF
korvel demo: the tools flopkit and volkit in this run are the project's test
stand-ins from tests/doubles, not the real tools. The floppy image and the
QXL.WIN file are in the stand-ins' own formats, not real QL media.
Everything lives in $scratch
(settings included) and is removed when korvel ends.
EOF

XDG_CONFIG_HOME=$scratch/config PATH=$doubles:$PATH KORVEL_HELP_DIR=$help_dir "$top/build/korvel/korvel"
