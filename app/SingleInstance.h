#pragma once
// CSingleInstance: one running program per user. The first instance holds a local socket
// name in Linux's abstract namespace ("TPelnatroMainForm-<uid>"); the kernel frees the
// name when the process ends, so a crashed run never blocks the next start.

#include <QString>
#include <functional>

class QLocalServer;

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

    // While this object holds the name, a later start's RequestShow calls shown (the
    // window comes to the front).
    void SetShowRequested(std::function<void()> shown) { showRequested_ = std::move(shown); }
    // A later start asks the instance holding the name to show its window: sends it the
    // line "show". False when no instance answered.
    bool RequestShow() const;

    // While this object holds the name, a later start's RequestAddSource of this user calls
    // added with the playlist's link or file (requests of other users are dropped).
    void SetAddSourceRequested(std::function<void(const QString& location)> added) {
        addSourceRequested_ = std::move(added);
    }
    // A later start hands the running instance a playlist to add as a channel source
    // (an http(s) link or an absolute file path, one line, at most 8 KB): sends the line
    // "add " + location. False when no instance answered or the location cannot be sent.
    bool RequestAddSource(const QString& location) const;

private:
    bool HeldByThisUser() const;
    bool Send(const QByteArray& line) const;

    QString name_;
    int listening_ = -1;  // the name's socket until a server answers on it
    QLocalServer* server_ = nullptr;
    std::function<void()> showRequested_;
    std::function<void(const QString&)> addSourceRequested_;
};

}  // namespace pelnatro
