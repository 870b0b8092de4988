/*
 * Drives the whois window through its own widgets against fake servers, and checks the messages,
 * the text shown and the queries that arrive. The fixture records messages in a list in place of
 * message boxes. Ask fills in both fields, clicks and runs the event loop until one more message
 * has come, which is how a query or a refusal shows that it is over. Tests that look at a refusal
 * or at a query still under way click the button themselves.
 */
#include "FakeServers.h"
#include "pForm_Main.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct Desk : ::testing::Test {
    std::vector<QString> messages;
    TForm_Main window;

    Desk()
    {
        // A real message box would be modal and hold up the test. The hook is static and captures
        // this fixture, so the destructor clears it before messages goes away.
        TForm_Main::MessageHook = [this](const QString &text) { messages.push_back(text); };
        window.show();
    }
    ~Desk() override { TForm_Main::MessageHook = nullptr; }

    bool Ask(const QString &server, const QString &name)
    {
        // Comparing with the count from before the click lets a second Ask in the same test wait
        // for its own message. A refusal reports inside click(), so the loop below is then
        // skipped.
        const size_t before = messages.size();
        window.Edit_Whois->setText(server);
        window.Edit_DomainName->setText(name);
        window.btStart->click();
        const QDeadlineTimer deadline(20000);
        while (messages.size() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return messages.size() > before;
    }
};

} // namespace

TEST_F(Desk, ShowsTheAnswerAndReplacesItOnTheNextQuery)
{
    // The byte FF is never valid in UTF-8 and must show as U+FFFD, while CR LF must come out as
    // one line break.
    FakeWhoisServer server([](const std::string &query) { return "answer for [" + query + "]\r\n\xff end"; });
    ASSERT_TRUE(Ask(QStringLiteral("  ") + QString::fromStdString(server.Address()) + QStringLiteral(" \t"),
        QStringLiteral("example.com ")));
    EXPECT_EQ(messages.back(), QStringLiteral("域名信息获取成功！"));
    EXPECT_EQ(server.Queries(), std::vector<std::string>{"example.com "}); // the blank after the name is sent
    EXPECT_EQ(window.Content->toPlainText(), QStringLiteral("answer for [example.com ]\n\uFFFD end"));

    ASSERT_TRUE(Ask(QString::fromStdString(server.Address()), QStringLiteral("other.net")));
    EXPECT_EQ(window.Content->toPlainText(), QStringLiteral("answer for [other.net]\n\uFFFD end"));
    EXPECT_TRUE(window.btStart->isEnabled());
}

TEST_F(Desk, EmptyFieldsAreRefusedWithoutAQuery)
{
    FakeWhoisServer server;
    window.Edit_Whois->setText(QStringLiteral("   "));
    window.Edit_DomainName->setText(QStringLiteral("a.com"));
    window.btStart->click();
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("请输入whois服务器的地址！")});
    EXPECT_EQ(window.focusWidget(), window.Edit_Whois);

    window.Edit_Whois->setText(QString::fromStdString(server.Address()));
    window.Edit_DomainName->setText(QStringLiteral(" "));
    window.btStart->click();
    EXPECT_EQ(messages.back(), QStringLiteral("请输入要查询的域名的名称！"));
    EXPECT_EQ(window.focusWidget(), window.Edit_DomainName);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(Desk, ARefusedPortKeepsTheOldContent)
{
    uint16_t closedPort = 0;
    {
        FakeWhoisServer gone;
        // Borrows the port of a server whose life ends with this block, so that the query meets a
        // port where nobody listens any more.
        closedPort = gone.Port();
    }
    window.Content->setPlainText(QStringLiteral("earlier"));
    ASSERT_TRUE(Ask(QStringLiteral("127.0.0.1:%1").arg(closedPort), QStringLiteral("a.com")));
    EXPECT_EQ(messages.back(), QStringLiteral("whois服务器连接超时或者连接失败！"));
    EXPECT_EQ(window.Content->toPlainText(), QStringLiteral("earlier"));
}

