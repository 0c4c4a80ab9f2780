#pragma once
// CTrayIcon: the program's icon in the desktop's notification area, tip "Pelnatro" and a
// line for each scheduled recording running. A click or a double-click asks for the main
// window; a right click asks for the tray menu at the pointer. Where the desktop has no
// tray, every call is accepted and nothing is shown.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <vector>

#include "core/playback/RecordingSchedule.h"

namespace pelnatro {

// What the icon shows: its tip and the resource path of its picture.
struct TrayIconData {
    QString toolTip;
    QString iconResource;
};

// The record for the active skin: the blue icon (Image1) or the black one (Image8); the
// tip names each recording running (in the current language) on a line of its own.
TrayIconData BuildTrayIconData(bool blackSkin,
                               const std::vector<ScheduledRecording>& recordings = {});

class CTrayIcon : public QObject {
    Q_OBJECT

public:
    // trayAvailable decides whether a real icon is made (tests may force it).
    explicit CTrayIcon(QObject* parent = nullptr,
                       bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable());
    ~CTrayIcon() override;

    // Shows the icon with the picture of the given skin.
    void AddTrayIcon(bool blackSkin = false);
    // Replaces the picture after a skin switch, and puts the tip in the current language.
    void UpdateTrayIcon(bool blackSkin);
    // The scheduled recordings running now, which the tip names.
    void SetRecordings(std::vector<ScheduledRecording> recordings);
    // Takes the icon away; safe to call when it was never added.
    void RemoveTrayIcon();

    // The record last sent, and whether the icon is added now.
    const TrayIconData& data() const { return data_; }
    bool isAdded() const { return added_; }
    // The real icon, or null where the desktop has no tray.
    QSystemTrayIcon* systemTrayIcon() const { return icon_; }

    // Routes an event on the icon: a click or double-click emits ShowWindowRequested, a right
    // click (context) emits MenuRequested at the pointer; others are ignored.
    void HandleTrayMessage(QSystemTrayIcon::ActivationReason reason, const QPoint& pointer);

signals:
    // Show the main window and bring it to the front.
    void ShowWindowRequested();
    // Pop the tray menu ("Restore", "Close") up at the screen point.
    void MenuRequested(const QPoint& globalPosition);

private:
    void Send(bool blackSkin);

    QSystemTrayIcon* icon_ = nullptr;
    TrayIconData data_;
    bool added_ = false;
    bool blackSkin_ = false;
    std::vector<ScheduledRecording> recordings_;
};

}  // namespace pelnatro
