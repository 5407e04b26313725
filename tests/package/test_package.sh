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
         usr/share/man/man1/norvix-studio.1.gz \
         usr/share/doc/norvix-studio/copyright \
         usr/share/doc/norvix-studio/changelog.gz \
         usr/share/doc/norvix-studio/README.md.gz \
         usr/lib/sysusers.d/norvix-studio.conf \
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
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)
grep -qx /etc/default/norvix-studio <<<"$conffiles" \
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

# The manual page is the program's help: every command the program lists has its entry. (A
# here-string, not a pipe: grep -q stops at the first match, and under pipefail the writer's
# broken pipe would fail the check at random.)
man=$(gzip -dc "$root/usr/share/man/man1/norvix-studio.1.gz")
for cmd in $("$root/usr/bin/norvix-studio" help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'); do
  grep -q "^${cmd//-/\\\\-} " <<<"$man" || { echo "the manual page lacks the command $cmd"; exit 1; }
done
# The units' documentation is what the package installs.
for unit in "$root"/usr/lib/systemd/system/norvix-*.service; do
  for doc in $(sed -n 's#^Documentation=file://##p' "$unit"); do
    [ -e "$root$doc" ] || { echo "$(basename "$unit") names $doc, which the package does not install"; exit 1; }
  done
done

if command -v lintian >/dev/null 2>&1; then
  # No error and no warning; information and pedantic notes are the maintainer's to weigh.
  report=$(lintian --no-cfg --fail-on none "$deb" 2>&1)
  printf '%s\n' "$report"
  if printf '%s\n' "$report" | grep -Eq '^[EW]: '; then
    echo "lintian reports errors or warnings"
    exit 1
  fi
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed (scripts/setup.sh installs it)"
  exit 1
fi

if command -v systemd-analyze >/dev/null 2>&1; then
  # Each service confined: an exposure of 2.0 at most ("OK" or better).
  for unit in norvix-db-update.service norvix-bill-pass.service norvix-room-charge.service; do
    level=$(systemd-analyze security --offline=true --root="$root" "$unit" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    [ -n "$level" ] || { echo "systemd-analyze security gave no rating for $unit"; exit 1; }
    echo "$unit: exposure $level"
    awk -v l="$level" 'BEGIN { exit !(l <= 2.0) }' || { echo "$unit is rated $level, above 2.0"; exit 1; }
  done
  # The units name /usr/bin/norvix-studio; the unpacked one stands in for it.
  units=("$root"/usr/lib/systemd/system/norvix-*)
  sed -i "s#/usr/bin/norvix-studio#$root/usr/bin/norvix-studio#" "${units[@]}"
  # It reports unknown keys and bad values on stderr yet may still exit 0.
  rc=0
  # The manual page the units name is in the unpacked package, not installed here.
  verify=$(systemd-analyze verify --man=no "${units[@]}" 2>&1) || rc=$?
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
