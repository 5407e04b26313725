/*
 * Computes sRGB relative luminance and the contrast ratio of two colours, and picks black or white
 * text by that ratio.
 */
#include "platform/TextContrast.h"

#include <cmath>

namespace platform {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColour(const QColor &background)
{
    const QColor black(Qt::black), white(Qt::white);
    // For example, mid grey 0.5 has a luminance of about 0.214, giving 5.3 against black and 4.0
    // against white, so black is chosen; a tie also goes to black.
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

} // namespace platform
