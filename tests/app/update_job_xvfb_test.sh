#!/usr/bin/env bash
# A whole Update job on the real window, on a virtual display, driven by
# keys as a user would: "Startup" → Update → the archive in the home folder
# → one member removed (Delete, then Yes) → a file added (Insert, the Add
# Files dialog) → the note rewritten → "&Update >" → "Final". The archive
# then holds exactly the changes, a member whose file became newer is
# refreshed, and every tool reads it.
#
#   update_job_xvfb_test.sh BUILD_DIR [SHOT_DIR]
#
# With SHOT_DIR, a screenshot of every page is kept there.
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-}
work=$(mktemp -d)
cleanup() {
    pkill -f "^$build/bin/kavo32" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "update_job_xvfb_test: $*" >&2; exit 1; }

lib=$(cd "$(dirname "$0")" && pwd)/display_session.sh
source "$lib"
private_desktop "$work"
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/src" "$work/notes"

# Members stored with their folders from the root, as the Create job stores
# them, so that fresh.txt is refreshed from where it lies.
printf 'gone\n' >"$work/src/gone.txt"
printf 'kept as it is\n%.0s' $(seq 400) >"$work/src/keep.txt"
printf 'old content\n' >"$work/src/fresh.txt"
printf 'Old note\r\n' >"$work/notes/autonote.txt"
rel=${work#/}/src
(cd / && zip -qX "$HOME/old.zip" "$rel/gone.txt" "$rel/keep.txt" "$rel/fresh.txt")
(cd "$work/notes" && zip -qX "$HOME/old.zip" autonote.txt)
cp "$HOME/old.zip" "$work/before.zip"
printf 'new content\n' >"$work/src/fresh.txt"
touch -d '+1 hour' "$work/src/fresh.txt"
printf 'added by keys\n' >"$work/src/added.txt"

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
build=$1 work=$2 shots=$3
fail() { echo "update_job_xvfb_test: $*" >&2; exit 1; }
source "$4"
shot() { if [ -n "$shots" ]; then sleep 0.3; import -window root "$shots/$1.png"; fi; }
keys() { sleep 0.7; xdotool key --clearmodifiers "$@"; }
cd "$work"
"$build/bin/kavo32" 2>"$work/stderr" &
pid=$!
window 'Kavo Wizard.*'
sleep 0.7
keys Return              # "Associate": Next
keys alt+d               # "Startup": Up&date
shot 01-startup
keys Return
sleep 0.7
keys Tab                 # "GetZip": the list of the home folder; its first row is chosen
shot 02-getzip
keys alt+n
sleep 0.7
shot 03-addtozip
keys Tab                 # the list: its first row, gone.txt, is selected
keys Delete
window 'Confirm'
shot 04-remove-question
keys Return              # Yes
window 'Kavo Wizard.*'
keys Insert
window 'Add Files'
xdotool type --delay 20 "$work/src/added.txt"
keys Return
window 'Kavo Wizard.*'
shot 05-addtozip-changed
keys alt+n
sleep 0.7
shot 06-autonoteadd
keys ctrl+a
xdotool type --delay 20 'New note'
keys alt+n
shot 07-options
keys alt+p               # the password tab says why it is empty
shot 08-options-password
keys alt+n
sleep 0.7
shot 09-updatesummary
keys alt+u               # "&Update >"
sleep 2
shot 10-final
keys alt+x               # "E&xit"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "Alt+X on the last page did not exit"
SESSION
[ -z "$shots" ] || mkdir -p "$shots"
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/session.sh" "$build" "$work" "$shots" "$lib"

archive=$HOME/old.zip
rel=${work#/}/src
listing=$(unzip -Z1 "$archive" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "$rel/keep.txt" "$rel/fresh.txt" "$rel/added.txt" | sort | tr '\n' ' ')
[ "$(unzip -Z1 "$archive" | grep -c 'autonote\.txt$')" = 1 ] || fail "the archive does not hold one note: $listing"
[ "$(unzip -Z1 "$archive" | grep -v 'autonote\.txt$' | sort | tr '\n' ' ')" = "$expected" ] ||
    fail "the archive holds: $listing"
unzip -tqq "$archive" >/dev/null || fail "unzip -t refused the archive"
python3 -c 'import sys,zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "$archive" ||
    fail "Python's zipfile refused the archive"
if command -v 7z >/dev/null; then 7z t -bd "$archive" >/dev/null || fail "7z t refused the archive"; fi
[ "$(unzip -p "$archive" "$rel/fresh.txt")" = "new content" ] || fail "fresh.txt was not refreshed"
[ "$(unzip -p "$archive" "$rel/added.txt")" = "added by keys" ] || fail "added.txt reads otherwise"
[ "$(unzip -p "$archive" '*autonote.txt')" = "$(printf 'New note\r')" ] || fail "the note reads otherwise"
# The member the run did not touch is stored as it was, byte for byte.
python3 - "$work/before.zip" "$archive" "$rel/keep.txt" <<'PY' || fail "keep.txt was not copied as it was"
import sys, zipfile, struct
def stored(path, name):
    z = zipfile.ZipFile(path); i = z.getinfo(name); f = open(path, 'rb')
    f.seek(i.header_offset); h = f.read(30); n, e = struct.unpack('<HH', h[26:30])
    f.seek(i.header_offset + 30 + n + e)
    return (i.CRC, i.compress_type, i.date_time, f.read(i.compress_size))
sys.exit(stored(sys.argv[1], sys.argv[3]) != stored(sys.argv[2], sys.argv[3]))
PY
echo "update_job_xvfb_test: an Update job driven by keys removed, refreshed, added and rewrote the note"
