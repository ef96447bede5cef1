// The colour maps of images: 256 colours each, from the lowest level to the highest.
#pragma once

#include <QRgb>

#include <array>
#include <string>
#include <vector>

namespace vela {

struct Colormap {
    std::string name;
    std::array<QRgb, 256> colors; // opaque
};

// The map of that name; null for none.
const Colormap *findColormap(const std::string &name);
// Every map's name, in alphabetical order.
std::vector<std::string> colormapNames();

} // namespace vela
