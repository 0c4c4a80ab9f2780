// The XMLTV reader and the compact guide: times with offsets, programmes across midnight,
// channels matched by id and by display name, missing stops, bad entries skipped and
// counted, gzip, cut-off and foreign documents, the size limit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/guide/ChannelGuide.h"
#include "core/guide/GuideInput.h"
#include "core/guide/GuideTime.h"
#include "core/guide/NameFolding.h"
#include "core/guide/XmltvReader.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

// 2026-12-13 12:00:00 UTC.
constexpr GuideSeconds kNoon = 1797163200;

// The default time is the instant the expectations were worked out for. It decides which
// programmes count as long ended.
GuideRead Read(const std::string& xml, GuideSeconds now = kNoon) {
    // The label only names the input in messages.
    GuideInput input = GuideInput::FromBytes(xml, "test guide");
    return ReadXmltv(input, now);
}

// Supplies the declaration, DOCTYPE and closing </tv>, so each case gives only channels and
// programmes.
std::string Guide(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"test\">\n" +
           body + "</tv>\n";
}

// An empty icon leaves out the icon element.
std::string Channel(const std::string& id, const std::string& name, const std::string& icon = "") {
    return "<channel id=\"" + id + "\"><display-name lang=\"en\">" + name + "</display-name>" +
           (icon.empty() ? "" : "<icon src=\"" + icon + "\"/>") + "</channel>\n";
}

// An empty stop leaves out the attribute, so the reader has to work it out. The category and desc
// elements add content the reader must step over.
std::string Programme(const std::string& channel, const std::string& start, const std::string& stop,
                      const std::string& title) {
    return "<programme channel=\"" + channel + "\" start=\"" + start + "\"" +
           (stop.empty() ? "" : " stop=\"" + stop + "\"") + "><title lang=\"en\">" + title +
           "</title><category>News</category><desc>About " + title + "</desc></programme>\n";
}

// The offset is taken off the local time: 13:00 at +0100 and 06:30 at -0530 are both 12:00 UTC,
// and midnight of the next day at +1200 is noon too. No zone, or Z, means UTC. Seconds may be left
// out, and a date alone is midnight. Invalid calendar dates, hour 25, offsets of 15 hours, a
// missing sign and 13 digits all fail.
TEST(GuideTime, ReadsXmltvTimesWithTheirOffsets) {
    struct Case {
        const char* text;
        std::optional<GuideSeconds> expected;
    } cases[] = {
        {"20261213120000 +0000", kNoon},
        {"20261213130000 +0100", kNoon},
        {"20261213063000 -0530", kNoon},
        {"20261213120000", kNoon},
        {"20261213120000 Z", kNoon},
        {"202612131200 +0000", kNoon},
        {"20261213", kNoon - 12 * 3600},
        {"20261214000000 +1200", kNoon},
        {"20240229120000 +0000", 1709208000},
        {"20250229120000 +0000", std::nullopt},
        {"20261313120000 +0000", std::nullopt},
        {"20261213250000 +0000", std::nullopt},
        {"20261213120000 +1500", std::nullopt},
        {"20261213120000 0100", std::nullopt},
        {"2026121312000 +0000", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseXmltvTime(c.text), c.expected) << c.text;
    }
    // Formatting always writes all 14 digits in UTC with +0000.
    EXPECT_EQ(FormatXmltvTime(kNoon), "20261213120000 +0000");
}

TEST(GuideTime, ShowsTimesInTheLocalZone) {
    // The test sets TZ and calls tzset, so the C library rereads the zone before LocalTimeText
    // converts. Berlin is one hour ahead in winter and two in summer, so 20:00 UTC in July shows
    // as 22:00.
    test::ScopedEnv zone("TZ", "Europe/Berlin");
    tzset();
    EXPECT_EQ(LocalTimeText(*ParseXmltvTime("20261213200000 +0100"), "%H:%M"), "20:00");
    EXPECT_EQ(LocalTimeText(*ParseXmltvTime("20261213200000 +0000"), "%d %H:%M"), "13 21:00");
    EXPECT_EQ(LocalTimeText(*ParseXmltvTime("20260701200000 +0000"), "%H:%M"), "22:00");
}

