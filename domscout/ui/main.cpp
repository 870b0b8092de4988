#include "engine/DataFolder.h"
#include "engine/pDM_Common.h"
#include "ui/DomscoutApplication.h"
#include "ui/SingleInstance.h"
#include "ui/pForm_Main.h"

#include <QFont>

int main(int argc, char **argv)
{
    TDomscoutApplication app(argc, argv);
    if (!AcquireSingleInstanceLock(QStringLiteral("vorlin_Brevane")))
        return 0; // another copy runs: end silently

    QFont font(QStringLiteral("SimSun"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    TDM_Common dataModule(DataFolder());
    TForm_Main mainWindow(dataModule);
    mainWindow.show();
    return app.exec();
}
