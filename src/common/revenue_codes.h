#pragma once

namespace incorpora::pcasp {
class IPCASP;
}

namespace incorpora {

// Whether the fiscal year uses the new revenue-code layout, as the PCASP rules say (null when
// start-up could not build them).
bool UsesNewRevenueCodes(const pcasp::IPCASP* rules);

}  // namespace incorpora
