#pragma once
// The board configuration: the <Channel> entries of data\Config.xml (else
// data\LinesConfig.xml) become the channel entries and devices of the
// engine's tables; each device is opened on the telephony control, and all of
// them are closed again at shutdown.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
class MainStatusGrid;

// Reads the <Channel> entries into the channel table and sets
// iLineDevicesControlled; returns the number of entries kept.
int ReadXmlConfigChannels(HvEngine& e);

// Reads the board configuration, prepares the grid and opens every device.
// Returns the number of lines opened with a usable line id.
int LoadXmlConfigAndOpenChannels(HvEngine& e, MainStatusGrid& grid);

// Reads the distinctive-ring patterns of a line configuration file into the
// record of device n (1-based): names, ids and the on/off cadences with their
// periods and tolerances. A missing or unreadable file, or a malformed
// definition, only loses patterns; the answer is always empty.
std::string LoadDistinctRingDefinitionsIntoIvrDevState(HvEngine& e, int n, const std::string& configLineFile);

// Whether a channel's AllowDialOut word lets the line dial out: "false",
// "0" and "no", in any letter case and with blanks around, forbid it;
// anything else (the default "True" included) allows it.
bool DialOutAllowed(const std::string& allowDialOut);

void CloseAllChannels(HvEngine& e, MainStatusGrid& grid);

} // namespace engine
