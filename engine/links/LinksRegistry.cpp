#include <engine/CommandLink.h>
#include <engine/HvEngine.h>

#include "line/ModuleRegistry.h"
#include "links/modPbxCti.h"

namespace engine {

namespace {

// $RV_CTI_<store>_<key>_<field>: the PBX CTI link's stores.
bool CtiRv(HvEngine& e, std::string_view family, const std::string& store, const std::string& key,
           const std::string& field, std::string& value) {
    if (family != "CTI") return false;
    value = CtiGetRv(e, store, key, field);
    return true;
}

} // namespace

void RegisterLinks(ModuleRegistry& r) {
    r.AddRvProvider(CtiRv);
    r.AddLineEventListener(fireLineEvent);
}

} // namespace engine
