// pelnatro-cli guide and channels --now over the sample catalogue and a kept guide: channels
// matched by tvg-id and by name (case and accents aside), times in the local zone.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/guide/GuideTime.h"
#include "core/guide/GuideUpdate.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ProgramResult;

// Each test gets its own folder holding the sample catalogue and a kept guide whose programmes are
// placed around the current hour, so every expected line is computed from hour_ rather than fixed
// in advance.
class GuideCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Alpen TV carries a tvg-id the guide names under another display name.
        std::string catalogue = test::ReadFile(test::SampleCatalogue());
        const std::string alpen = "<name>Alpen TV</name>";
        // This inserts a tvgID element right after Alpen TV's name; if the sample catalogue lacked
        // that name, find would return npos and replace would throw std::out_of_range.
        catalogue.replace(catalogue.find(alpen), alpen.size(), alpen + "<tvgID>alpen.at</tvgID>");
        test::WriteFile(dir_ / "DataTV.xml", catalogue);
        std::string guide =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
            "<channel id=\"alpen.at\"><display-name>Alpenfernsehen</display-name></channel>\n"
            "<channel id=\"etoile.fr\"><display-name>CINEMA ETOILE</display-name></channel>\n";
        // Hours -3 through 29 give each channel 33 back-to-back one-hour programmes, titled by
        // their hour offset: hour 0 is on now, negative hours have ended, and hour 29 lies inside
        // a two-day window.
        for (int hour = -3; hour < 30; ++hour) {
            for (const char* channel : {"alpen.at", "etoile.fr"}) {
                guide += "<programme channel=\"" + std::string(channel) + "\" start=\"" +
                         FormatXmltvTime(hour_ + hour * 3600) + "\" stop=\"" +
                         FormatXmltvTime(hour_ + (hour + 1) * 3600) + "\"><title>" + channel +
                         " at " + std::to_string(hour) + "</title></programme>\n";
            }
        }
        test::WriteFile(KeptGuideFile(dir_.path()), guide + "</tv>\n");
    }

    ProgramResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--folder", dir_.path().string()});
        test::ChildOptions options;
        // Locale and zone variables are stripped and then set to C and UTC, so the child prints
        // times in the same zone that Utc below formats them in.
        options.environment = test::EnvironmentWithout({"LC_", "LANG", "TZ"});
        options.environment->push_back("LC_ALL=C");
        options.environment->push_back("TZ=UTC");
        return test::RunProgram(test::ProgramDir() / "pelnatro-cli", args, options);
    }

    // Formats a guide time in UTC with strftime; the 64-byte buffer limits the result to 63
    // characters.
    static std::string Utc(GuideSeconds when, const char* format) {
        const std::time_t t = when;
        std::tm parts{};
        gmtime_r(&t, &parts);
        char text[64];
        std::strftime(text, sizeof text, format, &parts);
        return text;
    }

    test::TempDir dir_;
    // The current time floored to the hour, e.g. 10:37:12 becomes 10:00:00, so programme 0 (10:00
    // to 11:00) is the one on now.
    const GuideSeconds hour_ = std::time(nullptr) / 3600 * 3600;
};

TEST_F(GuideCommand, PrintsTheProgrammesFromNowForTheDaysAsked) {
    ProgramResult one = Cli({"guide", "Cinéma Étoile"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    std::string expected;
    for (int hour = 0; hour < 24; ++hour) {
        expected += Utc(hour_ + hour * 3600, "%Y-%m-%d %H:%M") + "  " +
                    Utc(hour_ + (hour + 1) * 3600, "%H:%M") + "  etoile.fr at " +
                    std::to_string(hour) + "\n";
    }
    // The programme on now starts the list; the one starting a day on may end it.
    EXPECT_EQ(one.out.substr(0, expected.size()), expected);
    // std::min keeps substr from throwing when the output is shorter than expected.
    const std::string rest = one.out.substr(std::min(expected.size(), one.out.size()));
    // Beyond the 24 expected lines there may be only one more, the hour-24 programme, which starts
    // exactly one day after hour_.
    EXPECT_TRUE(rest.empty() ||
                (rest.ends_with("  etoile.fr at 24\n") && rest.find('\n') == rest.size() - 1))
        << rest;

    ProgramResult two = Cli({"guide", "Alpen TV", "--days", "2"});
    ASSERT_EQ(two.exitCode, 0) << two.err;
    // With --days 2 the list reaches hour 29, the last one written, while hour -1 has already
    // ended and is left out.
    EXPECT_NE(two.out.find("  alpen.at at 29\n"), std::string::npos) << two.out;
    EXPECT_EQ(two.out.find("alpen.at at -1\n"), std::string::npos);
}

TEST_F(GuideCommand, ChannelsNowAddsTheTitleOnNow) {
    ProgramResult r = Cli({"channels", "--now"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Alpen TV\talpen.at at 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Cinéma Étoile\tetoile.fr at 0\n"), std::string::npos) << r.out;
    // Kulturkanal has no programmes in the guide, so its line carries no tab or title.
    EXPECT_NE(r.out.find("\nKulturkanal\n"), std::string::npos) << r.out;
    // The listing without --now is the plain one.
    ProgramResult plain = Cli({"channels"});
    EXPECT_EQ(plain.out.find('\t'), std::string::npos);
}

TEST_F(GuideCommand, RefusesWhatItCannotShow) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"guide", "No Such Channel"}, 2, "is not in the TV list"},
        {{"guide", "Kulturkanal"}, 1, "the programme guide has nothing for \"Kulturkanal\""},
        {{"guide", "Alpen TV", "--days", "0"}, 2, "--days takes a number of days"},
        {{"guide", "Alpen TV", "--days", "x"}, 2, "--days takes a number of days"},
        {{"guide"}, 2, "usage"},
    };
    // Each case checks both the exit code and a fragment of the error text.
    for (const Case& c : cases) {
        ProgramResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // With the kept guide gone, even a channel the guide covered fails with exit code 1 and a hint
    // to run update.
    std::filesystem::remove(KeptGuideFile(dir_.path()));
    ProgramResult none = Cli({"guide", "Alpen TV"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("pelnatro-cli update fetches it"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace pelnatro
