#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace incorpora::testing {

// The folder of real packets written by other programs: INCORPORA_DATAPACKETS in the environment,
// else the folder the build was configured with.
inline std::filesystem::path realPacketFolder() {
  const char* env = std::getenv("INCORPORA_DATAPACKETS");
  return std::filesystem::path(env && *env ? env : INCORPORA_DATAPACKETS);
}

// Tests that read the real packets. They are an outside corpus that a clone may not have beside
// it: without the folder the tests skip and say why.
class RealPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(realPacketFolder()))
      GTEST_SKIP() << "the real sample packets are not at " << realPacketFolder()
                   << " (set INCORPORA_DATAPACKETS, or configure with -DINCORPORA_DATAPACKETS)";
  }
  static std::filesystem::path realPacket(const std::string& name) {
    return realPacketFolder() / name;
  }
};

}  // namespace incorpora::testing
