#pragma once
// The windows keep their positions and sizes in twips (1/1440 inch), as the
// stored window places do: 15 twips to a pixel.
namespace hvcommon {

inline constexpr int kTwipsPerPixel = 15;

constexpr int PxFromTwips(int twips) { return twips / kTwipsPerPixel; }
constexpr int TwipsFromPx(int px) { return px * kTwipsPerPixel; }

} // namespace hvcommon
