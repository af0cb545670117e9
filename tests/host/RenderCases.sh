#!/usr/bin/env bash
# vantrel-render against careless and hostile input, one row per case. Each row runs in a fresh
# copy of the fixture folder; afterwards every file that was there must be byte for byte as it
# was and no file may be new (no output, no partial output), except the files the row names.
# Rows that need what this machine or user cannot do (a FIFO, root, chattr, bind mounts) are
# skipped. Then a file-size limit is swept across the end of each output.
# Usage: RenderCases.sh <vantrel-render> <work folder>
set -uo pipefail

render=$1
work=$2
chattr -R -i "$work" > /dev/null 2>&1
rm -rf "$work" && mkdir -p "$work/fixtures" || exit 1
head -c 65536 /dev/urandom > "$work/random.bin"
cd "$work/fixtures" || exit 1

# Little-endian and big-endian bytes of a number.
le() {
    local out="" i
    for ((i = 0; i < $2; i++)); do out+=$(printf '\\x%02x' $(( ($1 >> (8 * i)) & 255 ))); done
    printf "$out"
}
be() {
    local out="" i
    for ((i = $2 - 1; i >= 0; i--)); do out+=$(printf '\\x%02x' $(( ($1 >> (8 * i)) & 255 ))); done
    printf "$out"
}

# A WAV fmt chunk: channels, rate, bits; the format tag (1 PCM, 2 ADPCM, 3 float) and the frame
# size (block alignment) follow from the bits unless given.
fmt_chunk() {
    local channels=$1 rate=$2 bits=$3 tag=${4:-1} align=${5:-$(( $1 * $3 / 8 ))}
    printf 'fmt '; le 16 4; le "$tag" 2; le "$channels" 2; le "$rate" 4
    le $(( rate * align )) 4; le "$align" 2; le "$bits" 2
}

# A PCM WAV file: channels, rate, bits, the data size its header claims, the data bytes it holds
# (random); "none" leaves out the data chunk. Then, optionally, the format tag and frame size.
wav() {
    local channels=$1 rate=$2 bits=$3 claimed=$4 held=$5 riffBytes=$(( 36 + $5 ))
    [ "$claimed" = none ] && riffBytes=28
    {
        printf RIFF; le "$riffBytes" 4; printf WAVE
        fmt_chunk "$channels" "$rate" "$bits" "${6:-1}" "${7:-$(( channels * bits / 8 ))}"
        [ "$claimed" = none ] || { printf data; le "$claimed" 4; head -c "$held" "$work/random.bin"; }
    }
}

# The same audio in the same bytes with another header: a WAV file from the header's fields
# (as for fmt_chunk) and a file of data bytes.
wav_of() {
    local size
    size=$(stat -c %s "$6")
    printf RIFF; le $(( 36 + size )) 4; printf WAVE; fmt_chunk "$1" "$2" "$3" "$4" "$5"
    printf data; le "$size" 4; cat "$6"
}

# Samples narrower than their slot, as PCM stores them: each slot holds zero bytes at the
# bottom and random bytes above. Count, slot bytes, zero bytes.
narrow_samples() {
    local pad line out=""
    pad=$(printf '\\x00%.0s' $(seq "$3"))
    while read -r line; do out+="$pad\\x${line// /\\x}"; done \
        < <(head -c $(( $1 * ($2 - $3) )) "$work/random.bin" | od -An -v -tx1 -w$(( $2 - $3 )) | sed 's/^ //')
    printf "$out"
}

wav 1 48000 16 9600 9600 > in.wav
wav 1 48000 16 $(( 0xFFFFFFF0 )) 40 > claims-4-GB.wav
wav 1 48000 16 2000 1980 > cut-short.wav
wav 1 48000 16 none 0 > header-only.wav
wav 1 48000 16 9600 0 > no-data.wav
wav 3 48000 16 600 600 > three-channels.wav
wav 1 0 16 9600 9600 > rate-0.wav
wav 1 48000 4 9600 9600 2 1024 > adpcm.wav

