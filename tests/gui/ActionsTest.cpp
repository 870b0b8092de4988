/*
 * Drives the real main window, the registrar window and the export window offscreen, and checks
 * what reaches the user: message texts, addresses handed to the browser, clipboard text and saved
 * files. Most tests build a MainWindowHarness, file decided names into the free, taken or
 * undecided list, then click or trigger widgets found by object name. Questions are answered by
 * the harness or by the MessageBox auto answer, and addresses land in a UrlCatcher where one is
 * present. Modal windows block the click that opens them, so their handlers are set up before that
 * click. The update tests serve signed listings from a local HTTP server.
 */
#include "FakeServers.h"
#include "GuiHelpers.h"
#include "MainWindowHarness.h"
#include "UpdateSigning.h"
#include "engine/WebLinks.h"
#include "records/ListExport.h"
#include "ui/ProgressWindow.h"
#include "ui/ResultTabs.h"
#include "ui/pForm_Export.h"
#include "ui/pForm_Register.h"
#include "update/UpdateChecker.h"
#include "util/TextTools.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Puts the cn ending on port 1 of the loopback address, so a look-up that a test did not mean to
// start stays on this machine.
std::string NoServers()
{
    return WhoisSection("cn", "127.0.0.1:1", "x");
}

// Makes a row current through the view itself, as the actions work on the view's current or
// selected rows. The row has to be in the model already, so names are filed first.
void Focus(QTreeView *list, int row)
{
    list->setCurrentIndex(list->model()->index(row, 0));
}

// The list's double click on its focused row, as the view reports it.
void DoubleClickFocused(QTreeView *list)
{
    // Only the signal is sent, with no mouse event, so the row has to be made current with Focus
    // beforehand.
    emit list->doubleClicked(list->currentIndex());
}

// Finds the checker that the window itself uses, so that a test can redirect it before clicking
// Label27. The reference must not be used once the window is destroyed.
TUpdateChecker &UpdateCheckerOf(const QWidget &window)
{
    return *Find<TUpdateChecker>(&window, "auAutoUpgrader1");
}

} // namespace

// Reads the same eight actions twice, first over empty lists and then with a current row in both
// lists. Both menus are opened just before each reading, so that any state worked out on opening
// is up to date.
TEST(ListActions, MenusAreEnabledOnlyWithAFocusedRow)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    OpenPopup(Find<QTreeView>(&w, "ListView1"));
    OpenPopup(Find<QTreeView>(&w, "ListView2"));
    for (QAction *action : {Find<QAction>(&w, "N1"), Find<QAction>(&w, "Google1"), Find<QAction>(&w, "Baidu1"),
             Find<QAction>(&w, "Alexa1"), Find<QAction>(&w, "N3"), Find<QAction>(&w, "N4"), Find<QAction>(&w, "N8"),
             Find<QAction>(&w, "N6")})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    ui.File(Verdict::Free, {{.domainName = "abc.com.cn", .labelLength = 3}});
    Find<QCheckBox>(&w, "CheckBox1")->setChecked(false); // the taken list shows its rows
    ui.File(Verdict::Taken, {{.domainName = "taken.com", .labelLength = 5}});
    Focus(Find<QTreeView>(&w, "ListView1"), 0);
    Focus(Find<QTreeView>(&w, "ListView2"), 0);
    OpenPopup(Find<QTreeView>(&w, "ListView1"));
    OpenPopup(Find<QTreeView>(&w, "ListView2"));
    for (QAction *action : {Find<QAction>(&w, "N1"), Find<QAction>(&w, "Google1"), Find<QAction>(&w, "Baidu1"),
             Find<QAction>(&w, "Alexa1"), Find<QAction>(&w, "N3"), Find<QAction>(&w, "N4"), Find<QAction>(&w, "N8"),
             Find<QAction>(&w, "N6")})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
}

