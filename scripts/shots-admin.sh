#!/usr/bin/env bash
# Takes the admin window's pictures for docs/: each tab, the update-server fields, the audit
# report with its print preview, at 1280x800 (docs/admin-<tab>.png) and at 1920x1080 with
# QT_SCALE_FACTOR=1.5 (docs/admin-<tab>-1.5x.png). With --font-pt N it also takes them with the
# application font at N points into OUTDIR (default: a new temporary folder), to look at.
# Needs xvfb, openbox and the built tests/admin/shots_admin.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=build/tests/admin/shots_admin
[ -x "$shots" ] || cmake --build build --target shots_admin
font_pt=""
font_out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --font-pt) font_pt=$2; shift 2 ;;
    *) font_out=$1; shift ;;
  esac
done

# shoot DISPLAY SCREEN SUFFIX OUTDIR [env and options...]
shoot() {
  local display=$1 screen=$2 suffix=$3 out=$4; shift 4
  local config; config=$(mktemp -d)
  Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp & local xvfb=$!
  sleep 1
  DISPLAY=":$display" openbox & local wm=$!
  sleep 1
  # A settings store of its own, so the pictures show the designed placement.
  env DISPLAY=":$display" XDG_CONFIG_HOME="$config" "$@" "$shots" "$out" "$suffix" ${FONT_ARGS:-} || true
  kill "$wm" "$xvfb"
  wait "$wm" "$xvfb" 2>/dev/null || true
  rm -rf "$config"
}

shoot 93 1280x800 "" docs
shoot 94 1920x1080 "-1.5x" docs QT_SCALE_FACTOR=1.5
if [ -n "$font_pt" ]; then
  out=${font_out:-$(mktemp -d)}
  mkdir -p "$out"
  FONT_ARGS="--font-pt $font_pt" shoot 95 1920x1080 "-${font_pt}pt" "$out"
fi
