#include "plot/colormaps.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// viridis and magma by Nathaniel J. Smith, Stéfan van der Walt and Eric Firing (CC0), made here
// from their published colours at every eighth of the way, between which the colours run straight
// through CIELAB, where the maps were designed: within a few levels of the full tables.
constexpr std::array<QRgb, 9> viridisKeys = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21918c,
                                             0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};
constexpr std::array<QRgb, 9> magmaKeys = {0x000004, 0x1c1044, 0x51127c, 0x832681, 0xb73779,
                                           0xe75263, 0xfc8961, 0xfec287, 0xfcfdbf};

std::array<QRgb, 256> gray()
{
    std::array<QRgb, 256> colors;
    for (int i = 0; i < 256; ++i)
        colors[i] = qRgb(i, i, i);
    return colors;
}

// Kenneth Moreland's cool to warm map ("Diverging Color Maps for Scientific Visualization", 2009):
// from blue to red through a neutral grey, interpolated in Msh, the polar form of CIELAB, so that
// lightness changes evenly and the two halves are alike.
namespace moreland {

struct Msh {
    double m, s, h;
};

constexpr double white[3] = {0.95047, 1.0, 1.08883}; // D65
// Linear sRGB to CIE XYZ and back.
constexpr double toXyz[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
constexpr double fromXyz[3][3] = {{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double gamma(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }
double labF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; }
double labFInverse(double f) { return f * f * f > 0.008856 ? f * f * f : (f - 16.0 / 116) / 7.787; }

Msh fromRgb(QRgb rgb)
{
    const double c[3] = {linear(qRed(rgb) / 255.0), linear(qGreen(rgb) / 255.0), linear(qBlue(rgb) / 255.0)};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = labF((toXyz[i][0] * c[0] + toXyz[i][1] * c[1] + toXyz[i][2] * c[2]) / white[i]);
    const double l = 116 * f[1] - 16, a = 500 * (f[0] - f[1]), b = 200 * (f[1] - f[2]);
    const double m = std::sqrt(l * l + a * a + b * b);
    return {m, std::acos(l / m), std::atan2(b, a)};
}

QRgb toRgb(const Msh &c)
{
    const double l = c.m * std::cos(c.s), a = c.m * std::sin(c.s) * std::cos(c.h), b = c.m * std::sin(c.s) * std::sin(c.h);
    const double fy = (l + 16) / 116;
    const double xyz[3] = {labFInverse(fy + a / 500) * white[0], labFInverse(fy) * white[1],
                           labFInverse(fy - b / 200) * white[2]};
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const double value = fromXyz[i][0] * xyz[0] + fromXyz[i][1] * xyz[1] + fromXyz[i][2] * xyz[2];
        rgb[i] = int(std::lround(std::clamp(gamma(value), 0.0, 1.0) * 255));
    }
    return qRgb(rgb[0], rgb[1], rgb[2]);
}

// The hue a grey of lightness `m` is given next to the saturated colour c, so that the interpolation
// between them turns the least.
double spunHue(const Msh &c, double m)
{
    if (c.m >= m)
        return c.h;
    const double spin = c.s * std::sqrt(m * m - c.m * c.m) / (c.m * std::sin(c.s));
    return c.h > -M_PI / 3 ? c.h + spin : c.h - spin;
}

QRgb interpolate(QRgb from, QRgb to, double t)
{
    Msh a = fromRgb(from), b = fromRgb(to);
    // Distinct hues meet at a neutral point in the middle, as light as the ends or more.
    if (a.s > 0.05 && b.s > 0.05 && std::abs(a.h - b.h) > M_PI / 3) {
        const Msh middle{std::max({a.m, b.m, 88.0}), 0, 0};
        if (t < 0.5) {
            b = middle;
            t = 2 * t;
        } else {
            a = middle;
            t = 2 * t - 1;
        }
    }
    if (a.s < 0.05 && b.s > 0.05)
        a.h = spunHue(b, a.m);
    else if (b.s < 0.05 && a.s > 0.05)
        b.h = spunHue(a, b.m);
    return toRgb({(1 - t) * a.m + t * b.m, (1 - t) * a.s + t * b.s, (1 - t) * a.h + t * b.h});
}

std::array<QRgb, 256> coolwarm()
{
    std::array<QRgb, 256> colors;
    for (int i = 0; i < 256; ++i)
        colors[i] = interpolate(qRgb(59, 76, 192), qRgb(180, 4, 38), i / 255.0);
    return colors;
}

// Between two colours a fraction t of the way, straight through CIELAB.
QRgb throughLab(QRgb from, QRgb to, double t)
{
    const Msh a = fromRgb(from), b = fromRgb(to);
    const auto lab = [](const Msh &c) {
        return std::array<double, 3>{c.m * std::cos(c.s), c.m * std::sin(c.s) * std::cos(c.h), c.m * std::sin(c.s) * std::sin(c.h)};
    };
    const std::array<double, 3> p = lab(a), q = lab(b);
    const double l = (1 - t) * p[0] + t * q[0], u = (1 - t) * p[1] + t * q[1], v = (1 - t) * p[2] + t * q[2];
    const double m = std::sqrt(l * l + u * u + v * v);
    return toRgb({m, m > 0 ? std::acos(l / m) : 0, std::atan2(v, u)});
}

} // namespace moreland

// 256 colours through keys evenly spaced from the first entry to the last.
std::array<QRgb, 256> throughKeys(const std::array<QRgb, 9> &keys)
{
    std::array<QRgb, 256> colors;
    for (int i = 0; i < 256; ++i) {
        const double at = i / 255.0 * (keys.size() - 1);
        const auto key = std::min(std::size_t(at), keys.size() - 2);
        colors[i] = moreland::throughLab(keys[key], keys[key + 1], at - double(key));
    }
    return colors;
}

std::array<QRgb, 256> opaque(std::array<QRgb, 256> colors)
{
    for (QRgb &c : colors)
        c |= 0xff000000;
    return colors;
}

// Alphabetical.
const std::vector<Colormap> &colormaps()
{
    static const std::vector<Colormap> maps = {
        {"coolwarm", opaque(moreland::coolwarm())},
        {"gray", opaque(gray())},
        {"magma", opaque(throughKeys(magmaKeys))},
        {"viridis", opaque(throughKeys(viridisKeys))},
    };
    return maps;
}

} // namespace

const Colormap *findColormap(const std::string &name)
{
    const std::vector<Colormap> &maps = colormaps();
    const auto found = std::find_if(maps.begin(), maps.end(), [&](const Colormap &map) { return map.name == name; });
    return found == maps.end() ? nullptr : &*found;
}

std::vector<std::string> colormapNames()
{
    std::vector<std::string> names;
    for (const Colormap &map : colormaps())
        names.push_back(map.name);
    return names;
}

} // namespace vela
