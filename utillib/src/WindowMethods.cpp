// Window, form and screen methods. A script's objects have no window here:
// the methods that need one read the object's "hwnd" as the caller's form
// would give it and then give their failure result; the methods that only
// set or call properties do so late-bound on the caller's object; the
// message dialog is the library's own window when the host has a display,
// else it goes through the headless dialog seam. The screen's size, its
// capture and the mouse pointer are those of the host's display; without
// one these methods give their failure results.
#include <atomic>
#include <cctype>
#include <fstream>

#include "Dispatch.h"
#include "Windows.h"
#include <hvcommon/Prompts.h>

namespace sidekit {

namespace {

constexpr const char* kNoWindow = "scripts' objects have no window here";
constexpr const char* kNoScreen = "there is no screen to measure or capture";

// The window handle of the caller's object: the plain methods raise the
// object's error when it has none.
void NeedWindow(Call& c, size_t i) { GetProp(c.O(i), "hwnd"); }

Variant HideCloseCaption(Call& c) {
    NeedWindow(c, 0);
    return Unavailable("HideCloseCaption", kNoWindow);
}

Variant SetTopMostWindow(Call&) { return Unavailable("SetTopMostWindow", kNoWindow, Variant::Bool(false)); }

template <class F>
bool Step(F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

bool TagHides(const Variant& control) {
    std::string tag;
    if (!Step([&] { tag = vbscript::ToString(GetProp(control.object(), "Tag")); })) return false;
    for (char& ch : tag) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return tag.find("/H") != std::string::npos;
}

// Prints through the form's own PrintForm with a white background and the
// controls tagged "/H" hidden; true when PrintForm ran. There is no printer
// object here whose orientation could be set.
Variant PrintFormHor(Call& c) {
    Object* f = c.O(0);
    Variant back;
    bool haveBack = Step([&] { back = GetProp(f, "BackColor"); });
    Step([&] { LetProp(f, "BackColor", Variant::Long(0xFFFFFF)); });
    std::vector<Variant> controls;
    Step([&] {
        Variant all = GetProp(f, "Controls");
        if (all.IsArray())
            controls = all.array()->data;
        else if (all.object())
            all.object()->Enumerate(controls);
    });
    for (const Variant& ctl : controls)
        if (TagHides(ctl)) Step([&] { LetProp(ctl.object(), "Visible", Variant::Bool(false)); });
    const bool printed = Step([&] { CallMember(f, "PrintForm"); });
    for (const Variant& ctl : controls)
        if (TagHides(ctl)) Step([&] { LetProp(ctl.object(), "Visible", Variant::Bool(true)); });
    if (haveBack) Step([&] { LetProp(f, "BackColor", back); });
    return Variant::Bool(printed);
}

// The dialog's answer: "1" for the first button (or the typed text when the
// input box is shown), "0" for the second, "False" when it was closed any
// other way; the answer of an earlier call never carries over.
Variant BoxMsg(Call& c) {
    try {
        const std::string message = c.S(0);
        const bool second = !c.S(2).empty();
        if (std::optional<std::string> shown = ShowBoxMsg(message, c.S(1), c.S(2), c.B(3), c.L(4), c.Y(5)))
            return Variant::String(*shown);
        if (c.B(3)) {
            std::optional<std::string> text = hvcommon::InputBoxOrCancel(message);
            if (text) return Variant::String(*text);
            return Variant::String(second ? "0" : "False");
        }
        if (!second) {
            int r = hvcommon::MsgBox(message, hvcommon::vbOKOnly);
            return Variant::String(r == hvcommon::vbOK ? "1" : "False");
        }
        int r = hvcommon::MsgBox(message, hvcommon::vbYesNo);
        return Variant::String(r == hvcommon::vbYes ? "1" : r == hvcommon::vbNo ? "0" : "False");
    } catch (...) {
        return Variant::String("False");
    }
}

// The screen's width and height in twips, each compared with the pixels
// given at a fixed 15 twips a pixel (the height only when the width matched).
Variant CheckRez(Call& c) {
    const int64_t width = static_cast<int64_t>(c.L(0)) * 15;
    const int64_t height = static_cast<int64_t>(c.L(1)) * 15;
    if (width > INT32_MAX || width < INT32_MIN || height > INT32_MAX || height < INT32_MIN) vbscript::Raise(6);
    const std::optional<ScreenSize> s = Screen();
    if (!s) return Unavailable("CheckRez", kNoScreen, Variant::Bool(false));
    if (static_cast<int64_t>(s->width) * s->twipsX != width) return Variant::Bool(false);
    return Variant::Bool(static_cast<int64_t>(s->height) * s->twipsY == height);
}

Variant MakeFormTransparent(Call&) { return Unavailable("MakeFormTransparent", kNoWindow); }

// A band of 256 boxes drawn by the form's own Line method, each one pixel
// high and as wide as the screen in twips, from full blue (or red) at the
// top to black; the form keeps the drawing settings. The form's Line takes
// the corners, the colour and "B" (a box), as the form's Line statement
// does.
Variant DitherFormBackground(Call& c) {
    const std::optional<ScreenSize> s = Screen();
    if (!s) {
        NeedWindow(c, 0);
        return Unavailable("DitherFormBackground", kNoScreen);
    }
    Object* f = c.O(0);
    LetProp(f, "DrawStyle", Variant::Integer(6));
    LetProp(f, "DrawMode", Variant::Integer(13));
    LetProp(f, "ScaleMode", Variant::Integer(3));
    LetProp(f, "DrawWidth", Variant::Integer(2));
    LetProp(f, "ScaleHeight", Variant::Single(256));
    const int32_t screenWidth = s->width * s->twipsX;
    const bool red = c.B(1);
    for (int32_t i = 0; i <= 255; ++i) {
        const int32_t colour = red ? 255 - i : (255 - i) << 16;
        CallMember(f, "Line",
                   {Variant::Single(0), Variant::Single(static_cast<float>(i)),
                    Variant::Single(static_cast<float>(screenWidth)), Variant::Single(static_cast<float>(i - 1)),
                    Variant::Long(colour), Variant::String("B")});
    }
    return {};
}

// The pointer's display count: hidden over the host's windows while it is
// below 0.
Variant MovePointer(const char* method, bool show) {
    if (!MovePointerCount(show)) return Unavailable(method, "there is no mouse pointer");
    return {};
}

Variant HideMousePointer(Call&) { return MovePointer("HideMousePointer", false); }
Variant ShowMousePointer(Call&) { return MovePointer("ShowMousePointer", true); }

Variant FlashForm(Call& c) {
    NeedWindow(c, 0);
    return Unavailable("FlashForm", kNoWindow);
}

Variant RoundForm(Call& c) {
    NeedWindow(c, 0);
    return Unavailable("RoundForm", kNoWindow);
}

Variant LinkForm(Call& c) {
    NeedWindow(c, 0);
    NeedWindow(c, 1);
    return Unavailable("LinkForm", kNoWindow);
}

Variant CaptureForm(Call& c) {
    NeedWindow(c, 0);
    return Unavailable("CaptureForm", kNoScreen, Variant::Nothing());
}

// A captured picture: its kind (1, a bitmap), its size in HIMETRIC units
// (hundredths of a millimetre) and a handle of its own. Its pixels are not
// kept: nothing here draws or saves a picture object.
class Picture : public Object {
public:
    Picture(const ScreenShot& shot, const ScreenSize& screen)
        : width_(Himetric(shot.width, screen.twipsX)), height_(Himetric(shot.height, screen.twipsY)) {
        static std::atomic<int32_t> next{0};
        handle_ = ++next;
    }
    std::string TypeName() const override { return "Picture"; }
    Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind kind, ArgList& args) override {
        if (kind == vbscript::InvokeKind::Let || kind == vbscript::InvokeKind::Set || !args.empty())
            vbscript::Raise(438);
        if (name.lower == "handle" || name.lower.empty()) return Variant::Long(handle_);
        if (name.lower == "hpal") return Variant::Long(0);
        if (name.lower == "type") return Variant::Integer(1);
        if (name.lower == "width") return Variant::Long(width_);
        if (name.lower == "height") return Variant::Long(height_);
        vbscript::Raise(438);
    }

private:
    static int32_t Himetric(int pixels, int twips) {
        return static_cast<int32_t>((static_cast<int64_t>(pixels) * twips * 2540 + 720) / 1440);
    }
    int32_t width_;
    int32_t height_;
    int32_t handle_ = 0;
};

Variant CaptureForm2File(Call&) { return Unavailable("CaptureForm2File", kNoScreen, Variant::Bool(false)); }

Variant CaptureScreen(Call&) {
    std::optional<ScreenShot> shot = CaptureScreenShot();
    if (!shot) return Unavailable("CaptureScreen", kNoScreen, Variant::Nothing());
    return Variant::Obj(vbscript::MakeRef<Picture>(*shot, Screen().value_or(ScreenSize{})));
}

// The path gains ".bmp" unless it ends in ".BMP" in any case; the caller's
// variable holds it even when the file cannot be written.
Variant CaptureScreen2File(Call& c) {
    try {
        std::optional<ScreenShot> shot = CaptureScreenShot();
        if (!shot) return Unavailable("CaptureScreen2File", kNoScreen, Variant::Bool(false));
        std::string path = c.S(0);
        std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : path;
        for (char& ch : end) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (end != ".BMP") {
            path += ".bmp";
            c.WriteBack(0, Variant::String(path));
        }
        std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
        out.write(shot->bmp.data(), static_cast<std::streamsize>(shot->bmp.size()));
        out.close();
        return Variant::Bool(static_cast<bool>(out));
    } catch (...) {
        return Variant::Bool(false);
    }
}

// The form is left shown: with no notification area there would be no icon
// to bring it back.
Variant MinimizeToSysTray(Call& c) {
    NeedWindow(c, 0);
    return Unavailable("MinimizeToSysTray", "there is no notification area; the form stays shown");
}

// Each property is set on its own; a failing one is passed over. There is no
// pointer picture to give as the mouse icon.
Variant ShowAsHyperlink(Call& c) {
    Object* l = c.O(0);
    Step([&] { LetProp(l, "FontUnderline", Variant::Bool(true)); });
    Step([&] { LetProp(l, "MousePointer", Variant::Integer(99)); });
    Step([&] { LetProp(l, "BackStyle", Variant::Integer(0)); });
    Step([&] { LetProp(l, "ForeColor", Variant::Long(c.L(1))); });
    return {};
}

} // namespace

void AddWindowMethods(Table& t) {
    const Variant empty = Variant::String("");
    t.push_back({"HideCloseCaption", {Req(T::Obj)}, HideCloseCaption});
    t.push_back({"SetTopMostWindow", {Req(T::Obj), Opt(T::Bool, Variant::Bool(true))}, SetTopMostWindow});
    t.push_back({"PrintFormHor", {Req(T::Obj)}, PrintFormHor});
    t.push_back(
        {"BoxMsg",
         {Req(T::Str), Opt(T::Str, Variant::String("OK")), Opt(T::Str, empty), Opt(T::Bool, Variant::Bool(false)),
          Opt(T::Long, Variant::Long(16777215)), Opt(T::Byte, Variant::Byte(12))},
         BoxMsg});
    t.push_back({"CheckRez", {Req(T::Long), Req(T::Long)}, CheckRez});
    t.push_back({"MakeFormTransparent", {Req(T::Obj)}, MakeFormTransparent});
    t.push_back({"DitherFormBackground", {Req(T::Obj), Opt(T::Bool, Variant::Bool(false))}, DitherFormBackground});
    t.push_back({"HideMousePointer", {}, HideMousePointer});
    t.push_back({"ShowMousePointer", {}, ShowMousePointer});
    t.push_back({"FlashForm", {Req(T::Obj), Opt(T::Bool, Variant::Bool(true))}, FlashForm});
    t.push_back({"RoundForm",
                 {Req(T::Obj), Opt(T::Int, Variant::Integer(50)), Opt(T::Int, Variant::Integer(50)),
                  Opt(T::Int, Variant::Integer(500)), Opt(T::Int, Variant::Integer(500))},
                 RoundForm});
    t.push_back({"LinkForm", {Req(T::Obj), Req(T::Obj)}, LinkForm});
    t.push_back({"CaptureForm", {Req(T::Obj)}, CaptureForm});
    t.push_back({"CaptureForm2File", {Req(T::Obj), Req(T::Str)}, CaptureForm2File});
    t.push_back({"CaptureScreen", {}, CaptureScreen});
    t.push_back({"CaptureScreen2File", {Req(T::Str)}, CaptureScreen2File});
    t.push_back(
        {"MinimizeToSysTray", {Req(T::Obj), Opt(T::Str, Variant::String("Click to Restore"))}, MinimizeToSysTray});
    t.push_back({"ShowAsHyperlink", {Req(T::Obj), Opt(T::Long, Variant::Long(255))}, ShowAsHyperlink});
}

} // namespace sidekit
