/*
 * Drives the options dialog and the zone dialog as a user would: text goes into the widgets, a
 * button is clicked, and the outcome is read back. Message boxes are answered by an installed
 * auto-answer, and what they said is read from the shared Recorded() list. An accepted value is
 * followed through three places: the widget, the WorkOptions held in memory, and a second
 * TDM_Common over the same folder, which shows what reached the disk. The auto-answer and
 * TProgressWindow::ShowAfterMs are state of the whole process, so tests that set them put them
 * back.
 */
#include "MainWindowHarness.h"
#include "settings/AtomicFile.h"
#include "ui/ProgressWindow.h"
#include "ui/pForm_ApplicationOption.h"
#include "ui/pForm_Zones.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <utility>

TEST(OptionsDialog, ChecksRefuseWithTheirMessagesAndFocus)
{
    EngineHarness engine("", "");
    // A folder apart from the engine's own, with no settings file in it, so the dialog works on
    // start values.
    TDM_Common dm(engine.dir.filePath(QStringLiteral("fresh")));
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    struct Case {
        QString threads, host, port;
        const char *field;
        QString message;
    };
    // Each row has one wrong field. Blanks alone count as empty ("  "), a space after the digits
    // makes the text no number ("12 "), yet a space before them is accepted (" 12"): that row gets
    // past the thread check and stops at the server.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("h"), QStringLiteral("1"), "edtThreadCount",
            QStringLiteral("      线程数目不能为空，请填入适当的数字，例如:10。      ")},
        {QStringLiteral("12 "), QStringLiteral("h"), QStringLiteral("1"), "edtThreadCount",
            QStringLiteral("      线程数必须为数字，请填入适当的数字，例如:10。      ")},
        {QStringLiteral(" 12"), QStringLiteral(" "), QStringLiteral("1"), "edtProxyIP",
            QStringLiteral("      服务器不能为空，请填入相应的地址名称。      ")},
        {QStringLiteral("12"), QStringLiteral("h"), QString(), "edtProxyPort",
            QStringLiteral("      端口值不能为空，请填入相应的数值。      ")},
        {QStringLiteral("12"), QStringLiteral("h"), QStringLiteral("8o"), "edtProxyPort",
            QStringLiteral("      端口值必须为数字，请填入相应的数值。      ")},
    };
    for (const Case &c : cases) {
        MessageBox::Recorded().clear();
        // A new dialog for each row, so no text or focus is carried over from the row before.
        TForm_ApplicationOption dialog(dm);
        dialog.show();
        // Typed after show(), because a dialog that becomes active may refill its fields from the
        // settings and overwrite earlier text.
        dialog.edtThreadCount->setText(c.threads);
        dialog.edtProxyIP->setText(c.host);
        dialog.edtProxyPort->setText(c.port);
        dialog.btnOK->click();
        // An assertion rather than an expectation, since the next line indexes the list.
        ASSERT_EQ(MessageBox::Recorded().size(), 1u);
        EXPECT_EQ(MessageBox::Recorded()[0].text, c.message);
        EXPECT_EQ(dialog.focusWidget()->objectName(), QString::fromLatin1(c.field));
        EXPECT_TRUE(dialog.isVisible());
    }
    // The last three rows pass the thread check with 12. A dialog that stored each field as soon
    // as it was checked would leave 12 here instead of the start value 10.
    EXPECT_EQ(dm.WorkOptions().ThreadCount, 10); // nothing stored
    EXPECT_FALSE(QFile::exists(dm.SettingsPath()));
    MessageBox::ClearAutoAnswer();
}

