#!/usr/bin/env bash
# Writes the 28 background textures (data/skins/skin01.jpg ... skin28.gif) and the program's
# icons (data/icons/). Every random source has a fixed seed, so a re-run writes the same pictures.
# The textures stay dark and calm so that white labels remain readable on them.
# Needs ImageMagick's `convert`.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
skins="$root/data/skins"
icons="$root/data/icons"
mkdir -p "$skins" "$icons"

# Greyscale base picture of SIZE (WxH) made by KIND, written as MIFF to stdout.
#   noise:B     tileable noise blurred by B
#   relief:B    tileable noise blurred by B, lit from the upper left
#   plasma      plasma clouds
#   pattern:P   ImageMagick's tiled pattern P at twice its size, with a little grain
base() {
    local size=$1 seed=$2 kind=$3
    local w=${size%x*} h=${size#*x}
    case $kind in
    noise:*)
        convert -size "$size" xc:gray50 -seed "$seed" +noise Random -virtual-pixel tile \
            -blur "0x${kind#noise:}" -colorspace Gray -auto-level miff:-
        ;;
    relief:*)
        convert -size "$size" xc:gray50 -seed "$seed" +noise Random -virtual-pixel tile \
            -blur "0x${kind#relief:}" -shade 120x45 -colorspace Gray -auto-level miff:-
        ;;
    plasma)
        convert -size "$size" -seed "$seed" plasma:gray30-gray70 -colorspace Gray \
            -blur 0x1 -auto-level miff:-
        ;;
    pattern:*)
        convert -size "$((w / 2 + 1))x$((h / 2 + 1))" "pattern:${kind#pattern:}" \
            -filter point -resize 200% -crop "${size}+0+0" +repage -blur 0x0.6 \
            -seed "$seed" -attenuate 0.35 +noise Gaussian -colorspace Gray miff:-
        ;;
    esac
}

# texture INDEX SIZE KIND DARK LIGHT: the base tinted from DARK (black) to LIGHT (white).
texture() {
    local index=$1 size=$2 kind=$3 dark=$4 light=$5
    local name
    name=$(printf 'skin%02d' "$index")
    case $index in
    11 | 12 | 13 | 28)
        base "$size" "$index" "$kind" | convert miff:- -colorspace sRGB +level-colors "$dark,$light" \
            -colors 48 -strip "$skins/$name.gif"
        ;;
    *)
        base "$size" "$index" "$kind" | convert miff:- -colorspace sRGB +level-colors "$dark,$light" \
            -type TrueColor -strip -sampling-factor 4:2:0 -quality 82 "$skins/$name.jpg"
        ;;
    esac
}

texture 1 96x96 noise:1 '#05080c' '#1e2a38'
texture 2 96x96 plasma '#06100e' '#1c3832'
texture 3 96x96 pattern:bricks '#1a0806' '#3a1c16'
texture 4 96x96 pattern:hexagons '#050f06' '#1a3420'
texture 5 96x96 pattern:crosshatch45 '#0e0a06' '#34281a'
texture 6 96x96 pattern:circles '#08081a' '#242448'
texture 7 96x96 relief:2 '#0a0a0a' '#363636'
texture 8 96x96 pattern:leftshingle '#120a12' '#36223a'
texture 9 96x96 noise:3 '#0c0604' '#3a2416'
texture 10 96x96 pattern:checkerboard '#0a0c10' '#1c222c'
texture 11 160x114 plasma '#0a0612' '#2e1e44'
texture 12 160x114 pattern:octagons '#04100e' '#163a34'
texture 13 160x114 relief:3 '#0c0c06' '#38361e'
texture 14 144x144 pattern:fishscales '#040a14' '#18304a'
texture 15 96x96 pattern:hs_diagcross '#100404' '#3a1414'
texture 16 158x236 relief:1.5 '#060a0c' '#24323a'
texture 17 96x96 pattern:verticalbricks '#0e0c08' '#302a1e'
texture 18 96x96 noise:0.8 '#080808' '#2a2a2a'
texture 19 96x96 pattern:crosshatch '#060c04' '#1e3214'
texture 20 172x152 plasma '#140a04' '#40281a'
texture 21 96x96 pattern:smallfishscales '#0a0614' '#281c40'
texture 22 96x96 pattern:horizontal2 '#04080c' '#18283a'
texture 23 96x96 relief:4 '#0c0808' '#3a2a2a'
texture 24 96x96 pattern:rightshingle '#040c0c' '#16302e'
texture 25 204x118 noise:2 '#06060e' '#22223c'
texture 26 383x186 relief:2.5 '#080a06' '#2c3222'
texture 27 96x96 pattern:hs_cross '#0c0c0c' '#2e2e2e'
texture 28 200x170 plasma '#0e040a' '#3a1830'

# Icons, drawn on a transparent ground, so that a skin shows around them. PNG without time
# stamps, so that a re-run gives the same bytes.
icon() { # icon NAME DRAW-ARGS...: a 32x32 picture with an alpha channel
    local name=$1
    shift
    convert -size 32x32 xc:none "$@" -strip -define png:exclude-chunks=date,time \
        PNG32:"$icons/$name"
}

# A circular arrow (reset) around a small sign.
reset_arrow=(-fill none -stroke '#9fd0ff' -strokewidth 3 -draw 'arc 4,4 28,28 60,340'
    -stroke none -fill '#9fd0ff' -draw 'polygon 22,1 31,9 20,12')
icon reset-connections.png "${reset_arrow[@]}" -fill '#ffffff' \
    -draw 'circle 12,16 12,19' -draw 'circle 20,16 20,19' -stroke '#ffffff' -strokewidth 2 \
    -draw 'line 12,16 20,16'
icon reset-downloads.png "${reset_arrow[@]}" -fill '#7ee07e' \
    -draw 'rectangle 14,9 18,17' -draw 'polygon 10,16 22,16 16,23'
icon reset-uploads.png "${reset_arrow[@]}" -fill '#ffb060' \
    -draw 'rectangle 14,15 18,23' -draw 'polygon 10,16 22,16 16,9'
icon minimize.png -fill none -stroke '#c8c8c8' -strokewidth 2 -draw 'rectangle 3,4 28,27' \
    -stroke none -fill '#c8c8c8' -draw 'rectangle 3,4 28,8' \
    -fill '#ffffff' -draw 'rectangle 8,21 23,24' -draw 'polygon 10,12 22,12 16,18'

# The application icon: a dark globe with meridians and a white T.
convert -size 256x256 xc:none \
    -fill '#0b1a30' -stroke '#3c7cc8' -strokewidth 8 -draw 'roundrectangle 8,8 247,247 40,40' \
    -fill none -stroke '#3c7cc8' -strokewidth 6 -draw 'circle 128,128 128,40' \
    -draw 'ellipse 128,128 40,88 0,360' -draw 'line 40,128 216,128' \
    -draw 'line 52,84 204,84' -draw 'line 52,172 204,172' \
    -stroke none -fill '#ffffff' -draw 'rectangle 82,64 174,90' -draw 'rectangle 115,64 141,196' \
    -strip -define png:exclude-chunks=date,time "$icons/tavlo.png"
convert "$icons/tavlo.png" -resize 32x32 -strip -define png:exclude-chunks=date,time \
    "$icons/tavlo-32.png"
