// The system image writer. Records go into one buffer per section; pointers are noted as
// fix-ups and resolved once every section's start is known, so records can refer to records
// written later (the next module, the first page) without a separate measuring walk.
#include "layout.h"

#include <array>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "tw4800/cf_format.h"

namespace tw4800::sysimage {
namespace {

// High bytes of the type words: the object type with flag bit 0, as the editor writes them.
constexpr std::uint8_t typeByte(cf::ObjectType t) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(t) | 1); }
constexpr std::uint8_t kButtonByte = typeByte(cf::ObjectType::Button);
constexpr std::uint8_t kGridButtonByte = typeByte(cf::ObjectType::ButtonNoPressed);
constexpr std::uint8_t kMultiStateByte = typeByte(cf::ObjectType::MultiState);
// These three are the bare object type, without the flag bit that typeByte adds.
constexpr std::uint8_t kFirmKeyByte = static_cast<std::uint8_t>(cf::ObjectType::FirmKey);
constexpr std::uint8_t kHardKeyByte = static_cast<std::uint8_t>(cf::ObjectType::HardKey);
constexpr std::uint8_t kModuleByte = static_cast<std::uint8_t>(cf::ObjectType::Module);

// The order here is the order in the image, since placing and copying both walk it from first to
// last. kSections is the count and sizes the arrays.
enum Section : int { Root, SegHeaders, Settings, Modules, KeyArrays, Pages, ItemArrays, Items, Bitmaps, Variable, kSections };

// Names a record by section and offset instead of by address, so it stays valid while the buffers
// grow and before the section's start is known. Kind None ends up as a zero pointer.
struct Ref {
    enum class Kind : std::uint8_t { None, EmptyArray, Record } kind = Kind::None;
    Section section = Root;
    std::uint32_t offset = 0;

    static Ref none() { return {}; }
    // An empty array's pointer: the image's own first byte plus the base.
    static Ref emptyArray() { return {Kind::EmptyArray, Root, 0}; }
    static Ref at(Section s, std::uint32_t off) { return {Kind::Record, s, off}; }
};

// Collects records and fix-ups, then build() places the sections, pads, resolves the pointers and
// joins everything. Nothing is cleared afterwards, so one Writer serves one build.
class Writer {
public:
    Writer(const StreamSource& streams, std::uint32_t oemId, std::uint32_t exactSize)
        : streams_(streams), oemId_(oemId), exactSize_(exactSize) {}

    std::vector<std::uint8_t> build(const SystemTable& table);

private:
    using Buffer = std::vector<std::uint8_t>;

    // Appends zeroed bytes, so fields and padding that are not written later read as zero. The
    // buffer may move when it grows, so keep the Ref and not a pointer into the buffer.
    Ref reserve(Section s, std::size_t size) {
        Buffer& b = sec_[s];
        const auto off = static_cast<std::uint32_t>(b.size());
        b.resize(b.size() + size, 0);
        return Ref::at(s, off);
    }
    void put8(Ref r, std::size_t at, std::uint8_t v) { sec_[r.section][r.offset + at] = v; }
    void put16(Ref r, std::size_t at, std::uint16_t v) { cf::writeU16(sec_[r.section].data(), r.offset + at, v); }
    void put32(Ref r, std::size_t at, std::uint32_t v) { cf::writeU32(sec_[r.section].data(), r.offset + at, v); }
    // Writes nothing yet: the four bytes stay zero until the fix-up loop at the end of build().
    void pointer(Ref r, std::size_t at, Ref target) { fixups_.push_back({r, static_cast<std::uint32_t>(at), target}); }

    Ref label(const std::string& text);
    Ref bitmap(const Picture& p, int w, int h);
    Ref actionList(const Action& a);
    Ref item(const Item& it);
    void writeKey(Ref r, const Item& it);
    Ref pointerArray(Section s, const std::vector<Ref>& refs);
    void module(Ref r, const Module& m, Ref next);

