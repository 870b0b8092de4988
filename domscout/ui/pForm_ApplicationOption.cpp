/*
 * Lets the user edit the program's options and writes them to the settings file. FormActivate
 * copies the data module's working options into the controls, at each showing and on activation.
 * btnOKClick goes the other way in a fixed order: check the typed texts, build a full set of
 * options, hand it to the data module, save the file, and only then accept. A failed check or save
 * leaves the dialog open. Texts are Unicode in the fields and GBK in the options.
 */
#include "ui/pForm_ApplicationOption.h"

#include "engine/DataModule.h"
#include "engine/RunConfig.h"
#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "ui/ChineseFont.h"
#include "ui/FormActivation.h"
#include "ui/MessageBox.h"
#include "ui/WidgetNames.h"
#include "ui/pForm_Zones.h"
#include "util/TextTools.h"
#include "zone/ZoneSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLabel *Heading(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // A pixelSize of 0 keeps the inherited size, as setPixelSize needs a value above zero.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// A number typed the way the dialog accepts it: blanks before the digits
// are allowed, anything after them is not.
std::optional<int> TypedNumber(const QString &text)
{
    // For "  10" start stops at 2 and "10" is parsed; for "10 " the trailing blank goes to the
    // parser too. Text of blanks alone reaches it as an empty string.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return ParseDecimalInt(text.mid(start).toStdString());
}

} // namespace

