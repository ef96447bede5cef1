// The colours of a plot: its themes, and the colours series take in turn when none is given.
#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace vela {

struct Palette {
    QColor background, grid, frame, text;

    bool operator==(const Palette &o) const
    {
        return background == o.background && grid == o.grid && frame == o.frame && text == o.text;
    }
    bool operator!=(const Palette &o) const { return !(*this == o); }

    // "light" (dark text on white) or "dark" (light text on near black); none for another name.
    static std::optional<Palette> theme(const QString &name)
    {
        if (name == QLatin1String("light"))
            return Palette{QColor(255, 255, 255), QColor(225, 225, 225), QColor(90, 90, 90), QColor(60, 60, 60)};
        if (name == QLatin1String("dark"))
            return Palette{QColor(30, 30, 34), QColor(62, 62, 68), QColor(150, 150, 156), QColor(215, 215, 220)};
        return std::nullopt;
    }
};

// Ten colours that stay apart from each other on either theme, taken by series in turn.
inline QColor seriesColor(std::size_t index)
{
    static const std::array<QRgb, 10> colors = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                                0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};
    return QColor(colors[index % colors.size()]);
}

} // namespace vela
