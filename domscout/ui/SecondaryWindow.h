#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The look every secondary window shares: no border or title bar, centred
// on the desktop, a white panel with a lowered inner border, a 39-pixel
// header band in a 20-step blue gradient with the title in white on its
// right, and the buttons at the bottom right under a horizontal line.
class TSecondaryWindow : public QDialog {
    Q_OBJECT

public:
    explicit TSecondaryWindow(const QString &title, QWidget *parent = nullptr);

    // Where the window's own controls go.
    QVBoxLayout *BodyLayout() const { return body_; }
    // The button row; buttons added here sit at the right.
    QHBoxLayout *ButtonLayout() const { return buttons_; }
    // Hides the line and the button row (windows without buttons).
    void HideButtonRow();

    // Runs whenever the window becomes the active window of the program: when
    // it opens, and when it gets the focus back (after its own messages).
    virtual void FormActivate() { }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *body_;
    QHBoxLayout *buttons_;
    QWidget *buttonRow_;
};
