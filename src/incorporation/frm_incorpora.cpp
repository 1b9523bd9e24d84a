#include "incorporation/frm_incorpora.h"

#include "common/text_helpers.h"
#include "common/version.h"

namespace incorpora::incorporation {

void TFRMINCORPORA::FormShow() { princAtual = Trim(ExeVersionText()); }

}  // namespace incorpora::incorporation
