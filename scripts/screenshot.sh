#!/usr/bin/env bash
# Takes docs/launcher.png: the console on the demo site under Xvfb at 1280x800.
# Needs x11-apps (xwd) and imagemagick besides what setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
build/norvix-studio demo "$site" --no-gui >/dev/null
# A settings store of its own, so the shot shows the designed placement.
export XDG_CONFIG_HOME="$site/config"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  build/norvix-studio --app-dir "$0" & pid=$!
  sleep 4
  xwd -root -silent | convert xwd:- png:docs/launcher.png
  kill $pid' "$site"
echo "docs/launcher.png written"
