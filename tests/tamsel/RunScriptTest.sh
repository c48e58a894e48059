#!/usr/bin/env bash
# scripts/run-tamsel.sh, copied into a stand-in repository whose build and
# tamsel only record what they were asked: the script builds in the
# repository and starts tamsel in the directory it was called from, with the
# arguments as given; the demo starts it in its scratch directory.
#   RunScriptTest.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/build/tamsel" "$repo/build/doubles" "$work/bin" "$work/caller" "$work/tmp"
cp "$script" "$repo/scripts/run-tamsel.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$repo/scripts/install-deps.sh"
# cmake: records where each build tree is, as it would resolve it.
cat >"$work/bin/cmake" <<'EOS'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  case $1 in
    -B|--build) (cd "$2" 2>/dev/null && pwd) >>"$RECORD/trees" || echo "missing $2" >>"$RECORD/trees"; shift ;;
  esac
  shift
done
EOS
# tamsel: its working directory, then its arguments, one a line.
cat >"$repo/build/tamsel/tamsel" <<'EOS'
#!/usr/bin/env bash
{ pwd; printf '%s\n' "$@"; } >"$RECORD/tamsel"
EOS
printf '#!/usr/bin/env bash\nexit 0\n' >"$repo/build/doubles/flopkit"
chmod +x "$work/bin/cmake" "$repo/build/tamsel/tamsel" "$repo/build/doubles/flopkit"
export RECORD=$work
export PATH="$work/bin:$PATH"
export TMPDIR=$work/tmp
failed=0
check() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    failed=1
  fi
}

(cd "$work/caller" && bash ../repo/scripts/run-tamsel.sh "disk image.img" second) >/dev/null 2>&1
check "started in the caller's directory, arguments as given" \
  "$(printf '%s\n' "$work/caller" "disk image.img" second)" "$(cat "$work/tamsel" 2>/dev/null)"
check "built in the repository" "$(printf '%s\n' "$repo/build" "$repo/build")" "$(cat "$work/trees" 2>/dev/null)"

rm -f "$work/tamsel" "$work/trees"
(cd "$work/caller" && bash ../repo/scripts/run-tamsel.sh --demo) >/dev/null 2>&1
started=$(cat "$work/tamsel" 2>/dev/null)
dir=$(sed -n 1p <<<"$started")
case $dir in
  "$work/tmp"/tamsel-demo.*/host) ;;
  *) check "the demo starts in its scratch host directory" "$work/tmp/tamsel-demo.*/host" "$dir" ;;
esac
check "the demo's image" "${dir%/host}/demo.img" "$(sed -n 2p <<<"$started")"
check "the demo's scratch directory removed at the end" "" "$(ls "$work/tmp")"

exit "$failed"
