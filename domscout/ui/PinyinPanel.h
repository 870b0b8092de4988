#pragma once

#include <QWidget>

class QLineEdit;

// The column at the window's right: a Chinese name spelled in pinyin, and a
// full domain name looked up on the web.
class TPinyinPanel : public QWidget {
    Q_OBJECT

public:
    explicit TPinyinPanel(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConvertToPinyin();
    void OpenBatchConversion();
    void LookUpRegistration();

    QLineEdit *chineseName_ = nullptr;
    QLineEdit *pinyin_ = nullptr;
    QLineEdit *domainName_ = nullptr;
};
