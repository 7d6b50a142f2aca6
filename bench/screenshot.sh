#!/bin/sh
# Takes pictures of the real window on a virtual X server, at start and after "AuTo", in the
# desktop's light palette, in a dark palette, and at twice the scale.  Each look goes to its
# own folder: the whole screen (NAME.png) and the window alone (NAME-window.png).
# With --docs, the manual's two pictures (docs/window-light.png, docs/window-dark.png) are
# replaced by the new ones.
# usage: bench/screenshot.sh BUILD_DIR [OUT_DIR] [--docs]
set -eu
build=${1:?usage: screenshot.sh BUILD_DIR [OUT_DIR] [--docs]}
out=${2:-$build/screenshots}
docs=${3:-}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"

shoot() {  # look, screen size, extra environment
    look=$1 screen=$2
    shift 2
    mkdir -p "$out/$look"
    env QT_QPA_PLATFORM=xcb QUILLMARK_SHOT_DIR="$out/$look" "$@" \
        xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" "$build/tests/window_screenshot_test"
}

shoot light 800x620
shoot dark 800x620 QUILLMARK_SHOT_PALETTE=dark
shoot 2x 1600x1240 QT_SCALE_FACTOR=2

if [ "$docs" = "--docs" ]; then
    cp "$out/light/auto-window.png" "$here/docs/window-light.png"
    cp "$out/dark/auto-window.png" "$here/docs/window-dark.png"
fi
ls -lR "$out"