# PCM narrower than its slot (12 bits in 2 bytes, 20 in 3) must read as the same bytes
# marked 16 and 24 bits do; 64-bit float as the same values in 32-bit float.
narrow_samples 4800 2 1 > "$work/12-in-16.bin"
narrow_samples 4800 3 1 > "$work/20-in-24.bin"
wav_of 1 48000 12 1 2 "$work/12-in-16.bin" > pcm12.wav
wav_of 1 48000 16 1 2 "$work/12-in-16.bin" > pcm12-as-16.wav
wav_of 1 48000 20 1 3 "$work/20-in-24.bin" > pcm20.wav
wav_of 1 48000 24 1 3 "$work/20-in-24.bin" > pcm20-as-24.wav
# Eight values exact in both widths: 0.5, -0.25, 0.75, -0.5, 0.125, -0.875, 0.0625, 0.375.
doubles='\x00\x00\x00\x00\x00\x00\xe0\x3f\x00\x00\x00\x00\x00\x00\xd0\xbf\x00\x00\x00\x00\x00\x00\xe8\x3f\x00\x00\x00\x00\x00\x00\xe0\xbf'
doubles+='\x00\x00\x00\x00\x00\x00\xc0\x3f\x00\x00\x00\x00\x00\x00\xec\xbf\x00\x00\x00\x00\x00\x00\xb0\x3f\x00\x00\x00\x00\x00\x00\xd8\x3f'
floats='\x00\x00\x00\x3f\x00\x00\x80\xbe\x00\x00\x40\x3f\x00\x00\x00\xbf\x00\x00\x00\x3e\x00\x00\x60\xbf\x00\x00\x80\x3d\x00\x00\xc0\x3e'
for ((i = 0; i < 600; i++)); do printf "$doubles"; done > "$work/f64.bin"
for ((i = 0; i < 600; i++)); do printf "$floats"; done > "$work/f32.bin"
wav_of 1 48000 64 3 8 "$work/f64.bin" > float64.wav
wav_of 1 48000 32 3 4 "$work/f32.bin" > float32.wav

# Headers with one fault each, which the message must name; and an empty chunk, which is no fault.
{ printf RIFF; le 9636 4; printf WAVE; printf data; le 9600 4; head -c 9600 "$work/random.bin"; fmt_chunk 1 48000 16; } > data-before-fmt.wav
{ printf RIFF; le 9644 4; printf WAVE; fmt_chunk 1 48000 16; printf JUNK; le 0 4; printf data; le 9600 4; head -c 9600 "$work/random.bin"; } > empty-chunk.wav
{ printf RIFF; le 36 4; printf WAVE; fmt_chunk 1 48000 16; printf data; le 0 4; } > empty-data.wav
{ printf RIFF; le 28 4; printf WAVE; fmt_chunk 1 48000 16; printf data; le 9600 4; head -c 9600 "$work/random.bin"; } > small-riff.wav
{
    printf FORM; be $(( 4 + 32 + 16 + 9600 )) 4; printf AIFC
    printf COMM; be 24 4; be 1 2; be 4800 4; be 16 2; be $(( 0x400E )) 2; be $(( 0xBB80 )) 2; be 0 6; printf 'ulaw\x00\x00'
    printf SSND; be $(( 8 + 9600 )) 4; be 0 8; head -c 9600 "$work/random.bin"
} > ulaw.aifc

echo "keep me" > existing.wav
echo "an old picture" > existing.png
echo "a file" > afile
cp in.wav "~take.wav"
mkdir -p a/b elsewhere && ln -s a/b lnk && cp in.wav a/only-here.wav
ln -s elsewhere/x.wav .o2.wav.partial
ln -s in.wav link.wav
ln -s . same-folder
ln in.wav hard.wav
mkdir empty-folder
mkfifo fifo || echo "no FIFO can be made here: its rows are skipped"
mkdir -m 1777 sticky && echo "another user's picture" > sticky/wave.png
long=$(printf 'x%.0s' $(seq 251))    # with ".wav", the longest name most file systems take

# What the machine allows: the rows that need more are skipped.
as_root=$([ "$(id -u)" = 0 ] && command -v setpriv > /dev/null && echo yes)
echo probe > "$work/probe" && echo target > "$work/probe-target"
can_chattr=$(chattr +i "$work/probe" 2> /dev/null && chattr -i "$work/probe" && echo yes)
can_mount=$(mount --bind "$work/probe-target" "$work/probe" 2> /dev/null && umount "$work/probe" && echo yes)

