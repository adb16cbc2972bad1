#!/bin/sh
# Makes the game's four sounds with sox and lame.
# usage: sounds.sh OUT_DIR
# Work files are 32-bit float, so layers can be summed without clipping before
# the final level is set. Every sox call runs with -R (repeatable dither and noise) so reruns give the same bytes.
set -eu
OUT=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
R=44100
SOX="sox -R -V1"
mk() {   # mk NAME.wav SECONDS SYNTH-AND-EFFECTS...
    name=$1; len=$2; shift 2
    $SOX -n -r $R -c 1 -e floating-point -b 32 "$T/$name" synth "$len" "$@"
}
# Fixed encoder settings: mono 44.1 kHz MPEG-1 Layer III, constant bitrate.
mp3() { $SOX "$1" -e signed-integer -b 16 "$1.16.wav"; lame --quiet -m m -b 160 --cbr -q 2 --noreplaygain "$1.16.wav" "$2"; }

# ---- engine drone: a radial engine with propeller wash, 4 s, loops seamlessly
L=4.5            # synthesised length
X=0.5            # cross-fade of the tail onto the head
mk e1.wav $L sawtooth 58 gain -10 lowpass 420 tremolo 29 60
mk e2.wav $L square 116.5 gain -16 lowpass 900 tremolo 14.5 45
mk e3.wav $L brownnoise gain -6 lowpass 1400 tremolo 29 70
mk e4.wav $L pinknoise gain -12 bandpass 2400 800 tremolo 0.5 30
mk e5.wav $L sine 174 gain -22 tremolo 2 40
$SOX -m -v 0.5 "$T/e1.wav" -v 0.45 "$T/e2.wav" -v 0.5 "$T/e3.wav" -v 0.25 "$T/e4.wav" -v 0.5 "$T/e5.wav" "$T/eng.wav" highpass 35 gain -n -6
$SOX "$T/eng.wav" "$T/head.wav" trim 0 $X fade q $X
$SOX "$T/eng.wav" "$T/tail.wav" trim 4 $X fade q 0 $X $X
$SOX "$T/eng.wav" "$T/mid.wav" trim $X 3.5
$SOX -m -v 1 "$T/head.wav" -v 1 "$T/tail.wav" "$T/join.wav"
$SOX "$T/join.wav" "$T/mid.wav" -e signed-integer -b 16 "$OUT/prop-plane.wav" gain -n -1

# ---- falling bomb: a whistle dropping in pitch and swelling, with rushing air, 1.2 s
D=1.2
mk w1.wav $D sine 2300:650 gain -6 fade t 0.004 $D 0.04
mk w2.wav $D sine 2330:665 gain -12 fade p 1.0 $D 0.04
mk w3.wav $D pinknoise gain -10 bandpass 1500 1000 fade p 1.1 $D 0.05
mk w4.wav $D pinknoise gain -18 highpass 3000 fade t 0.003 $D 0.1
$SOX -m -v 0.4 "$T/w1.wav" -v 0.4 "$T/w2.wav" -v 0.36 "$T/w3.wav" -v 0.24 "$T/w4.wav" "$T/fall.wav" tremolo 9 12 gain -n -1
mp3 "$T/fall.wav" "$OUT/fall.mp3"

# ---- bomb hit on the ship: crack, deep boom, rolling rumble and falling debris, 3 s
mk b1.wav 0.3 whitenoise gain -6 fade q 0.001 0.3 0.27
mk b2.wav 3.6 brownnoise gain -2 lowpass 160 lowpass 160 fade q 0.004 3.6 3.3
mk b3.wav 0.9 sine 75:28 gain -2 fade q 0.002 0.9 0.8
mk b4.wav 3.6 pinknoise gain -10 lowpass 900 tremolo 6 70 fade q 0.3 3.6 3.0
mk b5.wav 2.6 whitenoise gain -20 highpass 2500 tremolo 23 90 fade q 0.4 2.6 1.8
$SOX -m -v 0.3 "$T/b1.wav" -v 0.55 "$T/b2.wav" -v 0.45 "$T/b3.wav" -v 0.35 "$T/b4.wav" -v 0.3 "$T/b5.wav" "$T/boom0.wav" \
    gain -n -6 overdrive 8
$SOX "$T/boom0.wav" "$T/boom1.wav" gain -6 reverb 40 50 80 trim 0 3.2 fade q 0 3.2 0.6
$SOX "$T/boom1.wav" "$T/boom.wav" gain -n -1
mp3 "$T/boom.wav" "$OUT/bomb2.mp3"

# ---- the player's plane hit: a metal crunch, a burst and the engine dying, 2.2 s
mk c1.wav 0.45 square 220:60 gain -8 fade q 0.002 0.45 0.4
mk c2.wav 0.45 sawtooth 331:95 gain -12 fade q 0.002 0.45 0.4
mk c3.wav 0.25 whitenoise gain -4 bandpass 1800 1500 fade q 0.001 0.25 0.22
mk c4.wav 2.6 brownnoise gain -3 lowpass 260 fade q 0.005 2.6 2.3
mk c5.wav 2.2 sawtooth 58:22 gain -14 lowpass 400 tremolo 12 80 fade q 0.05 2.2 2.0
mk c6.wav 1.6 whitenoise gain -20 highpass 3000 tremolo 17 95 fade q 0.2 1.6 1.2
$SOX -m -v 0.3 "$T/c1.wav" -v 0.27 "$T/c2.wav" -v 0.33 "$T/c3.wav" -v 0.45 "$T/c4.wav" -v 0.3 "$T/c5.wav" -v 0.2 "$T/c6.wav" "$T/crash0.wav" \
    gain -n -6 overdrive 6
$SOX "$T/crash0.wav" "$T/crash1.wav" gain -6 reverb 30 50 60 trim 0 2.2 fade q 0 2.2 0.4
$SOX "$T/crash1.wav" "$T/crash.wav" gain -n -1
$SOX "$T/crash.wav" -e signed-integer -b 16 "$OUT/bomb.wav"
