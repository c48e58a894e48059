# Sourced by the scripts that need a virtual X display.
# start_virtual_display: starts Xvfb on a display that the server chooses
# itself (-displayfd), so that suites started at the same moment never pick
# the same one; exports DISPLAY and sets xvfb_pid. Returns non-zero, with
# xvfb_pid empty, when no server came up.
start_virtual_display() {
  local answer n=""
  answer=$(mktemp)
  # The server writes its display number and a newline there once it
  # takes connections.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$answer" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if [ "$(wc -l <"$answer")" -ge 1 ]; then
      n=$(tr -dc 0-9 <"$answer")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$answer"
  if [ -z "$n" ]; then
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$n"
}