// Runs the menu actions of both lists, the double click and the look-up box in turn against one
// UrlCatcher. The counts of opened addresses therefore add up from step to step: 3 after the free
// list, 5 after the taken list.
TEST(ListActions, AddressesSearchesAndClipboard)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    UrlCatcher urls;
    // The ampersand separates query parameters, so a name put into an address unescaped would lose
    // everything after the a.
    ui.File(Verdict::Free, {{.domainName = "a&b.com.cn", .labelLength = 3}});
    Find<QCheckBox>(&w, "CheckBox1")->setChecked(false); // the taken list shows its rows
    ui.File(Verdict::Taken, {{.domainName = "taken.com", .labelLength = 5}});
    Focus(Find<QTreeView>(&w, "ListView1"), 0);
    Focus(Find<QTreeView>(&w, "ListView2"), 0);

    // Four actions but three addresses: N3 copies the name to the clipboard instead of opening a
    // page.
    for (const char *action : {"Google1", "Baidu1", "Alexa1", "N3"})
        Find<QAction>(&w, action)->trigger();
    ASSERT_EQ(urls.opened.size(), 3u);
    // The searches ask for the label alone, a&b without .com.cn, while the traffic page below
    // takes the whole name. FullyEncoded compares the escaped form, in which the ampersand shows
    // as %26.
    EXPECT_EQ(urls.opened[0].toString(QUrl::FullyEncoded), QStringLiteral("https://www.google.com/search?q=a%26b"));
    EXPECT_EQ(urls.opened[1].toString(QUrl::FullyEncoded), QStringLiteral("https://www.baidu.com/s?word=a%26b"));
    EXPECT_EQ(urls.opened[2].toString(QUrl::FullyEncoded),
        QStringLiteral("https://www.similarweb.com/website/a%26b.com.cn/"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a&b.com.cn"));
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("      域名已经被复制到剪贴板。      "));
    EXPECT_EQ(MessageBox::Recorded().back().caption, QStringLiteral("确认"));

    // These two belong to the taken list, so they use taken.com although the free list has a
    // current row too.
    Find<QAction>(&w, "N4")->trigger();
    Find<QAction>(&w, "N8")->trigger();
    ASSERT_EQ(urls.opened.size(), 5u);
    EXPECT_EQ(urls.opened[3].toString(), QStringLiteral("http://www.taken.com"));
    EXPECT_EQ(urls.opened[4].toString(), QStringLiteral("https://www.whois.com/whois/taken.com"));

    // A double click on a taken name asks first.
    ui.answer = false;
    DoubleClickFocused(Find<QTreeView>(&w, "ListView2"));
    // Still five: the refused question opened nothing.
    EXPECT_EQ(urls.opened.size(), 5u);
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("      要在浏览器中打开 网站(taken.com) 进行浏览吗？      "));
    ui.answer = true;
    DoubleClickFocused(Find<QTreeView>(&w, "ListView2"));
    EXPECT_EQ(urls.opened.back().toString(), QStringLiteral("http://www.taken.com"));

    // Blanks and a tab count as no input at all: the user is told so and the focus goes back to
    // the box.
    Find<QLineEdit>(&w, "Edit3")->setText(QStringLiteral("  \t"));
    Find<QPushButton>(&w, "Button4")->click();
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("     请先输入您要进行查询的域名全称，例如abc.com等。     "));
    EXPECT_EQ(w.focusWidget(), Find<QLineEdit>(&w, "Edit3"));
    // The surrounding blanks are dropped and the # becomes %23. Left as it is, the # would start a
    // fragment and the server would be asked about x only.
    Find<QLineEdit>(&w, "Edit3")->setText(QStringLiteral(" x#y.com "));
    Find<QPushButton>(&w, "Button4")->click();
    EXPECT_EQ(urls.opened.back().toString(QUrl::FullyEncoded), QStringLiteral("https://www.whois.com/whois/x%23y.com"));
}

// Shows the registrar window on its own, without the main window, so the test sets the MessageBox
// answer itself: first no, which must leave browser and clipboard alone, then yes, which opens the
// page and copies the name. The window stays open either way.
TEST(ListActions, RegistrarWindowYesAndNo)
{
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return false; });
    UrlCatcher urls;
    // A known text on the clipboard lets the refusal be told apart from a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TForm_Register window;
    // The name is set before the window is shown, and the label is read after that.
    window.TargetDomain = QStringLiteral("abc.cn");
    window.show();
    EXPECT_EQ(window.NameBox->text(), QStringLiteral("   注册域名：abc.cn"));
    EXPECT_EQ(window.BitBtn1->text(), QStringLiteral("新网"));
    window.BitBtn1->click();
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(
        MessageBox::Recorded().back().text, QStringLiteral("      要到 新网 域名注册商注册您所选择的域名吗？      "));

    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    window.BitBtn8->click();
    // One address for both clicks together, so the refused one added none.
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0].toString(), QStringLiteral("http://www.now.cn?domain=abc.cn&from=domscout"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc.cn"));
    EXPECT_EQ(MessageBox::Recorded().back().text,
        QStringLiteral("      网站已经在浏览器中打开，并且域名被复制到剪贴板。      "));
    EXPECT_TRUE(window.isVisible());
    // The automatic answer is shared by the whole process and would otherwise go on answering in
    // later tests.
    MessageBox::ClearAutoAnswer();
}

// Takes the free list's save label through three outcomes: refused because the list is empty,
// cancelled in the export window, and saved as a word library.
TEST(SavingLists, EmptyListCancelAndWordLibrary)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    QTest::mouseClick(Find<QLabel>(&w, "Label11"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("        当前列表没有域名信息，保存操作取消。        "));

    // Filed in the order zeta, alpha, so that only the click on the heading can bring alpha to the
    // front of the file.
    ui.File(Verdict::Free, {{.domainName = "zeta.com", .labelLength = 4}});
    ui.File(Verdict::Free, {{.domainName = "alpha.cn", .labelLength = 5}});
    ClickHeading(Find<QTreeView>(&w, "ListView1"), 0); // the file follows the sorted order
    const size_t before = MessageBox::Recorded().size();
    // Set up before the click, because the click does not return until the export window has
    // closed.
    WhenModalShows([](QWidget *modal) { static_cast<TForm_Export *>(modal)->BitBtn15->click(); });
    QTest::mouseClick(Find<QLabel>(&w, "Label11"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::Recorded().size(), before); // cancelled: nothing shown

    const QString path = ui.engine.dir.filePath(QStringLiteral("library.txt"));
    // The handlers are nested in the order the windows appear. The one for the file dialog has to
    // be waiting before BitBtn1 is clicked, as that click opens the dialog and blocks in turn.
    WhenModalShows([path](QWidget *modal) {
        auto *exportWindow = static_cast<TForm_Export *>(modal);
        exportWindow->rbWordLib->setChecked(true);
        WhenModalShows([path](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            ASSERT_NE(files, nullptr);
            // The dialog must already propose a file name of the word library kind before the test
            // puts its own path in.
            EXPECT_TRUE(files->selectedFiles().value(0).contains(QStringLiteral("域名字典(")));
            SaveAs(files, path);
        });
        exportWindow->BitBtn1->click();
    });
    QTest::mouseClick(Find<QLabel>(&w, "Label11"), Qt::LeftButton);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // A word library holds labels without their endings, one to a line with CR LF: alpha.cn gives
    // alpha and zeta.com gives zeta.
    EXPECT_EQ(bytes, "alpha\r\nzeta\r\n");
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("        已经成功导出域名字典。        "));
}

