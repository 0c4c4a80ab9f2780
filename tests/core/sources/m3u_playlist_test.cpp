// Reading extended M3U playlists: the shapes met in published playlists, what is left out
// and why, and a real 15,106-entry playlist.

#include <gtest/gtest.h>

#include "core/sources/M3uPlaylist.h"
#include "support/TestSupport.h"

namespace pelnatro::test {
namespace {

// Each case must parse into exactly one entry with nothing skipped, and every field of that entry
// is compared. The header and number fields default to empty, so shorter cases can leave them out.
TEST(M3uPlaylistTest, ReadsTheShapesPublishedPlaylistsTake) {
    struct Case {
        const char* what;
        std::string text;
        std::string title, name, country, language, group, link;
        bool radio;
        std::string userAgent = {}, referrer = {}, origin = {}, chno = {};
    };
    // The shared attributes hold an empty tvg-logo and a group-title containing ";", which is kept
    // as one string.
    const std::string attrs =
        "tvg-id=\"A.b\" tvg-name=\"Alpha\" tvg-country=\"Spain\" tvg-language=\"Spanish\" "
        "tvg-logo=\"\" group-title=\"News;Music\"";
    // The title is the text after the first comma outside quotes. Header values rank the attribute
    // first, then #EXTVLCOPT, then the link's "|" suffix, so "Hx" gets V, B and S. Percent-decoded
    // CR and LF are dropped so a header value stays on one line: "Box%0D%0ACookie:%20x=1" becomes
    // "BoxCookie: x=1". Control bytes are dropped and a tab becomes a space.
    const std::vector<Case> cases = {
        {"attributes and title",
         "#EXTM3U\n#EXTINF:-1 " + attrs + ",Alpha (720p)\nhttp://h/a.m3u8\n", "Alpha (720p)",
         "Alpha", "Spain", "Spanish", "News;Music", "http://h/a.m3u8", false},
        {"CR LF and a byte-order mark",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1 " + attrs + ",Alpha\r\nhttp://h/a\r\n", "Alpha",
         "Alpha", "Spain", "Spanish", "News;Music", "http://h/a", false},
        {"a title holding commas, a comma in a quoted value",
         "#EXTINF:-1 group-title=\"A, B\",News, Sport, Weather\nhttps://h/x\n",
         "News, Sport, Weather", "", "", "", "A, B", "https://h/x", false},
        {"#EXTVLCOPT and blank lines between the #EXTINF and its link",
         "#EXTINF:0,Beta\n#EXTVLCOPT:http-user-agent=Mozilla/5.0\n\n#EXTVLCOPT:http-referrer=x\n"
         "rtmp://h/live\n",
         "Beta", "", "", "", "", "rtmp://h/live", false, "Mozilla/5.0", "x"},
        {"a link with request headers after a bar, overriding #EXTVLCOPT",
         "#EXTINF:-1,Eps\n#EXTVLCOPT:http-user-agent=VLC\n"
         "http://h/e.m3u8|User-Agent=My%20Box/1.0&Referer=http://site/\n",
         "Eps", "", "", "", "", "http://h/e.m3u8", false, "My Box/1.0", "http://site/"},
        {"a header value that would add a header of its own",
         "#EXTINF:-1,Zed\nhttp://h/z|User-Agent=Box%0D%0ACookie:%20x=1&Referer=a%0Ab\n", "Zed", "",
         "", "", "", "http://h/z", false, "BoxCookie: x=1", "ab"},
        {"a channel number, kept as written",
         "#EXTINF:-1 tvg-chno=\"012\" tvg-name=\"N\",Numbered\nhttp://h/n\n", "Numbered", "N", "",
         "", "", "http://h/n", false, "", "", "", "012"},
        {"request headers as #EXTINF attributes",
         "#EXTINF:-1 user-agent=\"Box/1\" referrer=\"http://r/\" http-origin=\"http://o\",Hd\n"
         "http://h/hd\n",
         "Hd", "", "", "", "", "http://h/hd", false, "Box/1", "http://r/", "http://o"},
        {"the http- attributes, #EXTVLCOPT winning over them, the link's suffix over both",
         "#EXTINF:-1 http-user-agent=\"A\" http-referrer=\"B\" http-origin=\"C\",Hx\n"
         "#EXTVLCOPT:http-user-agent=V\n#EXTVLCOPT:http-origin=W\nhttp://h/hx|Origin=S\n",
         "Hx", "", "", "", "", "http://h/hx", false, "V", "B", "S"},
        {"control characters in every text",
         "#EXTINF:-1 tvg-name=\"\x1B[2JN\x01"
         "ame\" group-title=\"G\x7F\x08\" "
         "user-agent=\"U\x1B\",T\x07i\ttle\x1B]0;x\x07\nhttp://h/c\x01\x1F\n",
         "Ti tle]0;x", "[2JName", "", "", "G", "http://h/c", false, "U"},
        {"a radio entry, attribute names in capitals, a fractional duration",
         "#EXTINF:12.5 TVG-NAME=\"Gamma FM\" radio=\"true\",Gamma\nhttp://h/g\n", "Gamma",
         "Gamma FM", "", "", "", "http://h/g", true},
        {"unquoted values and an #EXTGRP group",
         "#EXTINF:-1 tvg-country=FR,Delta\n#EXTGRP:Kids\nhttp://h/d\n", "Delta", "", "FR", "",
         "Kids", "http://h/d", false},
        {"a plain link without #EXTINF", "http://h/plain.mp3\n", "", "", "", "", "",
         "http://h/plain.mp3", false},
    };
    for (const Case& c : cases) {
        M3uPlaylist p = ParseM3uPlaylist(c.text);
        ASSERT_EQ(p.entries.size(), 1u) << c.what;
        // The message is built only when the expectation fails, that is, when skipped holds an
        // element, so front() is never reached on an empty list.
        EXPECT_TRUE(p.skipped.empty()) << c.what << ": " << p.skipped.front().reason;
        const M3uEntry& e = p.entries.front();
        EXPECT_EQ(e.title, c.title) << c.what;
        EXPECT_EQ(e.tvgName, c.name) << c.what;
        EXPECT_EQ(e.tvgCountry, c.country) << c.what;
        EXPECT_EQ(e.tvgLanguage, c.language) << c.what;
        EXPECT_EQ(e.groupTitle, c.group) << c.what;
        EXPECT_EQ(e.link, c.link) << c.what;
        EXPECT_EQ(e.radio, c.radio) << c.what;
        EXPECT_EQ(e.userAgent, c.userAgent) << c.what;
        EXPECT_EQ(e.referrer, c.referrer) << c.what;
        EXPECT_EQ(e.origin, c.origin) << c.what;
        EXPECT_EQ(e.tvgChno, c.chno) << c.what;
    }
}

// The base's query "?token=7" is not carried into the resolved links. B's "|" suffix still sets
// its user agent after its link is resolved.
TEST(M3uPlaylistTest, RelativeLinksFollowThePlaylistsOwnLinkAndOnlyThat) {
    const std::string text =
        "#EXTM3U\n"
        "#EXTINF:-1,A\nlive/a.m3u8\n"
        "#EXTINF:-1,B\n../radio/b.mp3|User-Agent=X\n"
        "#EXTINF:-1,C\n//cdn.example/c.ts\n"
        "#EXTINF:-1,D\n/d.ts?k=1\n"
        "#EXTINF:-1,E\nrtmp://h/e\n"
        "#EXTINF:-1,F\nfile:///etc/passwd\n";
    const M3uPlaylist web = ParseM3uPlaylist(text, "https://h/lists/tv.m3u?token=7");
    std::vector<std::string> links;
    for (const M3uEntry& e : web.entries) {
        links.push_back(e.link);
    }
    EXPECT_EQ(links, (std::vector<std::string>{"https://h/lists/live/a.m3u8",
                                               "https://h/radio/b.mp3", "https://cdn.example/c.ts",
                                               "https://h/d.ts?k=1", "rtmp://h/e"}));
    EXPECT_EQ(web.entries.at(1).userAgent, "X");
    ASSERT_EQ(web.skipped.size(), 1u);
    EXPECT_EQ(web.skipped[0].line, 12u);

    // A playlist file has no link of its own: only the absolute network link is kept.
    const M3uPlaylist file = ParseM3uPlaylist(text);
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].link, "rtmp://h/e");
    // The five skipped entries are the four relative links and F.
    EXPECT_EQ(file.skipped.size(), 5u);

