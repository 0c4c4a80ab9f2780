/*
 * Keeps the request headers a player sends, with control characters removed from each one before
 * it is stored.
 */
#include "modules/api/MediaPlayer.h"

namespace pelnatro {

namespace {

// text without the C0 and C1 controls and DEL.
QString WithoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Other_Control covers the C0 and C1 ranges and DEL, so tabs and line breaks are dropped
        // too.
        if (c.category() != QChar::Other_Control) {
            out += c;
        }
    }
    return out;
}

}  // namespace

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::SetRequestHeaders(const QString& userAgent, const QString& referrer,
                                    const QString& origin) {
    userAgent_ = WithoutControls(userAgent);
    referrer_ = WithoutControls(referrer);
    origin_ = WithoutControls(origin);
}

}  // namespace pelnatro