// Saves the taken list four times, to an ordinary folder, to one that takes no files, to a shared
// system folder and to the ordinary one again, and watches the message as well as the folder each
// dialog opens in.
TEST(SavingLists, DetailedListAndAFailedWrite)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    Find<QCheckBox>(&w, "CheckBox1")->setChecked(false); // the taken list shows its rows
    ui.File(Verdict::Taken, {{.domainName = "taken.com", .labelLength = 5}});
    QString openedIn; // the folder the last save dialog opened in
    // Only prepares the handlers for one save, so it has to be called before each click on
    // Label14. The path is captured by value because the handlers run after this lambda has
    // returned; openedIn is captured by reference to carry the folder back out.
    const auto saveTo = [&openedIn](const QString &path) {
        WhenModalShows([path, &openedIn](QWidget *modal) {
            WhenModalShows([path, &openedIn](QWidget *dialog) {
                // Read before SaveAs picks the target, so this is the folder the program proposed
                // and not the one the test chose.
                openedIn = static_cast<QFileDialog *>(dialog)->directory().canonicalPath();
                SaveAs(dialog, path);
            });
            static_cast<TForm_Export *>(modal)->BitBtn1->click();
        });
    };
    const QString path = ui.engine.dir.filePath(QStringLiteral("list.txt"));
    saveTo(path);
    QTest::mouseClick(Find<QLabel>(&w, "Label14"), Qt::LeftButton);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // Ten line ends for a single name: the row checked below is the last line, and nine others
    // stand before it.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 10);
    // The row was filed without an expiry date, so its last column says unknown. The file is in
    // GBK while this source is UTF-8, hence the conversion before comparing.
    EXPECT_TRUE(
        bytes.ends_with("taken.com     5" + std::string(12, ' ') + QStringToGbk(QStringLiteral("未知")) + "\r\n"));
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("        已经成功导出域名列表。        "));

    // A folder where no file can be made (even by root): the error names the file.
    saveTo(QStringLiteral("/proc/domscout-list.txt"));
    QTest::mouseClick(Find<QLabel>(&w, "Label14"), Qt::LeftButton);
    EXPECT_TRUE(ui.Texts().back().contains(QStringLiteral("/proc/domscout-list.txt")))
        << ui.Texts().back().toStdString();
    // The error must not come with the success wording as well.
    EXPECT_FALSE(ui.Texts().back().contains(QStringLiteral("成功")));

    // The next save starts in the last ordinary folder, never in a system one.
    const QString ordinary = QFileInfo(ui.engine.dir.path()).canonicalFilePath();
    // The process id keeps test runs going on at the same time from writing to one another's file.
    const QString shared = QStringLiteral("/dev/shm/domscout-test-%1.txt").arg(QCoreApplication::applicationPid());
    saveTo(shared);
    QTest::mouseClick(Find<QLabel>(&w, "Label14"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("        已经成功导出域名列表。        "));
    QFile::remove(shared);
    // This dialog opened after the failed save to /proc, and still in the folder of the first
    // save.
    EXPECT_EQ(openedIn, ordinary);
    saveTo(ui.engine.dir.filePath(QStringLiteral("again.txt")));
    QTest::mouseClick(Find<QLabel>(&w, "Label14"), Qt::LeftButton);
    // The save to /dev/shm did succeed, yet this dialog too opens in the ordinary folder, so
    // success alone does not make a folder the next starting point.
    EXPECT_EQ(openedIn, ordinary);
}

namespace {

// A local update server with its own signing key. Tests fill info with a listing, signed or
// spoilt, and point a checker here. The server's handler holds this object's address, so the
// object must stay where it was built and must not be copied or moved.
struct UpdateSite {
    UpdateSigner signer;
    std::string info;
    std::string file = "the new program";
    // The handler looks at info and file on each request, so a test can change them between two
    // checks. Any target other than /nmrinfo.inf gets the program file. The server is declared
    // last, so the strings it reads are built before it and destroyed after it.
    FakeHttpServer server{[this](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        response.body = request.target == "/nmrinfo.inf" ? info : file;
        return response;
    }};

