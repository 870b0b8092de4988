#pragma once

#include <QWidget>

// The grey bar at the window's foot: write to the maker, look for a newer
// version, visit the maker's site.
class TLinkBar : public QWidget {
    Q_OBJECT

public:
    explicit TLinkBar(QWidget *parent = nullptr);

    void OpenMakerSite();

signals:
    void UpdateCheckAsked();
};
