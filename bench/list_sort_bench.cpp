// Sorting a result list of 1,000,000 rows by a column, as a click on its
// header does. Goal: about a second at most (the window waits for it).
#include "engine/ResultListModel.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <random>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TResultListModel list(TResultListModel::Kind::Free);
    std::mt19937 random(7);
    for (int i = 0; i < 1000000; ++i) {
        std::string label;
        const int length = 3 + static_cast<int>(random() % 8);
        for (int c = 0; c < length; ++c)
            label.push_back(static_cast<char>('a' + random() % 26));
        list.Append({label + ".com", length, 0});
    }
    const char *names[] = {"name", "length", "constant text"};
    for (int column = 0; column < 3; ++column) {
        for (int click = 0; click < 2; ++click) {
            const auto start = std::chrono::steady_clock::now();
            list.ColumnClick(column);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("sort 1,000,000 rows by %s (%s): %.3f s (goal about 1 s: %s)\n", names[column],
                click == 0 ? "ascending" : "descending", seconds, seconds <= 1.2 ? "met" : "MISSED");
        }
    }
    return 0;
}
