#pragma once
// A window's place on the screen in twips: a rectangle given in twips, and
// the place each program stores in the settings store when its window closes
// and takes back when it opens. Every program keeps its values under one key
// of the current user, each under names of its own (HvLeft, VmLeft, ...),
// as decimal text in twips.
#include <QRect>

#include <string>

#include <hvcommon/Twips.h>

class QWidget;

namespace hvcommon {

class CRegistry;

inline constexpr const char* kScreenPosKey = "Software\\Osterby\\Halvern\\ScreenPos";

// A rectangle in twips as pixels.
inline QRect RectFromTwips(int left, int top, int width, int height) {
    return {PxFromTwips(left), PxFromTwips(top), PxFromTwips(width), PxFromTwips(height)};
}

// The value names of one program's place and the rules they are read with.
// Without width and height names only the position is stored.
struct WindowPlaceKeys {
    const char* left = nullptr;
    const char* top = nullptr;
    const char* width = nullptr;
    const char* height = nullptr;
    int defaultSize = 6500; // twips, for a missing or empty width or height
    int minSize = 0; // twips; a smaller stored width or height is raised to it
};

// Twips: the window's outer left and top edge, its width and height.
struct WindowPlace {
    int left = 1000;
    int top = 1000;
    int width = 0;
    int height = 0;
};

// Opens the key (made when missing) with `reg`, reads the place and closes
// the key. A missing or empty edge gives 1000, one that is no number 0, and
// an edge below 0 or above 30000 (a window stored while off the screen)
// gives 0; a size is the default when missing, at least minSize. Throws
// CRegistryError when the key can be neither opened nor made.
WindowPlace ReadWindowPlace(CRegistry& reg, const WindowPlaceKeys& keys);
// Writes the place (the size only when the keys name it) the same way.
void WriteWindowPlace(CRegistry& reg, const WindowPlaceKeys& keys, const WindowPlace& place);

// A window's place as it stands, and a window put at a place (the size only
// when the keys name it).
WindowPlace PlaceOf(const QWidget& window);
void PutAt(QWidget& window, const WindowPlace& place, const WindowPlaceKeys& keys);

// ReadWindowPlace and PutAt, or PlaceOf and WriteWindowPlace, with a
// registry object of their own. False, with the reason in `error`, when the
// store could not be reached; the window then stays where it is.
bool RestoreWindowPlace(QWidget& window, const WindowPlaceKeys& keys, std::string* error = nullptr);
bool StoreWindowPlace(const QWidget& window, const WindowPlaceKeys& keys, std::string* error = nullptr);

} // namespace hvcommon
