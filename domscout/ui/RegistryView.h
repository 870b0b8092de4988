#pragma once

#include "engine/RegistryReport.h"

#include <QDialog>

#include <functional>

class QTimer;
class QTreeWidget;

// The registries of the run with how each is doing: state, answers,
// undecided names, pace and the problem of a route that failed its canary.
// Kept current a few times a second while it is shown.
class TRegistryView : public QDialog {
    Q_OBJECT

public:
    using Source = std::function<TRegistryReports()>;
    static constexpr int kRefreshIntervalMs = 300;

    explicit TRegistryView(Source source, QWidget *parent = nullptr);

    // Reads the source once and shows its figures.
    void Refresh();

    QTreeWidget *tvRegistries;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Source source_;
    QTimer *refreshTimer_;
};

// A registry's state in the window's words.
QString RegistryStateText(RegistryState state);