TEST(OptionsDialog, FirstStartShowsTheStartValuesAndOkStoresAndSaves)
{
    EngineHarness engine("", "");
    TDM_Common dm(engine.dir.filePath(QStringLiteral("fresh")));
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    TForm_ApplicationOption dialog(dm);
    dialog.show();
    EXPECT_EQ(dialog.edtThreadCount->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.edtProxyIP->text(), QString());
    EXPECT_EQ(dialog.edtProxyPort->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog.rbNotUseProxy->isChecked());
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    // The start values are not acceptable as they stand: the server is asked for even while
    // rbNotUseProxy is checked.
    dialog.btnOK->click();
    EXPECT_EQ(MessageBox::Recorded().at(0).text, QStringLiteral("      服务器不能为空，请填入相应的地址名称。      "));

    // The leading blank is dropped from the number, giving 0, while the blanks around the server
    // name below are kept as typed.
    dialog.edtThreadCount->setText(QStringLiteral(" 0"));
    dialog.edtProxyIP->setText(QStringLiteral(" proxy.example "));
    dialog.edtProxyPort->setText(QStringLiteral("3128"));
    dialog.edtUserName->setText(QStringLiteral("me"));
    dialog.edtPassword->setText(QStringLiteral("pw"));
    dialog.rbUseProxy->setChecked(true);
    dialog.CheckBoxFast->setChecked(true);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dm.WorkOptions().ThreadCount, 0);
    EXPECT_EQ(dm.WorkOptions().SocketIP, " proxy.example ");
    EXPECT_TRUE(dm.WorkOptions().SocketEnabled);
    EXPECT_TRUE(dm.WorkOptions().FastCheck);

    // Reads the file just saved, so these checks cover writing and parsing and not only the values
    // in memory.
    TDM_Common reread(engine.dir.filePath(QStringLiteral("fresh")));
    EXPECT_EQ(reread.WorkOptions().ThreadCount, 10); // a stored 0 reads back as 10
    EXPECT_EQ(reread.WorkOptions().SocketPort, 3128);
    EXPECT_EQ(reread.WorkOptions().SocketPw, "pw");
    MessageBox::ClearAutoAnswer();
}

TEST(OptionsDialog, CancelAndAFailingSave)
{
    // Starts with a thread count of 7, which differs from the start value 10, so falling back to
    // defaults would be noticed.
    EngineHarness engine("", Settings(7, false, ""));
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    {
        TForm_ApplicationOption dialog(*engine.dm);
        dialog.show();
        dialog.edtThreadCount->setText(QStringLiteral("99"));
        dialog.btnCancel->click();
        EXPECT_EQ(engine.dm->WorkOptions().ThreadCount, 7);
    }

    // A settings file that cannot be replaced (a folder stands in its way).
    QDir(engine.dir.path()).remove(QStringLiteral("domscout.ini"));
    // The file had to go first, as a folder cannot be made under a name in use. The inner folder
    // keeps this one from being empty, so it can be neither overwritten by a file nor removed as
    // an empty folder.
    QDir(engine.dir.path()).mkpath(QStringLiteral("domscout.ini/inside"));
    TForm_ApplicationOption dialog(*engine.dm);
    dialog.show();
    dialog.edtThreadCount->setText(QStringLiteral("30"));
    dialog.btnOK->click();
    ASSERT_EQ(MessageBox::Recorded().size(), 1u);
    // The message has to name the path, so the user can tell which file could not be written.
    EXPECT_TRUE(MessageBox::Recorded()[0].text.contains(engine.dm->SettingsPath()));
    // Unlike a successful save, a failed one leaves the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(engine.dm->WorkOptions().ThreadCount, 30); // in effect for this run
    MessageBox::ClearAutoAnswer();
}

