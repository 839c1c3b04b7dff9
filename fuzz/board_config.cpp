// The engine's board configuration: data\Config.xml read through the XML
// layer into the channel table (ReadXmlConfigChannels), and a line
// configuration file's distinctive rings read into a device record
// (LoadDistinctRingDefinitionsIntoIvrDevState).
//
// Input: the text of data\Config.xml, 0x00, the text of data\ConfigLine.xml
// (when there is no 0x00, the one text is used for both).
#include "startup/modXmlConfig.h"
#include <engine/HvEngine.h>
#include <hvbase/Text.h>
#include <hvbase/TraceSink.h>
#include <hvcommon/HvDialogs.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtesting/SilentSpeech.h>
#include <zktel/DzkTel.h>

#include <QCoreApplication>
#include <cstdlib>

#include "FuzzUtil.h"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("HV_HOME", hvfuzz::TempFolder().c_str(), 1);
    // Trace level 0: only error lines are written, into the temporary folder's log.
    hvfuzz::WriteFile(hvfuzz::TempFolder() + "/HV.INI", "[Log]\r\nHalvern=0\r\n");
    hvbase::SetTraceSink([](const std::string&) {});
    hvcommon::SetDialogsHeadless(true);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HvEngine* engine = [] {
        // The recording fake control: the channel reader never calls it.
        auto* e = new HvEngine(std::make_unique<hvtesting::FakeZkTel>(), hvtesting::QuietSpeech());
        e->log.LoadLogSettings(e->settings);
        return e;
    }();
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\0');
    const std::string_view config = all.substr(0, cut);
    const std::string_view configLine = cut == std::string_view::npos ? all : all.substr(cut + 1);
    hvfuzz::WriteFile(hvfuzz::TempFolder() + "/data/Config.xml", config);
    hvfuzz::WriteFile(hvfuzz::TempFolder() + "/data/ConfigLine.xml", configLine);

    const int kept = ReadXmlConfigChannels(*engine);
    // What the reader promises: at most 300 entries, each a voice channel
    // (its name holds "dxxxB"), each name once.
    if (kept < 0 || kept > kMaxChannelConfigs) hvfuzz::Fail("channel count out of range");
    if (engine->iLineDevicesControlled != kept) hvfuzz::Fail("iLineDevicesControlled differs from the count");
    for (int i = 0; i < kept; ++i) {
        const ChannelConfig& c = engine->channelConfig[i];
        if (hvbase::Lower(c.Name).find("dxxxb") == std::string::npos)
            hvfuzz::Fail("a kept channel is no voice channel");
        for (int k = 0; k < i; ++k)
            if (engine->channelConfig[k].Name == c.Name) hvfuzz::Fail("a channel kept twice");
        if (c.NetworkIf.empty() || c.RingsBeforeAnswer.empty() || c.AllowDialOut.empty())
            hvfuzz::Fail("a default was not applied");
    }

    IvrDevState& dev = engine->ivrDevState[0];
    dev = IvrDevState{};
    (void)LoadDistinctRingDefinitionsIntoIvrDevState(*engine, 1, "data\\ConfigLine.xml");
    return 0;
}
