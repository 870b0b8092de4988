#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDM_Common;

// The settings dialog: thread count, proxy, fast mode, zone files and language. It edits the
// working copy and saves the settings file on OK.
class TForm_ApplicationOption : public QDialog {
    Q_OBJECT

public:
    explicit TForm_ApplicationOption(TDM_Common &dm, QWidget *parent = nullptr);

    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

    QLineEdit *edtThreadCount;
    QRadioButton *rbUseProxy;
    QRadioButton *rbNotUseProxy;
    QLineEdit *edtProxyIP;
    QLineEdit *edtProxyPort;
    QLineEdit *edtUserName;
    QLineEdit *edtPassword;
    QCheckBox *CheckBoxFast;
    QCheckBox *cbZonePrefilter;
    QSpinBox *edtZoneMaxAge;
    QPushButton *btnZones;
    QComboBox *cbLanguage;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // False (with the message shown and the focus set) when `ok` is false.
    bool Require(bool ok, QLineEdit *field, const QString &message);

    TDM_Common &dm_;
};
