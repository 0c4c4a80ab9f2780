/*
 * Puts the English results and failure messages of source updates into the user's language. Every
 * shown text comes through the SourceTextFn callback from a key and its English text. Counted
 * texts choose singular or plural from a list of counts the language itself supplies. Failure
 * messages are matched against expressions built from the English patterns. The captured varying
 * parts are put into the translated pattern, nested system reasons are translated again, and a
 * message that matches nothing is returned unchanged.
 */
#include "gui/sources/SourceResultText.h"

#include <QRegularExpression>
#include <array>
#include <vector>

#include "core/sources/SourcesUpdate.h"
#include "gui/sources/SourcesTexts.h"

namespace pelnatro {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Text(const SourceTextFn& text, const texts::UiText& t) {
    return text(t.key.data(), t.text.data());
}

// The text for count n: its singular form where the language takes the singular for n.
QString Counted(const SourceTextFn& text, const texts::UiText& plural,
                const texts::UiText& singular, std::size_t n) {
    // The singular counts text is a space-separated list of exact numbers, and only the listed
    // numbers take the singular. If the language gives "1", then n = 1 picks singular while 0 and
    // 21 pick plural.
    const QStringList singulars =
        Text(text, texts::kSingularCounts).split(u' ', Qt::SkipEmptyParts);
    return Text(text, singulars.contains(QString::number(n)) ? singular : plural);
}

// The reasons a fetch or a read gives, as English patterns (%1, %2: the varying parts).
constexpr std::array kReasons{
    texts::kReasonLogin,       texts::kReasonForbidden,      texts::kReasonNotFound,
    texts::kReasonGone,        texts::kReasonStatus,         texts::kReasonTooLarge,
    texts::kReasonUnreached,   texts::kReasonNoAnswer,       texts::kReasonTooSlow,
    texts::kReasonStalled,     texts::kReasonRedirects,      texts::kReasonTransfer,
    texts::kReasonCutOff,      texts::kReasonCutOffEntry,    texts::kReasonCutOffCompressed,
    texts::kReasonCutOffGuide, texts::kReasonCutOffGzip,     texts::kReasonEmpty,
    texts::kReasonBinary,      texts::kReasonWebPage,        texts::kReasonNoEntry,
    texts::kReasonNotAFile,    texts::kReasonRefused,        texts::kReasonNoSuchFile,
    texts::kReasonNoAccess,    texts::kReasonNoHost,         texts::kReasonNotPlaylist,
    texts::kErrorNotFileLink,  texts::kErrorNotLink,         texts::kErrorNoPlaylist,
    texts::kErrorNoFile,       texts::kErrorNotPlaylistFile, texts::kErrorListed,
    texts::kErrorNameTaken,    texts::kErrorNoSource,        texts::kErrorNoName,
};

// An English pattern as a whole-text expression capturing its varying parts.
QRegularExpression PatternOf(const texts::UiText& text) {
    // The fixed parts taken as they are, each varying part as a group.
    const QString english =
        QString::fromUtf8(text.text.data(), static_cast<qsizetype>(text.text.size()));
    static const QRegularExpression marker(R"(%\d)");
    QStringList parts;
    for (const QString& part : english.split(marker)) {
        parts << QRegularExpression::escape(part);
    }
    return QRegularExpression("^" + parts.join("(.+?)") + "$");
}

const std::vector<QRegularExpression>& ReasonPatterns() {
    // The list is built once, on the first call, and stays in the same order as kReasons so that
    // an index into it also indexes kReasons.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        for (const texts::UiText& reason : kReasons) {
            list.push_back(PatternOf(reason));
        }
        return list;
    }();
    return patterns;
}

// A guide's fetch failures, and whether their last part is a reason of its own.
struct GuideFailure {
    texts::UiText text;
    bool nestedReason;
};
constexpr std::array kGuideFailures{
    GuideFailure{texts::kGuideAnswered, false}, GuideFailure{texts::kGuideNotFetched, true},
    GuideFailure{texts::kGuideNotKept, true},   GuideFailure{texts::kGuideTooLarge, false},
    GuideFailure{texts::kGuideEmpty, false},    GuideFailure{texts::kGuideNotXmltv, false},
};

QString Reason(const QString& english, const SourceTextFn& text) {
    const std::vector<QRegularExpression>& patterns = ReasonPatterns();
    // The first pattern that matches wins, so where two English patterns could match the same
    // message, the one listed earlier in kReasons is used.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(english);
        if (!match.hasMatch()) {
            continue;
        }
        QString shown = Text(text, kReasons[i]);
        // One argument at a time would read a "%2" inside the first part as a marker.
        switch (match.lastCapturedIndex()) {
            // No varying part, so the translated text is shown as it is.
            case 0:
                return shown;
            case 1: {
                // A system's message inside is put in words of its own; a name stays.
                const bool nested = kReasons[i].key == texts::kReasonUnreached.key ||
                                    kReasons[i].key == texts::kReasonTransfer.key;
                return shown.arg(nested ? Reason(match.captured(1), text) : match.captured(1));
            }
            default:
                // Patterns with two or more groups fill only %1 and %2, both in a single arg call.
                return shown.arg(match.captured(1), match.captured(2));
        }
    }
    // A message that matches no known reason, including a nested system message, is returned in
    // English as it came.
    return english;
}

}  // namespace

