#include "RunToTheEnd.h"
#include "engine/Language.h"
#include "ui/DomscoutApplication.h"
#include "ui/pForm_Main.h"

#include <gtest/gtest.h>

// The domscout window tests run under the program's own application object.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunToTheEnd(argc, argv, [](int argc, char **argv) {
        TDomscoutApplication app(argc, argv);
        UseUiLanguage(UiLanguage::Chinese);      // whatever the machine's locale
        TForm_Main::CheckUpdatesAtStart = false; // tests ask for checks themselves
        TForm_Main::RefreshRdapBootstrapAtStart = false;
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