TForm_ApplicationOption::TForm_ApplicationOption(TDM_Common &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm)
{
    setObjectName(QStringLiteral("Form_ApplicationOption"));
    setWindowTitle(tr("系统环境设置"));
    // Set before the children are made: Heading starts from the font its label takes over from the
    // dialog.
    setFont(ChineseUiFont(12));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Heading(tr("系统设置"), 14, this));
    auto *threads = new QHBoxLayout;
    threads->addWidget(new QLabel(tr("搜索时的线程数目："), this));
    edtThreadCount = Named(new QLineEdit(this), "edtThreadCount");
    edtThreadCount->setFixedWidth(80);
    threads->addWidget(edtThreadCount);
    // More workers than the process may open connections for would fail.
    auto *threadLimit
        = Named(new QLabel(tr("（最多 %1 个，受系统可打开文件数的限制）").arg(MostWorkers()), this), "lbThreadLimit");
    threads->addWidget(threadLimit);
    threads->addStretch();
    layout->addLayout(threads);

    layout->addWidget(Heading(tr("HTTP代理服务器设置"), 0, this));
    auto *proxy = new QGridLayout;
    proxy->addWidget(new QLabel(tr("使用代理："), this), 0, 0);
    auto *radios = new QHBoxLayout;
    // The two radio buttons exclude each other because they share this dialog as parent. Another
    // pair placed directly in the dialog would join the same group and would need a QButtonGroup.
    rbUseProxy = Named(new QRadioButton(tr("使用"), this), "rbUseProxy");
    rbNotUseProxy = Named(new QRadioButton(tr("不使用"), this), "rbNotUseProxy");
    radios->addWidget(rbUseProxy);
    radios->addWidget(rbNotUseProxy);
    radios->addStretch();
    proxy->addLayout(radios, 0, 1, 1, 3);
    proxy->addWidget(new QLabel(tr("代理服务器："), this), 1, 0);
    edtProxyIP = Named(new QLineEdit(this), "edtProxyIP");
    proxy->addWidget(edtProxyIP, 1, 1);
    proxy->addWidget(new QLabel(tr("端口："), this), 1, 2);
    edtProxyPort = Named(new QLineEdit(this), "edtProxyPort");
    edtProxyPort->setFixedWidth(60);
    proxy->addWidget(edtProxyPort, 1, 3);
    proxy->addWidget(new QLabel(tr("用户名："), this), 2, 0);
    edtUserName = Named(new QLineEdit(this), "edtUserName");
    proxy->addWidget(edtUserName, 2, 1);
    proxy->addWidget(new QLabel(tr("密码："), this), 2, 2);
    edtPassword = Named(new QLineEdit(this), "edtPassword");
    // Only the display is masked; text() still gives the real password, so confirming an untouched
    // field stores the same one again.
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setFixedWidth(100);
    proxy->addWidget(edtPassword, 2, 3);
    layout->addLayout(proxy);

    layout->addWidget(Heading(tr("搜索模式"), 0, this));
    CheckBoxFast = Named(new QCheckBox(tr("使用快速搜索模式"), this), "CheckBoxFast");
    layout->addWidget(CheckBoxFast);
    auto *note
        = new QLabel(tr("本模式有可能使得部分未注册的域名不能被发现，请在测试本模式后，才进行长期的开启。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    layout->addWidget(Heading(tr("区域文件"), 0, this));
    auto *zones = new QHBoxLayout;
    cbZonePrefilter = Named(new QCheckBox(tr("用区域文件直接判断已注册的域名，最长使用"), this), "cbZonePrefilter");
    zones->addWidget(cbZonePrefilter);
    edtZoneMaxAge = Named(new QSpinBox(this), "edtZoneMaxAge");
    // setValue keeps to this range, so a stored age of 400 shows as 365 and is saved as 365 at the
    // next OK.
    edtZoneMaxAge->setRange(0, 365);
    edtZoneMaxAge->setSuffix(tr(" 天"));
    zones->addWidget(edtZoneMaxAge);
    btnZones = Named(new QPushButton(tr("区域文件..."), this), "btnZones");
    btnZones->setAutoDefault(false);
    zones->addWidget(btnZones);
    zones->addStretch();
    layout->addLayout(zones);

    layout->addWidget(Heading(tr("界面语言"), 0, this));
    auto *language = new QHBoxLayout;
    cbLanguage = Named(new QComboBox(this), "cbLanguage");
    // Each item's data is the settings file's value.
    cbLanguage->addItem(tr("跟随系统"), QStringLiteral("auto"));
    // The language names are not translated, so users can find their own whatever language the
    // window is in.
    cbLanguage->addItem(QStringLiteral("简体中文"), QStringLiteral("zh_CN"));
    cbLanguage->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language->addWidget(cbLanguage);
    language->addWidget(new QLabel(tr("（重新启动程序后生效）"), this));
    language->addStretch();
    layout->addLayout(language);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = Named(new QPushButton(tr("确定"), this), "btnOK");
    btnCancel = Named(new QPushButton(tr("取消"), this), "btnCancel");
    // Without this, Enter in one of the line edits could press a button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Each call links one control to the next, so a new control has to be put into the chain
    // between its neighbours. The focus reaches the two closing buttons before the search mode,
    // zone and language controls.
    setTabOrder(edtThreadCount, rbUseProxy);
    setTabOrder(rbUseProxy, rbNotUseProxy);
    setTabOrder(rbNotUseProxy, edtProxyIP);
    setTabOrder(edtProxyIP, edtProxyPort);
    setTabOrder(edtProxyPort, edtUserName);
    setTabOrder(edtUserName, edtPassword);
    setTabOrder(edtPassword, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, CheckBoxFast);
    setTabOrder(CheckBoxFast, cbZonePrefilter);
    setTabOrder(cbZonePrefilter, edtZoneMaxAge);
    setTabOrder(edtZoneMaxAge, btnZones);
    setTabOrder(btnZones, cbLanguage);

    connect(btnOK, &QPushButton::clicked, this, &TForm_ApplicationOption::btnOKClick);
    // The age is read at the click, so the zone window works with the number now in the box, saved
    // or not. exec blocks until that window closes, and the temporary object ends with the
    // statement.
    connect(btnZones, &QPushButton::clicked, this,
        [this] { TForm_Zones(ZoneFolderOf(dm_.DataFolderPath()), edtZoneMaxAge->value(), this).exec(); });
    connect(btnCancel, &QPushButton::clicked, this, &TForm_ApplicationOption::btnCancelClick);
    // Comes after all controls are in the layout, as the size hint depends on them. A hint of 360
    // by 500 gives a window of 400 by 500.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

void TForm_ApplicationOption::showEvent(QShowEvent *event)
{
    // The fields are filled before the window appears, so old input from an earlier, cancelled
    // showing is replaced.
    FormActivate();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TForm_ApplicationOption::changeEvent(QEvent *event)
{
    // A deactivation stops at isActiveWindow, so NoteFormActivated hears only of this window
    // becoming active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && NoteFormActivated(this))
        FormActivate();
    QDialog::changeEvent(event);
}

// Overwrites every option control, including input not yet confirmed. A new option needs a line
// here and one in btnOKClick, or OK would store whatever its control happened to hold.
void TForm_ApplicationOption::FormActivate()
{
    const TIniOptions &work = dm_.WorkOptions();
    edtThreadCount->setText(QString::number(work.ThreadCount));
    // Both calls are needed: a checked radio button in an exclusive group ignores
    // setChecked(false), so the choice changes only by checking the other one.
    rbUseProxy->setChecked(work.SocketEnabled);
    rbNotUseProxy->setChecked(!work.SocketEnabled);
    edtProxyIP->setText(GbkToQString(work.SocketIP));
    edtProxyPort->setText(QString::number(work.SocketPort));
    edtUserName->setText(GbkToQString(work.SocketUser));
    edtPassword->setText(GbkToQString(work.SocketPw));
    CheckBoxFast->setChecked(work.FastCheck);
    cbZonePrefilter->setChecked(work.ZonePrefilter);
    edtZoneMaxAge->setValue(work.ZoneMaxAgeDays);
    const int language = cbLanguage->findData(QString::fromStdString(work.Language));
    // findData gives -1 for a language not in the list; the first item, "auto", is taken instead.
    // Index -1 would leave nothing selected, and OK would then store an empty language.
    cbLanguage->setCurrentIndex(language < 0 ? 0 : language);
}

// Returns ok unchanged, so that calls can be chained. On failure the field gets the focus before
// the message opens, and the user can type on once it is closed.
bool TForm_ApplicationOption::Require(bool ok, QLineEdit *field, const QString &message)
{
    if (ok)
        return true;
    field->setFocus();
    MessageBox::Plain(this, message);
    return false;
}

void TForm_ApplicationOption::btnOKClick()
{
    const std::optional<int> threads = TypedNumber(edtThreadCount->text());
    const std::optional<int> port = TypedNumber(edtProxyPort->text());
    // The chain stops at the first failure, so one message appears at a time. The blank check
    // comes before the number check to give an empty field its own message. Proxy address and port
    // are required even when the proxy is switched off.
    if (!Require(!IsBlank(edtThreadCount->text()), edtThreadCount,
            tr("      线程数目不能为空，请填入适当的数字，例如:10。      "))
        || !Require(
            threads.has_value(), edtThreadCount, tr("      线程数必须为数字，请填入适当的数字，例如:10。      "))
        || !Require(!IsBlank(edtProxyIP->text()), edtProxyIP, tr("      服务器不能为空，请填入相应的地址名称。      "))
        || !Require(!IsBlank(edtProxyPort->text()), edtProxyPort, tr("      端口值不能为空，请填入相应的数值。      "))
        || !Require(port.has_value(), edtProxyPort, tr("      端口值必须为数字，请填入相应的数值。      ")))
        return;
    // A value can never span lines: a line break would start a key of its own in the settings file.
    for (QLineEdit *field : {edtProxyIP, edtUserName, edtPassword}) {
        // Checked in GBK, the form in which the text is stored. The thread count and port need no
        // such check because they are stored as integers.
        if (!Require(!TIniFile::HasLineBreakOrNul(QStringToGbk(field->text())), field,
                tr("      设置值不能包含换行符或控制字符，请重新输入。      ")))
            return;
    }

    // Starts from a copy of the working options, so options without a control in this dialog keep
    // their values.
    TIniOptions values = dm_.WorkOptions();
    // Dereferencing threads, and port below, relies on the has_value checks above.
    values.ThreadCount = *threads;
    values.FastCheck = CheckBoxFast->isChecked();
    values.SocketEnabled = rbUseProxy->isChecked();
    values.SocketIP = QStringToGbk(edtProxyIP->text());
    values.SocketPort = *port;
    values.SocketUser = QStringToGbk(edtUserName->text());
    values.SocketPw = QStringToGbk(edtPassword->text());
    values.Language = cbLanguage->currentData().toString().toStdString();
    // Cleared at every OK, together with storing the password field, even when that field is
    // empty.
    values.PasswordLost = false;
    values.ZonePrefilter = cbZonePrefilter->isChecked();
    values.ZoneMaxAgeDays = edtZoneMaxAge->value();
    // The data module gets the values before the file is written, and they are not taken back if
    // writing fails.
    dm_.SetOptions(values);
    try {
        dm_.IniOptions().Save(dm_.SettingsPath());
    } catch (const TFileError &error) {
        // This handler can name the reason; the general one below has only the path to show.
        MessageBox::Error(
            this, tr("      无法保存设置文件：%1（%2）      ").arg(dm_.SettingsPath(), FileErrorReason(error.code)));
        // Returning without accept keeps the dialog and its input, so OK can be pressed again.
        return;
    } catch (const std::exception &) {
        MessageBox::Error(this, tr("      无法保存设置文件：%1      ").arg(dm_.SettingsPath()));
        return;
    }
    accept();
}

void TForm_ApplicationOption::btnCancelClick()
{
    // Nothing needs undoing, since the controls are not written to the options before OK.
    reject();
}