TEST(OptionsDialog, ValuesThatWouldStartANewLineAreRefused)
{
    EngineHarness engine("", Settings(7, false, ""));
    // The whole file is compared byte for byte at the end, so an added line or section shows up
    // wherever it lands.
    std::string before;
    ReadWholeFile(engine.dm->SettingsPath(), before);
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    // The settings are stored one per line, so a line break inside a value would be read back as a
    // further setting or section. The values cover CR LF, LF alone, CR alone, and a NUL character.
    const QString hostile[] = {
        QStringLiteral("a\r\n[Update]\r\nPublicKey=attacker"),
        QStringLiteral("a\n[Update]\nInformationAddress=http://evil.example/"),
        QStringLiteral("a\rThreadCount=1"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
    };
    // Three fields by four values: twelve dialogs, each of which must refuse with one message.
    for (const char *field : {"edtProxyIP", "edtUserName", "edtPassword"}) {
        for (const QString &value : hostile) {
            MessageBox::Recorded().clear();
            TForm_ApplicationOption dialog(*engine.dm);
            dialog.show();
            // Valid server and port first, so the value under test is the only possible reason to
            // refuse. When the field is edtProxyIP, the text set below replaces this one.
            dialog.edtProxyIP->setText(QStringLiteral("proxy.example"));
            dialog.edtProxyPort->setText(QStringLiteral("3128"));
            auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(field));
            edit->setText(value);
            dialog.btnOK->click();
            ASSERT_EQ(MessageBox::Recorded().size(), 1u) << field;
            EXPECT_EQ(MessageBox::Recorded()[0].text,
                QStringLiteral("      设置值不能包含换行符或控制字符，请重新输入。      "));
            EXPECT_EQ(dialog.focusWidget(), edit);
            EXPECT_TRUE(dialog.isVisible());
        }
    }
    std::string after;
    ReadWholeFile(engine.dm->SettingsPath(), after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(engine.dm->WorkOptions().ThreadCount, 7);
    MessageBox::ClearAutoAnswer();
}

TEST(OptionsDialog, TypedTextSurvivesASwitchToAnotherApplication)
{
    EngineHarness engine("", Settings(7, false, ""));
    TForm_ApplicationOption dialog(*engine.dm);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.edtThreadCount->setText(QStringLiteral("42"));

    // With no active window left in the program, the dialog sees the same thing as when the user
    // switches to another application.
    QApplication::setActiveWindow(nullptr); // the user works in another application
    QApplication::setActiveWindow(&dialog); // and comes back
    EXPECT_EQ(dialog.edtThreadCount->text(), QStringLiteral("42"));

    // Coming back from another window of this program refills from the settings.
    TForm_ApplicationOption otherForm(*engine.dm);
    otherForm.show();
    QApplication::setActiveWindow(&otherForm);
    // The other form was active in between, so this return counts as coming from inside the
    // program, and the typed 42 gives way to the stored 7.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.edtThreadCount->text(), QStringLiteral("7"));
}

TEST(ZonesDialog, ImportsAZoneFileAndListsItsIndexWithItsAge)
{
    EngineHarness engine("", "");
    // The import's progress window is gone by the time the result is told.
    bool progressShownWithAMessage = false;
    // Runs at the moment a message is shown, which is the only time an import window still
    // standing behind it could be caught.
    MessageBox::SetAutoAnswer([&](const MessageBox::Shown &) {
        for (const QWidget *widget : QApplication::topLevelWidgets())
            progressShownWithAMessage |= widget->objectName() == QStringLiteral("WorkProgress") && widget->isVisible();
        return true;
    });
    // With no delay the progress window appears even for a tiny import; otherwise the check on it
    // would pass without testing anything. The old value is kept for restoring.
    const int showAfterMs = std::exchange(TProgressWindow::ShowAfterMs, 0);
    const QString folder = engine.dir.filePath(QStringLiteral("zones"));
    const QString zone = engine.dir.filePath(QStringLiteral("se.zone"));
    // Two delegated names, alpha and beta, which is the 2 expected in the second column.
    WriteFileAtomically(zone, "$ORIGIN se.\nalpha IN NS ns.example.se.\nbeta IN NS ns.example.se.\n");
    QFile dated(zone);
    ASSERT_TRUE(dated.open(QIODevice::ReadWrite));
    // 26 hours is one whole day and a bit: shown as "1 天", inside the limit of 7 days used first,
    // and past the limit of 1 day used at the end.
    ASSERT_TRUE(
        dated.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-26 * 3600), QFileDevice::FileModificationTime));
    dated.close();
    TForm_Zones dialog(folder, 7);
    dialog.show();
    EXPECT_EQ(dialog.tvZones->topLevelItemCount(), 0);
    // The blanks around the suffix are dropped; the row below reads "se".
    EXPECT_TRUE(dialog.ImportFile(zone, QStringLiteral(" se ")));
    ASSERT_EQ(dialog.tvZones->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = dialog.tvZones->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("se"));
    EXPECT_EQ(row->text(1), QStringLiteral("2"));
    EXPECT_EQ(row->text(4), QStringLiteral("1 天"));
    EXPECT_EQ(row->text(5), QStringLiteral("使用中"));
    EXPECT_FALSE(progressShownWithAMessage);
    TProgressWindow::ShowAfterMs = showAfterMs;

    MessageBox::Recorded().clear();
    const QString other = engine.dir.filePath(QStringLiteral("net.zone"));
    WriteFileAtomically(other, "example.net. IN NS ns.example.net.\n");
    // The file holds names under net, so importing it as se must fail without touching the index
    // already built.
    EXPECT_FALSE(dialog.ImportFile(other, QStringLiteral("se")));
    ASSERT_EQ(MessageBox::Recorded().size(), 1u);
    EXPECT_TRUE(MessageBox::Recorded().at(0).text.contains(QStringLiteral("不是这个后缀的区域文件")));
    EXPECT_EQ(dialog.tvZones->topLevelItem(0)->text(1), QStringLiteral("2")); // the index before stays

    // Same folder and index, with a limit of one day. The rows are there without show(), so the
    // constructor fills the list.
    TForm_Zones strict(folder, 1);
    EXPECT_EQ(strict.tvZones->topLevelItem(0)->text(5), QStringLiteral("已过期，不使用"));
    MessageBox::ClearAutoAnswer();
}

