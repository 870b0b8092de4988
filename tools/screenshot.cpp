// Draws the main window during a search, for the README: the search runs
// against a loopback fake registry, so the picture is the same on every
// machine. Run it under an X server (scripts/screenshot.sh uses Xvfb).
//
//     screenshot OUTPUT.png [en|zh]

#include "FakeServers.h"
#include "engine/DataModule.h"
#include "engine/Language.h"
#include "settings/AtomicFile.h"
#include "ui/ChineseFont.h"
#include "ui/DomscoutApplication.h"
#include "ui/MessageBox.h"
#include "ui/pForm_Main.h"
#include "util/TextTools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

const char *const kWords[] = {"中文", "sunrise", "域名", "brightpath", "快乐", "notebook", "森林", "starlit", "北京",
    "harbor", "海洋", "cloudy", "月亮", "tidewater", "星空", "meadow", "茶馆", "quillon", "山水", "pixelry", "小溪",
    "bluefern", "花园", "ironleaf", "晨光", "cobalt", "长城", "lumen", "书店", "orchard"};

// Every third name is free, the rest are registered.
std::string Answer(const std::string &query)
{
    // The hash depends on the query text alone, so a name gets the same verdict in every run,
    // whatever the order of the queries. "a" gives 97, remainder 1, registered; "ab" gives 97 * 31
    // + 98 = 3105, remainder 0, free.
    unsigned hash = 0;
    for (const char c : query)
        hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % 3 == 0 ? std::string("No matching record.") : RegisteredAnswer(query);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png [en|zh]\n");
        return 2;
    }
    TDomscoutApplication app(argc, argv);
    // Only "en" selects English; a missing or different argument gives Chinese.
    const bool english = argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("en");
    UseUiLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
    QApplication::setFont(ChineseUiFont(12));

    FakeWhoisServer registry(Answer);
    registry.SetDelayMs(250);
    QTemporaryDir home;
    std::string table;
    // Both extensions get a section that names the fake registry as their one server. The token is
    // the beginning of the text Answer gives for a free name, so the two must be changed together.
    for (const char *ext : {"cn", "org"}) {
        table += std::string("[") + ext + "]\r\ncount=1\r\nwhois_0=" + registry.Address()
            + "\r\ntoken_0=No matching record\r\nmethod=whois\r\n\r\n";
    }
    // Both files are written before the data module is constructed on this directory.
    WriteFileAtomically(home.filePath(QStringLiteral("whois.ini")), table);
    WriteFileAtomically(home.filePath(QStringLiteral("domscout.ini")), "[Application]\r\nThreadCount=3\r\n");

    TDM_Common dm(home.path());
    std::vector<std::string> words;
    // The literals are UTF-8, but the word list is handed over in GBK.
    for (const char *word : kWords)
        words.push_back(QStringToGbk(QString::fromUtf8(word)));
    dm.SetWordList(words);
    TForm_Main::CheckUpdatesAtStart = false;
    TForm_Main::RefreshRdapBootstrapAtStart = false;
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return false; }); // "continue?" no; the rest: OK
    TForm_Main window(dm);
    window.resize(1180, 720);
    window.show();
    dm.SetExtensions({"cn", "org"});
    // The widgets are found by object name, so renaming one in the window makes the tool exit with
    // 1.
    auto *start = window.findChild<QAbstractButton *>(QStringLiteral("btStart"));
    auto *stop = window.findChild<QAbstractButton *>(QStringLiteral("btStop"));
    auto *mode = window.findChild<QComboBox *>(QStringLiteral("cbSort"));
    if (!start || !stop || !mode)
        return 1;
    mode->setCurrentIndex(3); // the word list
    start->click();

    QElapsedTimer running;
    running.start();
    // Keeps the window's events running for five seconds, so that results can appear while the
    // search goes on.
    while (running.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    // The picture is taken before the stop click, while the window still shows a search.
    const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
    stop->click();
    // Lets the search wind down before the window, the data module and the registry are destroyed.
    while (!start->isEnabled())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return saved ? 0 : 1;
}
