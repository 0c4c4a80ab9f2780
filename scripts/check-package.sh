#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it as a user's machine would see
# it: its dependencies, its files, the desktop entry and the metainfo, `cmake --install`
# into a prefix, and the unpacked program itself: --help and --version without a display,
# then one start on a virtual display from a program folder it cannot write.
#
#   bash scripts/check-package.sh BUILD_DIR
#
# Every missing tool is a failure: the check never passes by leaving a part out.
set -euo pipefail

build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
fail() {
    echo "check-package: $*" >&2
    exit 1
}

for tool in cmake cpack dpkg-deb dpkg-shlibdeps fakeroot desktop-file-validate appstreamcli \
    xvfb-run readelf ldd setpriv; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/install-deps.sh installs it)"
done
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree"
grep -q '^PELNATRO_GUI:BOOL=ON' "$build/CMakeCache.txt" ||
    fail "$build is configured without the desktop program (PELNATRO_GUI=OFF)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

cmake --build "$build" --target pelnatro pelnatro-cli pelnatro-catalogue-service

work=$(mktemp -d)
started=""
cleanup() {
    if [ -n "$started" ]; then kill -- "-$started" 2>/dev/null || true; fi
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The program is started as an ordinary user below, who must be able to reach it.
chmod 755 "$work"

# --- the package and its control fields -------------------------------------------------
(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$work/deb" >"$work/cpack.log") ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/deb/pelnatro_*.deb)
info=$(dpkg-deb --info "$deb")
echo "$info"
field() { echo "$info" | sed -n "s/^ $1: //p"; }
[ "$(field Package)" = pelnatro ] || fail "package name is not pelnatro"
[ "$(field Version)" = "$version" ] || fail "package version is not $version"
[ "$(field Section)" = video ] || fail "section is not video"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
depends=$(field Depends)
# What the libraries need (computed by dpkg-shlibdeps) and what the program runs.
for wanted in libmpv2 libqt6widgets6 libqt6webenginewidgets6 libcurl4 libpugixml1v5 libicu72 \
    zlib1g ffmpeg fonts-dejavu-core; do
    echo "$depends" | grep -Eq "(^|, )$wanted( |,|$)" || fail "Depends lacks $wanted: $depends"
done

# --- the files ---------------------------------------------------------------------------
root="$work/root"
dpkg -x "$deb" "$root"
lib="$root/usr/lib/pelnatro"
for file in usr/bin/pelnatro-cli usr/bin/pelnatro-catalogue-service \
    usr/lib/pelnatro/pelnatro usr/lib/pelnatro/Localizer_eng.xml \
    usr/lib/pelnatro/Localizer_rus.xml usr/lib/pelnatro/Vista.ico usr/lib/pelnatro/mod64.dll \
    usr/share/applications/org.pelnatro.Pelnatro.desktop \
    usr/share/metainfo/org.pelnatro.Pelnatro.metainfo.xml; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for size in 48 64 128 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/pelnatro.png" ] ||
        fail "the package lacks the ${size}x$size icon"
done
[ "$(readlink "$root/usr/bin/pelnatro")" = ../lib/pelnatro/pelnatro ] ||
    fail "/usr/bin/pelnatro is not a link to the program in /usr/lib/pelnatro"
# Every module and library the build puts beside the program is beside it once installed.
for so in "$build"/bin/*.so; do
    [ -f "$lib/$(basename "$so")" ] || fail "the package lacks $(basename "$so")"
done
[ -z "$(find "$root" -name DataTV.xml)" ] || fail "the package holds a catalogue"
endpoint=$(sed -n 's/^PELNATRO_CATALOGUE_ENDPOINT:STRING=//p' "$build/CMakeCache.txt")
[ "$(tr -d '\r\n' <"$lib/mod64.dll")" = "$endpoint" ] ||
    fail "mod64.dll does not hold the configured endpoint $endpoint"
# The libraries find each other beside the program, and nothing points into the build.
for elf in "$lib/pelnatro" "$lib"/*.so; do
    runpath=$(readelf -d "$elf" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    [ "$runpath" = "\$ORIGIN" ] || fail "$(basename "$elf") has the run path '$runpath'"
done
if ldd "$lib/pelnatro" | grep 'not found'; then fail "the program's libraries are not found"; fi

# --- the desktop entry and the metainfo --------------------------------------------------
desktop-file-validate "$root/usr/share/applications/org.pelnatro.Pelnatro.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.pelnatro.Pelnatro.metainfo.xml"
appstreamcli validate-tree --no-net "$root"

# --- cmake --install into a prefix -------------------------------------------------------
cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ "$("$work/prefix/bin/pelnatro" --version)" = "Pelnatro $version" ] ||
    fail "the program installed by cmake --install does not answer --version"

# --- --help and --version answer without a display ---------------------------------------
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[ "$("${nodisplay[@]}" "$root/usr/bin/pelnatro" --version)" = "Pelnatro $version" ] ||
    fail "--version does not print 'Pelnatro $version'"
help=$("${nodisplay[@]}" HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
    "$root/usr/bin/pelnatro" --help)
for text in "Usage:" "DataTV.xml" "settings.xml" "favourites.xml" "mod64.dll" \
    "PelnatroActiveX.dll" "\$XDG_DATA_HOME/Pelnatro" "$lib"; do
    grep -qF -- "$text" <<<"$help" || fail "--help does not mention $text"
done
[ ! -e "$work/xdg" ] || fail "--help created the data folder"

# --- one start from a program folder it cannot write -------------------------------------
# The package's address is swapped for one that refuses at once, so the start ends with the
# message that there is no catalogue; the defaults come from the program's folder.
printf 'http://127.0.0.1:9/tv/service.asmx\r\n' >"$lib/mod64.dll"
chmod -R a-w "$lib"
mkdir -p "$work/home" "$work/xdg"
# Root writes anywhere: the program then runs as nobody, for whom the folder is read-only.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work/home" "$work/xdg"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
stderr="$work/stderr.txt"
: >"$stderr"
chmod 666 "$stderr"
# The program waits in a message box after saying what is wrong: it is ended once it has.
setsid env -u QT_QPA_PLATFORM HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
    xvfb-run -a -s "-ac -screen 0 1024x768x24" \
    "${as_user[@]}" "$root/usr/bin/pelnatro" 2>"$stderr" >/dev/null &
started=$!
said=""
for _ in $(seq 1 600); do
    if grep -q "There is no channel catalogue" "$stderr"; then said=yes; break; fi
    kill -0 "$started" 2>/dev/null || break
    sleep 0.2
done
kill -- "-$started" 2>/dev/null || true
wait "$started" 2>/dev/null || true
started=""
cat "$stderr"
[ -n "$said" ] || fail "the program did not say that there is no catalogue"
data="$work/xdg/Pelnatro"
[ -d "$data" ] || fail "the data folder $data was not created"
cmp -s "$lib/mod64.dll" "$data/mod64.dll" || fail "mod64.dll was not copied into $data"
[ -f "$data/settings.xml" ] || fail "settings.xml is not in the data folder $data"
for file in "$lib"/*; do
    [ ! -e "$data/$(basename "$file")" ] || [ "$(basename "$file")" = mod64.dll ] ||
        fail "$(basename "$file") was copied into the data folder"
done
echo "check-package: $(basename "$deb") is fine"
