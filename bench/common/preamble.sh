# Sourced first by every benchmark's run.sh, with the script's arguments:
# the repository root becomes the current folder (ROOT), BUILD is the build
# folder of the first argument (default build, relative to the root).
cd "$(dirname "$(readlink -f "$0")")/../.."
ROOT=$PWD
BUILD=${1:-build}
[[ $BUILD = /* ]] || BUILD=$ROOT/$BUILD

# private_home FOLDER: HOME, the XDG folders and TMPDIR of the benchmark's
# own under FOLDER, so that nothing of the user's is read, watched or changed.
private_home() {
    export HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache \
           TMPDIR=$1/tmp XDG_RUNTIME_DIR=$1/run
    mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}
