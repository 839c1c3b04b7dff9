#pragma once
// The windows' positions and sizes are kept in twips, 15 to a pixel.
#include <QRect>

namespace engine {

constexpr int kTwipsPerPixel = 15;

inline QRect Twips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

} // namespace engine
