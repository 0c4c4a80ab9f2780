#pragma once
// CSingleInstance: one running program per user. The first instance holds a local socket
// name in Linux's abstract namespace ("TPelnatroMainForm-<uid>"); the kernel frees the
// name when the process ends, so a crashed run never blocks the next start.

#include <QString>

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
    bool IsAlreadyRunning();

    // Whether this object holds the name now.
    bool holdsName() const;

private:
    bool HeldByThisUser() const;

    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace pelnatro
