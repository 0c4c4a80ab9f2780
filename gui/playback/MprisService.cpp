/*
 * Puts an MprisTarget on the session bus. The service makes both adaptors as its children, exports
 * them at one object path and takes a bus name. Bus reads go through the adaptors back to the
 * service and the target. Changed compares the current property values with the last ones sent and
 * signals only those that differ.
 */
#include "gui/playback/MprisService.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <algorithm>
#include <cmath>

namespace pelnatro {

namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr char kTrack[] = "/org/pelnatro/Channel";

}  // namespace

MprisService::MprisService(MprisTarget& target, QObject* parent)
    : QObject(parent), target_(target) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus, busName_ stays empty: Registered() is false and Changed does nothing.
    if (!bus.isConnected()) {
        return;
    }
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // The adaptors must exist before this call, since ExportAdaptors exports the children present
    // on the object.
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        return;
    }
    QString name = kBusName;
    // A second copy of the program finds the plain name taken and falls back to the pid-suffixed
    // one. If that fails too, the object is taken off the bus again, so nothing stays half
    // registered.
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(::getpid());
        if (!bus.registerService(name)) {
            bus.unregisterObject(kObjectPath);
            return;
        }
    }
    busName_ = name;
    // lastPlayer_ is still empty here, so this first call signals every property.
    Changed();
}

MprisService::~MprisService() {
    if (Registered()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(busName_);
        bus.unregisterObject(kObjectPath);
    }
}

QString MprisService::PlaybackStatusText() const {
    switch (target_.PlaybackStatus()) {
        case MprisTarget::Status::Playing:
            return QStringLiteral("Playing");
        case MprisTarget::Status::Paused:
            return QStringLiteral("Paused");
        case MprisTarget::Status::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::Metadata() const {
    const QString title = target_.ChannelTitle();
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(title.isEmpty() ? kNoTrack : kTrack)));
    if (!title.isEmpty()) {
        const QString programme = target_.ProgrammeTitle();
        if (programme.isEmpty()) {
            metadata.insert(QStringLiteral("xesam:title"), title);
        } else {
            metadata.insert(QStringLiteral("xesam:title"), programme);
            metadata.insert(QStringLiteral("xesam:artist"), QStringList{title});
        }
        const QString art = target_.ArtUrl();
        if (!art.isEmpty()) {
            metadata.insert(QStringLiteral("mpris:artUrl"), art);
        }
        const QString kind =
            target_.ChannelIsRadio() ? QStringLiteral("Radio") : QStringLiteral("TV");
        metadata.insert(QStringLiteral("xesam:genre"), QStringList{kind});
    }
    return metadata;
}

double MprisService::VolumeFraction() const {
    // The target's percent is clamped before scaling: 150 gives 1.0, -5 gives 0.0, and 42 gives
    // 0.42.
    return std::clamp(target_.Volume(), 0, 100) / 100.0;
}

void MprisService::Changed() {
    if (!Registered()) {
        return;
    }
    const bool canStep = target_.CanStep();
    const QVariantMap now{
        {QStringLiteral("PlaybackStatus"), PlaybackStatusText()},
        {QStringLiteral("Metadata"), Metadata()},
        {QStringLiteral("Volume"), VolumeFraction()},
        {QStringLiteral("CanGoNext"), canStep},
        {QStringLiteral("CanGoPrevious"), canStep},
    };
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        // A key missing from lastPlayer_ reads as an invalid QVariant, so it always counts as
        // changed.
        if (lastPlayer_.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    lastPlayer_ = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, "PropertiesChanged");
    // PropertiesChanged carries the interface name, the changed values and an empty list of
    // invalidated names.
    signal << QString(kPlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::Identity() const {
    return QStringLiteral("Pelnatro");
}

QString MprisRootAdaptor::DesktopEntry() const {
    return QStringLiteral("org.pelnatro.Pelnatro");
}

void MprisRootAdaptor::Raise() {
    service_->Target().Raise();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

void MprisPlayerAdaptor::SetVolume(double volume) {
    // NaN and infinities are ignored. Other values are clamped to 0 to 1 and rounded: 0.426 gives
    // 43, and 1.7 gives 100.
    if (std::isfinite(volume)) {
        service_->Target().SetVolume(
            static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
        service_->Changed();
    }
}

void MprisPlayerAdaptor::Next() {
    // Each slot calls Changed after acting, so controllers see the new state without polling.
    service_->Target().Next();
    service_->Changed();
}

void MprisPlayerAdaptor::Previous() {
    service_->Target().Previous();
    service_->Changed();
}

void MprisPlayerAdaptor::Pause() {
    service_->Target().Pause();
    service_->Changed();
}

void MprisPlayerAdaptor::PlayPause() {
    service_->Target().PlayPause();
    service_->Changed();
}

void MprisPlayerAdaptor::Stop() {
    service_->Target().Stop();
    service_->Changed();
}

void MprisPlayerAdaptor::Play() {
    service_->Target().Play();
    service_->Changed();
}

}  // namespace pelnatro
