# shellcheck shell=bash
# Sourced by the scripts that drive windows: start_private_display <width>x<height> starts Xvfb
# on a display number it picks itself (no clash with other displays), waits for it, exports
# DISPLAY and sets private_display_pid. Returns 1 when Xvfb did not start.
# stop_private_display ends it again.
start_private_display() {
  local size="$1" display_file display
  display_file="$(mktemp)"
  exec 3>"$display_file"
  # Many Wine processes share the display when the window tests run side by side.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -maxclients 1024 >/dev/null 2>&1 &
  private_display_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  display="$(head -n1 "$display_file")"
  rm -f "$display_file"
  if [ -z "$display" ]; then
    echo "Xvfb did not start" >&2
    kill "$private_display_pid" 2>/dev/null
    return 1
  fi
  export DISPLAY=":$display"
}

stop_private_display() {
  kill "$private_display_pid" 2>/dev/null
  wait "$private_display_pid" 2>/dev/null
  return 0
}