    // What the tests alone can do: no file or variable moves a checker.
    void PointAt(TUpdateChecker &checker) const
    {
        // Both are needed: with the address alone the checker would fetch this site's listing but
        // hold it against the built-in key and refuse it.
        checker.SetInformationAddress(InformationAddress());
        checker.SetPublicKey(signer.publicKey);
    }
    std::string InformationAddress() const { return "http://" + server.Address() + "/nmrinfo.inf"; }
    // Gives the unsigned text that the signer then signs: a version line, then a file line with
    // name, checksum and address parted by semicolons. The checksum is passed in so that a test
    // can give one that does not fit the file.
    std::string Listing(const std::string &version, const std::string &sha) const
    {
        return "version=" + version + "\nfile=domscout.ZIP;" + sha + ";http://" + server.Address() + "/domscout.ZIP\n";
    }
};

} // namespace

TEST(UpdateCheck, AskedForItSaysUpToDateOrWhyItFailed)
{
    UpdateSite site;
    site.info = site.signer.Sign(site.Listing("1.7.0.0", Sha256Hex(site.file)));
    MainWindowHarness ui(NoServers(), "");
    TForm_Main &w = *ui.window;
    site.PointAt(UpdateCheckerOf(w));
    QCoreApplication::processEvents();
    EXPECT_TRUE(site.server.Requests().empty()); // no check at start in tests
    QTest::mouseClick(Find<QLabel>(&w, "Label27"), Qt::LeftButton);
    // The answer comes over the network after the click has returned, so the test runs on until a
    // message appears.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return !ui.Texts().empty(); }));
    EXPECT_EQ(ui.Texts(), std::vector<QString>{QStringLiteral("       当前版本已经是最新版本，多谢使用。       ")});

    // The server hands out this text from the next request on, so the same window now meets a
    // listing it has to refuse.
    site.info = "not signed";
    QTest::mouseClick(Find<QLabel>(&w, "Label27"), Qt::LeftButton);
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return ui.Texts().size() == 2; }));
    EXPECT_EQ(ui.Texts()[1], QStringLiteral("       无法检查新版本：bad signature       "));
}

// Follows a whole update: signed listing, question to the user, download, checksum, replaced
// program. An old program is put in the download folder first, so that the new content proves a
// replacement.
TEST(UpdateCheck, ASignedNewerVersionIsDownloadedVerifiedAndInstalled)
{
    UpdateSite site;
    site.info = site.signer.Sign(site.Listing("1.8.0.0", Sha256Hex(site.file)));
    MainWindowHarness ui(NoServers(), "");
    TForm_Main &w = *ui.window;
    site.PointAt(UpdateCheckerOf(w));
    UpdateCheckerOf(w).SetDownloadFolder(ui.engine.dir.path());
    const QString program = ui.engine.dir.filePath(QStringLiteral("domscout"));
    WriteFileAtomically(program, "the old program");
    // The spy is in place before the click, or an early signal would go uncounted.
    QSignalSpy finished(&UpdateCheckerOf(w), &TUpdateChecker::DownloadFinished);
    QTest::mouseClick(Find<QLabel>(&w, "Label27"), Qt::LeftButton);
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return finished.count() == 1; }));
    // The signal's first argument tells whether the download succeeded.
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // The first message is the question that names the new version, and the second reports the
    // installation. The harness's answer is left alone here, and it lets the download go ahead.
    EXPECT_TRUE(ui.Texts().at(0).contains(QStringLiteral("1.8.0.0")));
    EXPECT_EQ(ui.Texts().at(1), QStringLiteral("       新版本已经安装，重新启动程序后生效。       "));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(program, bytes));
    EXPECT_EQ(bytes, "the new program");
    // The listing calls the file domscout.ZIP, but it ends up as domscout, and no copy with the
    // longer name may stay behind.
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".ZIP")));
    EXPECT_TRUE(UpdateCheckerOf(w).NewerVersionKnown());
}

// Breaks the chain at two places. A wrong signature must stop everything before the user is asked,
// while a wrong checksum can only show after the download and must then leave no file.
TEST(UpdateCheck, BadSignatureOrChecksumKeepsNothing)
{
    UpdateSite badSignature;
    // Signed by a second signer made on the spot, while PointAt gives the checker the key of the
    // site's own signer, so the two do not match.
    badSignature.info = UpdateSigner().Sign(badSignature.Listing("1.8.0.0", Sha256Hex(badSignature.file)));
    {
        // The inner block closes this window and its harness before the second one is built.
        MainWindowHarness ui(NoServers(), "");
        badSignature.PointAt(UpdateCheckerOf(*ui.window));
        QTest::mouseClick(Find<QLabel>(ui.window.get(), "Label27"), Qt::LeftButton);
        ASSERT_TRUE(EngineHarness::WaitFor([&] { return !ui.Texts().empty(); }));
        EXPECT_FALSE(ui.Texts()[0].contains(QStringLiteral("发现新版本"))); // no question asked
        EXPECT_EQ(badSignature.server.Requests().size(), 1u);               // nothing downloaded
    }

    UpdateSite badChecksum;
    // The signature is good this time, but the checksum is that of another text, so only the
    // downloaded file itself can give the fault away.
    badChecksum.info = badChecksum.signer.Sign(badChecksum.Listing("1.8.0.0", Sha256Hex("something else")));
    MainWindowHarness ui(NoServers(), "");
    badChecksum.PointAt(UpdateCheckerOf(*ui.window));
    UpdateCheckerOf(*ui.window).SetDownloadFolder(ui.engine.dir.path());
    QSignalSpy finished(&UpdateCheckerOf(*ui.window), &TUpdateChecker::DownloadFinished);
    QTest::mouseClick(Find<QLabel>(ui.window.get(), "Label27"), Qt::LeftButton);
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(ui.Texts().at(1),
        QStringLiteral("       升级没有完成，程序文件都保持原样：domscout.ZIP: checksum does not match       "));
    EXPECT_FALSE(QFile::exists(ui.engine.dir.filePath(QStringLiteral("domscout.ZIP"))));
    // Neither the archive nor a program taken from it may be left in the folder.
    EXPECT_FALSE(QFile::exists(ui.engine.dir.filePath(QStringLiteral("domscout"))));
}

