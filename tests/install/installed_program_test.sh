#!/usr/bin/env bash
# Installs the build into a temporary prefix, starts that prefix's kavo32 on
# a virtual display in a private HOME, and checks what a user would see: the
# window comes up with the unzip engine from the prefix's lib/kavo32, F1
# opens the help with a page from the prefix's share/kavo32/help, and both
# engine libraries export their one entry and nothing else.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'pkill -f "^$work/prefix/bin/kavo32" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "installed_program_test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for lib in "$prefix"/lib/kavo32/libkvunzip32.so "$prefix"/lib/kavo32/libkvzip32.so; do
    [ -f "$lib" ] || fail "$lib was not installed"
    exported=$(objdump -T "$lib" | awk '$4 == ".text" && $2 ~ /g/ {print $NF}')
    [ "$(echo "$exported" | wc -w)" -eq 1 ] || fail "$(basename "$lib") exports: $exported"
done
desktop-file-validate "$prefix/share/applications/kavo32.desktop" || fail "the desktop entry does not validate"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM

# Runs inside the virtual display.
cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
prefix=$1 work=$2
fail() { echo "installed_program_test: $*" >&2; exit 1; }
# The build folder is not on any path the program could find: run it from
# elsewhere, with the files it opens traced.
cd "$work"
strace -f -qq --seccomp-bpf -e trace=openat -o "$work/opened" "$prefix/bin/kavo32" 2>"$work/stderr" &
wid=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Kavo Wizard$') \
    || fail "no window; the program said: $(cat "$work/stderr")"
pid=$(pgrep -o -f "^$prefix/bin/kavo32") || fail "the program is not running"
grep -q " $prefix/lib/kavo32/libkvunzip32.so\$" "/proc/$pid/maps" || fail "the unzip engine was not loaded from the prefix"
xdotool windowfocus --sync "$wid"
xdotool key F1
timeout 30 xdotool search --sync --onlyvisible --name '^Kavo Wizard Help$' >/dev/null || fail "F1 opened no help window"
for _ in $(seq 50); do
    grep -q "$prefix/share/kavo32/help/topic-[0-9]*.html" "$work/opened" && break
    sleep 0.1
done
grep -q "$prefix/share/kavo32/help/topic-[0-9]*.html" "$work/opened" || fail "no help page was read from the prefix"
! grep -q "No document" "$work/stderr" || fail "a help page is missing: $(cat "$work/stderr")"
kill "$pid"
SESSION
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$prefix" "$work"
echo "installed_program_test: the installed program starts and finds its libraries and help pages"
