#!/usr/bin/env bash
# vantrel-render against careless and hostile input, one row per case. Each row runs in a fresh
# copy of the fixture folder; afterwards every file that was there must be byte for byte as it
# was and no file may be new (no output, no partial output), except the files the row names.
# Usage: RenderCases.sh <vantrel-render> <work folder>
set -uo pipefail

render=$1
work=$2
rm -rf "$work" && mkdir -p "$work/fixtures" || exit 1
cd "$work/fixtures" || exit 1

# Little-endian bytes of a number.
le() {
    local out="" i
    for ((i = 0; i < $2; i++)); do out+=$(printf '\\x%02x' $(( ($1 >> (8 * i)) & 255 ))); done
    printf "$out"
}

# A PCM WAV file: channels, rate, bits, the data size its header claims, the data bytes it holds
# (random); "none" leaves out the data chunk.
wav() {
    local channels=$1 rate=$2 bits=$3 claimed=$4 held=$5 frameBytes=$(( $1 * $3 / 8 )) riffBytes=$(( 36 + $5 ))
    [ "$claimed" = none ] && riffBytes=28
    {
        printf RIFF; le "$riffBytes" 4
        printf 'WAVEfmt '; le 16 4; le 1 2; le "$channels" 2; le "$rate" 4
        le $(( rate * frameBytes )) 4; le "$frameBytes" 2; le "$bits" 2
        [ "$claimed" = none ] || { printf data; le "$claimed" 4; head -c "$held" /dev/urandom; }
    }
}

wav 1 48000 16 9600 9600 > in.wav
wav 1 48000 16 $(( 0xFFFFFFF0 )) 40 > claims-4-GB.wav
wav 1 48000 16 2000 1980 > cut-short.wav
wav 1 48000 16 none 0 > header-only.wav
wav 1 48000 16 9600 0 > no-data.wav
wav 3 48000 16 600 600 > three-channels.wav
echo "keep me" > existing.wav
echo "a file" > afile
ln -s in.wav link.wav
ln -s . same-folder
ln in.wav hard.wav
mkdir empty-folder
mkfifo fifo || echo "no FIFO can be made here: its row is skipped"

# The state of a folder: every entry with its type, and each regular file's checksum.
snapshot() {
    find . -mindepth 1 -printf '%p %y\n' | sort | while read -r path type; do
        [ "$type" = f ] && echo "$path $(cksum < "$path")" || echo "$path $type"
    done
}

