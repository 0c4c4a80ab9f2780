#pragma once
// The player on the session bus, under the desktop's media player interface (MPRIS 2:
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at /org/mpris/MediaPlayer2), so
// that the media keys, the sound menu and other controllers drive it. Without a session
// bus nothing is registered and the program runs as before.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pelnatro {

// What the bus may ask of the window and what it reads of it.
class MprisTarget {
public:
    // What plays.
    enum class Status { Stopped, Playing, Paused };

    virtual ~MprisTarget() = default;
    virtual Status PlaybackStatus() const = 0;
    // The channel playing or last started, as shown; "" when none.
    virtual QString ChannelTitle() const = 0;
    // Whether that channel is a radio station.
    virtual bool ChannelIsRadio() const = 0;
    // The title of the programme on now on that channel ("" when the guide knows none):
    // shown as the title, with the channel as its artist.
    virtual QString ProgrammeTitle() const { return {}; }
    // A file:// link of that channel's picture ("" when there is none).
    virtual QString ArtUrl() const { return {}; }
    // Volume in percent, 0 to 100.
    virtual int Volume() const = 0;
    // Whether the list has a next and a previous channel to play.
    virtual bool CanStep() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void PlayPause() = 0;
    virtual void Stop() = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual void SetVolume(int percent) = 0;
    // Brings the window to the front.
    virtual void Raise() = 0;
};

class MprisService : public QObject {
    Q_OBJECT
public:
    // The bus name taken first; a second program takes kBusName + ".instance" + its pid.
    static constexpr char kBusName[] = "org.mpris.MediaPlayer2.pelnatro";
    static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

    // Registers on the session bus at once; target must outlive this object.
    explicit MprisService(MprisTarget& target, QObject* parent = nullptr);
    ~MprisService() override;

    // Whether the service is on the bus (false without a session bus).
    bool Registered() const { return !busName_.isEmpty(); }
    // The bus name taken, "" when none.
    const QString& BusName() const { return busName_; }

    // The target's state may have changed: the properties that did are signalled.
    void Changed();

    // Property values as the bus reads them.
    QString PlaybackStatusText() const;
    QVariantMap Metadata() const;
    double VolumeFraction() const;
    MprisTarget& Target() const { return target_; }

private:
    MprisTarget& target_;
    QString busName_;
    QVariantMap lastPlayer_;
};

// org.mpris.MediaPlayer2: the program itself.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // Serves service's target on service's object.
    explicit MprisRootAdaptor(MprisService* service);
    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit() {}

private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player: playing, the channel and the volume.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanStep)
    Q_PROPERTY(bool CanGoPrevious READ CanStep)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPlay)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    // Serves service's target on service's object.
    explicit MprisPlayerAdaptor(MprisService* service);
    QString PlaybackStatus() const { return service_->PlaybackStatusText(); }
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    QVariantMap Metadata() const { return service_->Metadata(); }
    double Volume() const { return service_->VolumeFraction(); }
    void SetVolume(double volume);
    qlonglong Position() const { return 0; }
    bool CanStep() const { return service_->Target().CanStep(); }
    bool CanPlay() const { return true; }
    bool CanSeek() const { return false; }
    bool CanControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Live streams have no position: seeking and opening links are not offered.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    MprisService* service_;
};

}  // namespace pelnatro
