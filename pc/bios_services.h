#pragma once
#include <cstdint>

#include "pc/far_ptr.h"

// The BIOS software interrupts of the virtual PC and the function numbers
// (AH) and subfunctions (AL or BL) of each that it answers. Everything that
// calls the BIOS names its call from here.
namespace rore::pc::bios {

inline constexpr uint8_t kVideoInt = 0x10;
inline constexpr uint8_t kEquipmentInt = 0x11;
inline constexpr uint8_t kKeyboardInt = 0x16;
inline constexpr uint8_t kTimeInt = 0x1A;
inline constexpr uint8_t kMouseInt = 0x33;  // the mouse driver

// The interrupt vector table at 0000:0000: a far pointer for each interrupt.
// A program looks at a driver's vector before it calls the driver: a nil
// vector means nothing is installed there.
inline constexpr FarPtr VectorOf(uint8_t vector) { return FarPtr{0, static_cast<uint16_t>(vector * 4)}; }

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

// INT 33h: the function is the whole of AX.
namespace mouse {
inline constexpr uint16_t kReset = 0x0000;         // -> AX FFFFh installed, BX buttons
inline constexpr uint16_t kShowPointer = 0x0001;
inline constexpr uint16_t kHidePointer = 0x0002;
inline constexpr uint16_t kGetPosition = 0x0003;   // -> BX buttons, CX x, DX y; BH wheel steps
inline constexpr uint16_t kSetPosition = 0x0004;   // CX x, DX y
inline constexpr uint16_t kPressInfo = 0x0005;     // BX button -> AX buttons, BX presses, CX/DX where
inline constexpr uint16_t kReleaseInfo = 0x0006;   // BX button -> AX buttons, BX releases, CX/DX where
inline constexpr uint16_t kHorizontalRange = 0x0007;  // CX min, DX max
inline constexpr uint16_t kVerticalRange = 0x0008;    // CX min, DX max
inline constexpr uint16_t kMotion = 0x000B;        // -> CX, DX mickeys since the last call
inline constexpr uint16_t kWheelSupport = 0x0011;  // -> AX 574Dh, CX bit 0: a wheel
inline constexpr uint16_t kSoftwareReset = 0x0021; // -> AX FFFFh, BX buttons
inline constexpr uint16_t kVersion = 0x0024;       // -> BX version, CH type, CL interrupt
inline constexpr uint16_t kWheelButton = 0xFFFF;   // BX of 05h/06h: the wheel instead of a button
}  // namespace mouse

// A call the virtual PC does not answer: the interrupt, AH, and the
// subfunction for the functions that have them (else 0).
struct UnknownCall {
  uint8_t vector;
  uint8_t function;
  uint8_t sub;
  friend bool operator==(const UnknownCall&, const UnknownCall&) = default;
};

}  // namespace rore::pc::bios
