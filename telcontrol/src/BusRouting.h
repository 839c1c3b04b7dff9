// Routing over the boards' TDM bus: every transmitting device owns one bus
// time slot, and a device hears another by listening to that slot. The
// connections stay on the bus after the handles used to make them are closed.
#pragma once

#include <string_view>

namespace zktel {

// A device kind that no word or name gives.
inline constexpr int kScUnknownType = 1000;

// The first of "SC_VOX", "SC_DTI", "SC_MSI", "SC_FAX", "SC_LSI" that the text
// holds (any case), as its SC_ device type; kScUnknownType for none.
int ScDevTypeFromWord(std::string_view text);
// The first of "dxxx", "dti", "msi", "dtf", "lsi" that a device name holds
// (any case), as its SC_ device type; kScUnknownType for none.
int ScDevTypeFromName(std::string_view name);
// True when the text holds "SC_HALFDUP" in any case.
bool IsHalfDuplexWord(std::string_view text);

// Device 2 listens to device 1 and, in full duplex (SC_FULLDUP), device 1 to
// device 2. Types are SC_VOX .. SC_MSI; 0, or -1 at the first call that
// fails (the steps before it stay done).
int nr_scroute(int handle1, int type1, int handle2, int type2, int mode);
// Device 2 stops listening and, in full duplex, device 1 too; -1 when a
// step failed (a failure of the first step does not stop the second).
int nr_scunroute(int handle1, int type1, int handle2, int type2, int mode);

} // namespace zktel
