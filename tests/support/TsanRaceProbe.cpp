#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <thread>

// Proves that ThreadSanitizer, as the suite runs it, reports a race of ours
// through a Qt type: a thread of ours writes a QString while the main thread
// reads it in a timer's slot, so that Qt's event dispatch is on the reading
// stack, without a lock. Built only under ThreadSanitizer; ctest expects the
// report.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString shared(4096, u'a');
    std::thread writer([&shared] {
        for (qsizetype i = 0; i < shared.size(); i += 64)
            shared[i] = u'x';
    });
    QTimer::singleShot(50, &app, [&] {
        int sum = 0;
        for (qsizetype i = 0; i < shared.size(); i += 64)
            sum += shared.at(i).unicode();
        std::printf("%d\n", sum);
        app.quit();
    });
    const int code = app.exec();
    writer.join();
    return code;
}
