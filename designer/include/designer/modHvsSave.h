#pragma once
// The script file writer: one script of the designer's store turned into the
// text of a script file (header, then each module of the chain with the keys
// its type uses, CR LF line ends) and put on disk, plain or protected.
#include <hvcommon/modHvsStore.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace designer {

// The live height of a module's box; no value when the module has no box,
// and it then gets no DispSize line.
using BoxHeightOf = std::function<std::optional<double>(const hvcommon::DesignerHvmRecord& module)>;

// The whole file text of the script, lines joined by CR LF, without the
// final line end that the plain save adds.
std::string BuildScriptText(const hvcommon::DesignerScriptStore& store, std::int16_t hvsIdx,
                            const BoxHeightOf& boxHeight);

// Writes the script to the path (the system's form). protectedFlag empty: a
// plain file, replaced only once the new text is complete on disk; any other
// text: the protected form through the store, which asks for the password
// when the script has none. 0 when the file was written, -1 when it was not
// (the reason was shown in a message box).
std::int16_t HvsScriptSave(hvcommon::DesignerScriptStore& store, const std::string& path, std::int16_t hvsIdx,
                           const std::string& protectedFlag, const BoxHeightOf& boxHeight);

// The text of a box height as DispSize holds it: whole heights without a
// decimal point, others with up to seven significant digits.
std::string HeightText(double height);

} // namespace designer
