// Links from the catalogue reach the desktop only when they are web addresses.

#include <QTest>
#include <QUrl>
#include <vector>

#include "gui/playback/LinkOpener.h"

using namespace pelnatro;

// These tests check both the predicate that decides which links may open and the call that hands
// them on.
class LinkOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void onlyWebLinksAreOpenable() {
        struct Case {
            const char* link;
            bool openable;
        };
        // Only http and https links are accepted, in any letter case and with surrounding blanks.
        // Other schemes, bare host names, paths, links without a host and hosts containing a space
        // are refused.
        const Case cases[] = {
            {"http://www.example.com/", true},
            {"https://help.example.org/faq?id=3#top", true},
            {"HTTPS://EXAMPLE.ORG", true},
            {"  http://example.org/banner  ", true},
            {"http://127.0.0.1:8080/x", true},
            {"", false},
            {"   ", false},
            {"file:///etc/passwd", false},
            {"javascript:alert(1)", false},
            {"JavaScript:alert(document.cookie)", false},
            {"ftp://example.org/file", false},
            {"mailto:someone@example.org", false},
            {"data:text/html,<b>x</b>", false},
            {"www.example.org", false},
            {"/usr/bin/xterm", false},
            {"http://", false},
            {"http:example.org", false},
            {"https://exa mple.org/", false},
            {"smb://server/share", false},
        };
        for (const Case& c : cases) {
            QVERIFY2(IsOpenableLink(c.link) == c.openable, c.link);
        }
    }

    void openLinkHandsOverOnlyOpenableLinks() {
        std::vector<QUrl> opened;
        // The opener records each URL instead of launching anything, so the test can count what
        // was handed over.
        const LinkOpenerFunction record = [&opened](const QUrl& url) { opened.push_back(url); };
        // Blanks around the link are allowed, but the space inside the path still refuses it, and
        // nothing is recorded.
        QVERIFY(OpenLink(" https://example.org/a b ", record) == false);
        QVERIFY(OpenLink("file:///tmp/x", record) == false);
        QVERIFY(OpenLink("https://example.org/path?q=1", record));
        QCOMPARE(opened.size(), size_t{1});
        QCOMPARE(opened.front().toString(), QString("https://example.org/path?q=1"));
        // A default-constructed LinkOpenerFunction is empty, and OpenLink must report false rather
        // than call it.
        QVERIFY(OpenLink("https://example.org/", LinkOpenerFunction{}) == false);
    }
};

QTEST_MAIN(LinkOpenerTest)
#include "link_opener_guitest.moc"
