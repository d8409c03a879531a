#!/usr/bin/env bash
# The game on a virtual X display (Xvfb, SDL's x11 driver) beside a second X window: the space bar
# is pressed in the game, the keyboard focus moves to the other window, the space bar is released
# there, the focus comes back, '2' is typed and Esc ends the run. The game's recording must show
# the press of space and no release of it (the release happened outside its window), and the keys
# typed after the focus came back, down and up.
# Usage: focus-loss.sh GAME_EXECUTABLE MEDIA_DIR
# Exits 77 (ctest: skipped) when Xvfb, xdotool or xmessage is missing. Every wait is bounded: the
# whole run gives up after two minutes.
set -u

for tool in Xvfb xdotool xmessage; do
  if ! command -v "$tool" >/dev/null; then
    echo "focus-loss: skipped, $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

game_exe=$(realpath "$1")
media=$2
deadline=$((SECONDS + 120))
work=$(mktemp -d "${TMPDIR:-/tmp}/olmadra-focus-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "focus-loss: $*" >&2
  for log in xvfb.log game.err recording.txt; do
    [ -s "$work/$log" ] && sed "s/^/  $log: /" "$work/$log" >&2
  done
  exit 1
}

# wait_until WHAT PID COMMAND...: runs the command every 0.1 s until it succeeds; fails past the
# deadline, or once the process PID (when not empty) has ended.
wait_until() {
  local what=$1 pid=$2
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what: still waiting at the two-minute limit"
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || fail "$what: the process ended"
    sleep 0.1
  done
}
xdo() { timeout 10 xdotool "$@" >/dev/null || fail "xdotool $* failed or took over 10 s"; }
# Sets found to the id of the shown window with the name; false while there is none.
shown() {
  found=$(timeout 1 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$found" ]
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "starting Xvfb" $! test -s "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"

xmessage -geometry +900+0 "the other window" >/dev/null 2>&1 &
pids+=($!)
wait_until "showing the xmessage window" $! shown xmessage
other=$found

# --frames bounds the run should Esc never arrive; a screenshot every 10 frames shows progress.
(cd "$media" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$game_exe" --record "$work/recording.txt" \
  --frames 20000 --present immediate --screenshot-every 10 "$work/frames") >"$work/game.out" 2>"$work/game.err" &
game=$!
pids+=("$game")
wait_until "showing the game window" "$game" shown Olmadra
window=$found

frames_shown() { find "$work/frames" -name 'frame-*.png' 2>/dev/null | wc -l; }
at_least() { [ "$(frames_shown)" -ge "$1" ]; }
# wait_frames COUNT WHAT: waits until the game has rendered COUNT times ten more frames.
wait_frames() { wait_until "$2" "$game" at_least $(($(frames_shown) + $1)); }

wait_frames 2 "starting the frame loop"
xdo windowfocus --sync "$window"
wait_frames 1 "taking the focus"
xdo keydown space
wait_frames 3 "holding space"
xdo windowfocus --sync "$other"
wait_frames 3 "losing the focus"
xdo keyup space
wait_frames 3 "going on after space was released in the other window"
xdo windowfocus --sync "$window"
wait_frames 1 "taking the focus back"
xdo key 2
wait_frames 1 "typing 2"
xdo key Escape
wait_until "ending the run on Esc" "" gone "$game"
wait "$game"
status=$?
[ "$status" -eq 0 ] || fail "the game exited with $status"

recording=$(grep -v '^#' "$work/recording.txt" | awk '{ print $2, $3 }')
expect() { grep -qx "$1" <<<"$recording" || fail "the recording has no '$1'"; }
expect "down space"
expect "down 2"
expect "up 2"
expect "down esc"
if grep -qx "up space" <<<"$recording"; then
  fail "the recording releases space, which was released outside the game's window"
fi
echo "focus-loss: space pressed, no release after the focus left; keys work after it came back"
