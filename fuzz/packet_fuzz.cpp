// Reads arbitrary bytes as a data packet. A packet that loads must save and load back to the
// same bytes; anything but a PacketError on bad input is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"

using namespace incorpora::dataset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Dataset ds;
  try {
    ds = parsePacket(bytes, "fuzz");
  } catch (const PacketError&) {
    return 0;
  }
  for (PacketEncoding encoding : {PacketEncoding::Windows1252, PacketEncoding::Utf8}) {
    std::string saved;
    try {
      saved = packetText(ds, encoding);
    } catch (const PacketError&) {
      continue;  // text or a name the encoding cannot hold
    }
    Dataset again = parsePacket(saved, "saved");
    if (packetText(again, encoding) != saved) std::abort();
  }
  return 0;
}