// Names a foreign address and key in the settings the window starts with, and expects the checker
// to hold the built-in constants regardless.
TEST(UpdateCheck, TheSettingsFileCannotNameTheKeyOrTheAddress)
{
    // Someone who may write the data folder signs a version 99 and names
    // their key and their server in domscout.ini.
    UpdateSite site;
    site.info = site.signer.Sign(site.Listing("99.0.0.0", Sha256Hex(site.file)));
    // The text goes in before the window exists, so it is there for everything read at start-up.
    MainWindowHarness ui(NoServers(),
        "[Update]\r\nInformationAddress=" + site.InformationAddress() + "\r\nPublicKey=" + site.signer.publicKey
            + "\r\n");
    TUpdateChecker &checker = UpdateCheckerOf(*ui.window);
    EXPECT_EQ(checker.InformationAddress(), kUpdateInfoAddress);
    EXPECT_EQ(checker.PublicKey(), kDefaultUpdatePublicKey);

    // Sent to their server all the same, the check refuses their signature.
    checker.SetInformationAddress(site.InformationAddress());
    // PointAt is not used here: the address was changed by hand and the key left built in, so the
    // listing arrives but its signature does not fit.
    QTest::mouseClick(Find<QLabel>(ui.window.get(), "Label27"), Qt::LeftButton);
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return !ui.Texts().empty(); }));
    EXPECT_EQ(ui.Texts()[0], QStringLiteral("       无法检查新版本：bad signature       "));
    EXPECT_FALSE(checker.NewerVersionKnown());
    // The listing was fetched once and the program file was never asked for.
    EXPECT_EQ(site.server.Requests().size(), 1u);
}

// With installing switched off, a newer version leads to one message that sends the user to the
// package manager. The download must not start, either from the message or when it is called
// directly.
TEST(UpdateCheck, AnInstalledCopyOnlyTellsOfTheNewerVersion)
{
    UpdateSite site;
    site.info = site.signer.Sign(site.Listing("1.8.0.0", Sha256Hex(site.file)));
    MainWindowHarness ui(NoServers(), "");
    TForm_Main &w = *ui.window;
    site.PointAt(UpdateCheckerOf(w));
    UpdateCheckerOf(w).SetInstallsUpdates(false); // as beside /usr/bin/domscout
    UpdateCheckerOf(w).SetDownloadFolder(ui.engine.dir.path());
    QSignalSpy finished(&UpdateCheckerOf(w), &TUpdateChecker::DownloadFinished);
    QTest::mouseClick(Find<QLabel>(&w, "Label27"), Qt::LeftButton);
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return !ui.Texts().empty(); }));
    EXPECT_EQ(ui.Texts(),
        std::vector<QString>{QStringLiteral("      发现新版本 1.8.0.0。请用系统的软件包管理器升级本程序。      ")});
    UpdateCheckerOf(w).Download(); // not even when asked
    // Gives a download that had been queued by mistake the chance to start before the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(UpdateCheckerOf(w).Busy());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(site.server.Requests().size(), 1u); // the information alone
    EXPECT_FALSE(QFile::exists(ui.engine.dir.filePath(QStringLiteral("domscout"))));
}