    // Held by reference, so the source must outlive the Writer.
    const StreamSource& streams_;
    std::uint32_t oemId_;
    std::uint32_t exactSize_;
    // The record at the end of the Bitmaps section, which build() lengthens to reach the exact
    // size. A picture found again in bitmaps_ leaves it unchanged, as nothing is appended then.
    Ref lastBitmap_;
    std::array<Buffer, kSections> sec_;
    struct Fixup {
        Ref where;
        std::uint32_t at;
        Ref target;
    };
    std::vector<Fixup> fixups_;
    // Size is part of the key because the same picture is drawn and encoded anew for each size.
    std::map<std::tuple<Picture, int, int>, Ref> bitmaps_;
};

Ref Writer::label(const std::string& text) {
    if (text.size() > 255) throw std::length_error("label longer than 255 bytes: " + text);
    const std::size_t n = text.size();
    // A length byte, a type byte, the text, then one or two zeros, so that the record is even and
    // the text is followed by at least one zero. "ab" and "abc" both take 6 bytes.
    Ref r = reserve(Variable, 2 + n + (n % 2 ? 1 : 2));
    put8(r, 0, static_cast<std::uint8_t>(n));
    put8(r, 1, cf::kLabelType);
    std::memcpy(&sec_[Variable][r.offset + 2], text.data(), n);
    return r;
}

Ref Writer::bitmap(const Picture& p, int w, int h) {
    if (!p) return Ref::none();
    const auto key = std::make_tuple(p, w, h);
    if (auto it = bitmaps_.find(key); it != bitmaps_.end()) return it->second;
    const std::vector<std::uint8_t> stream = streams_(p, w, h);
    // Rounds up to even: 7 becomes 8 and 8 stays 8. The added byte is one of reserve's zeros, and
    // the record's length field counts it.
    const std::size_t len = (stream.size() + 1) & ~std::size_t{1};
    if (len > cf::CfBitmapRecord::kMaxStreamLength) throw std::length_error("bitmap stream too long");
    Ref r = reserve(Bitmaps, 4 + len);
    put16(r, 0, cf::kTypeBitmap);
    put16(r, 2, static_cast<std::uint16_t>(len));
    std::memcpy(&sec_[Bitmaps][r.offset + 4], stream.data(), stream.size());
    bitmaps_.emplace(key, r);
    lastBitmap_ = r;
    return r;
}

// Builds the chain header, array, action: the header holds the count 1 and points to a one-entry
// array, which points to the action. Every kind other than None and Delay is written as a beep.
Ref Writer::actionList(const Action& a) {
    if (a.kind == Action::Kind::None) return Ref::none();
    Ref action = reserve(Variable, 6);
    if (a.kind == Action::Kind::Delay) {
        put16(action, 0, cf::kTypeDelay);
        put32(action, 2, a.delayMs);
    } else {
        put16(action, 0, cf::kTypeBeep);
        put32(action, 2, cf::packBeep(a.duration, a.frequency, a.volume));
    }
    Ref array = reserve(Variable, 4);
    pointer(array, 0, action);
    Ref header = reserve(Variable, 6);
    put16(header, 0, 1);
    pointer(header, 2, array);
    return header;
}

