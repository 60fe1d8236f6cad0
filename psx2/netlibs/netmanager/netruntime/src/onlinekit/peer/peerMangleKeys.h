// The scramble of addresses in chat user names. Every console and the test
// service must use these same values; they are letters and digits only, so
// an encoded name is a valid chat nick.
#pragma once

namespace peermangle {

inline constexpr unsigned int kAddressMask = 0x5A3C96E1u;
// Stands for "0123456789abcdef", in that order.
inline constexpr char kDigitsCrypt[17] = "qK7wZ3mP9xT2vR8h";

}  // namespace peermangle
