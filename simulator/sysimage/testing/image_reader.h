// A strict reader of a CF image at base 0x800000, for the tests: every read outside the image
// throws, so a wrong pointer fails the test that follows it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tw4800/cf_format.h"

namespace tw4800::sysimage::testing {

// Turns device addresses in a CF image into checked offsets of a borrowed byte buffer and reads
// numbers, labels and record lists from them. Every read passes through offset(), directly or by
// way of u8(), u16() and u32(), so the bounds rule sits in one place. A test starts with chain()
// on a root field, passes each module address to pages() and moduleKeys(), then each page address
// to pageItems() and pageKeys(). These lists hold addresses again, and an address in them is
// checked only when something is read through it.
class ImageReader {
public:
    // Keeps the pointer without copying, so the buffer must outlive the reader.
    ImageReader(const unsigned char* data, std::size_t size) : d_(data), n_(size) {}

    static constexpr std::uint32_t kBase = cf::kSystemImageBase;

    std::size_t size() const { return n_; }

    // Offset of an address in the image, checking that `len` bytes lie inside it.
    std::size_t offset(std::uint32_t addr, std::size_t len = 1) const {
        // The base test has to come first: the subtraction is unsigned, so an address below the
        // base would wrap to a huge offset. For example, 0x800012 with a length of 2 asks whether
        // bytes 0x12 and 0x13 lie in the image.
        if (addr < kBase || !cf::fits(n_, addr - kBase, len))
            throw std::out_of_range("address outside the system image: " + std::to_string(addr));
        return addr - kBase;
    }
    std::uint8_t u8(std::uint32_t addr, std::size_t at = 0) const { return d_[offset(addr + static_cast<std::uint32_t>(at), 1)]; }
    // The check covers both bytes, so a value whose first byte is the last one of the image throws
    // instead of reading past the end.
    std::uint16_t u16(std::uint32_t addr, std::size_t at = 0) const {
        return cf::readU16(d_, offset(addr + static_cast<std::uint32_t>(at), 2));
    }
    std::uint32_t u32(std::uint32_t addr, std::size_t at = 0) const {
        return cf::readU32(d_, offset(addr + static_cast<std::uint32_t>(at), 4));
    }
    std::uint8_t type(std::uint32_t addr) const { return cf::objectTypeByte(u16(addr)); }

    std::string label(std::uint32_t addr) const {
        // The length byte is read on its own first, because the size of the whole record depends
        // on it. The next line then checks the complete record before any text is copied.
        const std::uint8_t len = u8(addr);
        const std::size_t off = offset(addr, cf::CfLabelRecord::size(len));
        // The text starts after two head bytes and is copied by its length, so it needs no
        // terminator, and a length of 0 gives an empty string.
        return std::string(reinterpret_cast<const char*>(d_ + off + 2), len);
    }

    // Module n (1-based) of the chain that starts at root + field.
    std::vector<std::uint32_t> chain(std::size_t rootField) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t m = u32(kBase, rootField); m != 0; m = u32(m, cf::CfModuleRecord::kNext)) {
            // Stops a chain that loops back on itself. The test runs before the push, so 65
            // modules are accepted and a 66th throws.
            if (out.size() > 64) throw std::runtime_error("module chain does not end");
            out.push_back(m);
        }
        return out;
    }
    std::vector<std::uint32_t> pages(std::uint32_t module) const {
        std::vector<std::uint32_t> out;
        // Works like chain(), but starts at the module's first page. A module without pages has 0
        // there and gives an empty list.
        for (std::uint32_t p = u32(module, cf::CfModuleRecord::kFirstPage); p != 0; p = u32(p, cf::CfPageRecord::kNext)) {
            if (out.size() > 64) throw std::runtime_error("page chain does not end");
            out.push_back(p);
        }
        return out;
    }
    std::vector<std::uint32_t> array(std::uint32_t at, std::size_t count) const {
        std::vector<std::uint32_t> out;
        // Entries are four bytes apart. With a count of 0 nothing is read, so the array address
        // may then be any value, even one outside the image.
        for (std::size_t i = 0; i < count; ++i) out.push_back(u32(at, 4 * i));
        return out;
    }
    std::vector<std::uint32_t> moduleKeys(std::uint32_t m) const {
        // The count byte and the array address come from the same module record. A count that is
        // too large shows up as extra keys or as a throw at the end of the image.
        return array(u32(m, cf::CfModuleRecord::kKeyArray), u8(m, cf::CfModuleRecord::kKeyCount));
    }
    std::vector<std::uint32_t> pageItems(std::uint32_t p) const {
        return array(u32(p, cf::CfPageRecord::kItemArray), u8(p, cf::CfPageRecord::kItemCount));
    }
    std::vector<std::uint32_t> pageKeys(std::uint32_t p) const {
        return array(u32(p, cf::CfPageRecord::kFirmKeyArray), u8(p, cf::CfPageRecord::kFirmKeyCount));
    }

private:
    // Not owned, and never written through.
    const unsigned char* d_;
    std::size_t n_;
};

}  // namespace tw4800::sysimage::testing
