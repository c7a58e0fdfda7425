#include "pc/cp437.h"

namespace rore::pc {

void AppendCp437(std::string& out, std::string_view codes) {
  for (const char c : codes) out += Cp437Utf8(static_cast<uint8_t>(c)).view();
}

std::string Cp437ToUtf8(std::string_view codes) {
  std::string out;
  out.reserve(codes.size());
  AppendCp437(out, codes);
  return out;
}

int Cp437FromUnicode(char32_t cp) {
  if (cp == U' ') return 0x20;
  for (int code = 0; code < 256; ++code) {
    if (kCp437[code] == cp) return code;
  }
  return -1;
}

}  // namespace rore::pc