TEST(OptionsDialog, ZoneFileAndLanguageSettingsAreStored)
{
    EngineHarness engine("", "");
    const QString folder = engine.dir.filePath(QStringLiteral("fresh"));
    TDM_Common dm(folder);
    TForm_ApplicationOption dialog(dm);
    dialog.show();
    EXPECT_TRUE(dialog.cbZonePrefilter->isChecked());
    EXPECT_EQ(dialog.edtZoneMaxAge->value(), 7);
    EXPECT_EQ(dialog.cbLanguage->currentData().toString(), QStringLiteral("auto"));
    // Needed only because OK refuses an empty server; the start value 0 is accepted as the port.
    dialog.edtProxyIP->setText(QStringLiteral("proxy.example"));
    dialog.cbZonePrefilter->setChecked(false);
    dialog.edtZoneMaxAge->setValue(3);
    // Chosen by the item's data, which is what gets stored, and not by the text shown for it.
    dialog.cbLanguage->setCurrentIndex(dialog.cbLanguage->findData(QStringLiteral("en")));
    dialog.btnOK->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    TDM_Common reread(folder);
    EXPECT_FALSE(reread.WorkOptions().ZonePrefilter);
    EXPECT_EQ(reread.WorkOptions().ZoneMaxAgeDays, 3);
    EXPECT_EQ(reread.IniOptions().Language, "en");
    // Storing is not enough: a run takes its values from RunConfig, so the step from settings to
    // configuration is checked too.
    RunConfig config;
    reread.ApplySettings(config);
    EXPECT_FALSE(config.zonePrefilter);
    EXPECT_EQ(config.zoneMaxAgeDays, 3);
    TForm_ApplicationOption again(reread);
    again.show();
    EXPECT_EQ(again.cbLanguage->currentText(), QStringLiteral("English"));
}
