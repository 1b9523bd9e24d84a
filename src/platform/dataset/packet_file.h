#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace incorpora::dataset {

// Far above any packet the system writes or reads, and low enough that the parsed tree and the
// rows of a file this size fit in memory.
constexpr std::uintmax_t kMaxPacketBytes = 64u << 20;

// The bytes of a packet file. Throws PacketError naming the file when it is a folder, a device or
// anything but a regular file, when it is larger than kMaxPacketBytes, or when it cannot be read.
std::string readPacketFile(const std::filesystem::path& file);

// The packet reader's message when memory runs out.
std::string outOfMemory(const std::string& sourceName, std::uintmax_t bytes);

}  // namespace incorpora::dataset
