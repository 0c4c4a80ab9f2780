/*
 * Keeps a tray icon's picture and tip in step with the skin and the running recordings. Every
 * setter goes through Send, which rebuilds data_ and pushes it to the real icon when there is one.
 * Activations of the real icon are routed through HandleTrayMessage, with the pointer taken at
 * that moment.
 */
#include "gui/playback/TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <utility>

#include "resources/Pictures.h"

namespace pelnatro {

TrayIconData BuildTrayIconData(bool blackSkin, const std::vector<ScheduledRecording>& recordings) {
    pictures::Register();
    QString tip = QStringLiteral("Pelnatro");
    for (const ScheduledRecording& r : recordings) {
        // Each recording adds a line of its own: two recordings make a three-line tip under
        // "Pelnatro".
        tip += u'\n';
        tip += QCoreApplication::translate("pelnatro::CTrayIcon", "Recording \"%1\" on %2.")
                   .arg(QString::fromStdString(r.title), QString::fromStdString(r.channel));
    }
    return TrayIconData{
        tip,
        QString::fromLatin1(blackSkin ? pictures::kIconBlack : pictures::kIconBlue),
    };
}

CTrayIcon::CTrayIcon(QObject* parent, bool trayAvailable) : QObject(parent) {
    // Without a tray, icon_ stays null, but data_, added_ and the recordings are still kept, so
    // data() and isAdded() answer as if shown.
    if (trayAvailable) {
        icon_ = new QSystemTrayIcon(this);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    HandleTrayMessage(reason, QCursor::pos());
                });
    }
}

CTrayIcon::~CTrayIcon() {
    RemoveTrayIcon();
}

void CTrayIcon::AddTrayIcon(bool blackSkin) {
    Send(blackSkin);
    if (icon_ != nullptr) {
        icon_->show();
    }
    added_ = true;
}

void CTrayIcon::UpdateTrayIcon(bool blackSkin) {
    Send(blackSkin);
}

void CTrayIcon::SetRecordings(std::vector<ScheduledRecording> recordings) {
    recordings_ = std::move(recordings);
    // Recordings keep the skin last sent, which is blue until a skin is given.
    Send(blackSkin_);
}

void CTrayIcon::RemoveTrayIcon() {
    if (icon_ != nullptr) {
        icon_->hide();
    }
    added_ = false;
}

void CTrayIcon::HandleTrayMessage(QSystemTrayIcon::ActivationReason reason, const QPoint& pointer) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
        case QSystemTrayIcon::Trigger:
            // Trays that speak the StatusNotifierItem protocol report a click only.
            emit ShowWindowRequested();
            break;
        case QSystemTrayIcon::Context:
            emit MenuRequested(pointer);
            break;
        default:
            break;
    }
}

void CTrayIcon::Send(bool blackSkin) {
    // The skin is stored so that a later SetRecordings rebuilds the tip without changing the
    // picture.
    blackSkin_ = blackSkin;
    data_ = BuildTrayIconData(blackSkin, recordings_);
    if (icon_ != nullptr) {
        icon_->setIcon(QIcon(data_.iconResource));
        icon_->setToolTip(data_.toolTip);
    }
}

}  // namespace pelnatro
