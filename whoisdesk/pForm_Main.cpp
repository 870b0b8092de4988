/*
 * A window of fixed size that sends one whois query at a time and shows the answer. A click checks
 * the fields, converts the name and starts a worker thread with a client of its own. The worker
 * leaves its result under resultLock_ and queues QueryEnded, which joins it and updates the
 * widgets on the window's thread. Closing or destroying the window goes through EndQuery instead,
 * which cancels and joins without a message. A joinable worker_ means that neither of the two has
 * run yet.
 */
#include "pForm_Main.h"

#include "DeskWhoisClient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

std::function<void(const QString &)> TForm_Main::MessageHook;

namespace {

constexpr size_t kLongestWrappedLine = 16 * 1024;

// Cuts blanks and control characters, codes up to 32, from both ends. Wider blanks such as the
// ideographic space stay, unlike with QString::trimmed.
QString Stripped(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

TForm_Main::TForm_Main(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(QStringLiteral("Tolvaro (Whois Desk)"));
    // SimSun where installed, else an installed Chinese font rather than the
    // Latin font fontconfig would give for it.
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Whois服务器地址："), this));
    Edit_Whois = new QLineEdit(this);
    Edit_Whois->setObjectName(QStringLiteral("Edit_Whois"));
    layout->addWidget(Edit_Whois);
    layout->addWidget(new QLabel(tr("域名名称："), this));
    Edit_DomainName = new QLineEdit(this);
    Edit_DomainName->setObjectName(QStringLiteral("Edit_DomainName"));
    layout->addWidget(Edit_DomainName);
    layout->addWidget(new QLabel(tr("详细信息："), this));
    Content = new QPlainTextEdit(this);
    Content->setObjectName(QStringLiteral("Content"));
    Content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Content, 1);
    btStart = new QPushButton(tr("尝试获取指定域名信息"), this);
    btStart->setObjectName(QStringLiteral("btStart"));
    btStart->setAutoDefault(false);
    layout->addWidget(btStart);

    // The three calls chain the focus from Content to the name, the button and the server field,
    // which differs from the order on screen.
    setTabOrder(Content, Edit_DomainName);
    setTabOrder(Edit_DomainName, btStart);
    setTabOrder(btStart, Edit_Whois);
    setFixedSize(410, 424);
    connect(btStart, &QPushButton::clicked, this, &TForm_Main::btStartClick);
}

TForm_Main::~TForm_Main()
{
    // The worker uses this object, and destroying a std::thread that is still joinable ends the
    // program.
    EndQuery();
}

void TForm_Main::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

void TForm_Main::ShowMessage(const QString &text)
{
    if (MessageHook) {
        MessageHook(text);
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}

void TForm_Main::SetBusy(bool busy)
{
    Edit_Whois->setEnabled(!busy);
    Edit_DomainName->setEnabled(!busy);
    btStart->setEnabled(!busy);
    // Override cursors form a stack, so each busy start needs exactly one restore: here through
    // QueryEnded, or directly in EndQuery.
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm_Main::btStartClick()
{
    // Assigning to worker_ while it is still joinable would call std::terminate.
    if (QueryRunning())
        return;
    const QString server = Stripped(Edit_Whois->text());
    if (server.isEmpty()) {
        Edit_Whois->setFocus();
        ShowMessage(tr("请输入whois服务器的地址！"));
        return;
    }
    // The stripped name serves only this test; the query is built from the text as typed, with its
    // blanks. The server is used stripped.
    if (Stripped(Edit_DomainName->text()).isEmpty()) {
        Edit_DomainName->setFocus();
        ShowMessage(tr("请输入要查询的域名的名称！"));
        return;
    }
    std::string why;
    const std::optional<std::string> query = WhoisQueryText(Edit_DomainName->text().toStdString(), why);
    if (!query) {
        Edit_DomainName->setFocus();
        ShowMessage(tr("这个名称不能用作国际化域名：%1").arg(QString::fromUtf8(why)));
        return;
    }
    // The query runs beside the window, so a server that never answers
    // cannot freeze it; the window waits with its inputs disabled.
    SetBusy(true);
    client_ = std::make_unique<TDeskWhoisClient>();
    // The thread gets its own copies of both strings but only a plain pointer to the client, so
    // client_ may be reset only after the join.
    worker_ = std::thread([this, client = client_.get(), host = server.toStdString(), request = *query] {
        std::string answer;
        const bool ok = client->Query(host, request, answer);
        {
            std::lock_guard guard(resultLock_);
            succeeded_ = ok;
            truncated_ = client->Truncated();
            answer_ = std::move(answer);
        }
        // Queued, because a thread cannot join itself and widgets belong to the window's thread.
        QMetaObject::invokeMethod(this, &TForm_Main::QueryEnded, Qt::QueuedConnection);
    });
}

void TForm_Main::QueryEnded()
{
    // EndQuery may have joined the worker while this call was still waiting in the event queue;
    // there is then nothing to show.
    if (!worker_.joinable())
        return;
    worker_.join();
    client_.reset();
    // Comes before the messages below, since a modal box would otherwise open with the busy cursor
    // and disabled inputs behind it.
    SetBusy(false);
    bool ok = false;
    bool truncated = false;
    std::string answer;
    {
        std::lock_guard guard(resultLock_);
        ok = succeeded_;
        truncated = truncated_;
        // The swap also leaves answer_ empty, so megabytes of an old answer are not kept twice.
        answer.swap(answer_);
    }
    if (!ok) {
        ShowMessage(tr("whois服务器连接超时或者连接失败！"));
        return;
    }
    // The system code page is UTF-8 here; bytes that do not decode are shown
    // as replacement characters rather than dropped.
    // Wrapping a line of megabytes takes the text layout many minutes; such
    // an answer is shown unwrapped, with a horizontal scroll bar.
    size_t longestLine = 0;
    for (size_t start = 0; start < answer.size();) {
        // For "ab\nc" the first round ends at 2 with length 2, and the second finds no line feed,
        // ends at 4 and has length 1. Lengths are in bytes.
        const size_t end = std::min(answer.find('\n', start), answer.size());
        longestLine = std::max(longestLine, end - start);
        start = end + 1;
    }
    // Set before the text, so that a very long line is never laid out wrapped, and set for each
    // answer, so that a normal one after it wraps again.
    Content->setLineWrapMode(longestLine > kLongestWrappedLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    Content->setPlainText(QString::fromUtf8(answer.data(), static_cast<qsizetype>(answer.size())));
    // The shift turns bytes into megabytes: 4194304 >> 20 is 4.
    if (truncated)
        ShowMessage(tr("回答超过 %1 MB，只显示了前面的部分！").arg(TDeskWhoisClient::MaxAnswerBytes >> 20));
    else
        ShowMessage(tr("域名信息获取成功！"));
}

void TForm_Main::EndQuery()
{
    if (!worker_.joinable())
        return;
    // Without the cancel, the join would hold the window for as long as the server stays silent.
    client_->Cancel();
    worker_.join();
    client_.reset();
    // The override cursor belongs to the whole application, so it is taken back even though the
    // window is going away.
    QApplication::restoreOverrideCursor();
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    EndQuery();
    event->accept();
}