# Runs a command as the unprivileged user nobody, in a folder it may write to.
as_nobody() {
    chmod 777 .
    setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "$@"
}

# Runs a command with a file made immutable meanwhile.
immutable() {
    local file=$1 status
    shift
    chattr +i "$file" && "$@"
    status=$?
    chattr -i "$file"
    return $status
}

# Runs a command with another file mounted over a file meanwhile: renaming over a mount point
# fails, which nothing can see in advance.
mounted_over() {
    local file=$1 status
    shift
    mount --bind afile "$file" && "$@"
    status=$?
    umount "$file"
    return $status
}

# Runs a command in the background and sends it a signal once it has made its temporary file
# (signals reset to their defaults, as a background job in a script has SIGINT ignored).
interrupt() {
    local signal=$1 pid i
    shift
    env --default-signal="$signal" "$@" > /dev/null &
    pid=$!
    for ((i = 0; i < 200; i++)); do
        [ -n "$(find . -name '.vantrel-*' -print -quit)" ] && break
        sleep 0.05
    done
    kill -"$signal" "$pid"
    wait "$pid"
}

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
input is a FIFO                    | 1 | is a FIFO                      |                  | timeout 20 "$render" fifo out.wav
input is a folder                  | 1 | is a folder                    |                  | "$render" empty-folder out.wav
input is a device                  | 1 | is a character device          |                  | "$render" /dev/zero out.wav
12 bits in 16-bit slots read right | 0 | Output: .*o16.wav              | o12.wav o16.wav  | "$render" pcm12.wav o12.wav --no-picture && "$render" pcm12-as-16.wav o16.wav --no-picture && cmp o12.wav o16.wav
20 bits in 24-bit slots read right | 0 | Output: .*o24.wav              | o20.wav o24.wav  | "$render" pcm20.wav o20.wav --no-picture && "$render" pcm20-as-24.wav o24.wav --no-picture && cmp o20.wav o24.wav
64-bit float read as its values    | 0 | Output: .*o32.wav              | o64.wav o32.wav  | "$render" float64.wav o64.wav --no-picture && "$render" float32.wav o32.wav --no-picture && cmp o64.wav o32.wav
empty chunk before the data        | 0 | Output: .*o2.wav               | o1.wav o2.wav    | "$render" empty-chunk.wav o1.wav --no-picture && "$render" in.wav o2.wav --no-picture && cmp o1.wav o2.wav
AIFC compression it cannot decode  | 1 | AIFC compression "ulaw"        |                  | "$render" ulaw.aifc out.wav
compressed WAV                     | 1 | compressed \(WAV format 0x0002|                  | "$render" adpcm.wav out.wav
sample rate 0                      | 1 | rate-0.wav is at 0 Hz          |                  | "$render" rate-0.wav out.wav
data chunk before the fmt chunk    | 1 | data chunk comes before its fmt chunk |           | "$render" data-before-fmt.wav out.wav
empty data chunk                   | 1 | no audio: its data chunk is empty |               | "$render" empty-data.wav out.wav
RIFF size ends before the data     | 1 | RIFF size \(28 bytes\) ends before its data chunk | | "$render" small-riff.wav out.wav
output ending in a separator       | 1 | names a folder                 |                  | "$render" in.wav newdir/
output through a link and ..       | 0 | Output: .*lnk/\.\./existing.wav | a/existing.wav a/existing.png | "$render" in.wav lnk/../existing.wav
input through a link and ..        | 0 | Input: .*lnk/\.\./only-here.wav | out.wav        | "$render" lnk/../only-here.wav out.wav --no-picture
~ is a character of the name       | 0 | Input: .*/~take.wav            | ~out.wav         | "$render" "~take.wav" "~out.wav" --no-picture
failed run removes folders it made | 1 | cannot make the folder         |                  | "$render" in.wav n1/n2/o.wav --picture afile/p.png
longest file name                  | 0 | Output: .*xxxx.wav             | $long.wav $long.png | "$render" in.wav "$long.wav"
link at the old temporary name     | 0 | Output: .*o2.wav               | o2.wav           | "$render" in.wav o2.wav --no-picture
replaced output keeps permissions  | 0 | Output: .*existing.wav         | existing.wav     | chmod 640 existing.wav && "$render" in.wav existing.wav --no-picture && [ "$(stat -c %a existing.wav)" = 640 ]
picture of another user, sticky   | 1 | cannot replace .*sticky/wave.png: it belongs to another user | | as_nobody "$render" in.wav existing.wav --picture sticky/wave.png
picture immutable                  | 1 | cannot replace .*existing.png: it is immutable | | immutable existing.png "$render" in.wav existing.wav --picture existing.png
picture rename fails: WAV undone   | 1 | cannot write .*existing.png: Device or resource busy | | mounted_over existing.png "$render" in.wav existing.wav --picture existing.png
SIGINT during a run                | 130 |                              |                  | interrupt INT "$render" in.wav existing.wav --sample-rate 384000 --block 1 --tempo 20
SIGTERM during a run               | 143 |                              |                  | interrupt TERM "$render" in.wav n1/n2/o.wav --sample-rate 384000 --block 1 --tempo 20
SIGHUP during a run                | 129 |                              |                  | interrupt HUP "$render" in.wav existing.wav --picture new/p.png --sample-rate 384000 --block 1 --tempo 20
EOF
)

