#!/usr/bin/env bash
# Builds the demo's catalogue store from the sample catalogue demo/DataTV.xml, so that an
# update from the first version to the second meets every kind of change once:
#   version 1  the sample as it is;
#   version 2  the sample with
#              - three items added (IDs 41 to 43) with their genre links (45 to 47),
#              - item 12 changed (its description; the client moves it to the end),
#              - item 30 deleted with its genre link 35,
#              - item 13 changed in its status only (False to True: ACTIVITY),
#              - the country Italia (11) and the language Italiano (10) added.
# usage: make-store.sh SERVICE_PROGRAM [OUTPUT_FOLDER]
#   SERVICE_PROGRAM is a built pelnatro-catalogue-service; OUTPUT_FOLDER defaults to this
#   folder (its versions/ and current are replaced).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
service=${1:?usage: make-store.sh SERVICE_PROGRAM [OUTPUT_FOLDER]}
out=${2:-$here}
sample="$here/../DataTV.xml"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sample holds one record per line, so each change is a line edit.
sed -f - "$sample" > "$work/DataTV-2.xml" <<'SED'
/<TvChannels>/,/<\/TvChannels>/{
/^<Record><ID>30<\/ID>/d
/^<Record><ID>12<\/ID>/s|<description>[^<]*</description>|<description>東京と世界のニュース。</description>|
/^<Record><ID>13<\/ID>/s|<status>False</status>|<status>True</status>|
}
/<\/TvChannels>/i\
<Record><ID>41</ID><name>Alpenglühen TV</name><link>http://127.0.0.1:8080/media/tv-alpengluehen.ts</link><description>Sunsets, hiking and mountain huts.</description><typeChannel>0</typeChannel><status>True</status><countryID>6</countryID><languageID>2</languageID></Record>\
<Record><ID>42</ID><name>Radio Nordwind</name><link>http://127.0.0.1:8080/media/radio-nordwind.mp3</link><description>Shanties and the weather at sea.</description><typeChannel>1</typeChannel><status>True</status><countryID>1</countryID><languageID>2</languageID></Record>\
<Record><ID>43</ID><name>Canale Sole</name><link>http://127.0.0.1:8080/media/tv-canale-sole.ts</link><description>Notizie e cultura dall'Italia.</description><typeChannel>0</typeChannel><status>True</status><countryID>11</countryID><languageID>10</languageID></Record>
/<ChannelToGenre>/,/<\/ChannelToGenre>/{
/^<Record><ID>35<\/ID>/d
}
/<\/ChannelToGenre>/i\
<Record><ID>45</ID><channelID>41</channelID><genreID>6</genreID></Record>\
<Record><ID>46</ID><channelID>42</channelID><genreID>2</genreID></Record>\
<Record><ID>47</ID><channelID>43</channelID><genreID>1</genreID></Record>
/<\/Countries>/i\
<Record><ID>11</ID><name>Italia</name></Record>
/<\/Languages>/i\
<Record><ID>10</ID><name>Italiano</name></Record>
SED

# Every edit must have found its line: 14 lines differ when they all did.
changed=$(diff "$sample" "$work/DataTV-2.xml" | grep -c '^[<>]' || true)
if [ "$changed" -ne 14 ]; then
    echo "make-store.sh: the sample's layout changed ($changed lines differ, 14 expected);" \
        "adjust the edits" >&2
    exit 1
fi

"$service" publish --init --store "$work/store" "$sample" > /dev/null
"$service" publish --store "$work/store" "$work/DataTV-2.xml" > /dev/null

mkdir -p "$out"
rm -rf "$out/versions" "$out/current"
cp -r "$work/store/versions" "$work/store/current" "$out/"
