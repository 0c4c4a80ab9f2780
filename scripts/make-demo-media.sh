#!/usr/bin/env bash
# Makes the demo's media with ffmpeg, for the catalogue service to serve live (--media):
#   - a TV stream (MPEG-TS: H.264 test picture with the channel's name, AAC tone) for every
#     TV channel of demo/DataTV.xml and of the demo store's second version whose link is a
#     .ts file, except the one dead link (tv-prairie-storm.ts stays missing on purpose);
#   - an MP3 stream (constant bit rate, the station's name as ID3 title) for every station
#     whose link is an .mp3 file;
#   - the live HLS channel harbour-live/ (finished 2 s segments and index.m3u8, which the
#     service offers as the sliding live playlist harbour-live/live.m3u8);
#   - the web pages guide.html (the web-page item and the banner's link) and help.html.
# Files that exist are kept: running it again only makes what is missing.
# usage: make-demo-media.sh OUT_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: make-demo-media.sh OUT_DIR}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
dead=tv-prairie-storm.ts
seconds=12
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.making-XXXXXX")
trap 'rm -rf "$work"' EXIT

command -v ffmpeg > /dev/null || { echo "make-demo-media.sh: ffmpeg is not installed" >&2; exit 1; }
[ -f "$font" ] || { echo "make-demo-media.sh: the font $font is missing (fonts-dejavu-core)" >&2; exit 1; }

# "name<TAB>file" for every record (one per line) linking to a media file of the service.
records() {
    grep -ho '<name>[^<]*</name><link>http://127.0.0.1:8080/media/[^<]*</link>' \
        "$here/demo/DataTV.xml" "$here/demo/store/make-store.sh" |
        sed -e 's|<name>\([^<]*\)</name><link>http://127.0.0.1:8080/media/\([^<]*\)</link>|\1\t\2|' \
            -e 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g' |
        sort -u -t $'\t' -k2,2
}

# The picture's caption: the name, or the file's words where the font has no glyphs for it.
caption() {
    if printf '%s' "$1" | grep -qP '[\x{3000}-\x{9fff}]'; then
        local words=${2%.*}
        words=${words#tv-}
        printf '%s' "${words//-/ }" | sed 's/\b./\u&/g'
    else
        printf '%s' "$1"
    fi
}

common=(-hide_banner -loglevel error -nostdin -y)
video=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0
       -b:v 600k -maxrate 600k -bufsize 1200k -c:a aac -b:a 64k -ar 44100)
draw="fontfile=$font:fontsize=40:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=14:x=(w-tw)/2:y=h-th-36"

# TV: one ffmpeg run, one test picture split into a captioned copy per channel.
inputs=(-f lavfi -i "testsrc2=size=640x360:rate=25:duration=$seconds")
filters=""
outputs=()
made=()
n=0
while IFS=$'\t' read -r name file; do
    [[ $file == *.ts && $file != "$dead" && ! -e $out/$file ]] || continue
    n=$((n + 1))
    caption "$name" "$file" > "$work/caption-$n.txt"
    inputs+=(-f lavfi -i "sine=frequency=$((300 + 40 * n)):sample_rate=44100:duration=$seconds")
    filters+="[tv$n]drawtext=textfile=$work/caption-$n.txt:$draw[out$n];"
    outputs+=(-map "[out$n]" -map "$n:a" "${video[@]}" -f mpegts "$work/$n.ts")
    made+=("$file")
done < <(records)
hls=$out/harbour-live
if [ ! -e "$hls/index.m3u8" ]; then
    n=$((n + 1))
    printf 'Harbour Live' > "$work/caption-$n.txt"
    inputs+=(-f lavfi -i "sine=frequency=220:sample_rate=44100:duration=$seconds")
    filters+="[tv$n]drawtext=textfile=$work/caption-$n.txt:$draw[out$n];"
    mkdir -p "$work/hls"
    outputs+=(-map "[out$n]" -map "$n:a" "${video[@]}" -f hls -hls_time 2 -hls_playlist_type vod
              -hls_segment_filename "$work/hls/seg-%d.ts" "$work/hls/index.m3u8")
fi
if [ "$n" -gt 0 ]; then
    split="[0:v]split=$n"
    for i in $(seq 1 "$n"); do split+="[tv$i]"; done
    ffmpeg "${common[@]}" "${inputs[@]}" -filter_complex "$split;${filters%;}" "${outputs[@]}"
    for i in "${!made[@]}"; do mv "$work/$((i + 1)).ts" "$out/${made[$i]}"; done
    if [ -d "$work/hls" ]; then rm -rf "$hls"; mv "$work/hls" "$hls"; fi
fi

# Radio: a soft two-note chord per station, in one ffmpeg run.
inputs=()
outputs=()
made=()
n=0
while IFS=$'\t' read -r name file; do
    [[ $file == *.mp3 && ! -e $out/$file ]] || continue
    f=$((196 + 22 * n))
    inputs+=(-f lavfi -i "aevalsrc=0.25*sin(2*PI*$f*t)+0.12*sin(3*PI*$f*t):s=44100:d=$seconds")
    outputs+=(-map "$n:a" -c:a libmp3lame -b:a 128k -id3v2_version 3 -metadata "title=$name"
              -metadata "artist=Pelnatro demo" "$work/$n.mp3")
    made+=("$file")
    n=$((n + 1))
done < <(records)
if [ "$n" -gt 0 ]; then
    ffmpeg "${common[@]}" "${inputs[@]}" "${outputs[@]}"
    for i in "${!made[@]}"; do mv "$work/$i.mp3" "$out/${made[$i]}"; done
fi

# The web pages.
page() {
    [ -e "$out/$1" ] && return
    cat > "$work/page.html" <<HTML
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>$2</title>
<style>body{font-family:sans-serif;margin:2em;background:#f4f7fb;color:#213a5e}h1{color:#215eaf}</style>
</head><body><h1>$2</h1>
$3
</body></html>
HTML
    mv "$work/page.html" "$out/$1"
}
page guide.html "Programme guide" "<p>Tonight on the demo channels: news on the hour, films at eight,
music all night. Every channel of the demo is a test picture with its name, served live by the
catalogue service on this computer.</p>"
page help.html "Pelnatro help" "<p>Pick TV or Radio, narrow the list by country, genre or language,
and double-click a channel to play it. Drag a channel onto the player to play it too; add it to
your favourites from its menu.</p>"
