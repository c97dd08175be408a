// The translator's node tree: one node per object of the XML configuration, each mirroring one
// record kind of the CF image.
//
// CFTranslator owns every node: the nodes with their lists, texts and codes live in its arena and
// go with it, unrun destructors and all. Only a bitmap holds memory of its own (its stream and
// the stream file's path) and is destroyed one by one.
// Links between nodes are plain, non-owning pointers. Each node's Accept visits its children
// before calling the visitor for itself; that walk decides the order of records in the image.
// Next chains of modules and pages are walked iteratively (last first, as the recursive walk
// would), and a chain that returns to one of its own nodes is refused.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <filesystem>
#include <memory_resource>
#include <string>
#include <vector>

#include "tw4800/cf_format.h"

namespace tw4800::translator {

class Visitor;
class CFModule;
class CFPage;

inline constexpr std::uint32_t kNoOffset = 0;

using Memory = std::pmr::memory_resource*;

// A node's list of other nodes, in the memory its pushes are given (the owner's arena, which
// outlives the list and releases it). Most lists hold one node, which stays in the list itself:
// the walks find it without following another pointer.
template <class T>
class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  void push_back(T* node, Memory m) {
    if (size_ == capacity_) Grow(m);
    data()[size_++] = node;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* front() const { return data()[0]; }
  T* operator[](std::size_t i) const { return data()[i]; }
  T* const* begin() const { return data(); }
  T* const* end() const { return data() + size_; }

 private:
  T** data() { return capacity_ == 1 ? &one_ : many_; }
  T* const* data() const { return capacity_ == 1 ? &one_ : many_; }
  void Grow(Memory m) {
    if (capacity_ > std::numeric_limits<std::uint32_t>::max() / 2) throw std::bad_alloc();
    const std::uint32_t capacity = capacity_ * 2;
    T** to = static_cast<T**>(m->allocate(capacity * sizeof(T*), alignof(T*)));
    std::copy_n(data(), size_, to);
    if (capacity_ > 1) m->deallocate(many_, capacity_ * sizeof(T*), alignof(T*));
    many_ = to;
    capacity_ = capacity;
  }

  union {
    T* one_ = nullptr;  // capacity 1
    T** many_;          // larger capacities
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 1;
};

// ---- Leaf nodes ------------------------------------------------------------------------------

class CFLabel {
 public:
  explicit CFLabel(Memory m = std::pmr::get_default_resource()) : text(m) {}
  std::uint8_t length = 0;
  std::uint8_t type = cf::kLabelTypeDefault;
  std::pmr::string text;  // bytes in the device's code page, at most 255
  bool hasText = false;
  std::uint32_t offset = kNoOffset;

  // Keeps at most 255 bytes (the record's length is one byte).
  void SetText(std::string_view bytes);
  void Accept(Visitor& v);
};

class CFBitmap {
 public:
  std::uint16_t type = 0;
  std::uint16_t streamLength = 0;  // even
  std::filesystem::path streamPath;
  std::vector<std::uint8_t> stream;  // the converted stream, as written to streamPath
  std::uint32_t offset = kNoOffset;
  bool counted = false;
  bool written = false;

  void Accept(Visitor& v);
};

class CFExtendedData {
 public:
  std::uint8_t deviceId = 0;
  std::uint16_t codeSetId = 0;
  std::uint16_t brandId = 0;
  std::uint8_t channelId = 0;
  std::uint8_t extenderId = 0;
  std::uint32_t offset = kNoOffset;

  void Accept(Visitor& v);
};

// ---- Actions ---------------------------------------------------------------------------------

class CFAction {
 public:
  explicit CFAction(std::uint16_t t) : type(t) {}
  virtual ~CFAction() = default;
  virtual void Accept(Visitor& v) = 0;

  cf::ActionKind kind() const { return cf::actionKind(type); }

  std::uint16_t type;
  std::uint32_t offset = kNoOffset;  // the 6-byte action record
};

class CFButtonAliasAction : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
  CFModule* module = nullptr;
  class CFItem* button = nullptr;  // resolved after the whole file is read
  std::uint32_t blockOffset = kNoOffset;
};

class CFKeyAliasAction : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
  CFModule* module = nullptr;
  std::uint16_t keyId = 0;
  std::uint32_t blockOffset = kNoOffset;
};

// Kinds 7 (delay in ms) and 49 (duration word).
class CFValueAction : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
  std::uint32_t value = 0;
};

class CFBeepAction : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
  std::uint32_t packed = 0;  // cf::packBeep()
  void SetDuration(std::uint8_t d) { packed = (packed & 0x00FFFFFF) | (std::uint32_t{d} << 24); }
  void SetFrequency(std::uint16_t f) { packed = (packed & 0xFF0000FF) | (std::uint32_t{f} << 8); }
  void SetVolume(std::uint8_t vol) { packed = (packed & 0xFFFFFF00) | vol; }
};

class CFJumpAliasAction : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
  CFModule* module = nullptr;
  CFPage* page = nullptr;
  std::uint32_t blockOffset = kNoOffset;
};

class CFAction17 : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
};
class CFAction18 : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
};
class CFAction21 : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
};
class CFAction22 : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
};

class CFIRCodeAction : public CFAction {
 public:
  explicit CFIRCodeAction(std::uint16_t t, Memory m = std::pmr::get_default_resource()) : CFAction(t), code(m) {}
  void Accept(Visitor& v) override;
  std::uint16_t duration = 0;
  std::pmr::vector<std::uint8_t> code;
  std::uint32_t blockOffset = kNoOffset;
};

class CFSpecificIRCodeAction : public CFIRCodeAction {
 public:
  using CFIRCodeAction::CFIRCodeAction;
  void Accept(Visitor& v) override;
  std::uint8_t channelId = 0;
  std::uint8_t extenderId = 0;
};