    // Nor has a text that does not say it is a playlist: each of its lines would be a link.
    const M3uPlaylist page = ParseM3uPlaylist("hello\nworld\n", "https://h/tv.m3u");
    EXPECT_TRUE(page.entries.empty());
    // Both lines are skipped rather than resolved against the given link.
    EXPECT_EQ(page.skipped.size(), 2u);
}

TEST(M3uPlaylistTest, LeavesOutUnusableEntriesNamingTheirLinesAndKeepsTheRest) {
    const std::string text =
        "#EXTM3U\n"                                    // 1
        "#EXTINF:-1,No link\n"                         // 2: followed by another #EXTINF
        "#EXTINF:-1,Good one\n"                        // 3
        "http://h/1\n"                                 // 4
        "#EXTINF:-1 tvg-name=\"Broken,Unterminated\n"  // 5: unterminated quote
        "http://h/of-the-broken-one\n"                 // 6: goes with line 5
        "#EXTINF:abc,No duration\n"                    // 7
        "http://h/7\n"                                 // 8
        "#EXTINF:-1 tvg-name=\"x\" no comma\n"         // 9
        "http://h/9\n"                                 // 10
        "#EXTINF:-1,Local file\n"                      // 11
        "/home/user/video.mp4\n"                       // 12
        "#EXTINF:-1,A program\n"                       // 13
        "file:///bin/sh\n"                             // 14
        "#EXTINF:-1,Good two\n"                        // 15
        "https://h/2\n"                                // 16
        "#EXTINF:-1,At the end without a link\n";      // 17
    M3uPlaylist p = ParseM3uPlaylist(text);
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_EQ(p.entries[0].title, "Good one");
    EXPECT_EQ(p.entries[0].line, 3u);
    EXPECT_EQ(p.entries[1].link, "https://h/2");
    EXPECT_EQ(p.entries[1].line, 15u);
    std::vector<std::size_t> lines;
    for (const auto& s : p.skipped) {
        lines.push_back(s.line);
        EXPECT_FALSE(s.reason.empty());
    }
    EXPECT_EQ(lines, (std::vector<std::size_t>{2, 5, 7, 9, 11, 13, 17}));
    EXPECT_NE(p.skipped[4].reason.find("not a network stream"), std::string::npos);
    EXPECT_NE(p.skipped[0].reason.find("no link"), std::string::npos);
}

