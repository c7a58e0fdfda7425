#pragma once
#include <cstdint>

// The BIOS software interrupts of the virtual PC and the function numbers
// (AH) and subfunctions (AL or BL) of each that it answers. Everything that
// calls the BIOS names its call from here.
namespace rore::pc::bios {

inline constexpr uint8_t kVideoInt = 0x10;
inline constexpr uint8_t kEquipmentInt = 0x11;
inline constexpr uint8_t kKeyboardInt = 0x16;
inline constexpr uint8_t kTimeInt = 0x1A;

// INT 10h.
namespace video {
inline constexpr uint8_t kSetMode = 0x00;           // AL: mode; bit 7 keeps the screen (EGA and later)
inline constexpr uint8_t kSetCursorShape = 0x01;    // CX: start line high, end line low
inline constexpr uint8_t kSetCursorPosition = 0x02; // BH page, DX row/column
inline constexpr uint8_t kGetCursor = 0x03;         // BH page -> DX position, CX shape
inline constexpr uint8_t kSetPalette = 0x0B;        // BH 0: BL border colour
inline constexpr uint8_t kGetMode = 0x0F;           // -> AL mode, AH columns, BH page
inline constexpr uint8_t kPaletteRegisters = 0x10;  // EGA and later
inline constexpr uint8_t kToggleBlink = 0x03;       //   AL: BL 0 bright backgrounds, 1 blinking
inline constexpr uint8_t kCharacterGenerator = 0x11;  // EGA and later: fonts
inline constexpr uint8_t kLoadFont8x14 = 0x11;      //   AL: ROM fonts, rows recalculated
inline constexpr uint8_t kLoadFont8x8 = 0x12;
inline constexpr uint8_t kLoadFont8x16 = 0x14;
inline constexpr uint8_t kAlternateSelect = 0x12;   // EGA and later
inline constexpr uint8_t kEgaInformation = 0x10;    //   BL: -> BH mono, BL memory, CX switches
inline constexpr uint8_t kDisplayCombination = 0x1A;  // VGA and MCGA
inline constexpr uint8_t kReadCombination = 0x00;   //   AL: -> AL 1Ah, BL active, BH alternate
inline constexpr uint8_t kShadowBufferQuery = 0xFE; // multitasker: ES:DI -> its shadow buffer
inline constexpr uint8_t kShadowRefresh = 0xFF;     // multitasker: AL 0, CX cells from ES:DI

// AX of a call with a subfunction in AL.
inline constexpr uint16_t Ax(uint8_t function, uint8_t sub) {
  return static_cast<uint16_t>(function << 8 | sub);
}
}  // namespace video

// INT 16h.
namespace keyboard {
inline constexpr uint8_t kRead = 0x00;           // waits; -> AX key (standard form)
inline constexpr uint8_t kTest = 0x01;           // -> ZF clear and AX key when one waits
inline constexpr uint8_t kShiftFlags = 0x02;     // -> AL 0040:0017
inline constexpr uint8_t kEnhancedRead = 0x10;   // 101/102-key BIOS: grey keys keep E0h
inline constexpr uint8_t kEnhancedTest = 0x11;
inline constexpr uint8_t kExtendedShift = 0x12;  // -> AL 0040:0017, AH keys held
}  // namespace keyboard

// INT 1Ah.
namespace time {
inline constexpr uint8_t kReadTicks = 0x00;  // -> CX:DX ticks, AL midnight flag
inline constexpr uint8_t kSetTicks = 0x01;   // CX:DX ticks
}  // namespace time

// A call the virtual PC does not answer: the interrupt, AH, and the
// subfunction for the functions that have them (else 0).
struct UnknownCall {
  uint8_t vector;
  uint8_t function;
  uint8_t sub;
  friend bool operator==(const UnknownCall&, const UnknownCall&) = default;
};

}  // namespace rore::pc::bios
