// The far end over a Unix-domain socket (filled in below).
#include "SimImpl.h"

namespace vb::sim {

struct SwitchImpl::Server {};

void SwitchImpl::StartServer() {}
void SwitchImpl::StopServer() {}
std::string SwitchImpl::HandleCommand(const std::string&, uint64_t&) { return ""; }

}  // namespace vb::sim
