#!/usr/bin/env bash
# Builds the console and starts it on the embedded sample hospital in ./demo-site
# (created on the first run, kept afterwards). Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$(uname)" = Linux ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/norvix-studio demo demo-site "$@"
fi
exec build/norvix-studio demo demo-site "$@"
