/*
 * Carries a window's position and size between the widget, in pixels, and string values under the
 * current user's registry root, in twips. RestoreWindowPlace reads a place and applies it;
 * StoreWindowPlace measures the window and writes it. Both report a registry error through their
 * result and the optional error text.
 */
#include <hvcommon/WindowPlace.h>

#include <QWidget>

#include <algorithm>

#include <hvcommon/CRegistry.h>
#include <hvcommon/modSettings.h>

namespace hvcommon {

namespace {

void OpenScreenPos(CRegistry& reg) {
    // OpenKey takes the path and the create flag by non-const reference, so both need to be
    // variables.
    std::string key = kScreenPosKey;
    bool create = true;
    reg.OpenKey(hvwin::RegRoot::CurrentUser, key, create);
}

} // namespace

WindowPlace ReadWindowPlace(CRegistry& reg, const WindowPlaceKeys& keys) {
    OpenScreenPos(reg);
    const auto edge = [&](const char* name) {
        const std::int32_t v = modSettings::GetRegValueWithDefault(reg, name, 1000);
        // An edge outside 0 to 30000 becomes 0: 30000 is kept, 30001 and -1 are not.
        return v < 0 || v > 30000 ? 0 : static_cast<int>(v);
    };
    const auto size = [&](const char* name) {
        return static_cast<int>(
            std::max<std::int32_t>(keys.minSize, modSettings::GetRegValueWithDefault(reg, name, keys.defaultSize)));
    };
    WindowPlace p;
    p.left = edge(keys.left);
    p.top = edge(keys.top);
    // A null width or height key means that size is not stored, and the field keeps its initial
    // value.
    if (keys.width) p.width = size(keys.width);
    if (keys.height) p.height = size(keys.height);
    reg.CloseKey();
    return p;
}

void WriteWindowPlace(CRegistry& reg, const WindowPlaceKeys& keys, const WindowPlace& place) {
    OpenScreenPos(reg);
    reg.WriteValue(keys.left, std::to_string(place.left));
    reg.WriteValue(keys.top, std::to_string(place.top));
    if (keys.width) reg.WriteValue(keys.width, std::to_string(place.width));
    if (keys.height) reg.WriteValue(keys.height, std::to_string(place.height));
    reg.CloseKey();
}

WindowPlace PlaceOf(const QWidget& window) {
    // In Qt, x and y include the window frame while width and height leave it out; move and resize
    // in PutAt follow the same split.
    return {TwipsFromPx(window.x()), TwipsFromPx(window.y()), TwipsFromPx(window.width()),
            TwipsFromPx(window.height())};
}

void PutAt(QWidget& window, const WindowPlace& place, const WindowPlaceKeys& keys) {
    window.move(PxFromTwips(place.left), PxFromTwips(place.top));
    if (keys.width && keys.height) window.resize(PxFromTwips(place.width), PxFromTwips(place.height));
}

bool RestoreWindowPlace(QWidget& window, const WindowPlaceKeys& keys, std::string* error) {
    try {
        CRegistry reg(true);
        // The whole place is read before PutAt runs, so a registry error leaves the window where
        // it was.
        PutAt(window, ReadWindowPlace(reg, keys), keys);
        return true;
    } catch (const CRegistryError& e) {
        if (error) *error = e.what();
        return false;
    }
}

bool StoreWindowPlace(const QWidget& window, const WindowPlaceKeys& keys, std::string* error) {
    try {
        CRegistry reg(true);
        WriteWindowPlace(reg, keys, PlaceOf(window));
        return true;
    } catch (const CRegistryError& e) {
        if (error) *error = e.what();
        return false;
    }
}

} // namespace hvcommon
