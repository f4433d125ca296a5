#pragma once
// CRC-16/XMODEM (polynomial 0x1021, starting at 0, no reflection, no final
// XOR) a bit at a time: the plainest form, to check the lists' own values by.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace testing_support {

inline std::uint16_t crc16_bitwise(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

/// The end of a nodelist's first line that carries `value`: " : 01234".
inline std::string check_value_text(std::uint16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, " : %05u", static_cast<unsigned>(value));
  return text;
}

}  // namespace testing_support
