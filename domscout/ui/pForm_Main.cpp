#include "ui/pForm_Main.h"

#include "Version.h"
#include "engine/pDM_Common.h"

TForm_Main::TForm_Main(TDM_Common &dataModule, QWidget *parent) : QWidget(parent), dm_(dataModule)
{
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(QStringLiteral("Namorra - Tavrin |当前版本 ") + QStringLiteral(DOMSCOUT_VERSION_TEXT));
    resize(870, 534);
}
