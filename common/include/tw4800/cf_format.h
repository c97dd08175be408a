// The configuration image (CF image): the binary form of a configuration that the remote's
// firmware runs. This header is the one description of its layout for every writer and reader
// in the suite (translator, reverse translator, simulator firmware, built-in system image).
//
// General rules of the format:
//  - Every multi-byte number is little-endian. Records are packed; a u32 may stand at an odd
//    offset inside its record, so fields are read and written with the offset helpers below,
//    never through a struct laid over the buffer.
//  - A pointer is a u32: the target record's offset in the image plus the pointer base of the
//    translation (0 for downloaded images, kSystemImageBase for the built-in system image).
//    0 means "none"; offset 0 holds the root record, which nothing points to.
//  - Every record has even length, every section starts at an even offset, the image length is
//    even. Bytes the format does not assign are 0.
//
// Each record type below is a set of named offsets (k<Field>) and its size (kSize).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tw4800::cf {

// ---------------------------------------------------------------------------------------------
// Little-endian access at an offset of a byte buffer.
//
// The plain forms do no bounds checking (the caller has checked, e.g. with fits()); the
// span forms return nullopt / false when the field does not lie inside the buffer.

inline constexpr bool fits(std::size_t bufferSize, std::size_t offset, std::size_t width) {
  return offset <= bufferSize && width <= bufferSize - offset;
}

inline constexpr std::uint8_t readU8(const std::uint8_t* data, std::size_t offset) { return data[offset]; }

inline constexpr std::uint16_t readU16(const std::uint8_t* data, std::size_t offset) {
  return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

inline constexpr std::uint32_t readU32(const std::uint8_t* data, std::size_t offset) {
  return static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(data[offset + 2]) << 16) | (static_cast<std::uint32_t>(data[offset + 3]) << 24);
}

inline constexpr void writeU8(std::uint8_t* data, std::size_t offset, std::uint8_t v) { data[offset] = v; }

