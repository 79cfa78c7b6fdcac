#!/usr/bin/env bash
# The Debian package as a distribution and a user meet it: made by cpack into
# a clean folder from the built tree (which is up to date: nothing is
# rebuilt or re-linked, only installed, stripped and packed), it holds exactly
# what `cmake --install` lays out under /usr, its fields and metadata pass
# their validators, and the program unpacked from it starts on a virtual
# display with the engine from the unpacked tree and unzips an archive named
# on its command line.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
work=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
umask 022

# --- The package, from a clean output folder.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/out/kavo32_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kavo32 ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the build's is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
# Computed from the program (Qt, GLib) and from the libraries (libdeflate,
# libcrypto), then what the program starts.
depends=$(field Depends)
for package in libc6 libqt6widgets6 libglib2.0-0 libdeflate0 libssl3 xdg-utils desktop-file-utils shared-mime-info; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
# Loaded at run time, so no tool finds them: libarchive for PPMd members, the mail portal.
for package in libarchive13 xdg-desktop-portal; do
    [[ ", $(field Recommends)," == *", $package,"* ]] || fail "Recommends lacks $package: $(field Recommends)"
done

# --- Exactly the installed layout: what `cmake --install` stages under /usr.
DESTDIR=$work/staged cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/staged" && find . -mindepth 1 | sed 's|^\./||' | sort) >"$work/installed.list"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||; s|/$||' | grep -v '^$' | sort >"$work/package.list"
diff -u "$work/installed.list" "$work/package.list" >"$work/layout.diff" \
    || fail "the package differs from the installed layout: $(cat "$work/layout.diff")"
for path in usr/bin/kavo32 usr/lib/kavo32/libkvunzip32.so usr/lib/kavo32/libkvzip32.so \
            usr/lib/kavo32/libkvmapi32.so usr/share/kavo32/help/index.html \
            usr/share/applications/kavo32.desktop usr/share/metainfo/org.example.kavo.kavo32.metainfo.xml \
            usr/share/man/man1/kavo32.1.gz usr/share/doc/kavo32/copyright usr/share/doc/kavo32/changelog.gz \
            usr/share/icons/hicolor/scalable/apps/kavo32.svg usr/share/icons/hicolor/48x48/apps/kavo32.png; do
    grep -qx "$path" "$work/package.list" || fail "the package lacks /$path"
done
# The desktop database is the package triggers' to build, never a file of the package.
! grep -q 'mimeinfo.cache$' "$work/package.list" || fail "the package carries a mimeinfo.cache"

# --- The validators.
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/kavo32.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=/usr/bin/kavo32 %F' "$root/usr/share/applications/kavo32.desktop" \
    || fail "the desktop entry starts $(grep ^Exec= "$root/usr/share/applications/kavo32.desktop")"
metainfo=$root/usr/share/metainfo/org.example.kavo.kavo32.metainfo.xml
appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.log" 2>&1 \
    || fail "the metainfo does not validate: $(cat "$work/appstream.log")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
# Each screenshot is an image of the source tree, published under the same name.
images=$(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$images" ] || fail "the metainfo shows no screenshot"
for image in $images; do
    [ -f "$source_dir/packaging/screenshots/$image" ] || fail "screenshot $image is not in packaging/screenshots"
done
MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/kavo32.1.gz" >/dev/null 2>"$work/man.log"
[ ! -s "$work/man.log" ] || fail "the manual page has faults: $(cat "$work/man.log")"

# Lintian: no error, and no warning but these, each kept for its reason.
kept_warnings=(
    # CPack's DEB generator adds ldconfig to postinst and postrm for any
    # library in a folder under /usr/lib. Ours are private, found by their
    # path, so the calls are needless, and harmless.
    maintscript-calls-ldconfig
)
status=0
lintian --tag-display-limit 0 --allow-root --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
[ "$status" -le 1 ] || fail "lintian could not check the package ($status): $(cat "$work/lintian.log")"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors: $(cat "$work/lintian.log")"
while read -r tag; do
    [[ " ${kept_warnings[*]} " == *" $tag "* ]] || fail "lintian warns of $tag: $(grep "^W: .*: $tag" "$work/lintian.log")"
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)

# --- The unpacked program on a virtual display.
program=$root/usr/bin/kavo32
[ "$("$program" --version)" = "kavo32 (Kavo Wizard) $version" ] || fail "--version printed $("$program" --version)"

source "$source_dir/tests/app/display_session.sh"
private_desktop "$work"
unset LD_LIBRARY_PATH
# A name like an option, given after "--": without it, the program would
# refuse it as an unknown option.
mkdir -p "$work/src/docs" "$work/downloads"
echo "first file" >"$work/src/readme.txt"
head -c 200000 /dev/urandom >"$work/src/docs/data.bin"
(cd "$work/src" && zip -qr "$work/downloads/--report.zip" readme.txt docs)

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
program=$1 root=$2 work=$3
fail() { echo "package_test: $*" >&2; exit 1; }
keys() { sleep 0.7; xdotool key --clearmodifiers "$@"; }
waitfor() {  # waitfor <what> <test...>
    local what=$1; shift
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    fail "$what did not happen; the program said: $(cat "$work/stderr")"
}
cd "$work/downloads"
"$program" -- --report.zip 2>"$work/stderr" &
pid=$!
echo "$pid" >"$work/pid"
wid=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Kavo Wizard') \
    || fail "no window; the program said: $(cat "$work/stderr")"
for lib in libkvunzip32.so libkvmapi32.so; do
    grep -q " $root/usr/lib/kavo32/$lib\$" "/proc/$pid/maps" \
        || fail "$lib was not loaded from the unpacked package: $(grep "$lib" "/proc/$pid/maps")"
done
xdotool windowfocus --sync "$wid"
sleep 1
keys Return              # "Associate": Next
keys Return              # "Startup": Unzip
keys Return              # "GetZip": the archive named is the chosen row
keys Return              # "ZipContents": on to the destination
dest=$work/unzipped
keys ctrl+a
xdotool type --delay 20 "$dest"
keys Return              # the typed folder is made
waitfor "making the typed folder" test -d "$dest"
keys alt+u               # "&Unzip >", on to "Final"
waitfor "the extraction" test -f "$dest/docs/data.bin"
sleep 1
keys alt+x               # "E&xit", on "Final" alone
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "Alt+X did not end the program: it did not reach Final"
SESSION
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/session.sh" "$program" "$root" "$work" \
    || { pid=$(cat "$work/pid" 2>/dev/null || true); exit 1; }
cmp "$work/src/readme.txt" "$work/unzipped/readme.txt" || fail "readme.txt differs"
cmp "$work/src/docs/data.bin" "$work/unzipped/docs/data.bin" || fail "docs/data.bin differs"
echo "package_test: $(basename "$deb") holds the installed layout, validates, and its program unzips"
