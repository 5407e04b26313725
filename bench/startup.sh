#!/usr/bin/env bash
# Start-up to a painted launcher on the demo site, against a bare Qt window that only shows
# itself; both under one Xvfb server, median of several runs (hyperfine).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
build/norvix-studio demo "$site" --no-gui >/dev/null
export XDG_CONFIG_HOME="$site/config" NORVIX_EXIT_AFTER_PAINT=1
xvfb-run -a -s "-screen 0 1280x800x24" hyperfine -N --warmup 3 --runs 25 --export-json "$site/startup.json" \
  "build/bench/bench_bare_window" \
  "build/norvix-studio --app-dir $site"
python3 - "$site/startup.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
bare, console = (x["median"] * 1000 for x in r)
print(f"median start-up: bare window {bare:.1f} ms, console {console:.1f} ms, ratio {console / bare:.2f}x")
PY
