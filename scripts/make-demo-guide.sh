#!/usr/bin/env bash
# Writes the demo programme guide: XMLTV for every channel of a catalogue (a DataTV.xml, or a
# version of a service store, which has the same shape), from yesterday to four days on, so
# that the guide always has a programme on now.
#   make-demo-guide.sh PELNATRO-CLI CATALOGUE.xml OUT.xml
# Channels are named as the catalogue shows them (the guide is matched by name). Times are
# written in UTC with their offset; the program shows them in the local time zone.
# The CLI lists the channels once per kind; one awk pass writes the guide (a fraction of a
# second for the demo's 35 channels and 3,500 programmes).
set -euo pipefail
cli=$1
catalogue=$2
out=$3
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$catalogue" "$folder/DataTV.xml"

# The channels, one "kind<TAB>name" a line: the TV channels, then the radio stations.
{
    "$cli" --folder "$folder" channels | sed 's/^/tv\t/'
    "$cli" --folder "$folder" channels --radio | sed 's/^/radio\t/'
} > "$folder/channels"

# Midnight (UTC) yesterday, in seconds since 1970.
start_day=$(( ($(date -u +%s) / 86400 - 1) * 86400 ))

awk -F '\t' -v start_day="$start_day" '
function escape(s) {
    gsub(/&/, "\\&amp;", s)
    gsub(/</, "\\&lt;", s)
    gsub(/>/, "\\&gt;", s)
    return s
}
# The UTC time t (seconds since 1970) as XMLTV writes it: "20261214093000 +0000".
function xmltv_time(t,    days, secs, z, era, doe, yoe, y, doy, mp, d, m) {
    days = int(t / 86400)
    secs = t - days * 86400
    # Days to a civil date (proleptic Gregorian), valid from 1970 on.
    z = days + 719468
    era = int(z / 146097)
    doe = z - era * 146097
    yoe = int((doe - int(doe / 1460) + int(doe / 36524) - int(doe / 146096)) / 365)
    y = yoe + era * 400
    doy = doe - (365 * yoe + int(yoe / 4) - int(yoe / 100))
    mp = int((5 * doy + 2) / 153)
    d = doy - int((153 * mp + 2) / 5) + 1
    m = mp < 10 ? mp + 3 : mp - 9
    if (m <= 2) y++
    return sprintf("%04d%02d%02d%02d%02d%02d +0000", y, m, d, int(secs / 3600),
                   int(secs % 3600 / 60), secs % 60)
}
BEGIN {
    split("Morning News|Weather and Travel|Nature Documentary|Cooking at Noon|Afternoon Film|" \
          "Quiz Hour|Evening News|Feature Film|Late Show|Night Music", tv_titles, "|")
    split("News|News|Documentary|Cooking|Movie|Game show|News|Movie|Talk|Music",
          tv_categories, "|")
    split("Breakfast Show|Morning Jazz|News on the Hour|Classics at Noon|Afternoon Hits|" \
          "Evening Concert|Night Lounge", radio_titles, "|")
    split("Music|Music|News|Music|Music|Music|Music", radio_categories, "|")
    split("30 60 90 60 45 75", lengths, " ")
    end = start_day + 5 * 86400
}
{
    kind[NR] = $1
    name[NR] = escape($2)
}
END {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">"
    print "<tv generator-info-name=\"pelnatro demo guide\">"
    for (n = 1; n <= NR; n++) {
        printf "  <channel id=\"%d.demo.pelnatro.example\">\n", n
        printf "    <display-name>%s</display-name>\n", name[n]
        print "  </channel>"
    }
    # Each channel starts on a quarter hour of its own and goes through the titles from a
    # place of its own, programmes of 30 to 90 minutes one after the other.
    for (n = 1; n <= NR; n++) {
        at = start_day + (n % 4) * 900
        for (i = n; at < end; i++) {
            length_s = lengths[i % 6 + 1] * 60
            if (kind[n] == "tv") {
                title = tv_titles[i % 10 + 1]; category = tv_categories[i % 10 + 1]
            } else {
                title = radio_titles[i % 7 + 1]; category = radio_categories[i % 7 + 1]
            }
            printf "  <programme start=\"%s\" stop=\"%s\" channel=\"%d.demo.pelnatro.example\">\n",
                   xmltv_time(at), xmltv_time(at + length_s), n
            printf "    <title lang=\"en\">%s</title>\n", title
            printf "    <desc lang=\"en\">%s on %s.</desc>\n", title, name[n]
            printf "    <category lang=\"en\">%s</category>\n", category
            print "  </programme>"
            at += length_s
        }
    }
    print "</tv>"
}' "$folder/channels" > "$out"
