#pragma once
// The window's video area: the media player inside it and the web view over it, each
// created from its module when first needed. Playback drives it through PlayerPort and
// BrowserPort; what the player and the page report comes back as signals.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <filesystem>

#include "core/playback/PlaybackPorts.h"
#include "modules/api/MediaPlayer.h"
#include "modules/api/WebView.h"

namespace pelnatro {

class PlayerArea : public QObject, public PlayerPort, public BrowserPort {
    Q_OBJECT
public:
    // area hosts the player; the web view is made a child of area's parent, laid over area
    // and above everything else there. folder holds the modules.
    PlayerArea(std::filesystem::path folder, QWidget* area);

    // Readies the window around area for the web view's OpenGL drawing before the window
    // is first shown, when this run may show a web page (the application shares OpenGL
    // contexts, as the web view needs): a hidden OpenGL child makes the window system
    // create it with the surface the view needs, so that its arrival later does not make
    // it destroy and re-create the window (which the user sees as a blink). The player
    // draws in a native window of its own and needs none of this. Nothing where no OpenGL
    // context can be made, and on the offscreen platform.
    void PrepareSurface();
    // Creates the player now. Throws ModuleError.
    void LoadPlayer();
    // The player, or null before LoadPlayer.
    MediaPlayer* Player() const { return player_; }
    // The web view, or null before the first page (or when it could not be created).
    WebView* View() const { return view_; }
    // Why the web view could not be created, "" when nothing failed.
    QString ViewFailure() const;

    // PlayerPort: the player is loaded first when needed. Throws ModuleError.
    void SetTitle(const std::string& name) override;
    void SetURL(const std::string& link) override;
    // PlayerPort: kept for the player, which gets them with the next link.
    void SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                           const std::string& origin) override;
    // BrowserPort: "about:blank" before the view exists changes nothing; anything else
    // creates it. A view that cannot be created leaves, in its place, a message saying why
    // (ViewFailure); the program goes on.
    void Navigate(const std::string& url) override;
    void Show() override;
    void Hide() override;

    // The player's full-screen display, when a player exists.
    void ToggleFullScreen();
    // The line in the player's bar (kept for a player created later).
    void SetCaption(const QString& text);

signals:
    void Buffering(bool start);
    void Reconnecting(int attempt);
    void MediaError(pelnatro::MediaErrorKind kind, const QString& reason);
    void CurrentItemChange(const QString& url);
    void DownloadComplete();
    // A channel row of the list was dropped on the web view.
    void ChannelDropped(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string userAgent_;
    std::string referrer_;
    std::string origin_;
    // Creates the view when there is none; false (and the message in its place) when it
    // cannot be created.
    bool EnsureView();
    void FitViewToArea();
    // Takes the channel drops that reach the web view or any widget inside it.
    void WatchDrops(QObject* object);
    bool DropEvent(QEvent* event);

    std::filesystem::path folder_;
    QWidget* area_;
    QPointer<MediaPlayer> player_;
    QString caption_;
    QPointer<WebView> view_;
    QPointer<QLabel> viewFailure_;
};

}  // namespace pelnatro
