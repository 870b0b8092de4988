// Sorting a result list of 1,000,000 rows by a column, as a click on its
// header does. Goal: under 1 s, the first sort included (the window waits
// for it). The machine's speed varies, so each figure is also given as a
// ratio to std::sort of the same names as plain strings, timed in the same run.
#include "engine/ResultStore.h"
#include "ui/ResultListModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TResultStore store;
    TResultListModel list(store, Verdict::Free);
    std::vector<std::string> names;
    std::vector<TDecidedName> rows;
    std::mt19937 random(7);
    for (int i = 0; i < 1000000; ++i) {
        std::string label;
        const int length = 3 + static_cast<int>(random() % 8);
        for (int c = 0; c < length; ++c)
            label.push_back(static_cast<char>('a' + random() % 26));
        names.push_back(label + ".com");
        rows.push_back({.domainName = names.back(), .labelLength = length, .verdict = Verdict::Free});
    }
    store.File(std::move(rows));

    const auto referenceStart = std::chrono::steady_clock::now();
    std::sort(names.begin(), names.end());
    const double reference = SecondsSince(referenceStart);
    std::printf("reference: std::sort of the same 1,000,000 names as std::string: %.3f s\n", reference);

    const char *columns[] = {"name", "length", "constant text"};
    for (int column = 0; column < 3; ++column) {
        for (int click = 0; click < 2; ++click) {
            const auto start = std::chrono::steady_clock::now();
            list.ColumnClick(column);
            const double seconds = SecondsSince(start);
            std::printf("sort 1,000,000 rows by %s (%s%s): %.3f s = %.2f x reference; goal < 1 s: %s\n",
                columns[column], click == 0 ? "ascending" : "descending",
                column == 0 && click == 0 ? ", the first sort" : "", seconds, seconds / reference,
                seconds < 1.0 ? "met" : "MISSED");
        }
    }
    return 0;
}