// Clicks the site button and the two address labels and compares what reaches the browser. The
// first two must open the same address and the third a mail address.
TEST(Links, SiteAndMailAddresses)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    UrlCatcher urls;
    Find<QToolButton>(ui.window.get(), "SpeedButton6")->click();
    QTest::mouseClick(Find<QLabel>(ui.window.get(), "Label10"), Qt::LeftButton);
    QTest::mouseClick(Find<QLabel>(ui.window.get(), "Label4"), Qt::LeftButton);
    ASSERT_EQ(urls.opened.size(), 3u);
    EXPECT_EQ(urls.opened[0], urls.opened[1]);
    EXPECT_EQ(urls.opened[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(urls.opened[2].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(Find<QLabel>(ui.window.get(), "Label4")->toolTip(), QStringLiteral("发邮件告诉我们"));
    EXPECT_EQ(Find<QLabel>(ui.window.get(), "Label10")->cursor().shape(), Qt::PointingHandCursor);
}

// Destroys the window while a transfer is open, to show that closing neither hangs nor brings up a
// message afterwards.
TEST(UpdateCheck, ClosingDuringACheckThatNeverAnswersDoesNotWait)
{
    UpdateSite site;
    site.server.SetNeverAnswer(true);
    MainWindowHarness ui(NoServers(), "");
    site.PointAt(UpdateCheckerOf(*ui.window));
    QTest::mouseClick(Find<QLabel>(ui.window.get(), "Label27"), Qt::LeftButton);
    // Once the server has the request the checker is certainly in mid-transfer, which is the state
    // to be closed in.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return site.server.Requests().size() == 1; }));
    EXPECT_TRUE(UpdateCheckerOf(*ui.window).Busy());
    ui.window.reset(); // returns at once: the transfer is cut, not waited for
    EXPECT_TRUE(ui.Texts().empty());
}

// Calls the address builders directly with names that hold characters with a meaning in addresses.
// SiteOf puts the name into the host and has to refuse them; the others carry it in path or query
// and must stay valid with their own host.
TEST(ListActions, NamesNeverChangeTheHostOfAnAddress)
{
    const QString hostile[] = {QStringLiteral("evil@x.com"), QStringLiteral("a/b.com"), QStringLiteral("a b.com"),
        QStringLiteral("x.com:81@y.com"), QStringLiteral("a#b.com")};
    for (const QString &name : hostile) {
        EXPECT_FALSE(WebLinks::SiteOf(name).isValid()) << name.toStdString();
        for (const QUrl &url : {WebLinks::GoogleSearch(name), WebLinks::BaiduSearch(name), WebLinks::TrafficRank(name),
                 WebLinks::WebWhois(name), WebLinks::Registrar(QStringLiteral("www.now.cn"), name)}) {
            EXPECT_TRUE(url.isValid()) << url.toString().toStdString();
            // A part before an @ would show up here as user information.
            EXPECT_TRUE(url.userInfo().isEmpty()) << url.toString().toStdString();
            EXPECT_FALSE(url.host().contains(QStringLiteral("x.com")) || url.host().contains(QStringLiteral("y.com")))
                << url.toString().toStdString();
        }
    }
    // An ordinary name still gets its address, so the refusals above are not simply SiteOf
    // refusing everything.
    EXPECT_EQ(WebLinks::SiteOf(QStringLiteral("taken.com")).toString(), QStringLiteral("http://www.taken.com"));
}

// Covers two ways in which no page opens: the platform fails to start a browser, and the name
// gives no valid address. Both must be reported as failures instead of successes.
TEST(ListActions, ABrowserThatCannotStartIsToldNotCalledOpen)
{
    // No address handler: the offscreen platform cannot start a browser.
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    TForm_Register window;
    window.TargetDomain = QStringLiteral("abc.cn");
    window.show();
    window.BitBtn8->click();
    EXPECT_EQ(MessageBox::Recorded().back().text,
        QStringLiteral("      无法启动浏览器打开：http://www.now.cn?domain=abc.cn&from=domscout      "));
    // The name is copied even though the browser did not start, so the user can paste it
    // elsewhere.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc.cn"));
    MessageBox::ClearAutoAnswer();

    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    Find<QCheckBox>(ui.window.get(), "CheckBox1")->setChecked(false); // the taken list shows its rows
    ui.File(Verdict::Taken, {{.domainName = "evil@x.com", .labelLength = 10}});
    Focus(Find<QTreeView>(ui.window.get(), "ListView2"), 0);
    // With a catcher in place, an empty list shows that the invalid address was never handed over,
    // and not merely that opening it failed.
    UrlCatcher urls;
    Find<QAction>(ui.window.get(), "N4")->trigger();
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("      无法启动浏览器打开：（无效的地址）      "));
}

// Saves a very long list and cancels from the progress window. Afterwards there must be no file at
// the chosen path and no message.
TEST(SavingLists, ALongSaveShowsProgressAndCancelWritesNothing)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    std::vector<TDecidedName> rows;
    // Enough rows that writing them is still going on when the progress window comes up and is
    // cancelled.
    for (int i = 0; i < 200000; ++i)
        rows.push_back({.domainName = "name" + std::to_string(i) + ".com", .labelLength = 8});
    ui.File(Verdict::Free, std::move(rows));
    const QString path = ui.engine.dir.filePath(QStringLiteral("cancelled.txt"));
    // Without the usual delay the progress window shows up at once, however fast the machine is.
    // The value is static and shared by later tests, so it is put back to 400 after the click.
    TProgressWindow::ShowAfterMs = 0;
    bool sawProgress = false;
    // Three windows follow one another: export window, save dialog, progress window. Each handler
    // sets up the next one before it takes the step that opens it.
    WhenModalShows([&](QWidget *modal) {
        WhenModalShows([&](QWidget *dialog) {
            // The save dialog first, then the progress window: cancel it.
            WhenModalShows([&](QWidget *progress) {
                // Remembered outside the handler, because a save that never showed this window
                // would otherwise pass unnoticed.
                sawProgress = progress->objectName() == QStringLiteral("WorkProgress");
                if (auto *bar = qobject_cast<QProgressDialog *>(progress))
                    bar->cancel();
            });
            SaveAs(dialog, path);
        });
        static_cast<TForm_Export *>(modal)->BitBtn1->click();
    });
    QTest::mouseClick(Find<QLabel>(&w, "Label11"), Qt::LeftButton);
    TProgressWindow::ShowAfterMs = 400;
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ui.Texts().empty()); // no success message
}