// Folding drops accents, repeated and outer blanks and case, with ß matching SS and Cyrillic also
// folded. Digits stay distinct.
TEST(NameFolding, IgnoresCaseAccentsAndBlanks) {
    EXPECT_EQ(FoldChannelName("  Télé   Éclair "), FoldChannelName("tele eclair"));
    EXPECT_EQ(FoldChannelName("STRASSE"), FoldChannelName("straße"));
    EXPECT_EQ(FoldChannelName("Первый Канал"), FoldChannelName("первый канал"));
    EXPECT_NE(FoldChannelName("Tele 1"), FoldChannelName("Tele 2"));
}

TEST(GuideReader, TableOfGuides) {
    // Each guide is read at noon; the row names the programmes kept per channel id (title
    // and local-independent start/stop) and what was skipped.
    struct Case {
        // Programmes are read back sorted by start. When a stop is missing it becomes the next
        // start, and the last open programme gets stop equal to start. Seven rows are skipped in
        // the bad row: bad start, stop before start, bad offset, empty channel, undeclared
        // channel, empty title and a repeated start. Old ended 25 hours before noon and is
        // dropped, while Recent ended 23 hours before and is kept. Long is cut at Inside's start.
        const char* name;
        std::string body;
        std::vector<std::string> expected;  // "channel|title|start|stop"
        std::size_t skipped;
    } cases[] = {
        {"offsets turned to one instant",
         Channel("a.tv", "A") +
             Programme("a.tv", "20261213130000 +0100", "20261213140000 +0100", "One") +
             Programme("a.tv", "20261213080000 -0500", "20261213090000 -0500", "Two"),
         {"a.tv|One|20261213120000 +0000|20261213130000 +0000",
          "a.tv|Two|20261213130000 +0000|20261213140000 +0000"},
         0},
        {"a programme across midnight",
         Channel("a.tv", "A") +
             Programme("a.tv", "20261213233000 +0000", "20261214013000 +0000", "Late"),
         {"a.tv|Late|20261213233000 +0000|20261214013000 +0000"},
         0},
        {"missing stops taken from the next start, the last one left open",
         Channel("a.tv", "A") + Programme("a.tv", "20261213140000 +0000", "", "Second") +
             Programme("a.tv", "20261213120000 +0000", "", "First"),
         {"a.tv|First|20261213120000 +0000|20261213140000 +0000",
          "a.tv|Second|20261213140000 +0000|20261213140000 +0000"},
         0},
        {"bad times, no channel, unknown channel, no title, a duplicate",
         Channel("a.tv", "A") + Programme("a.tv", "tomorrow", "", "Bad start") +
             Programme("a.tv", "20261213120000 +0000", "20261213110000 +0000", "Backwards") +
             Programme("a.tv", "20261213120000 +0000", "202612131300 +9900", "Bad stop") +
             Programme("", "20261213120000 +0000", "", "Nowhere") +
             Programme("b.tv", "20261213120000 +0000", "", "Undeclared") +
             Programme("a.tv", "20261213120000 +0000", "", "") +
             Programme("a.tv", "20261213120000 +0000", "20261213130000 +0000", "Kept") +
             Programme("a.tv", "20261213120000 +0000", "20261213130000 +0000", "Again"),
         {"a.tv|Kept|20261213120000 +0000|20261213130000 +0000"},
         7},
        {"programmes ended more than a day ago dropped",
         Channel("a.tv", "A") +
             Programme("a.tv", "20261212090000 +0000", "20261212110000 +0000", "Old") +
             Programme("a.tv", "20261212110000 +0000", "20261212130000 +0000", "Recent"),
         {"a.tv|Recent|20261212110000 +0000|20261212130000 +0000"},
         0},
        {"overlapping programmes cut at the next start",
         Channel("a.tv", "A") +
             Programme("a.tv", "20261213120000 +0000", "20261213150000 +0000", "Long") +
             Programme("a.tv", "20261213130000 +0000", "20261213140000 +0000", "Inside"),
         {"a.tv|Long|20261213120000 +0000|20261213130000 +0000",
          "a.tv|Inside|20261213130000 +0000|20261213140000 +0000"},
         0},
        {"entities, CDATA and unknown elements",
         Channel("a.tv", "A &amp; B") +
             "<programme channel=\"a.tv\" start=\"20261213120000 +0000\"><title>Tom &amp; "
             "<![CDATA[Jerry]]></title><rating><value>PG</value></rating><credits><actor>X</actor>"
             "</credits></programme>\n",
         {"a.tv|Tom & Jerry|20261213120000 +0000|20261213120000 +0000"},
         0},
    };
    for (const Case& c : cases) {
        GuideRead read = Read(Guide(c.body));
        std::vector<std::string> got;
        // p.channel indexes Channels(), and Text turns the stored title handle into a string.
        for (const GuideProgramme& p : read.guide.AllProgrammes()) {
            got.push_back(read.guide.Channels()[p.channel].id + "|" +
                          std::string(read.guide.Text(p.title)) + "|" + FormatXmltvTime(p.start) +
                          "|" + FormatXmltvTime(p.stop));
        }
        EXPECT_EQ(got, c.expected) << c.name;
        // The summary is printed when the count differs, to show what was skipped.
        EXPECT_EQ(read.counts.Skipped(), c.skipped) << c.name << ": " << read.counts.Summary();
        EXPECT_EQ(read.problem, "") << c.name;
    }
}

