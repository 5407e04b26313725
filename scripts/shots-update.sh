#!/usr/bin/env bash
# Takes the pictures of the database-update and program-update windows on the demo site:
#   database-update-unlocked.png        after the access code 316k, the update server's new
#                                       scripts listed
#   database-update.png                 the same, locked again (at 1280x800 only)
#   program-update-failed-check.png     after "Check for Updates" found no update server
# each at 1280x800, and with -1.5x at QT_SCALE_FACTOR=1.5 on a 1920x1080 screen.
# Usage: scripts/shots-update.sh [OUTDIR]       (default: docs)
# Needs: apt-get install -y --no-install-recommends xvfb openbox xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
mkdir -p "$out"
source scripts/shots-scratch.sh

build/norvix-studio demo "$work/site" --no-gui >/dev/null

# Waits (up to 20 s) for a visible window whose title holds $1 and prints its id.
window() {
    for _ in $(seq 40); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    echo "no window \"$1\"" >&2
    return 1
}

shoot() {   # screen size, scale factor, suffix of the file names
    local size=$1 scale=$2 suffix=$3
    local config="$work/config$suffix"
    # The admin window opens unlocked at start, as on the administration PC.
    mkdir -p "$config/VB and VBA Program Settings"
    printf '[settings]\nchkAdminPC=1\n' >"$config/VB and VBA Program Settings/NORVIX Management Studio.ini"

    : >"$work/display"
    Xvfb -displayfd 5 -screen 0 "${size}x24" 5>"$work/display" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 2   # the window manager up before any window is activated
    env XDG_CONFIG_HOME="$config" QT_SCALE_FACTOR="$scale" build/norvix-studio demo "$work/site" >/dev/null 2>&1 &
    local app=$!
    pids+=($app)

    # The admin window's "DB Update" and "NORVIX Update" buttons, by their Alt letters.
    local admin
    admin=$(window "NORVIX Admin Tools")
    sleep 1
    press() { # window, keys
        xdotool windowactivate --sync "$1"
        xdotool key "$2"
    }
    press "$admin" alt+d
    local db
    db=$(window "NORVIX Database Update")
    sleep 2
    xdotool windowactivate --sync "$db"
    xdotool key shift+Tab          # from the first control back to the last: the access code
    xdotool type --delay 80 316k   # unlocks, and lists the update server's new scripts
    sleep 2
    xdotool windowactivate --sync "$db"
    import -window "$db" "$out/database-update-unlocked$suffix.png"
    if [ -z "$suffix" ]; then
        xdotool key BackSpace      # locked again; the listing stays
        sleep 1
        import -window "$db" "$out/database-update.png"
    fi

    press "$admin" alt+n
    local update
    update=$(window "NORVIX Update Ver.")
    sleep 1
    xdotool windowactivate --sync "$update"
    xdotool key alt+c          # "Check for Updates": no update server answers
    sleep 4
    xdotool windowactivate --sync "$update"
    import -window "$update" "$out/program-update-failed-check$suffix.png"

    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

shoot 1280x800 1 ""
shoot 1920x1080 1.5 "-1.5x"
echo "pictures written to $out/"
