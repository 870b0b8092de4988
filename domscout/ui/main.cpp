#include "engine/DataModule.h"
#include "engine/Language.h"
#include "settings/DataFolder.h"
#include "ui/ChineseFont.h"
#include "ui/DomscoutApplication.h"
#include "ui/SingleInstance.h"
#include "ui/pForm_Main.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    TDomscoutApplication app(argc, argv);
    const QString dataFolder = DataFolder();
    TSingleInstance instance(dataFolder);
    if (!instance.Acquire()) {
        // Another window works on this data folder: it comes to the front.
        const bool shown = instance.AskRunningToShow();
        std::fprintf(stderr, "domscout: %s\n",
            qUtf8Printable(shown
                    ? QStringLiteral("already running for %1; its window is brought to the front").arg(dataFolder)
                    : QStringLiteral("already running for %1, but it does not answer").arg(dataFolder)));
        return 0;
    }

    QApplication::setFont(ChineseUiFont(12));

    TDM_Common dataModule(dataFolder);
    UseUiLanguage(ChooseUiLanguage(dataModule.IniOptions().Language));
    TForm_Main mainWindow(dataModule);
    QObject::connect(&instance, &TSingleInstance::ShowRequested, &mainWindow, &TForm_Main::BringToFront);
    mainWindow.show();
    const int code = app.exec();
    if (mainWindow.WorkersStuck()) {
        // A worker waits in a host name lookup that cannot be cut; it uses the
        // data module, so end here instead of waiting for the resolver.
        std::_Exit(code);
    }
    return code;
}
