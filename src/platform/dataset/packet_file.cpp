/*
 * Reads a whole packet file into memory after checking that it exists, is a regular file and fits
 * under kMaxPacketBytes. Each refusal throws PacketError with the path and a message. A missing
 * file carries the FileNotFound kind and the file name, so callers can tell it apart from other
 * faults. Running out of memory while allocating is reported through outOfMemory.
 */
#include "platform/dataset/packet_file.h"

#include <fstream>
#include <new>

#include "platform/dataset/errors.h"

namespace incorpora::dataset {
namespace {

namespace fs = std::filesystem;

std::string megabytes(std::uintmax_t bytes) {
  // Rounds up to whole mebibytes: 1 byte gives "1", 1048577 bytes give "2", 0 gives "0".
  return std::to_string((bytes + (1u << 20) - 1) >> 20);
}

[[noreturn]] void refuse(const fs::path& file, const std::string& fault) {
  throw PacketError("arquivo " + file.string() + ": " + fault);
}

// What the path names, when it is not a regular file.
std::string notAFile(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "é uma pasta, não um arquivo";
    case fs::file_type::block:
    case fs::file_type::character:
      return "é um dispositivo, não um arquivo";
    default:
      return "não é um arquivo comum";
  }
}

}  // namespace

std::string outOfMemory(const std::string& sourceName, std::uintmax_t bytes) {
  return "arquivo " + sourceName + ": memória insuficiente para ler o pacote (" + megabytes(bytes) +
         " MB)";
}

std::string readPacketFile(const fs::path& file) {
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  // A missing path also sets ec, so it is excluded here to get its own message below.
  if (ec && status.type() != fs::file_type::not_found)
    refuse(file, "não foi possível abrir (" + ec.message() + ")");
  if (status.type() == fs::file_type::not_found)
    throw PacketError("arquivo " + file.string() + ": não existe", DatasetErrorKind::FileNotFound,
                      {.file = file.string()});
  if (status.type() != fs::file_type::regular) refuse(file, notAFile(status.type()));
  std::uintmax_t size = fs::file_size(file, ec);
  if (ec) refuse(file, "não foi possível ler (" + ec.message() + ")");
  // A 70 MB file is refused, and the message names both 70 and the 64 MB limit.
  if (size > kMaxPacketBytes)
    refuse(file, "tem " + megabytes(size) + " MB, mais que os " + megabytes(kMaxPacketBytes) +
                     " MB que um pacote de dados pode ter");
  std::ifstream in(file, std::ios::binary);
  if (!in) refuse(file, "não foi possível abrir");
  try {
    // Room for the few characters that grow when the text becomes UTF-8, which happens in place.
    std::string bytes;
    // A 16 MB file reserves 17 MB.
    bytes.reserve(size + size / 16);
    bytes.resize(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was read is refused; bytes beyond the measured size are
    // never read.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) refuse(file, "erro de leitura");
    return bytes;
  } catch (const std::bad_alloc&) {
    throw PacketError(outOfMemory(file.string(), size));
  }
}

}  // namespace incorpora::dataset
