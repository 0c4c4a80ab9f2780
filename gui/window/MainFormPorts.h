#pragma once
// The main window as the playback and recording rules see it: its list, its caption, the
// loading panel, the record button and the boxes it shows.

#include <functional>
#include <utility>

#include "core/playback/PlaybackPorts.h"

class QToolButton;
class QWidget;

namespace pelnatro {

class CAppLocalizer;
class ChannelBrowser;
class ChannelListView;
class TPelnatroError;

class MainFormPorts : public ChannelListPort, public PlaybackWindowPort, public RecordButtonPort {
public:
    // The window's parts these ports drive; each must outlive this object.
    struct Parts {
        QWidget* window = nullptr;                        // its caption
        ChannelListView* list = nullptr;                  // the channel list
        QWidget* loadingPanel = nullptr;                  // the black panel over the video
        QWidget* browserAnimation = nullptr;              // the busy disc over the web view
        QToolButton* recordButton = nullptr;              // SB5
        std::function<TPelnatroError*()> unavailableBox;  // may give null
    };
    MainFormPorts(Parts parts, const ChannelBrowser& browser, CAppLocalizer& localizer)
        : parts_(std::move(parts)), browser_(browser), localizer_(localizer) {}

    // ChannelListPort
    int SelectedRow() const override;
    void SelectRow(int row) override;
    std::string RowName(int row) const override;
    void RefreshRow(int row) override;

    // PlaybackWindowPort
    int CheckedModeBox() const override;
    const std::string& ListedRecords() const override;
    const std::string& FavouritesText() const override;
    void SetCaption(const std::string& caption) override;
    void ShowLoadingPanel() override;
    void HideLoadingPanel() override;
    void HideBrowserAnimation() override;
    void SetRecordButtonEnabled(bool enabled) override;
    void ShowChannelUnavailable() override;

    // RecordButtonPort
    void ShowRecordButtonState(bool recording) override;
    void ShowRecordingFailure(const std::string& reason) override;

private:
    Parts parts_;
    const ChannelBrowser& browser_;
    CAppLocalizer& localizer_;
};

}  // namespace pelnatro
