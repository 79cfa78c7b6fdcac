#!/usr/bin/env bash
# A whole Create job on the real window, on a virtual display, driven by
# keys as a user would: "Startup" → Create → two files through the Add Files
# dialog → a note → a password (AES-256, the first run's choice) → the name
# through Save As → "Final", left with Down and Enter on "Exit Kavo Wizard";
# the archive then opens with the password in 7-Zip, and not in Info-ZIP
# unzip, which knows only the traditional kind.
#
#   create_job_xvfb_test.sh BUILD_DIR [SHOT_DIR]
#
# With SHOT_DIR, a screenshot of every page is kept there.
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "create_job_xvfb_test: $*" >&2; exit 1; }

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR" "$work/src" "$work/out"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
printf 'first file\n%.0s' $(seq 200) >"$work/src/a.txt"
printf 'second file\n%.0s' $(seq 300) >"$work/src/b.txt"

# Runs inside the virtual display.
cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
build=$1 work=$2 shots=$3
fail() { echo "create_job_xvfb_test: $*" >&2; exit 1; }
source "$4"
shot() { if [ -n "$shots" ]; then sleep 0.3; import -window root "$shots/$1.png"; fi; }
keys() { xdotool key --delay 60 "$@"; sleep 0.6; }
cd "$work"
"$build/bin/kavo32" 2>"$work/stderr" &
pid=$!
window 'Kavo Wizard'
# "Associate": No, then Next.
keys alt+n
shot 01-startup
# "Startup": Create, then Next.
keys alt+r alt+n
shot 02-addtozip
# "AddToZip": Add Files twice, a file each time.
for file in a.txt b.txt; do
    keys alt+f
    window 'Add Files'
    xdotool type --delay 20 "$work/src/$file"
    keys Return
    window 'Kavo Wizard'
done
shot 03-addtozip-files
keys alt+n
# "AutoNoteAdd": the memo has the focus.
xdotool type --delay 20 'Made under Xvfb.'
shot 04-autonoteadd
keys alt+n
# "Options": no folder names; the password tab, the same password twice, AES-256.
keys alt+i
shot 05-options
keys alt+p
xdotool type --delay 20 'Pw-42'
keys alt+m
xdotool type --delay 20 'Pw-42'
keys alt+e
shot 06-options-password
keys alt+n
# "ZipName": Save As, then Zip.
shot 07-zipname
keys alt+s
window 'Save Zip File As'
xdotool type --delay 20 "$work/out/made"
keys Return
window 'Kavo Wizard'
shot 08-zipname-chosen
keys alt+z
for _ in $(seq 100); do [ -f "$work/out/made.zip" ] && break; sleep 0.1; done
sleep 0.5
shot 09-final
# "Final": the checked option has the focus; Down three times is "Exit Kavo
# Wizard", and Enter leaves.
keys Down Down Down
shot 10-final-exit
keys Return
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Down and Enter on Final did not leave the program"
wait "$pid" 2>/dev/null || true

# Files named on the command line, relative to where the program starts,
# are on "AddToZip" once the first question is answered.
cd "$work/src"
"$build/bin/kavo32" a.txt b.txt 2>>"$work/stderr" &
pid=$!
window 'Kavo Wizard'
keys alt+n
shot 11-command-line
keys alt+n alt+n alt+n alt+s
window 'Save Zip File As'
xdotool type --delay 20 "$work/out/args.zip"
keys Return
window 'Kavo Wizard'
keys alt+z
for _ in $(seq 100); do [ -f "$work/out/args.zip" ] && break; sleep 0.1; done
sleep 0.5
kill "$pid"
wait "$pid" 2>/dev/null || true
SESSION
[ -z "$shots" ] || mkdir -p "$shots"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$build" "$work" "$shots" "$(cd "$(dirname "$0")" && pwd)/display_session.sh"
archive=$work/out/made.zip
[ -f "$archive" ] || fail "no archive was made; the program said: $(cat "$work/stderr")"
# AES-256 is the first run's choice: 7-Zip opens it with the password, and
# Info-ZIP unzip, which knows only the traditional kind, cannot.
7z t -p'Pw-42' "$archive" >/dev/null || fail "7z t with the password refused the archive"
! 7z t -p'wrong' "$archive" >/dev/null 2>&1 || fail "7z t took a wrong password"
! unzip -tqq -P 'Pw-42' "$archive" >/dev/null 2>&1 || fail "unzip -P extracted the archive: it is not AES"
aes=$(python3 -c 'import sys, zipfile; print(all(i.compress_type == 99 for i in zipfile.ZipFile(sys.argv[1]).infolist()))' "$archive")
[ "$aes" = True ] || fail "not every member is AES (method 99)"
listing=$(unzip -Z1 "$archive" | sort | tr '\n' ' ')
[ "$listing" = "a.txt autonote.txt b.txt " ] || fail "the archive holds: $listing"
[ "$(7z x -so -p'Pw-42' "$archive" autonote.txt 2>/dev/null)" = "$(printf 'Made under Xvfb.\r')" ] ||
    fail "the note reads otherwise"
[ -f "$work/out/args.zip" ] || fail "no archive from the files named on the command line"
unzip -tqq "$work/out/args.zip" >/dev/null || fail "unzip -t refused the archive of the command-line files"
[ "$(unzip -Z1 "$work/out/args.zip" | grep -c '[ab]\.txt$')" = 2 ] || fail "the command-line files are not both in the archive"
echo "create_job_xvfb_test: a Create job driven by keys made an AES-256 ZIP file that 7z opens with its password"