TEST(GuideReader, CountsAreSummarisedForTheLog) {
    // One bad time, one programme on the undeclared zz, and Z is kept. The summary counts the kept
    // programme and the kept channel.
    GuideRead read = Read(Guide(Channel("a.tv", "A") + Programme("a.tv", "bad", "", "X") +
                                Programme("zz", "20261213120000", "", "Y") +
                                Programme("a.tv", "20261213120000", "", "Z")));
    EXPECT_EQ(read.counts.Summary(),
              "1 programme for 1 channel; 2 entries skipped (1 bad time, 1 unknown channel)");
}

// Channels are numbered in declaration order, and every display-name of a channel is matched after
// folding.
TEST(GuideReader, MatchesChannelsByIdThenByFoldedName) {
    GuideRead read = Read(Guide(Channel("tele.fr", "Télé Éclair", "http://logo.example/t.png") +
                                "<channel id=\"two\"><display-name>Zwei</display-name>"
                                "<display-name>Kanal ZWEI HD</display-name></channel>\n"));
    const GuideStore& g = read.guide;
    ASSERT_EQ(g.Channels().size(), 2u);
    EXPECT_EQ(g.FindChannel("tele.fr", ""), 0u);
    // The id is tried first, so two wins over the name that points at channel 0.
    EXPECT_EQ(g.FindChannel("two", "Télé Éclair"), 1u);
    // An unknown id falls back to the folded name.
    EXPECT_EQ(g.FindChannel("missing.id", "TELE ECLAIR"), 0u);
    EXPECT_EQ(g.FindChannel("", "kanal zwei hd"), 1u);
    EXPECT_EQ(g.FindChannel("", "Kanal Drei"), std::nullopt);
    EXPECT_EQ(g.Channels()[0].icon, "http://logo.example/t.png");
}

