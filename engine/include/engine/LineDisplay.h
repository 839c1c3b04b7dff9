#pragma once
// What the call flow shows of the engine: one status text per device row
// and the engine's exit. The main window implements it (frmMainStatus); an
// engine without a window has none (HvEngine::display is null) and its
// lines' texts are kept in their device records only.
#include <cstdint>
#include <string>

namespace engine {

class LineDisplay {
public:
    virtual ~LineDisplay() = default;
    // Shows the status text of device row `row` (1-based).
    virtual void ShowLineStatus(std::int32_t row, const std::string& text) = 0;
    // True once the engine's exit has begun.
    virtual bool Exiting() const = 0;
    // Starts the staged exit, as the window's exit starts it.
    virtual void StartStagedExit() = 0;
};

} // namespace engine
