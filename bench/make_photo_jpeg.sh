#!/usr/bin/env bash
# Writes a photo-like 6000 x 4000 JPEG (fractal clouds, soft detail, grain) for
# bench_image_input:   bash bench/make_photo_jpeg.sh [output.jpg]
set -euo pipefail
out="${1:-${TMPDIR:-/tmp}/tvq_photo_24mp.jpg}"
convert -size 1500x1000 -seed 42 plasma:fractal -blur 0x2 \
  -resize 6000x4000! -attenuate 0.4 +noise Gaussian -sampling-factor 4:2:0 -quality 92 "$out"
echo "$out"
