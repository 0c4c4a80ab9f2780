#pragma once
// CMediaRecord: the recorder. It records the media item it was last given into a file
// through the ffmpeg program, copying the streams as they come; a ".wmv" file is written
// as ASF, any other name in the container its extension stands for. A recording keeps the
// item it started with whatever the player plays next. No file is ever replaced: where the
// file asked for exists, the recording goes into its first free part ("NAME (part 2).wmv").

#include <QByteArray>
#include <QObject>
#include <QString>
#include <string>

#include "core/playback/PlaybackPorts.h"

class QProcess;

namespace pelnatro {

class CMediaRecord : public QObject, public RecorderPort {
    Q_OBJECT

public:
    // How long StopRecording waits for the program to finish the file after asking it to,
    // and then after terminating it, before it kills it.
    static constexpr int kFinishWaitMs = 3000;
    static constexpr int kTerminateWaitMs = 1000;

    // A recorder running program (a name looked up in PATH, or a path); calls Setup.
    explicit CMediaRecord(QString program = QStringLiteral("ffmpeg"), QObject* parent = nullptr);
    // Teardown, unless it was called already.
    ~CMediaRecord() override;

    // Looks the program up; a missing one is reported when a recording starts.
    void Setup();
    // Stops a running recording, so that its file is finished. Later starts fail.
    void Teardown();

    // The item (a stream link) the next recording takes; "" is none.
    void SetMediaItem(const std::string& url) override;
    // The User-Agent, Referer and Origin the next recording requests its stream with, kept
    // without control characters (a CR LF in a value cannot start a header of its own).
    void SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                           const std::string& origin) override;
    // The file the next recording writes, or its first free part when it exists (see
    // RecordPartPath); its folder is created.
    void SetOutputFile(const std::string& path) override;
    // Starts recording without waiting for the program; a running recording is stopped
    // first. Failed reports, after this returns, what keeps it from starting.
    void StartRecording() override;
    // Asks the program to finish the file and waits for it (up to kFinishWaitMs), then
    // terminates or kills it. Nothing when no recording runs.
    void StopRecording() override;

    // A recording runs.
    bool IsRecording() const;
    // The file of the recording running or last started (absolute; "" before the first),
    // and its part number: 1 when it is the file asked for, above when that one existed.
    const QString& RecordingFile() const { return recordingFile_; }
    int RecordingPart() const { return recordingPart_; }
    // The program Setup found ("" when none).
    const QString& ProgramPath() const { return programPath_; }

signals:
    // A recording could not start or ended without StopRecording; reason is a text for
    // the user naming the file, the link or the folder and the cause. Always delivered
    // from the event loop, never from inside a call of this object.
    void Failed(const QString& reason);

private:
    void Fail(const QString& reason);
    void ReadErrors();
    void OnFinished(int exitCode, bool crashed);
    void OnProcessError();
    QString LastErrorLine() const;
    void DropProcess();

    QString program_;
    QString programPath_;
    bool tornDown_ = false;
    QString mediaItem_;
    QString userAgent_;
    QString referrer_;
    QString origin_;
    QString outputFile_;
    // The recording running: its program, its item and file, and what it wrote on its
    // standard error (the tail only).
    QProcess* process_ = nullptr;
    QString recordingItem_;
    QString recordingFile_;
    int recordingPart_ = 0;
    QByteArray errors_;
    bool stopping_ = false;
};

}  // namespace pelnatro
