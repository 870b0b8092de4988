#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvaro (Whois Desk)"));
    window.setFixedSize(410, 424);
    window.show();
    return app.exec();
}
