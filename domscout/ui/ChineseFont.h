#pragma once

#include <QFont>

// The windows' Chinese font at a pixel size: SimSun where it is installed,
// else the first installed Chinese font (Noto CJK, WenQuanYi, AR PL), so
// that the text never falls to a Latin font such as DejaVu Serif.
QFont ChineseUiFont(int pixelSize);
