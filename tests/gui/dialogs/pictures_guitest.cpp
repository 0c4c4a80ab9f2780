// The compiled-in pictures load with their sizes, and the strip animation shows one
// frame of its strip at a time, cycling.

#include <QImage>
#include <QTest>

#include "gui/dialogs/StripAnimation.h"
#include "resources/Pictures.h"

using namespace pelnatro;

namespace {

// A missing resource yields a null image, which picturesHaveTheirSizes checks before any size.
QImage Load(const char* resource) {
    return QImage(QString::fromLatin1(resource));
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot; no Load below can find a resource without this
    // registration.
    void initTestCase() { pictures::Register(); }

    void picturesHaveTheirSizes() {
        struct Case {
            const char* resource;
            QSize size;
        };
        // A vector, because the glyph and mark lists are appended after the fixed entries.
        std::vector<Case> cases = {
            {pictures::kIconBlue, {64, 64}},
            {pictures::kIconBlack, {64, 64}},
            {pictures::kHandleExpanded, {17, 17}},
            {pictures::kHandleCollapsed, {17, 17}},
            {pictures::kPanelEdge, {5, 16}},
            {pictures::kBusyStrip, {768, 64}},
            {pictures::kSplashStrip, {1536, 64}},
            {pictures::kDialogQuestionBlue, {32, 32}},
            {pictures::kDialogQuestionBlack, {32, 32}},
            {pictures::kDialogInfoBlue, {32, 32}},
            {pictures::kDialogInfoBlack, {32, 32}},
            {pictures::kAboutBlue, {170, 231}},
            {pictures::kAboutBlack, {170, 231}},
            {pictures::kBannerPlaceholder, {214, 65}},
        };
        // Every button glyph is 18 by 18 and every list mark is 16 by 16.
        for (const char* glyph : pictures::kButtonGlyphs) {
            cases.push_back({glyph, {18, 18}});
        }
        for (const char* mark : pictures::kListMarks) {
            cases.push_back({mark, {16, 16}});
        }
        for (const Case& c : cases) {
            const QImage image = Load(c.resource);
            // The null check comes first, so a missing resource is reported by name rather than as
            // a size mismatch.
            QVERIFY2(!image.isNull(), c.resource);
            QVERIFY2(image.size() == c.size, c.resource);
        }
    }

    void skinVariantsDiffer() {
        // Glyphs are compared in pairs, (0,1), (2,3) and so on, and each pair must differ.
        for (size_t i = 0; i < pictures::kButtonGlyphs.size(); i += 2) {
            QVERIFY(Load(pictures::kButtonGlyphs[i]) != Load(pictures::kButtonGlyphs[i + 1]));
        }
        QVERIFY(Load(pictures::kListMarks[0]) != Load(pictures::kListMarks[1]));
        QVERIFY(Load(pictures::kListMarks[2]) != Load(pictures::kListMarks[3]));
        // Marks 0 and 2 must also differ, so the two pairs are not copies of each other.
        QVERIFY(Load(pictures::kListMarks[0]) != Load(pictures::kListMarks[2]));
    }

    void animationCyclesThroughFrames() {
        // Twelve frames from the 768-wide strip: 768 / 12 = 64, so each frame and the widget
        // itself are 64 by 64.
        CStripAnimation animation(pictures::kBusyStrip, 12);
        QCOMPARE(animation.frameSize(), QSize(64, 64));
        QCOMPARE(animation.size(), QSize(64, 64));
        QCOMPARE(animation.currentFrame(), 0);
        for (int i = 1; i < 12; ++i) {
            animation.NextFrame();
            QCOMPARE(animation.currentFrame(), i);
        }
        // The twelfth NextFrame wraps from frame 11 back to 0.
        animation.NextFrame();
        QCOMPARE(animation.currentFrame(), 0);

        QVERIFY(!animation.IsActive());
        animation.Start();
        QVERIFY(animation.IsActive());
        // QTRY_VERIFY keeps processing events until the frame leaves 0 or it times out, so Start
        // must advance frames from the event loop.
        QTRY_VERIFY(animation.currentFrame() != 0);
        animation.Stop();
        QVERIFY(!animation.IsActive());
    }

    void animationPaintsTheCurrentFrame() {
        // The strip is converted to the same format as the rendered image, so the comparison below
        // does not differ on format alone.
        const QImage strip =
            Load(pictures::kBusyStrip).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        CStripAnimation animation(pictures::kBusyStrip, 12);
        // The frames are reached by NextFrame alone; frame 7 is taken from x 7 * 64 = 448 of the
        // strip.
        for (int frame : {0, 1, 7}) {
            while (animation.currentFrame() != frame) {
                animation.NextFrame();
            }
            QImage shown(64, 64, QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            // An empty region renders the whole widget into the transparent image.
            animation.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
            QCOMPARE(shown, strip.copy(frame * 64, 0, 64, 64));
        }
    }

    void splashStripHasTwelveWideFrames() {
        // 1536 / 12 = 128, so the splash frames are twice as wide as the busy ones.
        CStripAnimation splash(pictures::kSplashStrip, 12);
        QCOMPARE(splash.frameSize(), QSize(128, 64));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(PicturesTest)
#include "pictures_guitest.moc"
