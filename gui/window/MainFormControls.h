#pragma once
// The window's playing controls beyond the list and the buttons: the keys (KeyMap), the
// session bus's media player interface (MprisService), the "last channel" memory, and the
// volume, mute and last channel kept in settings.xml between runs.

#include <QObject>
#include <memory>

#include "core/playback/ChannelHistory.h"
#include "core/playback/KeyMap.h"
#include "gui/playback/MprisService.h"

class QAction;

namespace pelnatro {

class SourcesMenuItem;

class KeyboardControl;
class MediaPlayer;
class TPelnatroMainForm;
class TPelnatroShortcuts;

class MainFormControls : public QObject, public MprisTarget {
    Q_OBJECT
public:
    // Adds the settings menu's "Play last channel at start" and the help menu's "Keyboard
    // shortcuts" to form's menus, watches its keys and registers on the session bus when
    // there is one. form must outlive this object.
    explicit MainFormControls(TPelnatroMainForm& form);
    ~MainFormControls() override;

    // Does what a key asks; false when there was nothing to do (the key is then left to the
    // focused control).
    bool Perform(KeyAction action);

    // The window started a channel (double-click, drop, key, bus): remembers it, stores it
    // as the last channel and tells the bus.
    void ChannelStarted();
    // The player exists: the stored volume and mute go into it, and, when "Play last channel
    // at start" is on, the stored channel starts (once a run).
    void PlayerLoaded();
    // Stores the player's volume and mute when they differ from the stored ones (the window
    // calls it as it closes; nothing is stored before the player was loaded).
    void SaveVolume();
    // Plays the list's row (selecting it first) as a double-click does; -1 does nothing.
    void PlayRow(int row);
    // Plays channel: switches to its list mode when another is shown, and clears the filters
    // when they hide it. False when the list does not hold it.
    bool PlayChannel(const RememberedChannel& channel);
    // The menu items' texts from the window's localizer, or the built-in ones.
    void ApplyTexts();
    // The help menu's "Keyboard shortcuts": the box, modeless.
    void ShowShortcuts();

    const ChannelHistory& History() const { return history_; }
    MprisService& Mpris() const { return *mpris_; }
    QAction* PlayLastChannel1 = nullptr;
    QAction* Shortcuts1 = nullptr;
    TPelnatroShortcuts* ShortcutsBox() const { return shortcutsBox_; }

    // MprisTarget.
    Status PlaybackStatus() const override;
    QString ChannelTitle() const override;
    bool ChannelIsRadio() const override;
    int Volume() const override;
    bool CanStep() const override;
    void Play() override;
    void Pause() override;
    void PlayPause() override;
    void Stop() override;
    void Next() override;
    void Previous() override;
    void SetVolume(int percent) override;
    void Raise() override;

private:
    MediaPlayer* Player() const;
    // Plays the row step away from the playing (or selected) row.
    void Step(int step);
    bool TogglePause();
    // The list mode the mode boxes show (the TV list before any box was clicked).
    int ShownMode() const;
    void PlayLastChannel1Click(bool checked);

    TPelnatroMainForm& form_;
    ChannelHistory history_;
    bool volumeRestored_ = false;
    bool startChannelTried_ = false;
    KeyboardControl* keyboard_ = nullptr;
    std::unique_ptr<MprisService> mpris_;
    TPelnatroShortcuts* shortcutsBox_ = nullptr;

public:
    // The settings menu's "Channel sources".
    SourcesMenuItem* Sources() const { return sources_; }

private:
    SourcesMenuItem* sources_ = nullptr;
};

}  // namespace pelnatro
