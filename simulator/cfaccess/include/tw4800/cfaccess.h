// The configuration image reader: every page, button, label, bitmap and action of the
// configuration is read straight out of the CF image through these functions.
//
// One 32-bit address space shows two images: the downloaded image in the simulated flash from
// CF address 0 (with the append area's relocations), and the built-in system image from
// 0x800000. A result of 0 means none. While no valid image is loaded, every access given an
// address below 0x800000 answers 0 or none without reading.
//
// Every read is checked against its space: a pointer that leads outside both spaces, a record
// of another type, a count that runs past the space or a chain that comes back on itself
// answers none or stops the walk; nothing reads outside the buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tw4800/flash.h"

using CfAddress = std::uint32_t;

inline constexpr CfAddress kCfNone = 0;
// The configuration memory top; the relocation table grows down from the sector boundary at or
// below it (0x80000).
inline constexpr CfAddress kCfConfigMemoryTop = 0x81234;

// ---- Load and unload ----------------------------------------------------------------------
// Loads the image named by the command-line text; 0 when a valid image is loaded, 1 otherwise.
// The address cache is turned off and emptied.
int CfLoad(const char* commandLine);
// Fresh flash, file copied to 0, version and edition checked, append area opened; 0 or 1.
int CfLoadImage(const char* path);
// Frees the cache and the flash, clears the valid flag.
void CfUnload();
bool CfIsValid();
CfAddress CfUserRoot();
CfAddress CfSystemRoot();

// ---- Root and segment header of the downloaded image ----------------------------------------
unsigned CfVersionMinor();
unsigned CfVersionMajor();
std::uint32_t CfOemId();
std::uint32_t CfProductId();
CfAddress CfGetSegHeader(CfAddress root);
// The segment header's 20 version bytes (not terminated when full), or nullptr.
const char* CfVersionString();
std::uint32_t CfImageSize();
std::uint32_t CfCreationDate();
std::uint32_t CfCreationTime();
CfAddress CfGetSettings(CfAddress root);

// ---- Module chains (n is 1-based) -----------------------------------------------------------
CfAddress CfNthSysPageModule(CfAddress root, unsigned n);
CfAddress CfNthSysAreaModule(CfAddress root, unsigned n);
CfAddress CfNthHomeModule(CfAddress root, unsigned n);
CfAddress CfNthDeviceModule(CfAddress root, unsigned n);

// ---- Pages of a module ----------------------------------------------------------------------
unsigned CfCountPages(CfAddress module);
CfAddress CfNthPage(CfAddress module, unsigned n);
unsigned CfPageIndex(CfAddress module, CfAddress page);
CfAddress CfNextPage(CfAddress module, CfAddress page);
CfAddress CfPrevPage(CfAddress module, CfAddress page);
CfAddress CfGetPageItem(CfAddress page, unsigned n);

// ---- Keys -----------------------------------------------------------------------------------
unsigned CfKeyCount(CfAddress object);
CfAddress CfGetKey(CfAddress object, unsigned n);
std::uint16_t CfGetKeyId(CfAddress key);  // 0xFFFF for a record that is no key
CfAddress CfFindKey(CfAddress module, unsigned keyId);

// ---- Items ----------------------------------------------------------------------------------
std::uint16_t CfGetPosition(CfAddress object);  // y high, x low
std::uint16_t CfGetSize(CfAddress object);      // height high, width low
unsigned CfGetFont(CfAddress object);
unsigned CfGetColors(CfAddress object);
CfAddress CfGetLabel(CfAddress object);
bool CfItemHasLabel(CfAddress object);
CfAddress CfGetBitmap(CfAddress object, unsigned n);
unsigned CfBitmapCount(CfAddress object);
unsigned CfGetStatusId(CfAddress object);
std::uint16_t CfGetGid(CfAddress object);
unsigned CfGetFunctionId(CfAddress object);

// ---- Action lists and actions ---------------------------------------------------------------
CfAddress CfGetActionList(CfAddress object);
unsigned CfActionCount(CfAddress object);
CfAddress CfGetAction(CfAddress object, unsigned n);
unsigned CfBeepVolume(CfAddress action);
std::uint32_t CfBeepFrequency(CfAddress action);
std::uint32_t CfActionDuration(CfAddress action);
CfAddress CfGetAliasModule(CfAddress action);
CfAddress CfGetJumpPage(CfAddress action);
CfAddress CfGetAliasButton(CfAddress action);
std::uint16_t CfGetAliasKeyId(CfAddress action);  // 0xFFFF when none
CfAddress CfGetExtendedData(CfAddress object);
unsigned CfExtendedDataByte0(CfAddress object);
std::uint16_t CfExtendedDataWord2(CfAddress object);  // 0xFFFF when none

// ---- Generic --------------------------------------------------------------------------------
unsigned CfObjectType(CfAddress address);
unsigned CfObjectKind(CfAddress address);
unsigned CfObjectFlag1(CfAddress address);
CfAddress CfResolveAddress(CfAddress address);

// Checked reads of the visible spaces (the valid-flag rule applies); 0 outside.
std::uint8_t CfReadU8(CfAddress address);
std::uint16_t CfReadU16(CfAddress address);
std::uint32_t CfReadU32(CfAddress address);
// Place of `length` visible bytes from `address`, or nullptr when they do not all lie inside.
const std::uint8_t* CfBytes(CfAddress address, std::size_t length);

// ---- The append area and its relocation table -----------------------------------------------
// Finds the table's terminator and makes the area ready. Returns 1, or 0 when the area cannot
// be used: the image reaches into the table's sector (or past it), its end is not a place in
// the flash, or the table is full or damaged. Appending is then refused, so nothing of the
// image is overwritten.
int CfOpenAppendLog();
bool CfAppendAreaUsable();
// Erases from the append start's sector up to the table's sector; returns 1 (0 without a
// usable image end).
int CfEraseAppendArea();
// Reserves `length` bytes for a record that replaces `oldAddress` (0: replaces nothing) and
// writes the relocation entry; the new address, or 0 when the area is not usable, the length is
// 0 or the record would reach the table. An `oldAddress` that is itself a copy (as read back
// through the table) is recorded as the record that copy replaced, so the record changed again
// resolves to its latest copy.
CfAddress CfAllocAppend(CfAddress oldAddress, std::size_t length);
// CfAllocAppend and the write of the record, in one critical region; at most 65,535 bytes.
CfAddress CfAppendRecord(CfAddress oldAddress, const void* data, std::size_t length);
CfAddress CfMapOldToNew(CfAddress address);
CfAddress CfMapNewToOld(CfAddress address);
// Appends a label record {n, 0x14, text, 0} replacing the label at `label`; the text keeps at
// most 255 bytes. The new address, or 0 when nothing was stored.
CfAddress CfStoreLabel(CfAddress label, const char* text);
long CfAppendCapacity();
long CfAppendFree();
bool CfAppendSpaceAvailable();
int CfUsedMemoryPercent();
CfAddress CfAppendStart();
CfAddress CfAppendNextFree();
CfAddress CfTableTop();

// ---- The optional cache of resolved addresses (off in the simulator) ------------------------
void CfSetCacheSize(unsigned size);
void CfClearCache();
CfAddress CfCacheFind(CfAddress oldAddress);
int CfCacheAdd(CfAddress oldAddress, CfAddress resolved);
int CfCacheRemove(CfAddress resolved);
CfAddress CfCacheLast();
unsigned CfCacheCount();
