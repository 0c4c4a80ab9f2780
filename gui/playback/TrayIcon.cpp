#include "gui/playback/TrayIcon.h"

#include <QCursor>
#include <QIcon>

#include "resources/Pictures.h"

namespace pelnatro {

TrayIconData BuildTrayIconData(bool blackSkin) {
    pictures::Register();
    return TrayIconData{
        "Pelnatro",
        QString::fromLatin1(blackSkin ? pictures::kIconBlack : pictures::kIconBlue),
    };
}

CTrayIcon::CTrayIcon(QObject* parent, bool trayAvailable) : QObject(parent) {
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
    data_ = BuildTrayIconData(blackSkin);
    if (icon_ != nullptr) {
        icon_->setIcon(QIcon(data_.iconResource));
        icon_->setToolTip(data_.toolTip);
    }
}

}  // namespace pelnatro
