#include "pForm_Main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TForm_Main window;
    window.show();
    return app.exec();
}