// Appends one item record and, on the way, the bitmaps, label and action it refers to, which go
// into other sections. Bit 0x80 of the first byte says that the item has a gid.
Ref Writer::item(const Item& it) {
    const bool withGid = it.gid != 0;
    const std::uint8_t gidFlag = withGid ? 0x80 : 0x00;
    switch (it.kind) {
    case ItemKind::Button:
    case ItemKind::Grid: {
        const bool grid = it.kind == ItemKind::Grid;
        Ref r = reserve(Items, 26);
        put8(r, 0, static_cast<std::uint8_t>(0x01 | gidFlag));
        put8(r, 1, grid ? kGridButtonByte : kButtonByte);
        put8(r, 2, it.font);
        put8(r, 3, it.colours);
        put8(r, 4, it.h);
        put8(r, 5, it.w);
        put8(r, 6, it.y);
        put8(r, 7, it.x);
        pointer(r, 8, bitmap(it.normal, it.w, it.h));
        // A grid button gets no pressed picture, even if the table gives one.
        pointer(r, 12, grid ? Ref::none() : bitmap(it.pressed, it.w, it.h));
        pointer(r, 16, it.label ? label(*it.label) : Ref::none());
        // The gid and the action pointer share these four bytes, told apart by the 0x80 flag. An
        // item with a gid therefore has its action left out.
        if (withGid)
            put32(r, 20, it.gid);
        else
            pointer(r, 20, actionList(it.action));
        return r;
    }
    case ItemKind::Status: {
        const std::size_t n = it.statusPictures.size();
        if (n > 255) throw std::length_error("too many status pictures");
        // The pointers to the pictures follow the 20 fixed bytes in the same record: three
        // pictures make 32 bytes, with pointers at 20, 24 and 28. The pointer at 10 leads to the
        // first of them.
        Ref r = reserve(Items, 20 + 4 * n);
        put8(r, 0, static_cast<std::uint8_t>(0x01 | gidFlag));
        put8(r, 1, kMultiStateByte);
        put8(r, 2, it.font);
        put8(r, 3, it.colours);
        put8(r, 4, it.h);
        put8(r, 5, it.w);
        put8(r, 6, it.y);
        put8(r, 7, it.x);
        put8(r, 8, static_cast<std::uint8_t>(n));
        pointer(r, 10, n ? Ref::at(Items, r.offset + 20) : Ref::emptyArray());
        put16(r, 14, it.statusId);
        put16(r, 18, it.gid);
        for (std::size_t i = 0; i < n; ++i) pointer(r, 20 + 4 * i, bitmap(it.statusPictures[i], it.w, it.h));
        return r;
    }
    case ItemKind::FirmKey:
    case ItemKind::HardKey: {
        Ref r = reserve(Items, it.kind == ItemKind::FirmKey ? 12 : 8);
        writeKey(r, it);
        return r;
    }
    }
    throw std::logic_error("unknown item kind");
}

void Writer::writeKey(Ref r, const Item& it) {
    const bool firmKey = it.kind == ItemKind::FirmKey;
    // The gid flag takes the top bit, so keyId has to fit in the lower seven: key 5 with a gid
    // gives 0x85.
    put8(r, 0, static_cast<std::uint8_t>(it.keyId | (it.gid ? 0x80 : 0x00)));
    put8(r, 1, firmKey ? kFirmKeyByte : kHardKeyByte);
    std::size_t gidAt = 4;
    // Only a firm key has a label, which moves its gid or action from 4 to 8. This matches the 12
    // and 8 bytes that item() reserves.
    if (firmKey) {
        pointer(r, 4, it.label ? label(*it.label) : Ref::none());
        gidAt = 8;
    }
    if (it.gid)
        put32(r, gidAt, it.gid);
    else
        pointer(r, gidAt, actionList(it.action));
}

Ref Writer::pointerArray(Section s, const std::vector<Ref>& refs) {
    // An empty list points to the image's base address, not to zero as a missing record does.
    if (refs.empty()) return Ref::emptyArray();
    Ref r = reserve(s, 4 * refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) pointer(r, 4 * i, refs[i]);
    return r;
}

