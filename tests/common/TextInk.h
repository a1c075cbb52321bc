#pragma once
// What a patch of a picture shows of a text drawn on a ground: the ground is the colour most of
// the patch shows, the ink the colour that stands out most from it.
#include "controls/Graphics.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

struct TextInk {
    QRgb ground = 0, ink = 0;
    double contrast = 1.0;  // of the ink on the ground
};

inline TextInk textInk(const QImage &picture, const QRect &area)
{
    const QRect r = area.intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[picture.pixel(x, y) & 0xffffff];
    TextInk t;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            t.ground = it.key();
        }
    t.ink = t.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double c = contrastRatio(QColor(it.key()), QColor(t.ground)); c > t.contrast) {
            t.contrast = c;
            t.ink = it.key();
        }
    return t;
}
