#include "video/up_case_char.h"

namespace rore::video {

uint8_t UpCaseChar(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return ch - ('a' - 'A');
  switch (ch) {
    case 0x84: return 0x8E;  // a diaeresis
    case 0x94: return 0x99;  // o diaeresis
    case 0x81: return 0x9A;  // u diaeresis
    case 0xA4: return 0xA5;  // n tilde
    case 0x82: return 0x90;  // e acute
    case 0x86: return 0x8F;  // a ring
    case 0x87: return 0x80;  // c cedilla
    case 0x91: return 0x92;  // ae ligature
    default: return ch;
  }
}

}  // namespace rore::video
