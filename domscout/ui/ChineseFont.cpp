/*
 * Builds a font from a fixed list of preferred families, filtered against those the system has.
 * The filtering runs once, on the first call; later calls reuse its result and differ only in
 * pixel size.
 */
#include "ui/ChineseFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

const QStringList &PreferredFamilies()
{
    static const QStringList families = {
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Sans SC"),
        QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("Droid Sans Fallback"),
    };
    return families;
}

} // namespace

QFont ChineseUiFont(int pixelSize)
{
    static const QStringList installed = [] {
        const QStringList all = QFontDatabase::families();
        QStringList found;
        // Walking the preferences rather than the system's list keeps the order of preference in
        // the result.
        for (const QString &family : PreferredFamilies()) {
            if (all.contains(family, Qt::CaseInsensitive))
                found.append(family);
        }
        return found;
    }();
    QFont font;
    // With no match the font keeps the application's default family.
    if (!installed.isEmpty())
        font.setFamilies(installed);
    font.setPixelSize(pixelSize);
    return font;
}
