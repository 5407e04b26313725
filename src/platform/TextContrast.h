#pragma once

#include <QColor>

// Text that stays readable on a painted cell: the contrast of two colours as the web's
// accessibility guideline computes it (relative luminance of sRGB), and the text colour to
// use on a background.
namespace platform {

// 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);
// From 1 (the same colour) to 21 (black on white); 4.5 is the least for normal text.
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever contrasts more with `background`. One of the two always reaches
// at least 4.58:1 (the square root of 21), so any background keeps its colour.
QColor readableTextColour(const QColor &background);

inline constexpr double LeastTextContrast = 4.5;

} // namespace platform
