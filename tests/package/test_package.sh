#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a temporary folder and
# runs the unpacked program as a site would: the demo site without a window, then T-SQL on
# it. The scheduled-job units are checked with systemd-analyze where it can run.
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/norvix-studio_*_*.deb)
echo "package: $(basename "$deb")"
case "$(basename "$deb")" in
  norvix-studio_[0-9]*.[0-9]*.[0-9]*_*.deb) ;;
  *) echo "unexpected package name"; exit 1 ;;
esac

root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -f "$deb" Package Version Architecture Depends
for f in usr/bin/norvix-studio \
         usr/share/norvix-studio/data/modules.txt \
         usr/share/norvix-studio/data/schema/00_databases.sql \
         usr/share/applications/norvix-studio.desktop \
         usr/share/icons/hicolor/scalable/apps/norvix-studio.svg \
         usr/lib/systemd/system/norvix-db-update.service \
         usr/lib/systemd/system/norvix-db-update.timer \
         usr/lib/systemd/system/norvix-bill-pass.service \
         usr/lib/systemd/system/norvix-room-charge.service \
         etc/default/norvix-studio; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/default/norvix-studio \
  || { echo "/etc/default/norvix-studio is not a conffile"; exit 1; }

# The unpacked program finds its own data, not the source tree's.
unset NORVIX_DATA_DIR
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
site="$work/site"
"$root/usr/bin/norvix-studio" demo "$site" --no-gui
conn="PROVIDER=SQLOLEDB;Server=embedded:$site/db;uid=sa;pwd= ;database=Patient_DATA"
out=$("$root/usr/bin/norvix-studio" sql --connect "$conn" "select count(*) as n from Patient_DATA..tbPatient")
echo "$out"
n=$(printf '%s\n' "$out" | tail -1)
[ "$n" -gt 0 ] || { echo "the demo site has no patients"; exit 1; }

if command -v systemd-analyze >/dev/null 2>&1; then
  # The units name /usr/bin/norvix-studio; the unpacked one stands in for it.
  units=("$root"/usr/lib/systemd/system/norvix-*)
  sed -i "s#/usr/bin/norvix-studio#$root/usr/bin/norvix-studio#" "${units[@]}"
  # It reports unknown keys and bad values on stderr yet may still exit 0.
  rc=0
  verify=$(systemd-analyze verify "${units[@]}" 2>&1) || rc=$?
  if printf '%s\n' "$verify" | grep -Eiq 'unknown (key|section|lvalue)|invalid|failed to parse|bad |not executable|ignoring'; then
    printf '%s\n' "$verify"
    exit 1
  fi
  if [ "$rc" -eq 0 ]; then
    echo "systemd-analyze verify: clean"
  else
    # A container without systemd running cannot load every dependency; the units parsed.
    printf 'systemd-analyze verify could not finish here (exit %s):\n%s\n' "$rc" "$verify"
  fi
fi
echo "package test passed"
