#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class TResultStore;
class TSearchControl;

// The texts a run shows outside its lists: the status line, the captions
// of the three result tabs and the tray hint, made from the result store's
// counts and the run's steps. A caption is sent only when what it says
// changed, so a flush of thousands of names sends each at most once.
class TRunCaptions : public QObject {
    Q_OBJECT

public:
    TRunCaptions(TResultStore &results, TSearchControl &search, QObject *parent = nullptr);

    // "已经被注册的域名列表 【共 5 个】 5 个已隐藏".
    QString TakenTabCaption() const;
    // Whether the taken list hides its rows (it does at first).
    void SetTakenHidden(bool hidden);

signals:
    void StatusCaptionChanged(const QString &caption);
    void FreeTabCaptionChanged(const QString &caption);
    void TakenTabCaptionChanged(const QString &caption);
    void UnknownTabCaptionChanged(const QString &caption);
    void TrayHintChanged(const QString &hint);

private:
    // Sends the captions whose counts changed since they were last sent
    // (every one when `all`).
    void SendCounts(bool all);

    TResultStore &results_;
    int32_t freeShown_ = -1;
    int32_t takenShown_ = -1;
    bool takenHidden_ = true;
    bool takenHiddenShown_ = false;
    int32_t unknownShown_ = -1;
};
