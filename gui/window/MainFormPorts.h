#pragma once
// The main window as the playback and recording rules see it: its list, its caption, the
// loading panel, the record button and the boxes it shows.

#include "core/playback/PlaybackPorts.h"

namespace pelnatro {

class TPelnatroMainForm;

class MainFormPorts : public ChannelListPort, public PlaybackWindowPort, public RecordButtonPort {
public:
    explicit MainFormPorts(TPelnatroMainForm& form) : form_(form) {}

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
    TPelnatroMainForm& form_;
};

}  // namespace pelnatro
