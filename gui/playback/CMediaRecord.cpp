#include "gui/playback/CMediaRecord.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/catalogue/PlainText.h"
#include "core/playback/RecordFilePath.h"

namespace pelnatro {

namespace {

// The tail of the program's error output that is kept.
constexpr qsizetype kErrorTail = 4096;

}  // namespace

CMediaRecord::CMediaRecord(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {
    Setup();
}

CMediaRecord::~CMediaRecord() {
    if (!tornDown_) {
        Teardown();
    }
}

void CMediaRecord::Setup() {
    if (program_.contains(u'/')) {
        const QFileInfo file(program_);
        programPath_ = file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    } else {
        programPath_ = QStandardPaths::findExecutable(program_);
    }
    tornDown_ = false;
}

void CMediaRecord::Teardown() {
    StopRecording();
    tornDown_ = true;
}

void CMediaRecord::SetMediaItem(const std::string& url) {
    mediaItem_ = QString::fromStdString(url);
}

void CMediaRecord::SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                                     const std::string& origin) {
    userAgent_ = QString::fromStdString(PlainText(userAgent));
    referrer_ = QString::fromStdString(PlainText(referrer));
    origin_ = QString::fromStdString(PlainText(origin));
}

void CMediaRecord::SetOutputFile(const std::string& path) {
    outputFile_ = QString::fromStdString(path);
}

bool CMediaRecord::IsRecording() const {
    return process_ != nullptr;
}

void CMediaRecord::StartRecording() {
    if (IsRecording()) {
        StopRecording();
    }
    if (tornDown_) {
        Fail(tr("Cannot record: the recorder has been closed."));
        return;
    }
    if (programPath_.isEmpty()) {
        Fail(tr("Cannot record: the recorder program \"%1\" was not found (it comes with the "
                "ffmpeg package).")
                 .arg(program_));
        return;
    }
    if (mediaItem_.isEmpty()) {
        Fail(tr("Cannot record: nothing is playing, so there is no stream to record."));
        return;
    }
    if (outputFile_.isEmpty()) {
        Fail(tr("Cannot record: no file to record into was given."));
        return;
    }
    // Absolute, so that no folder name (a relative "-x", say) can read as an option of ffmpeg.
    const QString file = QFileInfo(outputFile_).absoluteFilePath();
    const std::filesystem::path folder = std::filesystem::path(file.toStdString()).parent_path();
    std::error_code error;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (!error && ::access(folder.c_str(), W_OK) != 0) {
            error = std::error_code(errno, std::generic_category());
        }
    }
    if (error) {
        Fail(tr("Cannot record into the folder \"%1\": %2.")
                 .arg(QString::fromStdString(folder.string()),
                      QString::fromStdString(error.message())));
        return;
    }
    // What was recorded before (a recording that resumes after the program ended) is kept:
    // a name is taken by anything found there, a dangling link included, and by what
    // cannot be looked at.
    const RecordPart part = FirstFreeRecordPart(file.toStdString(), [](const std::string& path) {
        std::error_code statusError;
        return std::filesystem::symlink_status(path, statusError).type() !=
               std::filesystem::file_type::not_found;
    });
    if (part.part == 0) {
        Fail(tr("Cannot record: \"%1\" and all its parts exist already.").arg(file));
        return;
    }

    // A live stream arrives in real time: probing it for the default 5 s would leave a short
    // recording empty. "-n": a file that appeared since the name was chosen is not replaced
    // (the recording fails instead).
    QStringList arguments{"-hide_banner", "-loglevel",        "error",
                          "-n",           "-analyzeduration", "1000000"};
    // The headers the channel's playlist names for its stream (input options of ffmpeg's
    // http protocol); arguments of their own, never read by a shell.
    if (!userAgent_.isEmpty()) {
        arguments << "-user_agent" << userAgent_;
    }
    if (!referrer_.isEmpty()) {
        arguments << "-referer" << referrer_;
    }
    if (!origin_.isEmpty()) {
        arguments << "-headers"
                  << "Origin: " + origin_ + "\r\n";
    }
    arguments << "-i" << mediaItem_;
    // Every video and audio stream, as it comes; data streams (which ASF cannot hold) are left.
    arguments << "-map"
              << "0:v?"
              << "-map"
              << "0:a?"
              << "-c"
              << "copy";
    if (file.endsWith(".wmv", Qt::CaseInsensitive)) {
        arguments << "-f"
                  << "asf";
    }
    const QString partFile = QString::fromStdString(part.path);
    arguments << partFile;