inline constexpr void writeU16(std::uint8_t* data, std::size_t offset, std::uint16_t v) {
  data[offset] = static_cast<std::uint8_t>(v);
  data[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline constexpr void writeU32(std::uint8_t* data, std::size_t offset, std::uint32_t v) {
  data[offset] = static_cast<std::uint8_t>(v);
  data[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  data[offset + 2] = static_cast<std::uint8_t>(v >> 16);
  data[offset + 3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::optional<std::uint8_t> readU8(std::span<const std::uint8_t> buf, std::size_t offset) {
  if (!fits(buf.size(), offset, 1)) return std::nullopt;
  return buf[offset];
}

inline std::optional<std::uint16_t> readU16(std::span<const std::uint8_t> buf, std::size_t offset) {
  if (!fits(buf.size(), offset, 2)) return std::nullopt;
  return readU16(buf.data(), offset);
}

inline std::optional<std::uint32_t> readU32(std::span<const std::uint8_t> buf, std::size_t offset) {
  if (!fits(buf.size(), offset, 4)) return std::nullopt;
  return readU32(buf.data(), offset);
}

inline bool writeU16(std::span<std::uint8_t> buf, std::size_t offset, std::uint16_t v) {
  if (!fits(buf.size(), offset, 2)) return false;
  writeU16(buf.data(), offset, v);
  return true;
}

inline bool writeU32(std::span<std::uint8_t> buf, std::size_t offset, std::uint32_t v) {
  if (!fits(buf.size(), offset, 4)) return false;
  writeU32(buf.data(), offset, v);
  return true;
}

inline constexpr std::size_t alignEven(std::size_t n) { return (n + 1) & ~static_cast<std::size_t>(1); }

// ---------------------------------------------------------------------------------------------
// Image-wide constants.

inline constexpr std::uint32_t kNullPointer = 0;
// Base of the built-in system image's pointers; downloaded images use base 0 and lie below it.
inline constexpr std::uint32_t kSystemImageBase = 0x800000;
// The configuration area the device reports (CF_MaximumSize); the writer does not enforce it.
inline constexpr std::uint32_t kMaxImageSize = 0x80000;

// Version written by the editor's configurations (root bytes 0 and 1).
inline constexpr std::uint8_t kVersionMajor = 1;
inline constexpr std::uint8_t kVersionMinor = 7;
inline constexpr std::uint32_t kProductId = 0x12EF;

// Readers accept a version word (root bytes 0-1 as u16) below 0xFF00 whose
// major x 100 + minor is at least 107.
inline constexpr std::uint16_t kVersionWordLimit = 0xFF00;
inline constexpr unsigned kMinVersion = 107;

inline constexpr bool versionAccepted(std::uint16_t versionWord) {
  const unsigned minor = versionWord & 0xFF;
  const unsigned major = versionWord >> 8;
  return versionWord < kVersionWordLimit && major * 100 + minor >= kMinVersion;
}

// ---------------------------------------------------------------------------------------------
// Sections, in image order; each starts at the end of the previous one rounded up to even.

enum class CfSection : int {
  Root = 0,
  SegHeaders,
  Settings,
  Modules,
  ModuleKeyArrays,
  Pages,
  PageItemArrays,
  Items,
  Bitmaps,
  Variable,  // labels, action lists, actions with their data blocks, extended data
};
inline constexpr int kSectionCount = 10;

inline constexpr std::array<CfSection, kSectionCount> kSectionOrder = {
    CfSection::Root,  CfSection::SegHeaders,     CfSection::Settings, CfSection::Modules, CfSection::ModuleKeyArrays,
    CfSection::Pages, CfSection::PageItemArrays, CfSection::Items,    CfSection::Bitmaps, CfSection::Variable};

// ---------------------------------------------------------------------------------------------
// Type words.
//
// Byte 1 (the high byte) carries the object type in its top six bits and two flag bits in
// bits 0 and 1. Byte 0 is the kind: an action's ActionKind, a key's key id; for items bit 7 of
// byte 0 marks a record that holds a built-in function id (gid) instead of an action list.

enum class ObjectType : std::uint8_t {
  ValueAction = 0x08,      // action without data block (delay, beep, ...)
  ReferenceAction = 0x0C,  // action with a data block or a value
  Label = 0x14,
  Bitmap = 0x18,
  Panel = 0x20,
  MultiState = 0x2C,
  Button = 0x30,
  ButtonNoPressed = 0x70,  // button without a pressed-state bitmap
  FirmKey = 0x34,
  HardKey = 0x38,
  Page = 0x40,
  Module = 0x80,
};

inline constexpr std::uint8_t kObjectTypeMask = 0xFC;
inline constexpr std::uint8_t kGidFlag = 0x80;  // in byte 0 of an item's type word

inline constexpr std::uint8_t objectTypeByte(std::uint16_t typeWord) {
  return static_cast<std::uint8_t>((typeWord >> 8) & kObjectTypeMask);
}
inline constexpr ObjectType objectType(std::uint16_t typeWord) { return static_cast<ObjectType>(objectTypeByte(typeWord)); }
inline constexpr bool isObjectType(std::uint16_t typeWord, ObjectType t) {
  return objectTypeByte(typeWord) == static_cast<std::uint8_t>(t);
}
inline constexpr std::uint8_t kindByte(std::uint16_t typeWord) { return static_cast<std::uint8_t>(typeWord & 0xFF); }
inline constexpr bool hasGidFlag(std::uint16_t typeWord) { return (typeWord & kGidFlag) != 0; }
inline constexpr bool isButtonType(std::uint16_t typeWord) {
  return isObjectType(typeWord, ObjectType::Button) || isObjectType(typeWord, ObjectType::ButtonNoPressed);
}

enum class ActionKind : std::uint8_t {
  ButtonAlias = 5,
  KeyAlias = 6,
  Delay = 7,
  Beep = 9,
  JumpAlias = 10,
  Kind17 = 17,
  Kind18 = 18,
  Kind21 = 21,
  Kind22 = 22,
  IRCode = 48,
  DBCode = 49,
  SpecificIRCode = 50,
  SpecificDBCode = 51,
};

inline constexpr ActionKind actionKind(std::uint16_t typeWord) { return static_cast<ActionKind>(typeWord & 0xFF); }

// Type words the editor writes.
inline constexpr std::uint16_t kTypePage = 0x4101;
inline constexpr std::uint16_t kTypeHomeModule = 0x8004;
inline constexpr std::uint16_t kTypeDeviceModule = 0x8008;
inline constexpr std::uint16_t kTypeButton = 0x3101;
inline constexpr std::uint16_t kTypeButtonGid = 0x3181;
inline constexpr std::uint16_t kTypeBitmap = 0x1800;
inline constexpr std::uint16_t kTypeDelay = 0x0A07;
inline constexpr std::uint16_t kTypeBeep = 0x0A09;
inline constexpr std::uint16_t kTypeButtonAlias = 0x0D05;
inline constexpr std::uint16_t kTypeKeyAlias = 0x0D06;
inline constexpr std::uint16_t kTypeJumpAlias = 0x0D0A;
inline constexpr std::uint16_t kTypeIRCode = 0x0D30;
inline constexpr std::uint16_t kTypeDBCode = 0x0D31;
inline constexpr std::uint16_t kTypeSpecificIRCode = 0x0D32;
inline constexpr std::uint16_t kTypeSpecificDBCode = 0x0D33;
// Type word of an item created by a button-link reference before its own definition.
inline constexpr std::uint16_t kTypeLinkPlaceholder = 0x3000;

// Label type byte (byte 1 of a label record): object type 0x14 with flag bit 0.
inline constexpr std::uint8_t kLabelType = 0x15;
// Label type byte when the XML label has no `type` element.
inline constexpr std::uint8_t kLabelTypeDefault = 0x0F;
// Flag bit 1 of a label's type byte: use the label where it stands (no append-area look-up).
inline constexpr std::uint8_t kLabelFixedFlag = 0x02;

// ---------------------------------------------------------------------------------------------
// Records. Offsets are relative to the record's first byte.

// Offset 0 of every image.
struct CfRootRecord {
  static constexpr std::size_t kSize = 46;
  static constexpr std::size_t kVersionMinor = 0;   // u8
  static constexpr std::size_t kVersionMajor = 1;   // u8
  static constexpr std::size_t kEdition = 2;        // u32 edition identifier
  static constexpr std::size_t kProductId = 6;      // u32
  static constexpr std::size_t kSegHeader = 10;     // pointer to CfSegHeaderRecord
  static constexpr std::size_t kSettings = 14;      // pointer to CfSettingsRecord
  static constexpr std::size_t kSysPageModule = 18; // first module of the system-page chain
  static constexpr std::size_t kSysAreaModule = 22; // first module of the system-area chain
  static constexpr std::size_t kHomeModule = 26;    // first module of the home chain
  static constexpr std::size_t kDeviceModule = 30;  // first module of the device chain
  static constexpr std::size_t kTimerModule = 34;   // first module of the timer chain
  static constexpr std::size_t kReserved = 38;      // u32, 0
  static constexpr std::size_t kEndOfImage = 42;    // image length + base ("startofvariablemem")
};

struct CfSegHeaderRecord {
  static constexpr std::size_t kSize = 32;
  static constexpr std::size_t kVersion = 0;  // char[20], NUL-padded, no terminator when full
  static constexpr std::size_t kVersionLength = 20;
  static constexpr std::size_t kImageLength = 20;   // u32, no base added
  static constexpr std::size_t kCreationDate = 24;  // u32, packDate()
  static constexpr std::size_t kCreationTime = 28;  // u32, packTime()
};

// A sound of the settings record: {u8 duration, u8 pad, u16 frequency, u8 volume, u8 pad}.
struct CfSound {
  static constexpr std::size_t kSize = 6;
  static constexpr std::size_t kDuration = 0;   // u8, tenths of a second
  static constexpr std::size_t kFrequency = 2;  // u16, Hz
  static constexpr std::size_t kVolume = 4;     // u8
};

struct CfSettingsRecord {
  static constexpr std::size_t kSize = 26;
  static constexpr std::size_t kFlags = 0;                  // u16
  static constexpr std::size_t kSettingsByte = 2;           // u8, always 0
  static constexpr std::size_t kLcdTimeout = 4;             // u8
  static constexpr std::size_t kButtonBacklightTimeout = 5; // u8
  static constexpr std::size_t kLcdBacklightTimeout = 6;    // u8
  static constexpr std::size_t kKeyPressSound = 8;          // CfSound
  static constexpr std::size_t kSuccessSound = 14;          // CfSound
  static constexpr std::size_t kFailureSound = 20;          // CfSound
};

struct CfModuleRecord {
  static constexpr std::size_t kSize = 36;
  static constexpr std::size_t kType = 0;        // u16, object type 0x80
  static constexpr std::size_t kHeight = 2;      // u8
  static constexpr std::size_t kWidth = 3;       // u8
  static constexpr std::size_t kY = 4;           // u8
  static constexpr std::size_t kX = 5;           // u8
  static constexpr std::size_t kNext = 6;        // pointer: next module of the chain
  static constexpr std::size_t kName = 10;       // pointer: CfLabelRecord
  static constexpr std::size_t kIcon = 14;       // pointer: CfBitmapRecord
  static constexpr std::size_t kActionList = 18; // pointer: CfActionListRecord header
  static constexpr std::size_t kFirstPage = 22;  // pointer: CfPageRecord
  static constexpr std::size_t kKeyCount = 26;   // u8
  static constexpr std::size_t kKeyArray = 28;   // pointer: key-count item pointers; 0 when none
  static constexpr std::size_t kExtData = 32;    // pointer: CfExtDataRecord
};

struct CfPageRecord {
  static constexpr std::size_t kSize = 20;
  static constexpr std::size_t kType = 0;           // u16, object type 0x40
  static constexpr std::size_t kNext = 2;           // pointer: next page of the module
  static constexpr std::size_t kTemplated = 6;      // pointer: templated page
  static constexpr std::size_t kFirmKeyCount = 10;  // u8
  static constexpr std::size_t kItemCount = 11;     // u8
  static constexpr std::size_t kItemArray = 12;     // pointer: item-count item pointers; 0 when none
  static constexpr std::size_t kFirmKeyArray = 16;  // pointer: firm-key-count pointers; 0 when none
};

// Colour byte of buttons and multi-state items: bits 7-6 normal, 5-4 text normal,
// 3-2 pressed, 1-0 text pressed (palette indices 0-3).
inline constexpr std::uint8_t packColours(unsigned normal, unsigned textNormal, unsigned pressed, unsigned textPressed) {
  return static_cast<std::uint8_t>(((normal & 3) << 6) | ((textNormal & 3) << 4) | ((pressed & 3) << 2) | (textPressed & 3));
}
inline constexpr unsigned colourNormal(std::uint8_t c) { return (c >> 6) & 3; }
inline constexpr unsigned colourTextNormal(std::uint8_t c) { return (c >> 4) & 3; }
inline constexpr unsigned colourPressed(std::uint8_t c) { return (c >> 2) & 3; }
inline constexpr unsigned colourTextPressed(std::uint8_t c) { return c & 3; }

// Object types 0x30 and 0x70.
struct CfButtonRecord {
  static constexpr std::size_t kSize = 26;
  static constexpr std::size_t kType = 0;           // u16
  static constexpr std::size_t kFont = 2;           // u8
  static constexpr std::size_t kColours = 3;        // u8, packColours()
  static constexpr std::size_t kHeight = 4;         // u8
  static constexpr std::size_t kWidth = 5;          // u8
  static constexpr std::size_t kY = 6;              // u8
  static constexpr std::size_t kX = 7;              // u8
  static constexpr std::size_t kBitmapNormal = 8;   // pointer
  static constexpr std::size_t kBitmapPressed = 12; // pointer (0 for object type 0x70)
  static constexpr std::size_t kLabel = 16;         // pointer
  static constexpr std::size_t kActionOrGid = 20;   // gid flag: u16 gid + u16 0; else action-list pointer
  static constexpr std::size_t kFunctionId = 24;    // u8
};

// Object type 0x20. The readers take the type, a bitmap pointer and a label pointer.
struct CfPanelRecord {
  static constexpr std::size_t kSize = 16;
  static constexpr std::size_t kType = 0;     // u16
  static constexpr std::size_t kBitmap = 8;   // pointer
  static constexpr std::size_t kLabel = 12;   // pointer
};

// Object type 0x2C; kSize is the fixed part, followed by bitmap-count u32 pointers.
struct CfMultiStateRecord {
  static constexpr std::size_t kSize = 20;
  static constexpr std::size_t kType = 0;         // u16
  static constexpr std::size_t kFont = 2;         // u8
  static constexpr std::size_t kColours = 3;      // u8
  static constexpr std::size_t kHeight = 4;       // u8
  static constexpr std::size_t kWidth = 5;        // u8
  static constexpr std::size_t kY = 6;            // u8
  static constexpr std::size_t kX = 7;            // u8
  static constexpr std::size_t kBitmapCount = 8;  // u8
  static constexpr std::size_t kBitmapArray = 10; // pointer to offset 20 of this record; 0 when none
  static constexpr std::size_t kStatusId = 14;    // u16
  static constexpr std::size_t kGid = 18;         // u16 (0 when none)
  static constexpr std::size_t kBitmaps = 20;     // n x pointer
  static constexpr std::size_t size(std::size_t bitmapCount) { return kSize + 4 * bitmapCount; }
};

// Object type 0x34: byte 0 of the type is the key id (bit 7 = gid flag).
struct CfFirmKeyRecord {
  static constexpr std::size_t kSize = 12;
  static constexpr std::size_t kType = 0;         // u16
  static constexpr std::size_t kFunctionId = 2;   // u16 (low 8 bits)
  static constexpr std::size_t kLabel = 4;        // pointer
  static constexpr std::size_t kActionOrGid = 8;  // gid in the low 16 bits, or action-list pointer
};

// Object type 0x38: byte 0 of the type is the key id (bit 7 = gid flag).
struct CfHardKeyRecord {
  static constexpr std::size_t kSize = 8;
  static constexpr std::size_t kType = 0;         // u16
  static constexpr std::size_t kFunctionId = 2;   // u16 (low 8 bits)
  static constexpr std::size_t kActionOrGid = 4;  // gid in the low 16 bits, or action-list pointer
};

// Object type 0x18: a 4-byte header and the DeviceBitmapStream, padded to the even length.
struct CfBitmapRecord {
  static constexpr std::size_t kHeaderSize = 4;
  static constexpr std::size_t kType = 0;          // u16
  static constexpr std::size_t kStreamLength = 2;  // u16, even
  static constexpr std::size_t kStream = 4;
  // The largest stream length the u16 field holds (even).
  static constexpr std::size_t kMaxStreamLength = 65534;
  static constexpr std::size_t size(std::size_t streamLength) { return kHeaderSize + streamLength; }
};

// In the variable area: {u8 length n, u8 type byte, n text bytes, 0, and a second 0 when n is
// even}. Its "type word" is the exception: byte 0 is the length, byte 1 the type byte.
struct CfLabelRecord {
  static constexpr std::size_t kLength = 0;  // u8
  static constexpr std::size_t kTypeByte = 1;  // u8
  static constexpr std::size_t kText = 2;
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t size(std::size_t textLength) { return 2 + textLength + ((textLength & 1) ? 1 : 2); }
};

// In the variable area: n u32 action pointers followed by the 6-byte header
// {u16 n, u32 pointer to the first entry}. References point to the header; with n = 0 the
// header's array pointer points at the header itself.
struct CfActionListRecord {
  static constexpr std::size_t kHeaderSize = 6;
  static constexpr std::size_t kCount = 0;  // u16, relative to the header
  static constexpr std::size_t kArray = 2;  // pointer, relative to the header
  static constexpr std::size_t size(std::size_t actionCount) { return kHeaderSize + 4 * actionCount; }
};

// In the variable area: {u16 type, u32 payload}. A data block, where the kind has one, stands
// immediately before the record and the payload points to it.
struct CfActionRecord {
  static constexpr std::size_t kSize = 6;
  static constexpr std::size_t kType = 0;     // u16: byte 0 ActionKind, byte 1 object type + flags
  static constexpr std::size_t kPayload = 2;  // u32
};

// Data blocks of the actions (offsets relative to the block).
struct CfButtonAliasBlock {  // kind 5
  static constexpr std::size_t kSize = 8;
  static constexpr std::size_t kModule = 0;  // pointer
  static constexpr std::size_t kButton = 4;  // pointer to the button item
};
struct CfKeyAliasBlock {  // kind 6
  static constexpr std::size_t kSize = 6;
  static constexpr std::size_t kModule = 0;  // pointer
  static constexpr std::size_t kKeyId = 4;   // u16
};
struct CfJumpAliasBlock {  // kind 10
  static constexpr std::size_t kSize = 8;
  static constexpr std::size_t kModule = 0;  // pointer
  static constexpr std::size_t kPage = 4;    // pointer
};
struct CfIRCodeBlock {  // kind 48: {u16 duration word, u16 m, m bytes, 0 when m is odd}
  static constexpr std::size_t kDuration = 0;
  static constexpr std::size_t kCodeLength = 2;
  static constexpr std::size_t kCode = 4;
  static constexpr std::size_t size(std::size_t codeLength) { return kCode + codeLength + (codeLength & 1); }
};
struct CfSpecificIRCodeBlock {  // kind 50
  static constexpr std::size_t kChannelId = 0;   // u8
  static constexpr std::size_t kExtenderId = 1;  // u8
  static constexpr std::size_t kDuration = 2;    // u16
  static constexpr std::size_t kCodeLength = 4;  // u16
  static constexpr std::size_t kCode = 6;
  static constexpr std::size_t size(std::size_t codeLength) { return kCode + codeLength + (codeLength & 1); }
};
struct CfSpecificDBCodeBlock {  // kind 51
  static constexpr std::size_t kSize = 8;
  static constexpr std::size_t kFunctionId = 0;  // u16 (low 8 bits)
  static constexpr std::size_t kDuration = 2;    // u16
  static constexpr std::size_t kExtData = 4;     // pointer
};

// Beep payload (kind 9): bits 0-7 volume, 8-23 frequency, 24-31 duration in tenths of a second.
inline constexpr std::uint32_t packBeep(std::uint8_t durationTenths, std::uint16_t frequency, std::uint8_t volume) {
  return (static_cast<std::uint32_t>(durationTenths) << 24) | (static_cast<std::uint32_t>(frequency) << 8) | volume;
}
inline constexpr std::uint8_t beepDuration(std::uint32_t payload) { return static_cast<std::uint8_t>(payload >> 24); }
inline constexpr std::uint16_t beepFrequency(std::uint32_t payload) { return static_cast<std::uint16_t>(payload >> 8); }
inline constexpr std::uint8_t beepVolume(std::uint32_t payload) { return static_cast<std::uint8_t>(payload); }

// Duration word of kinds 48 to 51: bit 15 clear, the low byte is a repeat count; bit 15 set,
// bits 0-14 are a hold time in units of 100 ms. From the XML "t;n" form: n, or n | 0x8000 when
// t is not 0.
inline constexpr std::uint16_t kDurationHoldFlag = 0x8000;

// 8 bytes, no type word, in the variable area.
struct CfExtDataRecord {
  static constexpr std::size_t kSize = 8;
  static constexpr std::size_t kDeviceId = 0;    // u8
  static constexpr std::size_t kCodeSetId = 2;   // u16
  static constexpr std::size_t kBrandId = 4;     // u16
  static constexpr std::size_t kChannelId = 6;   // u8
  static constexpr std::size_t kExtenderId = 7;  // u8
};

// ---------------------------------------------------------------------------------------------
// Segment header date and time.
//
// Date: bits 0-11 year mod 2051, 13-15 weekday mod 8, 16-21 day mod 32, 22-25 month mod 13.
// Time: bits 0-5 hours mod 25, 20-25 seconds mod 61, 26-31 minutes mod 61.

struct CfDate {
  std::uint32_t weekday = 0, year = 0, month = 0, day = 0;
};
struct CfTime {
  std::uint32_t hours = 0, minutes = 0, seconds = 0;
};

inline constexpr std::uint32_t packDate(const CfDate& d) {
  return (d.year % 2051) | ((d.weekday % 8) << 13) | ((d.day % 32) << 16) | ((d.month % 13) << 22);
}
inline constexpr CfDate unpackDate(std::uint32_t v) {
  return CfDate{(v >> 13) & 0x7, v & 0xFFF, (v >> 22) & 0xF, (v >> 16) & 0x3F};
}
inline constexpr std::uint32_t packTime(const CfTime& t) {
  return (t.hours % 25) | ((t.seconds % 61) << 20) | ((t.minutes % 61) << 26);
}
inline constexpr CfTime unpackTime(std::uint32_t v) { return CfTime{v & 0x3F, (v >> 26) & 0x3F, (v >> 20) & 0x3F}; }

// ---------------------------------------------------------------------------------------------
// DeviceBitmapStream: the four-grey streamed bitmap carried by bitmap records.
//
// Header (u16 each): format id "BM", version 100, width, height, bytes per row, bits per pixel,
// colour count, transparency flag; then colour-count u32 palette entries 0x00BBGGRR; then the
// rows, top row first, first pixel in the most significant bits of the first byte.

struct DeviceBitmapStream {
  static constexpr std::size_t kFormatId = 0;
  static constexpr std::size_t kVersion = 2;
  static constexpr std::size_t kWidth = 4;
  static constexpr std::size_t kHeight = 6;
  static constexpr std::size_t kBytesPerRow = 8;
  static constexpr std::size_t kBitsPerPixel = 10;
  static constexpr std::size_t kColourCount = 12;
  static constexpr std::size_t kTransparent = 14;
  static constexpr std::size_t kPalette = 16;
  static constexpr std::size_t kHeaderSize = 16;

  static constexpr std::uint16_t kFormatIdValue = 0x4D42;  // "BM"
  static constexpr std::uint16_t kVersionValue = 100;

  // The translator's streams: 2 bits per pixel, four greys.
  static constexpr std::uint16_t kGreyBitsPerPixel = 2;
  static constexpr std::uint16_t kGreyColourCount = 4;
  static constexpr std::size_t kGreyPixelOffset = kPalette + 4 * kGreyColourCount;  // 32
  static constexpr std::size_t greyBytesPerRow(std::size_t width) { return (width + 3) / 4; }
  static constexpr std::size_t greyStreamSize(std::size_t width, std::size_t height) {
    return kGreyPixelOffset + height * greyBytesPerRow(width);
  }
};

// The four device greys, index 0 black to 3 white, as 0x00BBGGRR palette entries.
inline constexpr std::array<std::uint32_t, 4> kDeviceGreys = {0x00000000, 0x00555555, 0x00AAAAAA, 0x00FFFFFF};

}  // namespace tw4800::cf
