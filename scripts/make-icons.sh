#!/usr/bin/env bash
# Renders the PNG icons (16 to 256 pixels) from docs/quillmark.svg into docs/icons/, where
# they are kept in the repository beside the SVG.  Run it after changing the SVG; it needs
# rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "docs/icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "docs/icons/${size}x${size}/quillmark.png" docs/quillmark.svg
done
