#!/usr/bin/env bash
# Several suites start their virtual displays at the same moment: each must
# get a server of its own that stays up.
#   virtual-display-test.sh SCRIPTS_DIR
set -uo pipefail
command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
source "$1/virtual-display.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count=4
for i in $(seq "$count"); do
  (
    start_virtual_display || { echo "none" >"$out/$i"; exit 0; }
    echo "$DISPLAY $xvfb_pid" >"$out/$i"
    sleep 2
    # Still up after the others have started?
    if kill -0 "$xvfb_pid" 2>/dev/null; then echo "up" >>"$out/$i"; fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  ) &
done
wait
status=0
displays=()
for i in $(seq "$count"); do
  read -r display pid <"$out/$i"
  echo "start $i: $(tr '\n' ' ' <"$out/$i")"
  [ "$display" = none ] && { echo "start $i got no display"; status=1; continue; }
  grep -qx up "$out/$i" || { echo "the server of start $i ($display) did not stay up"; status=1; }
  displays+=("$display")
done
distinct=$(printf '%s\n' "${displays[@]}" | sort -u | wc -l)
[ "$distinct" -eq "${#displays[@]}" ] || { echo "starts shared a display"; status=1; }
exit $status
