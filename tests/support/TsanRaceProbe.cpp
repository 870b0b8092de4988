#include <QByteArray>

#include <cstdio>
#include <thread>
#include <utility>

// Proves that the ThreadSanitizer suppressions leave our own races visible:
// two threads use one QByteArray without a lock, one writing it through Qt
// (QByteArray::fill, whose memset runs inside libQt6Core) and one reading it
// in our code. Built only under ThreadSanitizer; ctest expects its report.
int main()
{
    QByteArray shared(4096, '\0');
    std::thread writer([&shared] { shared.fill('x'); });
    std::thread reader([&shared] {
        long sum = 0;
        for (const char c : std::as_const(shared))
            sum += c;
        std::printf("%ld\n", sum);
    });
    writer.join();
    reader.join();
    return 0;
}