void Writer::module(Ref r, const Module& m, Ref next) {
    if (m.keys.size() > 255) throw std::length_error("too many module keys");
    // m.kind must fit in the low byte, or it would run into the type.
    put16(r, 0, static_cast<std::uint16_t>(kModuleByte << 8 | m.kind));
    put8(r, 2, 160);  // height
    put8(r, 3, 100);  // width
    pointer(r, 6, next);
    pointer(r, 10, label(m.name));

    // The key records go into Items and their pointers into KeyArrays, so the array stays in one
    // piece however much each key appends.
    std::vector<Ref> keyRefs;
    for (const Item& k : m.keys) keyRefs.push_back(item(k));
    put8(r, 26, static_cast<std::uint8_t>(keyRefs.size()));
    pointer(r, 28, pointerArray(KeyArrays, keyRefs));

    std::vector<Ref> pages;
    // Reserved before any page is filled, so that the pages of a module lie side by side and each
    // can point to the next.
    for (std::size_t i = 0; i < m.pages.size(); ++i) pages.push_back(reserve(Pages, cf::CfPageRecord::kSize));
    pointer(r, 22, pages.empty() ? Ref::none() : pages.front());
    for (std::size_t i = 0; i < m.pages.size(); ++i) {
        const Page& pg = m.pages[i];
        if (pg.items.size() > 255 || pg.firmKeys.size() > 255) throw std::length_error("too many page items");
        std::vector<Ref> items, firm;
        for (const Item& it : pg.items) items.push_back(item(it));
        for (const Item& k : pg.firmKeys) firm.push_back(item(k));
        Ref p = pages[i];
        put16(p, 0, cf::kTypePage);
        pointer(p, 2, i + 1 < pages.size() ? pages[i + 1] : Ref::none());
        put8(p, 10, static_cast<std::uint8_t>(firm.size()));
        put8(p, 11, static_cast<std::uint8_t>(items.size()));
        // The item array and the firm-key array lie side by side, items first.
        pointer(p, 12, pointerArray(ItemArrays, items));
        pointer(p, 16, pointerArray(ItemArrays, firm));
    }
}

