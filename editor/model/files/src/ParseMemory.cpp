#include "ParseMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <system_error>
#include <utility>

namespace tw4800::config {

namespace {

// An indented file's XML tree takes about 2.5 times its text and its records up to a quarter.
constexpr std::size_t kTreeBytes(std::size_t text) { return text / 4 * 11; }
constexpr std::size_t kRecordBytes(std::size_t text) { return text / 4; }
// Below this the heap serves a parse well enough.
constexpr std::size_t kSmallestText = std::size_t{1} << 20;
constexpr std::size_t kTouchStep = std::size_t{1} << 20;

thread_local ParseMemory* t_inUse = nullptr;

std::size_t pageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

ParseMemory::Region map(std::size_t bytes) {
  const std::size_t page = pageSize();
  const std::size_t size = (bytes + page - 1) / page * page;
  void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return {};
  return {static_cast<char*>(base), size, 0};
}

void unmap(ParseMemory::Region& r) {
  if (r.base) ::munmap(r.base, r.size);
  r = {};
}

}  // namespace

// pugixml's allocation functions, for the whole process: a tree built while a Use lives on the
// thread takes the memory's tree mapping, every other allocation goes to the heap as by default.
void* treeAllocate(std::size_t bytes) {
  if (ParseMemory* m = t_inUse)
    if (void* p = m->m_tree.take(bytes, alignof(std::max_align_t))) return p;
  return std::malloc(bytes);
}

void treeDeallocate(void* p) {
  if (ParseMemory* m = t_inUse; m && m->m_tree.owns(p)) return;  // freed with the mapping
  std::free(p);
}

namespace {
// Installed before main, while the process has one thread.
const bool g_installed = [] {
  pugi::set_memory_management_functions(treeAllocate, treeDeallocate);
  return true;
}();
}  // namespace

void* ParseMemory::Region::take(std::size_t bytes, std::size_t alignment) {
  const std::size_t start = (used + alignment - 1) & ~(alignment - 1);
  if (!base || start > size || bytes > size - start) return nullptr;
  used = start + bytes;
  return base + start;
}

ParseMemory::ParseMemory(std::size_t textBytes, char* filling, std::size_t fillingBytes) {
  if (textBytes < kSmallestText) return;
  m_tree = map(kTreeBytes(textBytes));
  m_records = map(kRecordBytes(textBytes));
  try {
    m_worker = std::thread([this, filling, fillingBytes] { work(filling, fillingBytes); });
  } catch (const std::system_error&) {
    // Untouched pages are faulted in as they are used.
  }
}

ParseMemory::~ParseMemory() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
  unmap(m_tree);
  unmap(m_records);
}

void ParseMemory::releaseTrees(std::string text) {
  if (!m_worker.joinable()) return;  // the text goes at once, the trees' mapping with the memory
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_releaseTrees = true;
    m_text = std::move(text);
  }
  m_wake.notify_all();
}

void ParseMemory::work(char* filling, std::size_t fillingBytes) {
  // Whole pages of [from, to), a step at a time: writable, as a write would fault them in,
  // with the bytes already there kept. False once stopped, once the trees are gone (the parse
  // is over), or when the system cannot.
  auto touch = [this](char* from, char* to) {
    const auto page = static_cast<std::uintptr_t>(pageSize());
    auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
    for (; begin < end; begin += kTouchStep) {
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop || m_releaseTrees) return false;
      }
      const std::size_t n = std::min<std::uintptr_t>(kTouchStep, end - begin);
      if (::madvise(reinterpret_cast<void*>(begin), n, MADV_POPULATE_WRITE) != 0) return false;
    }
    return true;
  };
  (!filling || touch(filling, filling + fillingBytes)) && touch(m_tree.base, m_tree.base + m_tree.size) &&
      touch(m_records.base, m_records.base + m_records.size);

  std::unique_lock<std::mutex> lock(m_mutex);
  m_wake.wait(lock, [this] { return m_stop || m_releaseTrees; });
  if (m_releaseTrees && !m_stop) {
    Region tree = std::exchange(m_tree, Region{});
    std::string text = std::move(m_text);
    lock.unlock();
    unmap(tree);
  }
}

void* ParseMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (void* p = m_records.take(bytes, alignment)) return p;
  return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void ParseMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
  if (!m_records.owns(p)) std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
}

bool ParseMemory::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
  return this == &other;
}

ParseMemory::Use::Use(ParseMemory* memory) : m_previous(t_inUse) { t_inUse = memory; }
ParseMemory::Use::~Use() { t_inUse = m_previous; }

}  // namespace tw4800::config
