#include "engine/DataFolder.h"
#include "engine/Language.h"
#include "engine/pDM_Common.h"
#include "ui/ChineseFont.h"
#include "ui/DomscoutApplication.h"
#include "ui/SingleInstance.h"
#include "ui/pForm_Main.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    TDomscoutApplication app(argc, argv);
    if (!AcquireSingleInstanceLock(QStringLiteral("vorlin_Brevane")))
        return 0; // another copy runs: end silently

    QApplication::setFont(ChineseUiFont(12));

    TDM_Common dataModule(DataFolder());
    UseUiLanguage(ChooseUiLanguage(dataModule.IniOptions().Language));
    TForm_Main mainWindow(dataModule);
    mainWindow.show();
    const int code = app.exec();
    if (mainWindow.WorkersStuck()) {
        // A worker waits in a host name lookup that cannot be cut; it uses the
        // data module, so end here instead of waiting for the resolver.
        std::_Exit(code);
    }
    return code;
}
