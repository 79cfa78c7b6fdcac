#!/usr/bin/env bash
# The Unzip job on the real program, on a virtual display, by keyboard alone,
# as a user who opens an archive from the file manager meets it: the
# association question first, then "Startup", "GetZip" with that archive
# chosen (another archive sorts before it), its contents, a destination
# typed and confirmed with Enter, Alt+U to unzip, Alt+X to leave. Every file
# must arrive byte for byte. KAVO_SCREENSHOT_DIR, when set, receives a
# screenshot of each step.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
cleanup() {
    pkill -f "^$build/bin/kavo32 " 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "unzip_by_keyboard_test: $*" >&2; exit 1; }

source "$(dirname "$0")/display_session.sh"
# Another program opens ZIP files so far: the question comes first.
private_desktop "$work"

mkdir -p "$work/src/docs" "$HOME/Downloads"
echo "first file" >"$work/src/readme.txt"
head -c 300000 /dev/urandom >"$work/src/docs/data.bin"
(cd "$work/src" && zip -qr "$HOME/Downloads/report.zip" readme.txt docs)
(cd "$work/src" && zip -q "$HOME/Downloads/aaa first.zip" readme.txt)

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
build=$1 work=$2
fail() { echo "unzip_by_keyboard_test: $*" >&2; exit 1; }
step=0
shot() {
    step=$((step + 1))
    [ -z "${KAVO_SCREENSHOT_DIR:-}" ] || import -window root "$KAVO_SCREENSHOT_DIR/keyboard-$step-$1.png"
}
keys() { sleep 0.7; xdotool key --clearmodifiers "$@"; }
waitfor() {  # waitfor <what> <test...>
    local what=$1; shift
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    fail "$what did not happen; the program said: $(cat "$work/stderr")"
}

cd "$work"
"$build/bin/kavo32" "$HOME/Downloads/report.zip" 2>"$work/stderr" &
wid=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Kavo Wizard') || fail "no window"
xdotool windowfocus --sync "$wid"
sleep 1
shot associate
keys Return              # "Associate": Next
shot startup
keys Return              # "Startup": Unzip
shot getzip
keys Return              # "GetZip": the archive named is the chosen row
shot contents
keys Return              # "ZipContents": on to the destination
shot destination
dest=$HOME/unzipped/report
keys ctrl+a
xdotool type --delay 20 "$dest"
keys Return              # the typed folder is made
waitfor "making the typed folder" test -d "$dest"
shot destination-typed
keys alt+u               # "&Unzip >"
waitfor "the extraction" test -f "$dest/docs/data.bin"
sleep 1
shot final
keys alt+x               # "E&xit"
for _ in $(seq 50); do pgrep -f "^$build/bin/kavo32 " >/dev/null || break; sleep 0.1; done
! pgrep -f "^$build/bin/kavo32 " >/dev/null || fail "Alt+X on the last page did not exit"
SESSION
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/session.sh" "$build" "$work"
cmp "$work/src/readme.txt" "$HOME/unzipped/report/readme.txt" || fail "readme.txt differs"
cmp "$work/src/docs/data.bin" "$HOME/unzipped/report/docs/data.bin" || fail "docs/data.bin differs"
[ ! -e "$HOME/unzipped/report/aaa first.zip" ] || fail "the wrong archive was unzipped"
echo "unzip_by_keyboard_test: the Unzip job by keyboard unzipped every file byte for byte"
