#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Catches every address the program hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~UrlCatcher() override
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    std::vector<QUrl> opened;

public slots:
    void Open(const QUrl &url) { opened.push_back(url); }
};

// Acts on the next modal window as soon as it shows.
inline void WhenModalShows(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Answers a save dialog with `path`, as if typed into its name field (the
// dialog's own folder browsing runs in the background and is not waited for).
inline void SaveAs(QWidget *dialog, const QString &path)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (!files)
        return;
    if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    static_cast<QDialog *>(files)->accept();
}

// The control (or action, or helper object) named `objectName` under `root`,
// found as users' accessibility tools find it. A missing or differently typed
// one ends the test with its name rather than a crash on a null pointer.
template <class Found> Found *Find(const QObject *root, const char *objectName)
{
    if (auto *found = root->findChild<Found *>(QString::fromLatin1(objectName)))
        return found;
    throw std::logic_error(std::string("no ") + Found::staticMetaObject.className() + " named \"" + objectName
        + "\" under " + root->objectName().toStdString());
}

// Right-clicks the list as the user opens its popup menu (which sets what
// the menu offers), then closes the menu again.
inline void OpenPopup(QTreeView *list)
{
    const QPoint at(4, 4);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &rightClick);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Clicks the heading of `column` in the list.
inline void ClickHeading(QTreeView *list, int column)
{
    QHeaderView *header = list->header();
    const QPoint middle(
        header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}