    process_ = new QProcess(this);
    recordingItem_ = mediaItem_;
    recordingFile_ = partFile;
    recordingPart_ = part.part;
    errors_.clear();
    stopping_ = false;
    QProcess* process = process_;
    process->setStandardOutputFile(QProcess::nullDevice());
    // The recorder must not outlive the program, however the program ends (a crash, kill
    // -9, the out-of-memory killer): the kernel sends the child SIGTERM when the program's
    // thread that started it ends, and ffmpeg answers SIGTERM by finishing the file, so
    // that what it wrote stays playable. A program already gone before the request was
    // made leaves the child adopted: it ends at once.
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] {
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
    });
    connect(process, &QProcess::readyReadStandardError, this, &CMediaRecord::ReadErrors);
    connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        OnFinished(exitCode, status == QProcess::CrashExit);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError processError) {
        if (processError == QProcess::FailedToStart) {
            OnProcessError();
        }
    });
    process->start(programPath_, arguments);
}

void CMediaRecord::StopRecording() {
    if (!process_) {
        return;
    }
    stopping_ = true;
    QProcess* process = process_;
    if (process->state() == QProcess::Starting) {
        process->waitForStarted(kTerminateWaitMs);
    }
    if (process->state() == QProcess::Running) {
        // "q" makes the program end the recording and finish the file.
        process->write("q");
        if (!process->waitForFinished(kFinishWaitMs)) {
            process->terminate();
            if (!process->waitForFinished(kTerminateWaitMs)) {
                process->kill();
                process->waitForFinished(kTerminateWaitMs);
            }
        }
    }
    DropProcess();
}

void CMediaRecord::ReadErrors() {
    if (!process_) {
        return;
    }
    errors_ += process_->readAllStandardError();
    if (errors_.size() > kErrorTail) {
        errors_ = errors_.right(kErrorTail);
    }
}

QString CMediaRecord::LastErrorLine() const {
    static const QRegularExpression kContextPrefix(QStringLiteral("^\\[[^\\]]* @ [^\\]]*\\]\\s*"));
    const QStringList lines = QString::fromUtf8(errors_).split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        QString text = line->trimmed();
        text.remove(kContextPrefix);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

void CMediaRecord::OnFinished(int exitCode, bool crashed) {
    if (stopping_ || !process_) {
        return;
    }
    ReadErrors();
    const QString cause = LastErrorLine();
    // ffmpeg ends with 0 when its source stops sending (a live stream that ended, or its
    // server going away): it finished the file, whatever the source's last error said.
    std::error_code sizeError;
    const bool wroteSomething =
        std::filesystem::file_size(recordingFile_.toStdString(), sizeError) > 0 && !sizeError;
    QString reason;
    if (!crashed && exitCode == 0 && wroteSomething) {
        reason = tr("The stream %1 has ended; \"%2\" holds what was recorded until then.")
                     .arg(recordingItem_, recordingFile_);
    } else if (!cause.isEmpty()) {
        reason =
            tr("Recording %1 into \"%2\" failed: %3").arg(recordingItem_, recordingFile_, cause);
    } else if (crashed) {
        reason = tr("Recording %1 into \"%2\" failed: the recorder program %3 crashed.")
                     .arg(recordingItem_, recordingFile_, program_);
    } else if (exitCode != 0) {
        reason = tr("Recording %1 into \"%2\" failed: the recorder program %3 ended with "
                    "exit code %4.")
                     .arg(recordingItem_, recordingFile_, program_)
                     .arg(exitCode);
    } else {
        reason = tr("The stream %1 has ended before anything was recorded into \"%2\".")
                     .arg(recordingItem_, recordingFile_);
    }
    DropProcess();
    Fail(reason);
}

void CMediaRecord::OnProcessError() {
    if (!process_) {
        return;
    }
    const QString cause = process_->errorString();
    DropProcess();
    Fail(tr("Cannot record: the recorder program %1 could not be started: %2.")
             .arg(programPath_, cause));
}

void CMediaRecord::DropProcess() {
    if (!process_) {
        return;
    }
    QProcess* process = process_;
    process_ = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kTerminateWaitMs);
    }
    // This may run inside one of the process's own signals; the recorder deletes it at the
    // latest when it is deleted itself.
    process->deleteLater();
    stopping_ = false;
}

void CMediaRecord::Fail(const QString& reason) {
    QMetaObject::invokeMethod(
        this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
}

}  // namespace pelnatro
