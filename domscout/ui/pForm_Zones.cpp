/*
 * Shows the zone indexes of one folder in a table and imports further zone files into it. The
 * button handler gathers the suffix and the path, ImportFile does the work under a progress
 * window, and Refresh rebuilds the table from the folder. The folder is the sole source of the
 * rows, so anything that changes it has to be followed by Refresh.
 */
#include "ui/pForm_Zones.h"

#include "ui/MessageBox.h"
#include "ui/ProgressWindow.h"
#include "ui/WidgetNames.h"
#include "util/GroupedNumber.h"
#include "zone/ZoneImport.h"
#include "zone/ZoneSet.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Folder and age limit are fixed for the window's lifetime. The limit appears in the note and also
// decides the status column, so text and table agree. Refresh comes last because it fills the tree
// created here.
TForm_Zones::TForm_Zones(QString zoneFolder, int maxAgeDays, QWidget *parent)
    : QDialog(parent), zoneFolder_(std::move(zoneFolder)), maxAgeDays_(maxAgeDays)
{
    setObjectName(QStringLiteral("Form_Zones"));
    setWindowTitle(tr("区域文件"));
    auto *layout = new QVBoxLayout(this);
    auto *note
        = new QLabel(tr("区域文件列出一个后缀下所有已注册的域名（可从 ICANN 的 CZDS 或公开区域文件的注册局下载）。"
                        "搜索时，在区域文件中找到的域名直接判为已注册，不再向注册局查询；"
                        "其余的域名照常查询。超过 %n 天的区域文件不会被使用。",
                         nullptr, maxAgeDays_),
            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    tvZones = Named(new QTreeWidget(this), "tvZones");
    tvZones->setRootIsDecorated(false);
    tvZones->setHeaderLabels({tr("后缀"), tr("域名数"), tr("序列号"), tr("区域文件日期"), tr("已过去"), tr("状态")});
    tvZones->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(tvZones);

    auto *import = new QHBoxLayout;
    import->addWidget(new QLabel(tr("后缀："), this));
    edtZoneExt = Named(new QLineEdit(this), "edtZoneExt");
    edtZoneExt->setPlaceholderText(QStringLiteral("com"));
    edtZoneExt->setFixedWidth(90);
    import->addWidget(edtZoneExt);
    btnImport = Named(new QPushButton(tr("导入区域文件..."), this), "btnImport");
    import->addWidget(btnImport);
    import->addStretch();
    btnClose = Named(new QPushButton(tr("关闭"), this), "btnClose");
    import->addWidget(btnClose);
    layout->addLayout(import);

    connect(btnImport, &QPushButton::clicked, this, &TForm_Zones::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 320);
    Refresh();
}

// Clears and reads the folder again instead of patching rows, so it can be called at any time
// after construction.
void TForm_Zones::Refresh()
{
    tvZones->clear();
    // Taken once, so the age and the status of every row are judged against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const TZoneInfo &info : ListZoneIndexes(zoneFolder_)) {
        QStringList columns{QString::fromStdString(info.ext)};
        if (!info.problem.isEmpty()) {
            // Four blanks keep the problem text in the sixth column, under the status heading, in
            // place of figures that cannot be given.
            columns << QString() << QString() << QString() << QString() << info.problem;
        } else {
            columns << GroupedNumber(info.labels) << QString::number(info.serial)
                    << QLocale().toString(info.zoneDate.toLocalTime(), QLocale::ShortFormat)
                    << ZoneAgeText(info.zoneDate, now)
                    << (ZoneIsFresh(info.zoneDate, maxAgeDays_, now) ? tr("使用中") : tr("已过期，不使用"));
        }
        tvZones->addTopLevelItem(new QTreeWidgetItem(columns));
    }
}

// Leaves by three ways: success refreshes the table and tells the count, a cancel returns false
// without a message, and another failure returns false with its reason shown. The suffix is
// trimmed here too, since callers other than the button may pass blanks.
bool TForm_Zones::ImportFile(const QString &path, const QString &ext)
{
    try {
        TZoneImportResult result;
        {
            // Closed before the result is told, so no finished bar stays up behind it.
            TProgressWindow progress(this, tr("正在导入区域文件..."));
            result = ImportZoneFile(path, ext.trimmed().toStdString(), zoneFolder_, progress.Callback());
        }
        // Done before the message, so the new row is already visible behind the box.
        Refresh();
        MessageBox::Plain(
            this, tr("      已导入 .%1 的 %2 个域名。      ").arg(ext.trimmed(), GroupedNumber(result.labels)));
        return true;
    } catch (const TWorkCancelled &) {
        // Caught ahead of std::exception so that a cancel is not reported as an error.
        return false; // the index before stays
    } catch (const std::exception &error) {
        MessageBox::Error(this, tr("      无法导入区域文件：%1      ").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

void TForm_Zones::btnImportClick()
{
    const QString ext = edtZoneExt->text().trimmed();
    // The suffix is asked for before the file dialog opens, so the user does not choose a file in
    // vain. Focus is set first and the field is ready once the message closes.
    if (ext.isEmpty()) {
        edtZoneExt->setFocus();
        MessageBox::Plain(this, tr("      请先填写区域文件的后缀，例如 com。      "));
        return;
    }
    QFileDialog dialog(this, tr("区域文件"));
    dialog.setNameFilter(tr("区域文件 (*.txt.gz *.zone.gz *.gz *.zone *.txt);;所有文件 (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ImportFile(dialog.selectedFiles().first(), ext);
}
