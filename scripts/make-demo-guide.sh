#!/usr/bin/env bash
# Writes the demo programme guide: XMLTV for every channel of a catalogue (a DataTV.xml, or a
# version of a service store, which has the same shape), from yesterday to four days on, so
# that the guide always has a programme on now.
#   make-demo-guide.sh PELNATRO-CLI CATALOGUE.xml OUT.xml
# Channels are named as the catalogue shows them (the guide is matched by name). Times are
# written in UTC with their offset; the program shows them in the local time zone.
set -euo pipefail
cli=$1
catalogue=$2
out=$3
export TZ=UTC
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$catalogue" "$folder/DataTV.xml"

escape() {
    local s=${1//&/&amp;}
    s=${s//</&lt;}
    printf '%s' "${s//>/&gt;}"
}

tv_titles=("Morning News" "Weather and Travel" "Nature Documentary" "Cooking at Noon"
           "Afternoon Film" "Quiz Hour" "Evening News" "Feature Film" "Late Show" "Night Music")
tv_categories=("News" "News" "Documentary" "Cooking" "Movie" "Game show" "News" "Movie"
               "Talk" "Music")
radio_titles=("Breakfast Show" "Morning Jazz" "News on the Hour" "Classics at Noon"
              "Afternoon Hits" "Evening Concert" "Night Lounge")
radio_categories=("Music" "Music" "News" "Music" "Music" "Music" "Music")
lengths=(30 60 90 60 45 75)

start_day=$(( ($(printf '%(%s)T' -1) / 86400 - 1) * 86400 ))
end=$(( start_day + 5 * 86400 ))

{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE tv SYSTEM "xmltv.dtd">'
    echo '<tv generator-info-name="pelnatro demo guide">'
    n=0
    for kind in tv radio; do
        args=(channels)
        [ "$kind" = radio ] && args+=(--radio)
        while IFS= read -r name; do
            n=$((n + 1))
            echo "  <channel id=\"$n.demo.pelnatro.example\">"
            echo "    <display-name>$(escape "$name")</display-name>"
            echo "  </channel>"
        done < <("$cli" --folder "$folder" "${args[@]}")
    done
    n=0
    for kind in tv radio; do
        args=(channels)
        [ "$kind" = radio ] && args+=(--radio)
        while IFS= read -r name; do
            n=$((n + 1))
            at=$(( start_day + (n % 4) * 900 ))
            i=$n
            while [ "$at" -lt "$end" ]; do
                length=$(( lengths[i % ${#lengths[@]}] * 60 ))
                if [ "$kind" = tv ]; then
                    t=$(( i % ${#tv_titles[@]} )); title=${tv_titles[t]}; category=${tv_categories[t]}
                else
                    t=$(( i % ${#radio_titles[@]} )); title=${radio_titles[t]}; category=${radio_categories[t]}
                fi
                printf '  <programme start="%(%Y%m%d%H%M%S)T +0000"' "$at"
                printf ' stop="%(%Y%m%d%H%M%S)T +0000" channel="%d.demo.pelnatro.example">\n' $((at + length)) "$n"
                echo "    <title lang=\"en\">$title</title>"
                echo "    <desc lang=\"en\">$title on $(escape "$name").</desc>"
                echo "    <category lang=\"en\">$category</category>"
                echo "  </programme>"
                at=$(( at + length ))
                i=$(( i + 1 ))
            done
        done < <("$cli" --folder "$folder" "${args[@]}")
    done
    echo '</tv>'
} > "$out"