// Takes three endings from the search box through a local RDAP server to the lists and the saved
// file. One taken name has an expiry date, while the other two have only a redemption status to
// show in its place.
TEST(RdapInTheWindow, InfoMobiAndProAreCheckedThroughRdapAndTakenNamesShowTheirExpiryAndEnding)
{
    FakeHttpServer rdap([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        // Takes what follows the last slash, so a target that ends in /taken.info gives
        // taken.info.
        const std::string name = request.target.substr(request.target.rfind('/') + 1);
        if (name.starts_with("free.")) {
            // Status 404 is what makes free.info, free.mobi and free.pro count as free.
            response.status = 404;
        } else if (name == "taken.info") {
            // The name comes back in capitals and must still match taken.info. The registration
            // date stands first, so the reader has to choose by eventAction and not by position.
            response.body = R"({"objectClassName":"domain","ldhName":"TAKEN.INFO","events":[)"
                            R"({"eventAction":"registration","eventDate":"2001-01-01T00:00:00Z"},)"
                            R"({"eventAction":"expiration","eventDate":"2027-05-06T00:00:00Z"}]})";
        } else {
            // Answers for taken.mobi and taken.pro: no events, hence no date, only the status.
            response.body
                = R"({"objectClassName":"domain","ldhName":")" + name + R"(","status":["redemption period"]})";
        }
        return response;
    });
    std::string table;
    // Each ending gets a section of its own, and all three lead to the same server.
    for (const char *ext : {"info", "mobi", "pro"})
        table += std::string("[") + ext + "]\r\ncount=0\r\ncanary=none\r\nrdap=http://" + rdap.Address()
            + "/rdap/\r\n\r\n";
    MainWindowHarness ui(table, Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    Find<QCheckBox>(&w, "CheckBox1")->setChecked(false); // list the taken names
    ui.engine.dm->SetExtensions({"info", "mobi", "pro"});
    for (const char *label : {"free", "taken"}) {
        Find<QLineEdit>(&w, "edtDomainName")->setText(QString::fromLatin1(label));
        Find<QPushButton>(&w, "btStart")->click();
        // The second label is typed in only when the first run is over, so the counts below belong
        // to a finished run.
        ASSERT_TRUE(ui.WaitForIdle());
        const TResultStore &results = ui.engine.dm->Results();
        EXPECT_EQ(results.UnknownCount(), 0) << label;
        // Three endings to a label: the first run must give 3 free names and the second 3 taken
        // ones.
        EXPECT_EQ(std::string(label) == "free" ? results.FreeCount() : results.TakenCount(), 3) << label;
    }
    // Two labels times three endings make 6, so each name was asked for once and none was retried.
    EXPECT_EQ(rdap.Requests().size(), 6u);

    std::map<QString, QString> expiry;
    // Keyed by name, since the row order may depend on which answer came in first. Column 0 holds
    // the name and column 2 the expiry text.
    for (int row = 0; row < Find<QTreeView>(&w, "ListView2")->model()->rowCount(); ++row)
        expiry[Find<QTreeView>(&w, "ListView2")->model()->index(row, 0).data().toString()]
            = Find<QTreeView>(&w, "ListView2")->model()->index(row, 2).data().toString();
    // Formatted through QLocale in the test too, so the check holds under any locale.
    EXPECT_EQ(expiry[QStringLiteral("taken.info")], QLocale().toString(QDate(2027, 5, 6), QLocale::ShortFormat));
    EXPECT_EQ(expiry[QStringLiteral("taken.mobi")], QStringLiteral("未知（赎回期）"));

    const QString path = ui.engine.dir.filePath(QStringLiteral("taken.txt"));
    WhenModalShows([path](QWidget *modal) {
        WhenModalShows([path](QWidget *dialog) { SaveAs(dialog, path); });
        static_cast<TForm_Export *>(modal)->BitBtn1->click();
    });
    QTest::mouseClick(Find<QLabel>(&w, "Label14"), Qt::LeftButton);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // The saved list is GBK, so the expected date and status are converted before they are looked
    // for.
    EXPECT_NE(bytes.find(QStringToGbk(QLocale().toString(QDate(2027, 5, 6), QLocale::ShortFormat))), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(QStringToGbk(QStringLiteral("赎回期"))), std::string::npos) << bytes;
}

// Saves one undecided name through the same steps in both formats. The CSV is compared byte by
// byte, while the JSON is parsed, so its layout may change without breaking the test.
TEST(SavingLists, CsvAndJsonFromTheExportWindow)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.File(Verdict::Unknown,
        {{.domainName = "busy.cn", .ext = "cn", .labelLength = 4, .reason = "查询过于频繁", .tries = 3}});
    // Pointers to members name the button before any export window exists; each is applied to the
    // window that the click brings up.
    const std::pair<QRadioButton * TForm_Export::*, QString> cases[]
        = {{&TForm_Export::rbCsv, QStringLiteral("list.csv")}, {&TForm_Export::rbJson, QStringLiteral("list.json")}};
    for (const auto &[button, file] : cases) {
        const QString path = ui.engine.dir.filePath(file);
        WhenModalShows([path, button](QWidget *modal) {
            auto *exportWindow = static_cast<TForm_Export *>(modal);
            (exportWindow->*button)->setChecked(true);
            WhenModalShows([path](QWidget *dialog) { SaveAs(dialog, path); });
            exportWindow->BitBtn1->click();
        });
        QTest::mouseClick(Find<QLabel>(&w, "Label16"), Qt::LeftButton);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes)) << file.toStdString();
        EXPECT_EQ(ui.Texts().back(), QStringLiteral("        已经成功导出域名列表。        "));
        if (file.endsWith(QStringLiteral(".csv"))) {
            // Name, ending, verdict and reason, then six empty fields for what this name does not
            // have. The Chinese reason is compared as it stands in this source, so the CSV is
            // UTF-8, unlike the GBK list.
            EXPECT_TRUE(bytes.ends_with("busy.cn,cn,unknown,查询过于频繁,,,,,,\r\n")) << bytes;
        } else {
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(bytes));
            ASSERT_TRUE(document.isArray()) << bytes;
            EXPECT_EQ(
                document.array().at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("busy.cn"));
        }
    }
}

