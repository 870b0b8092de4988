/*
 * Lets the user pick one of four list formats and hands the choice back as a number. The
 * constructor puts an explanation under each radio button and wires the two push buttons to
 * ChooseFormat and reject. ChooseFormat fills ExportFormat and closes the dialog; after a cancel
 * the field still holds its initial 0, which a caller can take as no choice.
 */
#include "ui/pForm_Export.h"

#include "ui/WidgetNames.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm_Export::TForm_Export(QWidget *parent) : TSecondaryWindow(tr("导出列表"), parent)
{
    setObjectName(QStringLiteral("Form_Export"));
    const auto explanation = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setContentsMargins(22, 0, 0, 8);
        label->setStyleSheet(QStringLiteral("color: #505050;"));
        return label;
    };
    BodyLayout()->addWidget(new QLabel(tr("选择要导出的格式："), this));
    rbList = Named(new QRadioButton(tr("域名详细信息列表格式"), this), "rbList");
    // Radio buttons with the same parent exclude one another, so with one checked from the start,
    // OK yields a number from 1 to 4.
    rbList->setChecked(true);
    BodyLayout()->addWidget(rbList);
    BodyLayout()->addWidget(explanation(tr("将包括域名的名称、日期等列表中显示的信息。")));
    rbWordLib = Named(new QRadioButton(tr("域名单词库格式"), this), "rbWordLib");
    BodyLayout()->addWidget(rbWordLib);
    BodyLayout()->addWidget(explanation(tr("只包括域名的名称，并且不含后缀。")));
    rbCsv = Named(new QRadioButton(tr("CSV 表格格式"), this), "rbCsv");
    BodyLayout()->addWidget(rbCsv);
    BodyLayout()->addWidget(explanation(tr("与命令行程序相同的各列，可用电子表格打开。")));
    rbJson = Named(new QRadioButton(tr("JSON 格式"), this), "rbJson");
    BodyLayout()->addWidget(rbJson);
    BodyLayout()->addWidget(explanation(tr("与命令行程序相同的各项，供其他程序读取。")));
    BodyLayout()->addStretch();
    BitBtn1 = Named(new QPushButton(tr("确定"), this), "BitBtn1");
    BitBtn15 = Named(new QPushButton(tr("取消"), this), "BitBtn15");
    ButtonLayout()->addWidget(BitBtn1);
    ButtonLayout()->addWidget(BitBtn15);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_Export::ChooseFormat);
    connect(BitBtn15, &QPushButton::clicked, this, &TForm_Export::reject);
    setFixedSize(456, 491);
}

void TForm_Export::ChooseFormat()
{
    // The first checked button decides: with rbCsv checked the first two tests fail and the result
    // is 3.
    ExportFormat = rbList->isChecked() ? 1
        : rbWordLib->isChecked()       ? 2
        : rbCsv->isChecked()           ? 3
        : rbJson->isChecked()          ? 4
                                       : 0;
    accept();
}
