#pragma once
// CSingleInstance: one running program per user. The first instance holds a local socket
// name in Linux's abstract namespace ("TPelnatroMainForm-<uid>"); the kernel frees the
// name when the process ends, so a crashed run never blocks the next start. Later starts
// and pelnatro-cli of the same user send it one line each; other users' connections, idle
// ones and those past a few at once are closed, and the socket keeps listening whatever a
// sender does.

#include <QString>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace pelnatro {

class CSingleInstance {
public:
    // The per-user name: the main window's class name, "-", the user id.
    static QString DefaultName();

    explicit CSingleInstance(QString name = DefaultName());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when another live process of this user holds the name. Otherwise this object
    // takes the name (if it does not hold it yet) and keeps it until destroyed. A name
    // held by another user's process, or a socket error, does not count as running.
    // Needs no application object: without one, later starts are answered once Serve runs.
    bool IsAlreadyRunning();
    // Starts answering later starts' requests (needs the application object). A name taken
    // while there is an application object is served at once.
    void Serve();

    // Whether this object holds the name now.
    bool holdsName() const;
    // How many senders are connected now (at most a few; diagnostics and tests).
    int ConnectedSenders() const { return senders_; }

    // While this object holds the name, a later start's RequestShow calls shown (the
    // window comes to the front).
    void SetShowRequested(std::function<void()> shown) { showRequested_ = std::move(shown); }
    // A later start asks the instance holding the name to show its window: sends it the
    // line "show". False when no instance answered.
    bool RequestShow() const;

    // While this object holds the name, a later start's RequestAddSource calls added with
    // the playlist's link or file.
    void SetAddSourceRequested(std::function<void(const QString& location)> added) {
        addSourceRequested_ = std::move(added);
    }
    // A later start hands the running instance a playlist to add as a channel source
    // (an http(s) link or an absolute file path, one line, at most 8 KB): sends the line
    // "add " + location. False when no instance answered or the location cannot be sent.
    bool RequestAddSource(const QString& location) const;

    // While this object holds the name, word that the catalogue or the sources of a data
    // folder changed (pelnatro-cli sends it) calls changed with that folder.
    void SetCatalogueChanged(std::function<void(const QString& folder)> changed) {
        catalogueChanged_ = std::move(changed);
    }

private:
    bool HeldByThisUser() const;
    // Takes every connection waiting on the socket.
    void AcceptWaiting();
    // Starts reading one sender's line.
    void Receive(int fd);
    void Handle(const QByteArray& line);

    QString name_;
    int listening_ = -1;  // the name's socket while this object holds it
    // Parent of the socket's notifier and of the senders' readers.
    std::unique_ptr<QObject> home_;
    QSocketNotifier* accepting_ = nullptr;
    int senders_ = 0;
    std::function<void()> showRequested_;
    std::function<void(const QString&)> addSourceRequested_;
    std::function<void(const QString&)> catalogueChanged_;
};

}  // namespace pelnatro
