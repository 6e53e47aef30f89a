#!/usr/bin/env bash
# The Debian package of a built tree: CPack makes it; its file list, menu entry and AppStream metadata are
# checked; it is unpacked into a scratch root and the program started from there, headless, with a fresh
# home, in German: the start-up line proves that it found its translation table in /usr/share/ostrivo.
# Usage: check-package.sh <build dir>
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/ostrivo_*.deb)
[[ $(basename "$deb") =~ ^ostrivo_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package name $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
id=org.ostrivo.Ostrivo
for file in /usr/bin/ostrivo /usr/bin/ostrivo-camsim /usr/share/ostrivo/transl.dt /usr/share/ostrivo/ipcamdata.xml \
    /usr/share/ostrivo/help/en/index.html /usr/share/ostrivo/0.wav \
    "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
    "/usr/share/icons/hicolor/scalable/apps/$id.svg" "/usr/share/icons/hicolor/48x48/apps/$id.png" \
    "/usr/share/icons/hicolor/64x64/apps/$id.png" "/usr/share/icons/hicolor/128x128/apps/$id.png" \
    "/usr/share/icons/hicolor/256x256/apps/$id.png" /usr/share/man/man1/ostrivo.1.gz \
    /usr/share/man/man1/ostrivo-camsim.1.gz /usr/share/doc/ostrivo/copyright /usr/share/doc/ostrivo/changelog.gz; do
  grep -qxF "$file" "$work/files" || fail "$file is not in the package"
done
grep -qE '^/usr/lib/.*ostrivo/libsmsengine\.so$' "$work/files" || fail "the SMS gateway library is not in the package"
if grep -E '^/usr/(local|bin/lib)' "$work/files"; then fail "files in the wrong place"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6core6 libqt6widgets6 libturbojpeg0 gstreamer1.0-plugins-good; do
  [[ $depends == *"$need"* ]] || fail "Depends lacks $need: $depends"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "appstreamcli validate"; }

mkdir -p -m 700 "$work/home"
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen \
  LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 OSTRIVO_UPNP_INTERFACE=lo \
  "$work/root/usr/bin/ostrivo" -hide >"$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 150); do
  grep -q "Ostrivo ist gestartet und eingerichtet" "$work/program.log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "Ostrivo ist gestartet und eingerichtet" "$work/program.log" || { cat "$work/program.log"; fail "no start in German"; }
kill -TERM "$pid"
for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on SIGTERM"
pid=""
[ -f "$work/home/.local/share/Ostrivo/cam.dat" ] || fail "no camera list written"
echo "package $(basename "$deb"): $(wc -l <"$work/files") entries, started and ended from the scratch root"