class CFSpecificDBCodeAction : public CFAction {
 public:
  using CFAction::CFAction;
  void Accept(Visitor& v) override;
  std::uint16_t duration = 0;
  std::uint8_t functionId = 0;
  CFExtendedData* extData = nullptr;
  std::uint32_t blockOffset = kNoOffset;
};

class CFActionList {
 public:
  NodeList<CFAction> actions;
  std::uint32_t headerOffset = kNoOffset;
  std::uint32_t arrayOffset = kNoOffset;

  void Accept(Visitor& v);
};

// ---- Items -----------------------------------------------------------------------------------

class CFItem {
 public:
  explicit CFItem(std::uint16_t t) : type(t) {}
  virtual ~CFItem() = default;
  virtual void Accept(Visitor& v) = 0;

  std::uint8_t objectType() const { return cf::objectTypeByte(type); }
  void SetGid(std::uint16_t g) {
    gid = g;
    gidFlag = true;
  }

  std::uint16_t type;
  std::uint32_t place = 0;  // inside the items section
  bool placed = false;
  std::uint16_t gid = 0;
  bool gidFlag = false;
};

class CFHardKey : public CFItem {
 public:
  using CFItem::CFItem;
  void Accept(Visitor& v) override;
  NodeList<CFActionList> actionLists;
  std::uint8_t functionId = 0;
};

class CFFirmKey : public CFHardKey {
 public:
  using CFHardKey::CFHardKey;
  void Accept(Visitor& v) override;
  NodeList<CFLabel> labels;
};

class CFScreenItem : public CFItem {
 public:
  using CFItem::CFItem;
  NodeList<CFBitmap> normalBitmaps;
  std::uint8_t colours = 0;     // cf::packColours()
  std::uint8_t font = 0;
  std::uint16_t position = 0;   // y in the low byte, x in the high byte
  std::uint16_t dimension = 0;  // height in the low byte, width in the high byte
};

class CFButton : public CFScreenItem {
 public:
  using CFScreenItem::CFScreenItem;
  void Accept(Visitor& v) override;
  NodeList<CFActionList> actionLists;
  NodeList<CFLabel> labels;
  NodeList<CFBitmap> pressedBitmaps;
  std::uint8_t functionId = 0;
};

class CFPanel : public CFScreenItem {
 public:
  using CFScreenItem::CFScreenItem;
  void Accept(Visitor& v) override;
  CFLabel* label = nullptr;
};

class CFMultiStateItem : public CFScreenItem {
 public:
  using CFScreenItem::CFScreenItem;
  void Accept(Visitor& v) override;
  NodeList<CFLabel> labels;  // kept, never written
  std::uint16_t statusId = 0;
};

// ---- Structure -------------------------------------------------------------------------------

class CFPage {
 public:
  NodeList<CFItem> items;
  NodeList<CFItem> firmKeys;
  std::uint16_t type = 0;
  CFPage* next = nullptr;
  CFPage* templated = nullptr;
  std::uint32_t place = 0;
  bool placed = false;
  std::uint32_t itemArrayOffset = kNoOffset;
  std::uint32_t firmKeyArrayOffset = kNoOffset;
  std::uint64_t chainMark = 0;

  // Firm keys go to the firm-key list, hard keys are dropped, every other item to the items.
  void AddItem(CFItem* item, Memory m);
  // Walks the next chain (last page first), then this page.
  void Accept(Visitor& v);

 private:
  void AcceptOwn(Visitor& v);
};

class CFModule {
 public:
  NodeList<CFItem> keys;
  std::uint16_t type = 0;
  std::uint32_t place = 0;
  bool placed = false;
  std::uint16_t position = 0;   // y low, x high
  std::uint16_t dimension = 0;  // height low, width high
  CFModule* next = nullptr;
  std::uint32_t xmlId = 0;
  std::uint32_t keyArrayOffset = kNoOffset;
  CFLabel* name = nullptr;
  CFBitmap* icon = nullptr;
  CFActionList* actionList = nullptr;
  CFPage* firstPage = nullptr;
  CFExtendedData* extData = nullptr;
  std::uint64_t chainMark = 0;

  // Walks the next chain (last module first), then this module.
  void Accept(Visitor& v);

 private:
  void AcceptOwn(Visitor& v);
};

class CFSegHeader {
 public:
  std::array<char, cf::CfSegHeaderRecord::kVersionLength> version{};
  std::uint32_t creationDate = 0;
  std::uint32_t creationTime = 0;
  std::uint32_t offset = kNoOffset;

  void Accept(Visitor& v);
};

class CFSettings {
 public:
  std::uint16_t flags = 0;
  std::uint8_t lcdTimeout = 0;
  std::uint8_t settingsByte = 0;
  std::uint8_t buttonBacklightTimeout = 0;
  std::uint8_t lcdBacklightTimeout = 0;
  // Key-press, success and failure sounds: duration bits 24-31, frequency 8-23, volume 0-7.
  std::array<std::uint32_t, 3> sounds{};
  std::uint32_t offset = kNoOffset;

  void Accept(Visitor& v);
};

enum class Chain { SysPage = 0, SysArea, Home, Device, Timer };
inline constexpr int kChainCount = 5;

class CFRoot {
 public:
  std::uint8_t versionMajor = 0;
  std::uint8_t versionMinor = 0;
  std::uint32_t edition = 0;
  std::uint32_t productId = 0;
  std::uint32_t offsetValue = 0;  // the XML `offset`, kept and not written
  CFSegHeader* segHeader = nullptr;
  CFSettings* settings = nullptr;
  std::array<CFModule*, kChainCount> chains{};

  void Accept(Visitor& v);
};

}  // namespace tw4800::translator
