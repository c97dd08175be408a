// CFTranslator: one forward translation. It reads the XML configuration into the node tree
// (one node per object, linked by ids), converts every bitmap as its element is read, and
// builds the CF image from the tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "nodes.h"
#include "visitor.h"

namespace tw4800::translator {

class CFTranslator {
 public:
  // `xmlFolder`: the folder that relative bitmap paths resolve against.
  explicit CFTranslator(std::filesystem::path xmlFolder);
  // Frees every node (the arena at once).
  ~CFTranslator();
  CFTranslator(const CFTranslator&) = delete;
  CFTranslator& operator=(const CFTranslator&) = delete;

  // Loads the XML file. False when it cannot be read or does not parse (see error()).
  bool LoadXml(const std::filesystem::path& path);
  // Loads the XML from memory (the fuzz target and tests).
  bool LoadXmlText(std::string_view text);

  // Walks the loaded document into the node tree. Throws TranslateError for a value the image
  // cannot hold.
  void ParseConfigurationFile();

  // True when some picture could not be converted (its box has been shown).
  bool bitmapFailed() const { return bitmapFailed_; }

  // Lays the tree out and writes the image (through a temporary file). Throws TranslateError
  // for a configuration the image cannot hold; false when the file cannot be written.
  bool BuildImage(const std::filesystem::path& out, std::uint32_t base);
  // The image in memory, without writing a file (tests, benchmark).
  std::vector<std::uint8_t> BuildImageBytes(std::uint32_t base);

  const std::string& error() const { return error_; }

 private:
  // Nodes by id. Ids below a bound set from the file's size (editors number each kind from 1)
  // are looked up in a table indexed by id, larger ones in a hash map; memory stays in
  // proportion to the file either way.
  template <class T>
  class Map {
   public:
    // Kept once the map holds entries, which stay where they were put.
    void setDenseLimit(std::uint32_t limit) {
      if (dense_.empty() && sparse_.empty()) limit_ = limit;
    }
    T* find(std::uint32_t id) const {
      if (id < limit_) return id < dense_.size() ? dense_[id] : nullptr;
      const auto it = sparse_.find(id);
      return it == sparse_.end() ? nullptr : it->second;
    }
    // The entry of `id`, made empty when there is none.
    T*& slot(std::uint32_t id) {
      if (id >= limit_) return sparse_[id];
      if (id >= dense_.size()) dense_.resize(std::size_t{id} + 1);
      return dense_[id];
    }
    template <class F>
    void forEach(F&& f) const {
      for (T* n : dense_)
        if (n) f(n);
      for (const auto& entry : sparse_)
        if (entry.second) f(entry.second);
    }

   private:
    std::uint32_t limit_ = 0;
    std::vector<T*> dense_;
    std::unordered_map<std::uint32_t, T*> sparse_;
  };

  // A node in the arena; a node with lists keeps them there too.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    void* at = arena_.allocate(sizeof(T), alignof(T));
    if constexpr (std::is_constructible_v<T, Args..., Memory>) return new (at) T(std::forward<Args>(args)..., &arena_);
    else return new (at) T(std::forward<Args>(args)...);
  }

  // Find-or-create by id; 0 names no object.
  template <class T>
  T* FindOrCreate(Map<T>& map, std::uint32_t id);
  CFLabel* Label(std::uint32_t id);
  CFPage* Page(std::uint32_t id);
  CFBitmap* Bitmap(std::uint32_t id);
  CFActionList* ActionList(std::uint32_t id);
  CFModule* Module(std::uint32_t id);
  CFExtendedData* ExtendedData(std::uint32_t id);
  CFItem* FindOrCreateItem(std::uint32_t id, std::uint16_t type);
  CFItem* FindItem(std::uint32_t id) const;
  CFAction* FindAction(std::uint32_t id) const;
  CFAction* CreateAction(std::uint32_t id, std::uint16_t type);

  void ParsePages(const pugi::xml_node& n, const char* kind);
  void ParseItems(const pugi::xml_node& n, const char* kind);
  void ParseLabels(const pugi::xml_node& n, const char* kind);
  void ParseBitmaps(const pugi::xml_node& n, const char* kind);
  void ParseActionLists(const pugi::xml_node& n, const char* kind);
  void ParseActions(const pugi::xml_node& n, const char* kind);
  void ParseModules(const pugi::xml_node& n, const char* kind);
  void ParseExtendedData(const pugi::xml_node& n, const char* kind);
  void ParseCFRoots(const pugi::xml_node& n);
  void ParseSegHeaders(const pugi::xml_node& n);
  void ParseSettings(const pugi::xml_node& n);

  // A reference resolved at the end of the walk. The collections of a file may stand in any
  // order, so a reference may name an object defined further down; references whose target
  // only its own element creates (items, actions, the segment header, the settings) are
  // therefore resolved once the whole file is read, in document order, which keeps every list
  // in the order its references were written.
  struct Deferred {
    enum class Kind : std::uint8_t { PageItem, ListAction, AliasButton, ModuleKey, RootSegHeader, RootSettings };
    Kind kind;
    void* from;               // the node that refers
    std::uint32_t id = 0;     // the id it names
    void* current = nullptr;  // the segment header or the settings current at the reference
  };
  void ResolveLater(const Deferred& d) { deferred_.push_back(d); }
  void Resolve(const Deferred& d);

  void ConvertBitmap(CFBitmap& b, std::string_view data);
  // Sizes the id tables for a file of `bytes` bytes.
  void SetTextSize(std::size_t bytes);
  CFRoot& RequireRoot();

  std::filesystem::path xmlFolder_;
  std::filesystem::path tempFolder_;
  pugi::xml_document doc_;
  std::string error_;

  std::pmr::monotonic_buffer_resource arena_{std::size_t{1} << 16};
  Map<CFItem> items_;
  Map<CFLabel> labels_;
  Map<CFPage> pages_;
  Map<CFBitmap> bitmaps_;
  Map<CFAction> actions_;
  Map<CFActionList> actionLists_;
  Map<CFModule> modules_;
  Map<CFExtendedData> extData_;
  std::vector<std::unique_ptr<CFRoot>> roots_;
  std::vector<std::unique_ptr<CFSegHeader>> segHeaders_;
  std::vector<std::unique_ptr<CFSettings>> settings_;
  CFRoot* root_ = nullptr;
  CFSegHeader* segHeader_ = nullptr;
  CFSettings* currentSettings_ = nullptr;
  std::vector<Deferred> deferred_;
  bool bitmapFailed_ = false;
};

}  // namespace tw4800::translator
