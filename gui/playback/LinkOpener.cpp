/*
 * Checks catalogue links before the desktop sees them: the text is trimmed and parsed strictly,
 * and only absolute http or https URLs with a host pass. OpenLink parses the link again and hands
 * that URL to the opener.
 */
#include "gui/playback/LinkOpener.h"

#include <QDesktopServices>

namespace pelnatro {

namespace {

QUrl ParseLink(const QString& link) {
    return QUrl(link.trimmed(), QUrl::StrictMode);
}

}  // namespace

bool IsOpenableLink(const QString& link) {
    const QUrl url = ParseLink(link);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return false;
    }
    // The scheme is compared in lower case, so "HTTPS" passes as well.
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

LinkOpenerFunction DesktopLinkOpener() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

bool OpenLink(const QString& link, const LinkOpenerFunction& opener) {
    if (!IsOpenableLink(link) || !opener) {
        return false;
    }
    opener(ParseLink(link));
    return true;
}

}  // namespace pelnatro