TEST(M3uPlaylistTest, APlaylistInWindows1252IsDecodedNotDropped) {
    // "été", a euro sign and a right quote as Windows-1252 bytes.
    const std::string text =
        "#EXTM3U\n#EXTINF:-1 group-title=\"D\xE9"
        "bats\",Radio \xE9t\xE9 \x80 \x92s\n"
        "http://h/\xE9t\xE9.mp3\n";
    // Text that is not valid UTF-8 is read as Windows-1252 and the decoded flag is set. The link
    // is decoded as well, and the #EXTM3U header sets hasHeader.
    M3uPlaylist p = ParseM3uPlaylist(text);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_TRUE(p.decoded);
    EXPECT_TRUE(p.hasHeader);
    EXPECT_EQ(p.entries[0].title, "Radio \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xE2\x80\x99s");
    EXPECT_EQ(p.entries[0].groupTitle,
              "D\xC3\xA9"
              "bats");
    EXPECT_EQ(p.entries[0].link, "http://h/\xC3\xA9t\xC3\xA9.mp3");

    // Valid UTF-8 is read as it stands.
    M3uPlaylist utf8 = ParseM3uPlaylist("#EXTINF:-1,\xC3\xA9t\xC3\xA9\nhttp://h/1\n");
    // Without a header, hasHeader is false, but the absolute link is still read as an entry.
    EXPECT_FALSE(utf8.decoded);
    EXPECT_FALSE(utf8.hasHeader);
    EXPECT_EQ(utf8.entries.at(0).title, "\xC3\xA9t\xC3\xA9");
}

TEST(M3uPlaylistTest, ReadsARealPlaylistWhole) {
    const std::string text = ReadFile(SharedTestData() / "iptvorg-full.m3u");
    M3uPlaylist p = ParseM3uPlaylist(text);
    EXPECT_EQ(p.entries.size(), 15106u);
    EXPECT_TRUE(p.skipped.empty());

    const M3uEntry& first = p.entries.front();
    EXPECT_EQ(first.line, 2u);
    EXPECT_EQ(first.tvgId, "1001Noites.br");
    EXPECT_EQ(first.tvgName, "1001 Noites");
    EXPECT_EQ(first.title, "1001 Noites (720p)");
    EXPECT_EQ(first.tvgCountry, "Brazil");
    EXPECT_EQ(first.groupTitle, "Shop");
    EXPECT_EQ(first.link,
              "https://cdn.jmvstream.com/w/LVW-8155/ngrp:LVW8155_41E1ciuCvO_all/playlist.m3u8");
    EXPECT_EQ(p.entries.back().line, 30212u);

    std::size_t radio = 0;
    std::size_t ampersands = 0;
    for (const M3uEntry& e : p.entries) {
        radio += e.radio ? 1 : 0;
        // More than ten names keep a literal "&", which shows the reader leaves that character in
        // place.
        ampersands += e.tvgName.find('&') != std::string::npos ? 1 : 0;
        // ASSERT stops the loop at the first empty link and prints that entry's line.
        ASSERT_FALSE(e.link.empty()) << e.line;
    }
    EXPECT_EQ(radio, 3u);
    EXPECT_GT(ampersands, 10u);

    // The same playlist as another tool writes it: CR LF and a byte-order mark.
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    M3uPlaylist again = ParseM3uPlaylist(crlf);
    ASSERT_EQ(again.entries.size(), p.entries.size());
    EXPECT_EQ(again.entries[123].title, p.entries[123].title);
    EXPECT_EQ(again.entries[123].link, p.entries[123].link);
}

}  // namespace
}  // namespace pelnatro::test