# name | exit code | words the messages must hold (extended regex) | files made or replaced | command
cases=$(cat <<'EOF'
output is the input                | 1 | is the input file              |                  | "$render" in.wav in.wav
output is the input by another path| 1 | is the input file              |                  | "$render" in.wav same-folder/in.wav
output is a link to the input      | 1 | is the input file              |                  | "$render" in.wav link.wav
output is a hard link to the input | 1 | is the input file              |                  | "$render" in.wav hard.wav
picture is the input               | 1 | is the input file              |                  | "$render" in.wav out.wav --picture in.wav
picture is the output              | 1 | given for two outputs          |                  | "$render" in.wav out.png
output is a FIFO                   | 1 | not a regular file             |                  | "$render" in.wav fifo
output is a folder                 | 1 | is a folder                    |                  | "$render" in.wav empty-folder
write fails over an existing file  | 1 | cannot write .*existing.wav    |                  | (trap '' XFSZ; ulimit -f 64; "$render" in.wav existing.wav --no-picture)
existing file replaced when done   | 0 | Output: .*existing.wav         | existing.wav     | "$render" in.wav existing.wav --no-picture
picture folder cannot be made      | 1 | cannot make the folder         |                  | "$render" in.wav out.wav --picture afile/p.png
folders made for WAV and picture   | 0 | Picture: .*new2/p.png          | new1/o.wav new2/p.png | "$render" in.wav new1/o.wav --picture new2/p.png
tempo too small                    | 2 | --tempo takes 20 to 999 BPM    |                  | "$render" in.wav out.wav --tempo 0.01
example at a tiny tempo            | 2 | --tempo takes 20 to 999 BPM    |                  | "$render" --out-dir ex --tempo 1e-9
sample rate too high               | 2 | 8000 to 384000                 |                  | "$render" in.wav out.wav --sample-rate 1e9
sample rate below 1 Hz             | 2 | 8000 to 384000                 |                  | "$render" in.wav out.wav --sample-rate 1e-300
header claims 4 GB                 | 1 | damaged                        |                  | "$render" claims-4-GB.wav out.wav
data ends before the header says   | 1 | damaged                        |                  | "$render" cut-short.wav out.wav
header only, no data chunk         | 1 | no audio                       |                  | "$render" header-only.wav out.wav
data chunk with no data            | 1 | damaged                        |                  | "$render" no-data.wav out.wav
three channels                     | 1 | 3 channels.*mono or stereo     |                  | "$render" three-channels.wav out.wav
block too large                    | 2 | --block .*1 to 65536           |                  | "$render" in.wav out.wav --block 100000000
block not whole                    | 2 | --block .*1 to 65536           |                  | "$render" in.wav out.wav --block 0.5
mix not a number                   | 2 | --mix takes .*0 to 100         |                  | "$render" in.wav out.wav --mix abc
mix NaN                            | 2 | --mix takes .*0 to 100         |                  | "$render" in.wav out.wav --mix nan
filter in lower case               | 2 | --filter takes OFF             |                  | "$render" in.wav out.wav --filter off
filter not a number                | 2 | --filter takes OFF             |                  | "$render" in.wav out.wav --filter abc
division not one of the names      | 2 | --division takes .*1/4 D.*1 BAR|                  | "$render" in.wav out.wav --division "1 bar"
division that does not exist       | 2 | --division takes               |                  | "$render" in.wav out.wav --division 1/7
sync neither on nor off            | 2 | --sync takes on or off         |                  | "$render" in.wav out.wav --sync maybe
every accepted form, as used       | 0 | Time Free 150.00, Time BPM 1 BAR, Sync Off, Filter 2.00 kHz, Mix 50.00 | out.wav | "$render" in.wav out.wav --no-picture --time-free "150 ms" --division "1 BAR" --sync OFF --filter 2kHz --mix 50%
filter OFF as shown                | 0 | Filter OFF                     | out.wav          | "$render" in.wav out.wav --no-picture --filter OFF
EOF
)

failures=0
row=0

while IFS='|' read -r name expectedExit words made command; do
    name=$(echo "$name" | xargs); words=$(echo "$words" | sed 's/^ *//; s/ *$//'); made=$(echo "$made" | xargs)
    row=$((row + 1))

    if [[ $command == *fifo* && ! -p "$work/fixtures/fifo" ]]; then
        echo "skip $name"
        continue
    fi

    dir="$work/row-$row"
    cp -a "$work/fixtures" "$dir"
    before=$(cd "$dir" && snapshot)

    output=$(cd "$dir" && eval "$command" 2> "$dir.err")
    exitCode=$?
    errors=$(cat "$dir.err")
    problems=()

    [ "$exitCode" = "$(echo "$expectedExit" | xargs)" ] || problems+=("exit code $exitCode")
    echo "$output"$'\n'"$errors" | grep -qE -- "$words" || problems+=("no \"$words\" in the messages")
    [ "$exitCode" = 0 ] || [ "$(echo "$errors" | wc -l)" = 1 ] || problems+=("error is not one line")

    for file in $made; do
        [ -f "$dir/$file" ] && [ ! -L "$dir/$file" ] || problems+=("$file was not written")
    done

    # The files the row makes, with the folders made for them, are left out of the comparison.
    allowed="^\\./($(for file in $made; do echo "$file"; dirname "$file"; done | grep -vx . | sed 's/\./\\./g' | paste -sd'|'))( |$)"
    changes=$(diff <(echo "$before" | grep -vE "$allowed") <(cd "$dir" && snapshot | grep -vE "$allowed"))
    [ -z "$changes" ] || problems+=("files changed: $(echo "$changes" | tr '\n' ' ')")

    if [ ${#problems[@]} -gt 0 ]; then
        failures=$((failures + 1))
        printf 'FAIL %s: %s\n  command: %s\n  messages: %s %s\n' "$name" "${problems[*]}" "$command" "$output" "$errors"
    else
        echo "ok   $name"
    fi
done <<< "$cases"

echo "$failures of $row cases failed"
[ "$failures" = 0 ]
