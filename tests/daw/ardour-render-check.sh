#!/usr/bin/env bash
# Renders a mono track with strict I/O and a stereo track through Vantrel in headless Ardour 7
# (ardour7-lua on the dummy backend) and checks each render against our reference of the effect.
#
#   ardour-render-check.sh <file inside Vantrel.vst3, or the bundle> <vantrel-daw-check> <work folder>
#
# Each track is rendered twice, without and with the plug-in, each time in a session of its own;
# vantrel-daw-check then compares the pair. Everything Ardour reads or writes (preferences, plug-in
# cache, scripts, export formats) lives in the work folder. Exits 77 (skipped) when Ardour 7 is not
# installed.
set -euo pipefail

bundle=$1 checker=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)

time_free_ms=50
mix_percent=50

if ! command -v ardour7-lua >/dev/null; then
    echo "Ardour 7 (ardour7-lua) is not installed: skipped"
    exit 77
fi

# Debian's layout, as the ardour7-lua wrapper sets it up.
ardour_lib=/usr/lib/ardour7 ardour_data=/usr/share/ardour7 ardour_config=/etc/ardour7
for needed in "$ardour_lib/luasession" "$ardour_lib/ardour-vst3-scanner" "$ardour_data/export"; do
    [ -e "$needed" ] || { echo "Ardour 7 is installed without $needed"; exit 1; }
done

while [ "$bundle" != / ] && [[ "$bundle" != *.vst3 ]]; do bundle=$(dirname "$bundle"); done
[ -d "$bundle" ] || { echo "no Vantrel.vst3 bundle at $1"; exit 1; }

rm -rf "$work"
mkdir -p "$work"/{home,config/ardour7/scripts,config/ardour7/export,cache,vst3,data/export,out}
work=$(cd "$work" && pwd)

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export VST3_PATH="$work/vst3"
export LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ARDOUR_CONFIG_PATH="$ardour_config" ARDOUR_DLL_PATH="$ardour_lib" VAMP_PATH="$ardour_lib/vamp"

# Ardour's data with one export format only. With the package's full set, whose MP3 formats are
# ignored for want of an encoder, Ardour 7.3 often crashes in the export format list's destructor
# (double free) after an export, with or without our plug-in; with this set it does not.
for entry in "$ardour_data"/*; do
    [ "$(basename "$entry")" = export ] || ln -s "$entry" "$work/data/"
done
cp "$ardour_data/export/BWAV 32float Export.format" "$work/data/export/"
export ARDOUR_DATA_PATH="$work/data"

cp "$here/vantrel_test_signal.lua" "$work/config/ardour7/scripts/"
cp "$here/float-wav.preset" "$work/config/ardour7/export/"

# Ardour reads plug-ins from the scanner's cache only, and trusts a cache entry only when it is
# newer than the module: the copy is dated back so that the scan that follows counts as newer.
cp -r "$bundle" "$work/vst3/Vantrel.vst3"
find "$work/vst3/Vantrel.vst3" -name '*.so' -exec touch -d '-1 minute' {} +
"$ardour_lib/ardour-vst3-scanner" -q -f "$work/vst3/Vantrel.vst3"
ls "$work"/cache/ardour7/vst/*.v3i >/dev/null

for channels in 1 2; do
    for kind in dry wet; do
        timeout 120 "$ardour_lib/luasession" "$here/render-track.lua" "$work/out" "$channels" "$kind" \
            "$time_free_ms" "$mix_percent" > "$work/out/$channels-$kind.log" 2>&1 \
            || { cat "$work/out/$channels-$kind.log"; echo "Ardour failed rendering the $channels-channel $kind track"; exit 1; }
        grep -v "^\[ERROR\]: Ignored format\|call-slot" "$work/out/$channels-$kind.log" | grep "Vantrel\|exported" || true
    done
done

status=0
for track in mono stereo; do
    echo -n "$track track: "
    "$checker" "$work/out/$track-dry.wav" "$work/out/$track-wet.wav" "$time_free_ms" "$mix_percent" || status=1
done
exit $status
