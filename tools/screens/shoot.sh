#!/bin/sh
# Pictures of every screen at the reference size and a small window, for looking at the
# art as a new player meets it. Build the game first:
#   cmake --build --preset default --target bubble
#   tools/screens/shoot.sh [--out /tmp/screens] [--only menu,garden] [--sizes 1080x1920,540x960]
# Then open OUT/<size>/<shot>.png in an image viewer, one by one.
set -e
here=$(dirname "$0")
exec python3 "$here/shoot.py" "$@"