std::vector<std::uint8_t> Writer::build(const SystemTable& table) {
    Ref root = reserve(Root, cf::CfRootRecord::kSize);
    Ref seg = reserve(SegHeaders, cf::CfSegHeaderRecord::kSize);
    Ref settings = reserve(Settings, cf::CfSettingsRecord::kSize);

    // Reserves the records of the whole list first, then fills them, so each module's successor is
    // already known. Returns the first module, or none for an empty list.
    auto chain = [&](const std::vector<Module>& list) {
        std::vector<Ref> refs;
        for (std::size_t i = 0; i < list.size(); ++i) refs.push_back(reserve(Modules, cf::CfModuleRecord::kSize));
        for (std::size_t i = 0; i < list.size(); ++i)
            module(refs[i], list[i], i + 1 < refs.size() ? refs[i + 1] : Ref::none());
        return refs.empty() ? Ref::none() : refs.front();
    };
    const Ref sysPage = chain(table.sysPage);
    const Ref sysArea = chain(table.sysArea);
    const Ref home = chain(table.home);

    // Section starts: each section follows the previous one, rounded up to even.
    std::array<std::uint32_t, kSections> start{};
    // Run again after padding, because a section that grows moves those behind it. With sizes 3
    // and 6 the starts are 0 and 4, and the length is 10.
    auto place = [&] {
        std::uint32_t cursor = 0;
        for (int s = 0; s < kSections; ++s) {
            start[s] = (cursor + 1) & ~1u;
            cursor = start[s] + static_cast<std::uint32_t>(sec_[s].size());
        }
        return (cursor + 1) & ~1u;
    };
    std::uint32_t length = place();

    // A required length is reached by zero bytes behind the last picture's pixel rows: the
    // stream's own header still gives its size, the record's length field covers the rest.
    if (exactSize_ != 0 && exactSize_ != length) {
        // Wraps round if the image is already too long; the comparison in the next line rejects
        // that case before the value is used.
        const std::uint32_t slack = exactSize_ - length;
        if (exactSize_ < length || slack % 2 != 0 || lastBitmap_.kind != Ref::Kind::Record)
            throw std::length_error("the system image is " + std::to_string(length) + " bytes, not " +
                                    std::to_string(exactSize_));
        // Two conditions must hold: the padded length stays within the format's limit, and the
        // last bitmap really ends its section, so that the new zeros fall inside its record.
        const std::uint32_t streamLength = cf::readU16(sec_[Bitmaps].data(), lastBitmap_.offset + 2) + slack;
        if (streamLength > cf::CfBitmapRecord::kMaxStreamLength ||
            lastBitmap_.offset + 4 + streamLength - slack != sec_[Bitmaps].size())
            throw std::length_error("no room to pad the system image");
        // Only the Variable section lies behind the bitmaps, and it moves by the slack. This is
        // harmless to pointers because none has been resolved yet.
        sec_[Bitmaps].resize(sec_[Bitmaps].size() + slack, 0);
        put16(lastBitmap_, 2, static_cast<std::uint16_t>(streamLength));
        length = place();
    }

    // Root.
    put8(root, 0, cf::kVersionMinor);
    put8(root, 1, cf::kVersionMajor);
    put32(root, 2, oemId_);
    put32(root, 6, cf::kProductId);
    pointer(root, 10, seg);
    pointer(root, 14, settings);
    pointer(root, 18, sysPage);
    pointer(root, 22, sysArea);
    pointer(root, 26, home);
    // The address just past the image's end: 77,302 bytes give 0x812DF6. The segment header below
    // takes the plain length, so both need the final value from after the padding.
    put32(root, 42, length + kSystemBase);

    // Segment header: version text, length, and the packed date and time of this design.
    std::memcpy(&sec_[SegHeaders][seg.offset], "v1.0", 4);
    put32(seg, 20, length);
    put32(seg, 24, cf::packDate(cf::CfDate{2, 2026, 12, 21}));
    put32(seg, 28, cf::packTime(cf::CfTime{12, 0, 0}));

    // Settings (never read from this image): the editor's defaults.
    put8(settings, 4, 30);
    put8(settings, 5, 10);
    put8(settings, 6, 10);
    const std::uint16_t sounds[3][3] = {{2, 7000, 128}, {2, 9000, 128}, {4, 4000, 128}};
    // Each row takes six bytes: the first has values at 8, 10 and 12, the second at 14, 16 and 18.
    // The bytes at 9 and 13 stay zero.
    for (int i = 0; i < 3; ++i) {
        put8(settings, 8 + 6 * i, static_cast<std::uint8_t>(sounds[i][0]));
        put16(settings, 10 + 6 * i, sounds[i][1]);
        put8(settings, 12 + 6 * i, static_cast<std::uint8_t>(sounds[i][2]));
    }

    // Must follow the last place() and precede the copying below. A record at offset 0x1A of a
    // section starting at 0x200 gets the pointer 0x80021A; a target of kind None gives 0.
    for (const Fixup& f : fixups_) {
        std::uint32_t value = 0;
        if (f.target.kind == Ref::Kind::EmptyArray)
            value = kSystemBase;
        else if (f.target.kind == Ref::Kind::Record)
            value = start[f.target.section] + f.target.offset + kSystemBase;
        put32(f.where, f.at, value);
    }

    // Zero-filled, so a byte skipped to reach an even section start is zero.
    std::vector<std::uint8_t> image(length, 0);
    for (int s = 0; s < kSections; ++s)
        if (!sec_[s].empty()) std::memcpy(image.data() + start[s], sec_[s].data(), sec_[s].size());
    return image;
}

}  // namespace

std::vector<std::uint8_t> layoutImage(const SystemTable& table, const StreamSource& streams, std::uint32_t oemId,
                                      std::uint32_t exactSize) {
    // A fresh Writer for each call, so no records or shared bitmaps carry over between images.
    Writer w(streams, oemId, exactSize);
    return w.build(table);
}

}  // namespace tw4800::sysimage