TEST_F(Desk, AServerThatNeverAnswersLeavesTheWindowResponsiveAndClosable)
{
    FakeWhoisServer server;
    server.SetDelayMs(FakeWhoisServer::NeverAnswer);
    window.Edit_Whois->setText(QString::fromStdString(server.Address()));
    window.Edit_DomainName->setText(QStringLiteral("slow.com"));
    window.btStart->click();
    const QDeadlineTimer deadline(20000);
    // Waits until the query has reached the server, so that the window is closed while the client
    // is reading and not while it still connects.
    while (server.QueryCount() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(server.QueryCount(), 1u);
    QCoreApplication::processEvents(); // the window keeps handling events
    EXPECT_FALSE(window.btStart->isEnabled());
    EXPECT_FALSE(window.Edit_Whois->isEnabled());
    EXPECT_TRUE(window.QueryRunning());
    EXPECT_TRUE(window.close());
    // Closing cancels and joins the worker before close() returns, so the query is over at once
    // and no message is shown for it.
    EXPECT_FALSE(window.QueryRunning());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Desk, AHugeAnswerIsCutAndSaysSo)
{
    std::string line(78, 'w');
    line += "\r\n";
    std::string huge;
    while (huge.size() < 6 * 1024 * 1024)
        huge += line;
    FakeWhoisServer server([&huge](const std::string &) { return huge; });
    ASSERT_TRUE(Ask(QString::fromStdString(server.Address()), QStringLiteral("example.com")));
    EXPECT_EQ(messages.back(), QStringLiteral("回答超过 4 MB，只显示了前面的部分！"));
    const qsizetype shown = window.Content->toPlainText().size();
    EXPECT_LE(shown, 4 * 1024 * 1024);
    // Each line of 80 bytes shows as 79 characters. 4194304 bytes hold 52428 whole lines and 64
    // bytes more, so 4141876 characters are expected, between the lower bound of 4089366 and the
    // limit.
    EXPECT_GT(shown, 4 * 1024 * 1024 * 78 / 80 - 80);
}

TEST_F(Desk, AnAnswerWithoutLineBreaksDoesNotFreezeTheWindow)
{
    FakeWhoisServer server([](const std::string &) { return std::string(3 * 1024 * 1024, 'w'); });
    ASSERT_TRUE(Ask(QString::fromStdString(server.Address()), QStringLiteral("example.com")));
    EXPECT_EQ(messages.back(), QStringLiteral("域名信息获取成功！"));
    // A single line of 3 MB is far above the length up to which the window wraps, so this also
    // runs the unwrapped display.
    EXPECT_EQ(window.Content->toPlainText().count(QLatin1Char('w')), 3 * 1024 * 1024);
}

TEST_F(Desk, ANameInAnyScriptIsSentInItsIdnaForm)
{
    FakeWhoisServer server([](const std::string &) { return std::string("ok\r\n"); });
    const QString address = QString::fromStdString(server.Address());
    const std::pair<QString, std::string> cases[] = {
        {QStringLiteral("中文.com"), "xn--fiq228c.com"}, {QStringLiteral("café.fr"), "xn--caf-dma.fr"},
        {QStringLiteral("domain ПРИМЕР.рф "), "domain xn--e1afmkfd.xn--p1ai "}, // a server's own keyword stays
    };
    for (const auto &[typed, sent] : cases) {
        ASSERT_TRUE(Ask(address, typed));
        EXPECT_EQ(server.Queries().back(), sent) << typed.toStdString();
    }
    // A name IDNA 2008 refuses is not sent at all.
    ASSERT_TRUE(Ask(address, QStringLiteral("a\u05D0.com")));
    // A Latin letter followed by a Hebrew one breaks the Bidi rule, so the conversion fails and
    // the window shows its reason.
    EXPECT_TRUE(messages.back().startsWith(QStringLiteral("这个名称不能用作国际化域名：")))
        << messages.back().toStdString();
    EXPECT_EQ(window.focusWidget(), window.Edit_DomainName);
    // The three queries are those of the loop above; the refused name added none.
    EXPECT_EQ(server.Queries().size(), 3u);
}
