#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The zone indexes in the data folder, with the age of each zone, and the
// import of a zone file the user downloaded (from ICANN's CZDS or a
// registry that publishes its zone).
class TForm_Zones : public QDialog {
    Q_OBJECT

public:
    TForm_Zones(QString zoneFolder, int maxAgeDays, QWidget *parent = nullptr);

    // Lists the indexes again.
    void Refresh();
    // Imports the zone file at `path` as the index of `ext`, with a progress
    // window; false (with the reason shown) when it did not.
    bool ImportFile(const QString &path, const QString &ext);
    void btnImportClick();

    QTreeWidget *tvZones;
    QLineEdit *edtZoneExt;
    QPushButton *btnImport;
    QPushButton *btnClose;

private:
    QString zoneFolder_;
    int maxAgeDays_;
};
