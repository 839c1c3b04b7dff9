#pragma once
// The caller-ID pop-up: a small tool window with the caller's name and
// number that closes itself ten seconds after it was loaded unless it is
// pinned. One new window per notice; several may be open at once. Each
// deletes itself when it closes.
#include <QWidget>

#include <array>
#include <cstdint>

#include <engine/FormTimer.h>

class QLineEdit;
class QPushButton;
class QLabel;

namespace engine {

struct LineContext;

class frmCidPopup : public QWidget {
public:
    explicit frmCidPopup(QWidget* owner = nullptr);

    void Form_Load();
    void Timer1_Timer();
    void cmdPin_Click();
    void Command1_Click();
    bool Pinned() const { return pinned_; }

    std::array<QLineEdit*, 2> Text1{}; // 0 the name, 1 the number
    QPushButton* Command1 = nullptr;
    QPushButton* cmdPin = nullptr;
    std::array<QLabel*, 2> Image1{};
    FormTimer Timer1;

private:
    bool pinned_ = false;
};

// Shows a new pop-up for a line's last caller-ID message: the name and the
// number of that message, the device's display name as the caption.
frmCidPopup* ShowCidPopup(const LineContext& c);

} // namespace engine
