// Memory for the parse of one large configuration text: two mappings, one for the XML tree and
// one for the parse records, whose pages a thread of its own touches ahead of their use (while
// the text is still being unpacked, and then ahead of the parse). Each is handed out in order
// and returned to the system at once; the tree's, by that thread, as soon as the tree is gone.
// What does not fit comes from the heap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <string>
#include <thread>

namespace tw4800::config {

class ParseMemory : public std::pmr::memory_resource {
 public:
  // Sized for a text of `textBytes`. `filling`, when given, is a buffer being written elsewhere
  // (the text itself): its pages are touched first.
  explicit ParseMemory(std::size_t textBytes, char* filling = nullptr, std::size_t fillingBytes = 0);
  ~ParseMemory() override;
  ParseMemory(const ParseMemory&) = delete;
  ParseMemory& operator=(const ParseMemory&) = delete;

  // While a Use lives, the XML trees that this thread builds take their memory from `memory`
  // (none: the heap). The trees must be destroyed before the Use ends.
  class Use {
   public:
    explicit Use(ParseMemory* memory);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    ParseMemory* m_previous;
  };

  // The trees built from this memory are gone, and the text they were parsed from is no longer
  // needed: both go back to the system, on the memory's own thread where it has one.
  void releaseTrees(std::string text);

  // A mapping handed out in order.
  struct Region {
    char* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    void* take(std::size_t bytes, std::size_t alignment);
    bool owns(const void* p) const { return p >= base && p < base + size; }
  };

 private:
  friend void* treeAllocate(std::size_t);
  friend void treeDeallocate(void*);

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

  void work(char* filling, std::size_t fillingBytes);

  Region m_tree, m_records;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;          // under m_mutex
  bool m_releaseTrees = false;  // under m_mutex
  std::string m_text;           // under m_mutex, until released
  std::thread m_worker;
};

}  // namespace tw4800::config
