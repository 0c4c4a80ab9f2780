#pragma once
// The media player as the window uses it: a widget that plays one link at a time and
// reports what happens as typed signals. The libmpv implementation lives in a module of its
// own (ModuleLoader), so that neither the program's start nor a test pays for loading it.

#include <QString>
#include <QWidget>
#include <chrono>
#include <vector>

namespace pelnatro {

// Why a link stopped playing or never played.
enum class MediaErrorKind {
    Refused,      // the link's scheme is not a network stream: never handed to the player
    OpenFailed,   // the source could not be opened or read (404, refused, unknown host)
    Unplayable,   // opened, but holds nothing the player can show or play
    SourceEnded,  // a live source stopped sending
};

class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~MediaPlayer() override;

    // The name of the channel the next SetURL plays, shown on the player's own picture of a
    // stream without video (a radio station).
    virtual void SetTitle(const QString& title) = 0;
    // Starts url at once; the empty text stops what plays. A link whose scheme is not a
    // network stream's is not opened: it gives MediaError(Refused).
    virtual void SetURL(const QString& url) = 0;
    // The User-Agent, Referer and Origin the links given next are requested with (many
    // streams refuse requests without the ones their playlist names); empty texts leave the
    // player's own (no Referer, no Origin). Kept without control characters: a CR LF in a
    // value cannot start a header of its own.
    virtual void SetRequestHeaders(const QString& userAgent, const QString& referrer,
                                   const QString& origin);
    // The link last given to SetURL.
    virtual QString URL() const = 0;
    // Pauses or resumes what plays.
    virtual void TogglePause() = 0;
    // Whether what plays is paused, whoever paused it (the bar's button, a key, the bus).
    virtual bool Paused() const = 0;
    // Volume in percent (0 to 100; 50 at creation) and mute.
    virtual void SetVolume(int percent) = 0;
    virtual int Volume() const = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool Muted() const = 0;
    // The player's own full-screen display; a double-click on the picture toggles it and
    // Escape leaves it.
    virtual void ToggleFullScreen() = 0;
    virtual bool IsFullScreen() const = 0;
    // The waits before each reopen of a live stream that stopped after it played; as many
    // reopens as waits (1, 2 and 4 seconds at creation; none, no reopen).
    virtual void SetReconnectWaits(std::vector<std::chrono::milliseconds> waits) = 0;
    // A line shown in the player's bar beside its buttons (the programme on now); "" shows
    // none. A player without a bar ignores it.
    virtual void SetCaption(const QString& text) { (void)text; }

signals:
    // True when loading starts (or playback waits for data), false once the first frame or
    // sound is ready (again).
    void Buffering(bool start);
    // A live stream that played stopped and is opened again after a wait; attempt counts
    // the reopens from 1. Buffering(false) follows once it plays again, MediaError
    // (SourceEnded) when the last reopen fails; a link that never played is not reopened.
    void Reconnecting(int attempt);
    // The link could not be opened or played, or a live source stopped (and its reopens
    // failed).
    void MediaError(pelnatro::MediaErrorKind kind, const QString& reason);
    // The player moved to a new item (the link it opens).
    void CurrentItemChange(const QString& url);
    // The full-screen display was switched on or off.
    void FullScreenChanged(bool fullScreen);
    // What plays was paused or resumed; a new link always starts unpaused.
    void PauseChanged(bool paused);

protected:
    QString userAgent_;
    QString referrer_;
    QString origin_;
};

// The module's entry, resolved by name: creates the player in parent, or returns null
// and sets error to a sentence that can be shown to the user.
using CreateMediaPlayerFunction = MediaPlayer* (*)(QWidget* parent, QString* error);
inline constexpr char kCreateMediaPlayerSymbol[] = "PelnatroCreateMediaPlayer";

}  // namespace pelnatro
