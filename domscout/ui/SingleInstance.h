#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One window per data folder: the first start holds a lock named after the
// folder for as long as it lives and listens on a local socket beside it; a
// later start for the same folder asks it, over that socket, to come to the
// front, and ends. Starts for other data folders run side by side.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when no other process holds the folder: this one does now, and
    // listens for later starts. True as well when no lock can be made at
    // all (no runtime folder): the program starts as it would without one.
    bool Acquire();
    // Asks the process holding the folder to show its window; true once it
    // has taken the request.
    bool AskRunningToShow() const;

signals:
    // A later start for the same data folder asked for the window.
    void ShowRequested();

private:
    void ServeRequest();

    QString lockPath_;
    QString socketPath_;
    int lockFd_ = -1;
    QLocalServer *server_ = nullptr;
};
