#pragma once
// Interim: yielding to the event loop (see engine/interim/README.txt).
namespace hv {
void DoEvents();
}
