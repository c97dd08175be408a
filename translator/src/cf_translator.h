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
  // Nodes by id; the nodes and the maps' own entries live in the arena.
  template <class T>
  using Map = std::pmr::unordered_map<std::uint32_t, T*>;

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

  void ParsePages(const pugi::xml_node& n);
  void ParseItems(const pugi::xml_node& n);
  void ParseLabels(const pugi::xml_node& n);
  void ParseBitmaps(const pugi::xml_node& n);
  void ParseActionLists(const pugi::xml_node& n);
  void ParseActions(const pugi::xml_node& n);
  void ParseModules(const pugi::xml_node& n);
  void ParseExtendedData(const pugi::xml_node& n);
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
  CFRoot& RequireRoot();

  std::filesystem::path xmlFolder_;
  std::filesystem::path tempFolder_;
  pugi::xml_document doc_;
  std::string error_;

  // Declared before the maps, so that it outlives them.
  std::pmr::monotonic_buffer_resource arena_{std::size_t{1} << 16};
  Map<CFItem> items_{&arena_};
  Map<CFLabel> labels_{&arena_};
  Map<CFPage> pages_{&arena_};
  Map<CFBitmap> bitmaps_{&arena_};
  Map<CFAction> actions_{&arena_};
  Map<CFActionList> actionLists_{&arena_};
  Map<CFModule> modules_{&arena_};
  Map<CFExtendedData> extData_{&arena_};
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
