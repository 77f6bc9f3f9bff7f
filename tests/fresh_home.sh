#!/bin/sh
# Runs a test program with HOME and the XDG_*_HOME folders in a fresh temporary
# folder of its own, removed afterwards, so that what the program or Qt keeps
# for the user (the file dialog's history, font caches) never reaches the
# real home; TMPDIR is a folder in it, so that the temporary files of two
# runs at once never meet. Exit status and death by a signal are passed on.
home=$(mktemp -d "${TMPDIR:-/tmp}/zv-home-XXXXXX") || exit 1
# A run ended by a signal (Ctrl-C, a runner that gives up) removes it too.
for sig in HUP INT TERM; do
  trap 'rm -rf "$home"; trap - '"$sig"'; kill -'"$sig"' $$' "$sig"
done
mkdir -m 0700 "$home/run" || exit 1  # Qt's runtime folder, never /tmp/runtime-USER
# Reachable by the user a test runs a tool as, as /tmp is.
mkdir -m 0711 "$home/tmp" && chmod 0711 "$home" || exit 1
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/run \
TMPDIR=$home/tmp "$@"
status=$?
rm -rf "$home"
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  trap - "$((status - 128))"
  kill "-$((status - 128))" $$
fi
exit "$status"