// Shift and Ctrl clicks and Ctrl+A select many rows; the menu's actions, Ctrl+C
// and asking again then act on every selected name, and more than a handful
// of browser pages are opened only when the user agrees.
TEST(ListActions, EverySelectedRowIsActedOn)
{
    MainWindowHarness ui(NoServers(), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    UrlCatcher urls;
    std::vector<TDecidedName> names;
    for (const char *name : {"a.cn", "b.cn", "c.cn", "d.cn", "e.cn", "f.cn", "g.cn"})
        names.push_back({.domainName = name, .labelLength = 1});
    ui.File(Verdict::Free, names);
    QTreeView *list = Find<QTreeView>(&w, "ListView1");
    // The cell's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list around it.
    const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    // The plain click selects row 0, Shift extends to row 1, and Ctrl adds row 3. Row 2, c.cn,
    // stays out, which shows that a gap in the selection is kept.
    click(0, {});
    click(1, Qt::ShiftModifier);
    click(3, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a.cn\nb.cn\nd.cn"));
    EXPECT_TRUE(ui.Texts().empty()); // Ctrl+C copies without a message

    Find<QAction>(&w, "N3")->trigger();
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("      3 个域名已经被复制到剪贴板。      "));
    Find<QAction>(&w, "Google1")->trigger(); // three pages: no question
    ASSERT_EQ(urls.opened.size(), 3u);
    // The third page is for d.cn, so the pages follow the order of the rows and the search takes
    // the label only.
    EXPECT_EQ(urls.opened[2].toString(), QStringLiteral("https://www.google.com/search?q=d"));
    // Still the one message from N3, as three pages are few enough to open without asking.
    EXPECT_EQ(ui.Texts().size(), 1u);

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    ui.answer = false;
    Find<QAction>(&w, "Baidu1")->trigger();
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("      要在浏览器中打开 7 个网页吗？      "));
    // The refused question covers all seven pages at once, so none was opened and the count stays
    // at 3.
    EXPECT_EQ(urls.opened.size(), 3u);
    Find<QAction>(&w, "N1")->trigger(); // a registrar window for each name
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("      要为 7 个域名逐一打开注册窗口吗？      "));
    ui.answer = true;
    Find<QAction>(&w, "Alexa1")->trigger();
    // The 3 pages from before plus one for each of the 7 selected names.
    EXPECT_EQ(urls.opened.size(), 10u);
    EXPECT_EQ(urls.opened.back().toString(), QStringLiteral("https://www.similarweb.com/website/g.cn/"));

    // The taken list's addresses, and the undecided names asked again.
    Find<QCheckBox>(&w, "CheckBox1")->setChecked(false); // the taken list shows its rows
    ui.File(Verdict::Taken, {{.domainName = "x.com", .labelLength = 1}, {.domainName = "y.com", .labelLength = 1}});
    Find<QTreeView>(&w, "ListView2")->selectAll();
    Find<QAction>(&w, "N4")->trigger();
    EXPECT_EQ(urls.opened.back().toString(), QStringLiteral("http://www.y.com"));
    // Two more than the 10 before, one for each taken name.
    EXPECT_EQ(urls.opened.size(), 12u);
    ui.File(Verdict::Unknown,
        {{.domainName = "p.cn", .labelLength = 1}, {.domainName = "q.cn", .labelLength = 1},
            {.domainName = "r.cn", .labelLength = 1}});
    QTreeView *undecided = Find<QTreeView>(&w, "ListView3");
    // Select adds to what is already selected, so both rows remain chosen with q.cn left out
    // between them.
    for (const int row : {0, 2})
        undecided->selectionModel()->select(
            undecided->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::vector<std::string> asked;
    // Listens to the signal itself, so the test sees exactly which names are handed on to be asked
    // again.
    QObject::connect(w.findChild<TResultTabs *>(), &TResultTabs::RecheckAsked,
        [&asked](const std::vector<std::string> &again) { asked = again; });
    Find<QAction>(&w, "N11")->trigger();
    EXPECT_EQ(asked, (std::vector<std::string>{"p.cn", "r.cn"}));
}
