#pragma once

namespace incorpora::app {
class TDM;
}

namespace incorpora {

// Whether the fiscal year uses the new revenue-code layout (asked of the PCASP rules).
bool UsesNewRevenueCodes(app::TDM& dm);

}  // namespace incorpora