failures=0
row=0

while IFS='|' read -r name expectedExit words made command; do
    name=$(echo "$name" | xargs); words=$(echo "$words" | sed 's/^ *//; s/ *$//'); made=$(echo "$made" | xargs)
    made=${made//'$long'/$long}
    row=$((row + 1))

    skip=""
    [[ $command == *fifo* && ! -p "$work/fixtures/fifo" ]] && skip="no FIFO"
    [[ $command == *as_nobody* && -z $as_root ]] && skip="runs as another user only when root"
    [[ $command == *immutable* && -z $can_chattr ]] && skip="chattr +i does not work here"
    [[ $command == *mounted_over* && -z $can_mount ]] && skip="bind mounts are not allowed here"

    if [ -n "$skip" ]; then
        echo "skip $name ($skip)"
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

# A file-size limit swept across the end of one output (the other is smaller): below the
# output's size the run fails, names that file and leaves both old files and nothing else;
# from its size on, the run writes both files whole. Label, the output to cut, options.
sweep_size_limit() {
    local label=$1 target=$2 size limit dir exitCode problems
    local reference="$work/limit-$label"
    shift 2
    cp -a "$work/fixtures" "$reference"
    (cd "$reference" && "$render" in.wav out.wav --picture out.png "$@" > /dev/null) || { echo "FAIL $label: no reference render"; return 1; }
    size=$(stat -c %s "$reference/$target")

    for limit in $(( size / 2048 )) $(( size / 1024 - 16 )) $(( size / 1024 - 1 )) $(( size / 1024 )) $(( (size + 1023) / 1024 )); do
        row=$((row + 1))
        dir="$work/limit-$label-$limit"
        cp -a "$work/fixtures" "$dir"
        echo "old audio" > "$dir/out.wav" && echo "old picture" > "$dir/out.png"
        before=$(cd "$dir" && snapshot)
        (cd "$dir" && ulimit -f "$limit" && "$render" in.wav out.wav --picture out.png "$@" > /dev/null 2> "$dir.err")
        exitCode=$?
        problems=()

        if (( limit * 1024 >= size )); then
            [ "$exitCode" = 0 ] || problems+=("exit code $exitCode")
            cmp -s "$dir/out.wav" "$reference/out.wav" && cmp -s "$dir/out.png" "$reference/out.png" || problems+=("outputs differ from a run without a limit")
        else
            [ "$exitCode" = 1 ] || problems+=("exit code $exitCode")
            grep -qE "cannot write .*$target: File too large" "$dir.err" || problems+=("no \"cannot write $target\" in: $(cat "$dir.err")")
            [ "$(cd "$dir" && snapshot)" = "$before" ] || problems+=("files changed")
        fi

        if [ ${#problems[@]} -gt 0 ]; then
            failures=$((failures + 1))
            echo "FAIL $label cut at $limit KiB of $size bytes: ${problems[*]}"
        else
            echo "ok   $label cut at $limit KiB of $size bytes"
        fi
    done
}

sweep_size_limit wav out.wav
sweep_size_limit picture out.png --mix 0    # dry only: the WAV is as short as the input

echo "$failures of $row cases failed"
[ "$failures" = 0 ]
