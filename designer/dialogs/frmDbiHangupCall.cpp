// The Hangup the Call module's dialog: the frame alone.
#include <designer/ModuleDialogs.h>

#include <designer/frmMain.h>

#include <QLabel>
#include <QLineEdit>

#include "../DesignerText.h"

namespace designer {

frmDbiHangupCall::frmDbiHangupCall(frmMain* m, frmDocument* doc, std::int16_t moduleIdx, std::int16_t boxIdx)
    : ModuleDialog(m, doc, moduleIdx, boxIdx, "frmDbiHangupCall", 2140, false) {
    AddPage("Hangup Call");
    Form_Load();
}

} // namespace designer
