/*
 * Computes a SHA-256 digest with OpenSSL's one-shot EVP_Digest and spells it in lower-case
 * hexadecimal.
 */
#include "platform/os/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace incorpora::os {

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("não foi possível calcular o resumo SHA-256");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each byte gives two digits, high nibble first, so 0xA7 becomes "a7"; the 32 bytes of SHA-256
  // give 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

}  // namespace incorpora::os