// A tvgID match gives the channel and its icon. An unknown tvgID falls back to the name. A logo
// field in the record wins over the guide's icon. A logo that is not http or https gives no logo
// at all, even though the matched channel has an icon. An unmatched record still keeps its own
// logo.
TEST(GuideReader, CatalogueRecordsFindTheirChannelAndLogo) {
    // Records as a playlist source writes them: a tvg-id and a tvg-logo in their own fields.
    GuideRead read = Read(Guide(Channel("tele.fr", "Télé Éclair", "http://logo.example/t.png") +
                                Channel("two", "Kanal Zwei HD")));
    struct Case {
        std::string record;
        std::optional<std::size_t> channel;
        std::string logo;
    } cases[] = {
        {"<ID>s1:1</ID><name>Anything</name><tvgID>tele.fr</tvgID>", 0,
         "http://logo.example/t.png"},
        {"<name>KANAL ZWEI HD</name><logo>https://pic.example/z.png</logo>", 1,
         "https://pic.example/z.png"},
        {"<name>Kanal Zwei HD</name><tvgID>unknown.id</tvgID>", 1, ""},
        {"<name>Télé Éclair</name><logo>file:///etc/passwd</logo>", 0, ""},
        {"<name>Nowhere</name><logo>http://pic.example/n.png</logo>", std::nullopt,
         "http://pic.example/n.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuideChannelOfRecord(read.guide, c.record), c.channel) << c.record;
        EXPECT_EQ(ChannelLogoLink(read.guide, c.record), c.logo) << c.record;
    }
}

// Ten runs 10 to 11, then nothing until Noon, then One, then Two with no stop.
TEST(GuideReader, FindsNowAndNextAndASpanOfTime) {
    GuideRead read = Read(Guide(Channel("a.tv", "A") +
                                Programme("a.tv", "20261213100000", "20261213110000", "Ten") +
                                Programme("a.tv", "20261213120000", "20261213130000", "Noon") +
                                Programme("a.tv", "20261213130000", "20261213140000", "One") +
                                Programme("a.tv", "20261213140000", "", "Two")));
    const GuideStore& g = read.guide;
    auto title = [&](const GuideProgramme* p) {
        return p == nullptr ? std::string("-") : std::string(g.Text(p->title));
    };
    // Stops are exclusive, so at exactly 13:00 now is One. In the gap at 11:30 there is no now but
    // next is Noon. Two has no stop, so it stays now long after it starts.
    struct Case {
        GuideSeconds at;
        const char* now;
        const char* next;
    } cases[] = {
        {kNoon - 7200 - 1, "-", "Ten"}, {kNoon - 7200, "Ten", "Noon"}, {kNoon - 1800, "-", "Noon"},
        {kNoon, "Noon", "One"},         {kNoon + 3599, "Noon", "One"}, {kNoon + 3600, "One", "Two"},
        {kNoon + 99999, "Two", "-"},
    };
    for (const Case& c : cases) {
        NowAndNext nn = g.NowAndNextOf(0, c.at);
        EXPECT_EQ(title(nn.now), c.now) << c.at - kNoon;
        EXPECT_EQ(title(nn.next), c.next) << c.at - kNoon;
    }
    // The span is 11:30 to 13:00 with the end excluded, so One, which starts at 13:00, is left out
    // and only Noon remains.
    auto span = g.ProgrammesBetween(0, kNoon - 1800, kNoon + 3600);
    ASSERT_EQ(span.size(), 1u);
    EXPECT_EQ(g.Text(span[0].title), "Noon");
    // Ending one second after 13:00 takes in One as well. Starting inside Noon keeps Noon.
    EXPECT_EQ(g.ProgrammesBetween(0, kNoon + 30, kNoon + 3601).size(), 2u);
    // A channel index with no channel gives no programme.
    EXPECT_EQ(g.NowAndNextOf(7, kNoon).now, nullptr);
}

TEST(GuideReader, ReadsGzipGuides) {
    std::string xml =
        Guide(Channel("a.tv", "A") + Programme("a.tv", "20261213120000", "", "Zipped"));
    // Two gzip members are joined, and the second inflates to nothing. Both are read as one
    // stream.
    std::string zipped = GzipBytes(xml) + GzipBytes("");
    GuideInput input = GuideInput::FromBytes(zipped, "zipped");
    GuideRead read = ReadXmltv(input, kNoon);
    ASSERT_EQ(read.guide.AllProgrammes().size(), 1u);
    EXPECT_EQ(read.guide.Text(read.guide.AllProgrammes()[0].title), "Zipped");

    std::string cut = zipped.substr(0, zipped.size() / 2);
    GuideInput broken = GuideInput::FromBytes(cut, "cut");
    // A gzip stream that is cut throws instead of giving part of a guide.
    EXPECT_THROW(ReadXmltv(broken, kNoon), GuideError);
}

TEST(GuideReader, KeepsWhatCameBeforeACutAndRefusesForeignDocuments) {
    std::string full =
        Guide(Channel("a.tv", "A") + Programme("a.tv", "20261213120000", "", "Kept") +
              Programme("a.tv", "20261213130000", "", "Lost"));
    // Cutting 10 bytes before the title Lost leaves that programme unfinished. The earlier one is
    // kept and a problem is reported, with no throw.
    GuideRead cut = Read(full.substr(0, full.find("Lost") - 10));
    EXPECT_EQ(cut.guide.AllProgrammes().size(), 1u);
    EXPECT_NE(cut.problem.find("breaks off"), std::string::npos) << cut.problem;

    // A root other than tv gives an empty guide and a problem, without throwing.
    GuideRead html = Read("<html><body><programme channel='a'/></body></html>");
    EXPECT_TRUE(html.guide.Empty());
    EXPECT_NE(html.problem.find("not an XMLTV guide"), std::string::npos);

    GuideRead junk = Read("\x01\x02 not xml at all");
    EXPECT_TRUE(junk.guide.Empty());
    EXPECT_FALSE(junk.problem.empty());
}

TEST(GuideReader, RefusesAGuidePastTheSizeLimit) {
    std::string xml = Guide(Channel("a.tv", "A") + Programme("a.tv", "20261213120000", "", "X"));
    // A limit one byte below the document's size is refused.
    GuideInput input = GuideInput::FromBytes(xml, "big", xml.size() - 1);
    try {
        ReadXmltv(input, kNoon);
        FAIL() << "no error";
    } catch (const GuideError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
    }
    std::string zipped = GzipBytes(xml);
    // The limit applies to the inflated size: the gzip form passes with a limit equal to the plain
    // size.
    GuideInput fits = GuideInput::FromBytes(zipped, "fits", xml.size());
    EXPECT_EQ(ReadXmltv(fits, kNoon).guide.AllProgrammes().size(), 1u);
}

TEST(GuideReader, ManyProgrammesOfOneChannelStaySortedAndFindable) {
    std::string body = Channel("a.tv", "A");
    // A hundred thousand programmes of one minute each, given newest first.
    const int count = 100000;
    // Programmes are given newest first, so the reader must sort them. Each missing stop becomes
    // the next minute's start.
    for (int i = count - 1; i >= 0; --i) {
        body +=
            Programme("a.tv", FormatXmltvTime(kNoon + i * 60), "", "P" + std::to_string(i % 97));
    }
    GuideRead read = Read(Guide(body));
    ASSERT_EQ(read.guide.AllProgrammes().size(), static_cast<std::size_t>(count));
    // Thirty seconds into minute 5000, now is that minute's programme. Titles repeat every 97, so
    // next is P followed by 5001 mod 97.
    NowAndNext nn = read.guide.NowAndNextOf(0, kNoon + 5000 * 60 + 30);
    ASSERT_NE(nn.now, nullptr);
    EXPECT_EQ(nn.now->start, kNoon + 5000 * 60);
    EXPECT_EQ(nn.now->stop, kNoon + 5001 * 60);
    EXPECT_EQ(read.guide.Text(nn.next->title), "P" + std::to_string(5001 % 97));
}

}  // namespace
}  // namespace pelnatro
