// The control's hidden window: an object of the host's thread. The control's
// threads post messages to it; it hands each to its handler while the host's
// event loop runs. Its Qt side stays in its source file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zktel {

class EventWindow {
public:
    using Handler = std::function<void(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)>;
    // On the host's thread (the thread whose event loop delivers the messages).
    explicit EventWindow(Handler handler);
    ~EventWindow();
    EventWindow(const EventWindow&) = delete;
    EventWindow& operator=(const EventWindow&) = delete;

    // Any thread. Never waits for the host.
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

private:
    class Receiver;
    std::unique_ptr<Receiver> receiver_;
};

} // namespace zktel
