#!/usr/bin/env bash
# Takes the README's pictures of the launcher and of the room-charge window after a pass, on
# the demo site under Xvfb with a window manager: at 1280x800, and at 1920x1080 with
# QT_SCALE_FACTOR=1.5 (the "-1.5x" pictures).
#   docs/launcher.png  docs/launcher-1.5x.png  docs/room-charge.png  docs/room-charge-1.5x.png
#   docs/bill-updater.png
# Needs xvfb, openbox, xdotool and imagemagick besides what setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/shots-scratch.sh

# shoot SUFFIX SCREEN SCALE DISPLAYNUMBER
shoot() {
  local suffix=$1 screen=$2 scale=$3 display=$4
  local site="$work/site$suffix"
  build/norvix-studio demo "$site" --no-gui >/dev/null
  # A settings store of its own: designed placements, and this PC runs the room charger.
  local config="$site/config"
  mkdir -p "$config/VB and VBA Program Settings"
  printf '[settings]\nchkRA=1\nchkUpdatePatientsBill=1\n' >"$config/VB and VBA Program Settings/NORVIX Management Studio.ini"

  Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp & pids+=($!)
  sleep 1
  DISPLAY=":$display" openbox & pids+=($!)
  sleep 1
  DISPLAY=":$display" XDG_CONFIG_HOME="$config" QT_SCALE_FACTOR="$scale" \
    build/norvix-studio --app-dir "$site" & local app=$!
  pids+=($app)
  export DISPLAY=":$display"
  local room launcher updater
  room=$(xdotool search --sync --onlyvisible --name '^Room Accomodation Charging$' | head -1)
  updater=$(xdotool search --sync --onlyvisible --name '^Patient Bill Update' | head -1)
  launcher=$(xdotool search --sync --onlyvisible --name '^NORVIX Management Studio$' | head -1)
  sleep 2
  # Start Compute runs a pass at once (Alt+S, its mnemonic).
  xdotool windowactivate --sync "$room" key alt+s
  sleep 2
  import -window "$room" "docs/room-charge$suffix.png"
  if [ -z "$suffix" ]; then
    # The bill-totals updater after its first timed pass.
    xdotool windowactivate --sync "$updater" key alt+s
    sleep 3
    import -window "$updater" docs/bill-updater.png
  fi
  # The billing windows open over the launcher: out of the way for the launcher's picture.
  xdotool windowminimize --sync "$room"
  xdotool windowminimize --sync "$updater"
  xdotool windowactivate --sync "$launcher"
  sleep 1
  import -window "$launcher" "docs/launcher$suffix.png"
  kill "$app" || true
  wait "$app" 2>/dev/null || true
  unset DISPLAY
  echo "docs/launcher$suffix.png and docs/room-charge$suffix.png written"
}

shoot "" 1280x800 1 "${SHOT_DISPLAY:-91}"
shoot "-1.5x" 1920x1080 1.5 "$(( ${SHOT_DISPLAY:-91} + 1 ))"
