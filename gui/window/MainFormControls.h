#pragma once
// The window's playing controls beyond the list and the buttons: the keys (KeyMap), the
// session bus's media player interface (MprisService) and the menu items "Play last
// channel at start" and "Keyboard shortcuts". Every start of a channel goes through the
// PlaybackController, as the list's double-click does.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/playback/KeyMap.h"
#include "gui/playback/MprisService.h"

class QAction;
class QMenu;
class QWidget;

namespace pelnatro {

class CAppLocalizer;
class CSettings;
class ChannelListView;
class KeyboardControl;
class MediaPlayer;
class PlaybackController;
class TPelnatroShortcuts;
class UiLook;

class MainFormControls : public QObject, public MprisTarget {
    Q_OBJECT
public:
    // The window's parts the controls use; each must outlive this object.
    struct Parts {
        QWidget* window = nullptr;           // whose keys are watched
        ChannelListView* list = nullptr;     // the channel list
        QMenu* settingsMenu = nullptr;       // gets "Play last channel at start"
        QMenu* helpMenu = nullptr;           // gets "Keyboard shortcuts"
        std::function<bool()> dropDownOpen;  // a filter box's list is open
        std::function<void()> toggleFullScreen;
        std::function<void()> raise;         // the window to the front
        std::function<void()> showSchedule;  // the selected channel's programme guide
        // The programme on now and the picture of a channel (stored name); "" for none.
        std::function<QString(const std::string&)> programmeTitle;
        std::function<QString(const std::string&)> artUrl;
        const UiLook* look = nullptr;  // the language the shortcuts box follows
    };
    // Adds the menu items, watches the window's keys and registers on the session bus when
    // there is one.
    MainFormControls(Parts parts, PlaybackController& playback, CSettings& settings,
                     CAppLocalizer& localizer);
    ~MainFormControls() override;

    // Does what a key asks; false when there was nothing to do (the key is then left to the
    // focused control).
    bool Perform(KeyAction action);
    // The player exists: the stored volume and mute go into it and, when "Play last channel
    // at start" is on, the stored channel starts (once a run).
    void PlayerLoaded();
    // The menu items' texts from the localizer, or the built-in ones.
    void ApplyTexts();
    // The help menu's "Keyboard shortcuts": the box, modeless.
    void ShowShortcuts();

    MprisService& Mpris() const { return *mpris_; }
    QAction* PlayLastChannel1 = nullptr;
    QAction* Shortcuts1 = nullptr;
    TPelnatroShortcuts* ShortcutsBox() const { return shortcutsBox_; }

    // MprisTarget.
    Status PlaybackStatus() const override;
    QString ChannelTitle() const override;
    bool ChannelIsRadio() const override;
    QString ProgrammeTitle() const override;
    QString ArtUrl() const override;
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
    void PlayLastChannel1Click(bool checked);

    Parts parts_;
    PlaybackController& playback_;
    CSettings& settings_;
    CAppLocalizer& localizer_;
    KeyboardControl* keyboard_ = nullptr;
    std::unique_ptr<MprisService> mpris_;
    TPelnatroShortcuts* shortcutsBox_ = nullptr;
};

}  // namespace pelnatro
