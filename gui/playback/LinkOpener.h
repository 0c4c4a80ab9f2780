#pragma once
// Links that come from the catalogue (help, banner, update) are outside input: only
// absolute http and https URLs are handed to the desktop; anything else is ignored.

#include <QString>
#include <QUrl>
#include <functional>

namespace pelnatro {

// True when link, without surrounding blanks, is a well-formed http or https URL with a
// host. file:, javascript:, relative and empty links are not openable.
bool IsOpenableLink(const QString& link);

// Hands a URL to the desktop's default handler; replaceable in tests.
using LinkOpenerFunction = std::function<void(const QUrl&)>;

// The desktop's default handler (QDesktopServices::openUrl).
LinkOpenerFunction DesktopLinkOpener();

// Opens link through opener when IsOpenableLink(link); returns whether it did.
bool OpenLink(const QString& link, const LinkOpenerFunction& opener = DesktopLinkOpener());

}  // namespace pelnatro
