// The lines: the chain of line records, the opening and closing of lines
// (an analog line on its voice channel, a digital line through Global
// Call, the route pass and the signalling channels of the ISDN boards) and
// the TDM bus routing between them. The open and close methods run on the
// host's thread; the routing runs on any thread.
#pragma once

#include <cstdint>
#include <string>

#include "LineRecords.h"

namespace zktel {

class TraceLog;

class Lines {
public:
    explicit Lines(TraceLog& log) : log_(log) {}

    LineInfoChain& Chain() { return chain_; }

    std::string LineOpenDialogic(const std::string& strDxxx, const std::string& strDti, const std::string& strProtocol,
                                 const std::string& strOptions, std::int32_t lOptions);
    std::string LineCloseDialogic(std::int32_t lDevh, const std::string& strDxxx, const std::string& strDti,
                                  const std::string& strOptions, std::int32_t lOptions);
    std::string TsRoute(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                        const std::string& sDev2Type, const std::string& sConnectionType);
    std::string TsReset(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                        const std::string& sDev2Type, const std::string& sDisconnectionType);

    // A line's voice channel and its network side put back on each other's
    // slots: "", or the failure (also logged); refused for a name of no open line.
    std::string RouteResources(const std::string& deviceName);
    // A digital line's voice channel and time slot, both ways; failures are only logged.
    void AttachAndRouteLine(LineInfo& record);

private:
    std::string OpenOneLine(const std::string& dxxx, const std::string& dti, const std::string& protocol);
    std::string OpenAnalog(LineInfo& record, const std::string& dxxx);
    std::string OpenDigital(LineInfo& record, const std::string& dxxx, const std::string& dti,
                            const std::string& protocol);
    std::string RoutePass();
    std::string SignalingPass(const std::string& protocol);

    TraceLog& log_;
    LineInfoChain chain_;
};

} // namespace zktel
