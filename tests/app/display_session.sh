# Helpers of the scripts that drive the real program on a virtual display.
# Sourced; fail() must be defined by the script.

# A desktop of the test's own under the folder: home, XDG folders, no
# session bus, and another program that owns ZIP files, so that the first
# page asks about them.
private_desktop() {
    export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_DATA_HOME=$1/home/.local/share \
           XDG_CACHE_HOME=$1/home/.cache XDG_RUNTIME_DIR=$1/run XDG_CONFIG_DIRS=$1/etc-xdg
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
    printf '[Desktop Entry]\nType=Application\nName=Archives\nExec=/bin/true %%f\nMimeType=application/zip;\n' \
        >"$XDG_DATA_HOME/applications/archives.desktop"
    printf '[Default Applications]\napplication/zip=archives.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

# Waits for a visible window whose whole title matches the pattern and
# gives it the keys.
window() {
    # All of xdotool's answer first: cutting it short (head) would end
    # xdotool with SIGPIPE when two windows match, and fail the pipeline.
    local ids id
    ids=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$") ||
        fail "no window \"$1\"; shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    id=${ids%%$'\n'*}
    xdotool windowfocus --sync "$id"
    sleep 0.3
}
