#!/usr/bin/env bash
# The installed program as a new user meets it, on a virtual display in a
# private HOME: the desktop offers it for ZIP files from the installed entry
# alone; the first start asks "Associate ZIP files with Kavo Wizard?" and
# "Yes, please" makes it the default; a ZIP file then opened the way a file
# manager opens one (xdg-open) starts it on that archive, and Enter, Enter
# unzips it down to the "Final" page. KAVO_SHOTS_DIR, when set, receives
# screenshots taken on the way (with ImageMagick's import).
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
prefix=$work/prefix
ours() { pgrep -f "^$prefix/bin/kavo32" || true; }
cleanup() {
    for pid in $(ours); do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "association_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/kavo32.desktop
grep -qx "Exec=$prefix/bin/kavo32 %F" "$entry" || fail "the entry does not start the installed program: $(grep ^Exec= "$entry")"
grep -qx "MimeType=application/zip;" "$entry" || fail "the entry does not open ZIP files"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
exported=$(objdump -T "$prefix/lib/kavo32/libkvmapi32.so" | awk '$4 == ".text" && $2 ~ /g/ {print $NF}' | sort | xargs)
[ "$exported" = "MAPIAddress MAPIDeleteMail MAPIFindNext MAPIFreeBuffer MAPILogoff MAPILogon MAPIReadMail MAPIResolveName MAPISendMail" ] \
    || fail "libkvmapi32.so exports: $exported"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run XDG_CONFIG_DIRS=$work/etc-xdg \
       XDG_DATA_DIRS=$prefix/share:/usr/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM

# The desktop's own archive manager opens ZIP files so far; "Open With" lists
# the program beside it before any question was answered.
mkdir -p "$XDG_DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Archives\nExec=/bin/true %%f\nMimeType=application/zip;\n' \
    >"$XDG_DATA_HOME/applications/archives.desktop"
printf '[Default Applications]\napplication/zip=archives.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
grep -q "kavo32.desktop" <<<"$(gio mime application/zip | sed -n '/Registered/,/Recommended/p')" \
    || fail "the desktop does not offer the program for ZIP files: $(gio mime application/zip)"

mkdir "$work/files"
echo "inside the archive" >"$work/files/readme.txt"
(cd "$work/files" && zip -q ../some.zip readme.txt)

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
prefix=$1 work=$2
fail() { echo "association_test: $*" >&2; exit 1; }
shot() { [ -z "${KAVO_SHOTS_DIR:-}" ] || import -window root "$work/shots/$1.png"; }
mkdir -p "$work/shots"
window() { timeout 60 xdotool search --sync --onlyvisible --limit 1 --name "$1"; }
settle() { sleep 1; }

cd "$work"
"$prefix/bin/kavo32" 2>"$work/first.err" &
first=$!
wid=$(window '^Kavo Wizard$') || fail "no window; the program said: $(cat "$work/first.err")"
xdotool windowfocus --sync "$wid"
settle
shot associate
xdotool key Return  # "Yes, please" is checked
default_is_ours() { grep -q "^Default application .*: kavo32.desktop\$" <<<"$(gio mime application/zip)"; }
for _ in $(seq 100); do
    default_is_ours && break
    sleep 0.1
done
default_is_ours || fail "Yes did not make the program the default: $(gio mime application/zip)"
xdotool key alt+a
settle
shot about
kill "$first"
wait "$first" || true

# xdg-open stays until the program it started ends.
xdg-open "$work/some.zip" 2>/dev/null &
opener=$!
wid=$(window '^Kavo Wizard - some.zip$') || fail "opening some.zip did not start the program on it"
second=$(pgrep -f "^$prefix/bin/kavo32 $work/some.zip\$") || fail "started as: $(pgrep -af "^$prefix/bin/kavo32")"
xdotool windowfocus --sync "$wid"
settle
shot contents
xdotool key Return  # the contents: Next
settle
shot destination
xdotool key alt+u  # the destination: "&Unzip >"
for _ in $(seq 100); do
    [ -n "$(find "$prefix/bin" "$HOME" -name readme.txt 2>/dev/null)" ] && break
    sleep 0.1
done
[ -n "$(find "$prefix/bin" "$HOME" -name readme.txt 2>/dev/null)" ] || fail "the archive was not unzipped"
settle
shot final
kill "$second"
wait "$opener" || true
SESSION
status=0
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$prefix" "$work" || status=$?
if [ -n "${KAVO_SHOTS_DIR:-}" ]; then
    mkdir -p "$KAVO_SHOTS_DIR"
    cp "$work"/shots/*.png "$KAVO_SHOTS_DIR"/ 2>/dev/null || true
fi
[ "$status" -eq 0 ] || exit "$status"
echo "association_test: Yes associates the installed program, and an opened ZIP file starts it on that archive"
