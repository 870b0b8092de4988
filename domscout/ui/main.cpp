#include "engine/pDM_Common.h"
#include "ui/pForm_Main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TDM_Common dataModule;
    TForm_Main mainWindow(dataModule);
    mainWindow.show();
    return app.exec();
}