// Updated counts by the channel total and fills name, total, added, changed and removed. A skipped
// count is appended as a sentence of its own only when it is above zero. Failed leaves the switch
// and is described from o.message.
QString OutcomeText(const SourceOutcome& o, const SourceTextFn& text) {
    const QString name = Q(o.name);
    switch (o.result) {
        case SourceOutcome::Result::Updated: {
            QString shown =
                Counted(text, texts::kOutcomeUpdated, texts::kOutcomeUpdatedOne, o.changes.channels)
                    .arg(name, QString::number(o.changes.channels),
                         QString::number(o.changes.added), QString::number(o.changes.changed),
                         QString::number(o.changes.removed));
            if (o.skipped > 0) {
                shown += Counted(text, texts::kOutcomeSkipped, texts::kOutcomeSkippedOne, o.skipped)
                             .arg(o.skipped);
            }
            return shown;
        }
        case SourceOutcome::Result::Unchanged:
            return Counted(text, texts::kOutcomeUnchanged, texts::kOutcomeUnchangedOne,
                           o.channelsBefore)
                .arg(name, QString::number(o.channelsBefore));
        case SourceOutcome::Result::Held:
            return Counted(text, texts::kOutcomeHeld, texts::kOutcomeHeldOne, o.changes.channels)
                .arg(name, QString::number(o.changes.channels), QString::number(o.channelsBefore));
        case SourceOutcome::Result::Failed:
            break;
    }
    return FailureText(o.message, text);
}

QString FailureText(const std::string& english, const SourceTextFn& text) {
    const QString whole = Q(english);
    // The source's name and location are the user's: taken as they are, never as a pattern.
    static const QRegularExpression at(R"re(^source "(.*?)" \((.*?)\): (.*)$)re",
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression named(R"re(^source "(.*?)": (.*)$)re",
                                          QRegularExpression::DotMatchesEverythingOption);
    // The located form is tried first. Its name and location groups are passed through as they
    // are, and only the third part goes through Reason. For example, a message such as: source
    // "News" (news.m3u): some reason gives kFailureAt with "News", "news.m3u" and the translated
    // reason. DotMatchesEverythingOption lets a reason that spans several lines still match.
    if (const QRegularExpressionMatch m = at.match(whole); m.hasMatch()) {
        return Text(text, texts::kFailureAt)
            .arg(m.captured(1), m.captured(2), Reason(m.captured(3), text));
    }
    if (const QRegularExpressionMatch m = named.match(whole); m.hasMatch()) {
        return Text(text, texts::kFailureOf).arg(m.captured(1), Reason(m.captured(2), text));
    }
    // A message without a source prefix is treated as a bare reason.
    return Reason(whole, text);
}

QString GuideProblemText(const std::string& english, const SourceTextFn& text) {
    // Built once on first use, in the same order as kGuideFailures, so each index points to the
    // matching entry there.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        for (const GuideFailure& failure : kGuideFailures) {
            list.push_back(PatternOf(failure.text));
        }
        return list;
    }();
    const QString whole = Q(english);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(whole);
        if (!match.hasMatch()) {
            continue;
        }
        const QString shown = Text(text, kGuideFailures[i].text);
        // With no group, or only one, only the first capture is put in.
        if (match.lastCapturedIndex() < 2) {
            return shown.arg(match.captured(1));
        }
        // The link is the user's, taken as it is; a reason inside in words of its own.
        const QString last =
            kGuideFailures[i].nestedReason ? Reason(match.captured(2), text) : match.captured(2);
        return shown.arg(match.captured(1), last);
    }
    // A guide message that matches no known failure is shown in English unchanged.
    return whole;
}

QString RemovedText(const std::string& name, std::size_t channels, const SourceTextFn& text) {
    // Singular or plural is chosen by the channel count, which is also the second argument after
    // the source's name.
    return Counted(text, texts::kSourceRemoved, texts::kSourceRemovedOne, channels)
        .arg(Q(name), QString::number(channels));
}

QString HeldText(std::size_t channels, const SourceTextFn& text) {
    // Takes the count both for choosing singular or plural and as the only argument.
    return Counted(text, texts::kSourceHeld, texts::kSourceHeldOne, channels).arg(channels);
}

}  // namespace pelnatro
