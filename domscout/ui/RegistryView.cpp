/*
 * Shows a table of registry reports that is kept current by polling. The source function supplies
 * the full set of reports each time; Refresh fits the number of rows to it and then updates the
 * cells by position. The timer runs from showEvent to hideEvent, so a hidden dialog does not poll.
 */
#include "ui/RegistryView.h"

#include "engine/RegistryWaits.h"
#include "ui/WidgetNames.h"

#include <QHeaderView>
#include <QLocale>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The values are used as column indexes, so their order must match the header labels set in the
// constructor.
enum Column { RegistryColumn, ServerColumn, StateColumn, AnswersColumn, UndecidedColumn, PaceColumn, ProblemColumn };

// Most reports do not change between two looks: only a changed text is set,
// so the polling repaints nothing that stands still.
void SetTextIfChanged(QTreeWidgetItem *item, int column, const QString &text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

} // namespace

QString RegistryStateText(RegistryState state)
{
    switch (state) {
    case RegistryState::Healthy:
        return TRegistryView::tr("正常");
    case RegistryState::Throttled:
        return TRegistryView::tr("限速");
    case RegistryState::Failing:
        return TRegistryView::tr("连接失败");
    case RegistryState::Down:
        return TRegistryView::tr("无法连接");
    }
    // Reached only by a value outside the four cases; the text is then empty.
    return {};
}

TRegistryView::TRegistryView(Source source, QWidget *parent)
    : QDialog(parent), source_(std::move(source)), refreshTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("RegistryView"));
    setWindowTitle(tr("注册局状态"));
    auto *layout = new QVBoxLayout(this);
    tvRegistries = Named(new QTreeWidget(this), "tvRegistries");
    tvRegistries->setRootIsDecorated(false);
    tvRegistries->setHeaderLabels(
        {tr("注册局"), tr("服务器"), tr("状态"), tr("已应答"), tr("未决"), tr("速度"), tr("问题")});
    tvRegistries->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvRegistries->header()->setStretchLastSection(true);
    layout->addWidget(tvRegistries);
    resize(720, 320);

    refreshTimer_->setInterval(kRefreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, &TRegistryView::Refresh);
    Refresh();
}

void TRegistryView::Refresh()
{
    // An empty source function counts as no reports, which leaves the table without rows.
    const TRegistryReports reports = source_ ? source_() : TRegistryReports{};
    const int rows = static_cast<int>(reports.size());
    // Surplus rows go from the end. takeTopLevelItem hands the item over to the caller, hence the
    // delete.
    while (tvRegistries->topLevelItemCount() > rows)
        delete tvRegistries->takeTopLevelItem(tvRegistries->topLevelItemCount() - 1);
    while (tvRegistries->topLevelItemCount() < rows) {
        // Constructing the item with the tree as its parent appends it, which raises the count
        // this loop tests.
        auto *item = new QTreeWidgetItem(tvRegistries);
        for (const int column : {AnswersColumn, UndecidedColumn, PaceColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QLocale locale;
    for (int row = 0; row < rows; ++row) {
        const TRegistryReport &report = reports[static_cast<size_t>(row)];
        QTreeWidgetItem *item = tvRegistries->topLevelItem(row);
        // A row belongs to a position, not to a registry: when the order of the reports changes,
        // the texts move between rows while the items stay.
        SetTextIfChanged(item, RegistryColumn, QString::fromStdString(report.registry));
        SetTextIfChanged(item, ServerColumn, QString::fromStdString(report.server));
        SetTextIfChanged(item, StateColumn, RegistryStateText(report.state));
        // The default locale formats the counts, so 12345 reads 12,345 under an American English
        // one.
        SetTextIfChanged(item, AnswersColumn, locale.toString(static_cast<qlonglong>(report.answers)));
        SetTextIfChanged(item, UndecidedColumn, locale.toString(static_cast<qlonglong>(report.undecided)));
        SetTextIfChanged(item, PaceColumn, QString::fromStdString(RegistryPaceText(report.gapMs)));
        SetTextIfChanged(item, ProblemColumn, QString::fromStdString(report.problem));
    }
}

void TRegistryView::showEvent(QShowEvent *event)
{
    // Refreshing before the timer starts spares the user the old figures, which would otherwise
    // stand until the first interval has passed.
    Refresh();
    refreshTimer_->start();
    QDialog::showEvent(event);
}

void TRegistryView::hideEvent(QHideEvent *event)
{
    refreshTimer_->stop();
    QDialog::hideEvent(event);
}
