#!/usr/bin/env bash
# The program's options without any display: --help and --version print and
# end with 0, an unknown option says so in one line with the usage and ends
# with 64, and after "--" a name like an option is a file to open.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
program=$build/bin/kavo32
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "command_line_program_test: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

run() {  # run <args...>: sets status, out, err
    status=0
    "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out") err=$(cat "$work/err")
}

for option in --help -h; do
    run "$option"
    [ "$status" -eq 0 ] || fail "$option ended with $status: $err"
    [[ $out == "Usage: kavo32 "* ]] || fail "$option printed: $out"
    [ -z "$err" ] || fail "$option wrote to stderr: $err"
done

run --version
[ "$status" -eq 0 ] || fail "--version ended with $status: $err"
[ "$out" = "kavo32 (Kavo Wizard) $version" ] || fail "--version printed '$out', the build's version is $version"

for args in "--bogus" "--bogus --help" "-x some.zip" "--help=all"; do
    # shellcheck disable=SC2086  # the words are the arguments
    run $args
    [ "$status" -eq 64 ] || fail "'$args' ended with $status"
    [ -z "$out" ] || fail "'$args' wrote to stdout: $out"
    first=${err%%$'\n'*}
    [[ $first == "kavo32: unknown option '${args%% *}'"* ]] || fail "'$args' said: $first"
    [[ $(sed -n 2p "$work/err") == "Usage: kavo32 "* ]] || fail "'$args' gave no usage after its error: $err"
done

# A --help that cannot be written is no success.
status=0
"$program" --help >/dev/full 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--help into a full device ended with $status"

# After "--" the program opens a file named "--help" instead of printing:
# it starts (offscreen) and is still running when stopped.
cd "$work"
printf 'not a zip' >./--help
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$program" -- --help >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 124 ] || fail "'-- --help' ended with $status: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "'-- --help' printed: $(cat "$work/out")"
echo "command_line_program_test: --help, --version, unknown options and -- behave"
