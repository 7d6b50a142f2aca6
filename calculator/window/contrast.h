// How well one colour reads on another: the relative luminance and contrast ratio of the
// web's accessibility guidelines (WCAG 2), where 4.5 : 1 is the least for ordinary text.
#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

inline double RelativeLuminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `preferred` when it reads well on `ground` (4.5 : 1), otherwise black or white, whichever
// reads better there.
inline QColor ReadableOn(const QColor& ground, const QColor& preferred) {
    if (ContrastRatio(preferred, ground) >= 4.5) return preferred;
    const QColor black(Qt::black), white(Qt::white);
    return ContrastRatio(black, ground) >= ContrastRatio(white, ground) ? black : white;
}
