// The XML reader: an archive back into a document. The file is parsed into records first;
// the model is built only from a file that parsed and whose structure holds together, so a
// failed load leaves the document without folders and DATA empty.
#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <system_error>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ParsedConfig.h"
#include "core/TraceLog.h"
#include "files/Compression.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "tw4800/paths.h"

namespace fs = std::filesystem;
using namespace tw4800::config;
using tw4800::editor::Trace;

namespace {

constexpr int kModuleHome = 0x8004;
constexpr int kModuleDevice = 0x8008;
constexpr int kResNormalButton = 141;
constexpr int kResPressedButton = 202;

// Key code to position in the TW4800 key table (1-based); 0 for no key.
int keyPosition(int code) {
  static const int codes[20] = {0x3901, 0x3902, 0x3903, 0x3504, 0x3505, 0x3506, 0x3507,
                                0x3908, 0x3909, 0x390A, 0x390B, 0x390C, 0x390D, 0x390E,
                                0x390F, 0x3910, 0x3911, 0x3913, 0x3914, 0x3915};
  for (int i = 0; i < 20; ++i)
    if (codes[i] == code) return i + 1;
  return 0;
}

// An IR-code action of the code type with the parsed action's duration.
CActionIRCode* newIrCode(const ParsedAction& a, int codeType) {
  auto* ir = new CActionIRCode();
  ir->SetActionType(kActionIRCode);
  ir->SetIRCodeType(codeType);
  ir->SetDurationType(a.durationType);
  ir->SetDuraration(a.duration);
  return ir;
}

int keyCodeOfItemType(int type) {
  if (type > 0x3980) type -= 0x80;
  if (type > 0x3580 && type < 0x3600) type -= 0x80;
  return type;
}

bool keptModule(const ParsedModule& m) { return m.type == kModuleHome || m.type == kModuleDevice; }

// Builds the model of one parsed file into a document.
class Builder {
 public:
  Builder(CDocBase* doc, const ParsedConfig& pc, fs::path xmlFolder)
      : m_doc(doc), m_pc(pc), m_xmlFolder(std::move(xmlFolder)) {}

  // The structure checks: no page placed twice or chain without end, no item placed twice.
  bool check(std::string& error) const {
    // Seen marks by record position: an id has one record.
    std::vector<char> pageSeen(m_pc.pages.size()), itemSeen(m_pc.items.size());
    for (const auto& m : m_pc.modules) {
      if (!keptModule(m)) continue;
      for (int id = m.firstPage; id != 0;) {
        const int page = m_pc.pages.positionOf(id);
        if (page < 0) break;
        if (std::exchange(pageSeen[static_cast<size_t>(page)], 1)) {
          error = "page " + std::to_string(id) + " is reached twice (a cyclic or shared next chain)";
          return false;
        }
        const ParsedPage& p = m_pc.pages.at(page);
        for (int item : m_pc.values(p.items)) {
          const int position = m_pc.items.positionOf(item);
          if (position < 0) continue;
          if (std::exchange(itemSeen[static_cast<size_t>(position)], 1)) {
            error = "item " + std::to_string(item) + " is placed on more than one page";
            return false;
          }
        }
        id = p.next;
      }
    }
    return true;
  }

  void build(const std::function<void()>& bitmapsRead) {
    m_bitmapIndex.reserve(m_pc.bitmaps.size());
    m_pages.assign(m_pc.pages.size(), nullptr);
    m_buttons.assign(m_pc.items.size(), nullptr);
    m_placed.reserve(m_pc.items.size());
    preloadBitmaps();
    if (bitmapsRead) bitmapsRead();
    // Folders, pages and buttons first, so that every link finds its target, whatever the
    // order of the modules.
    for (const auto& m : m_pc.modules) {
      if (!keptModule(m)) continue;
      auto* folder = new CFolderDevice();
      const bool home = m.type == kModuleHome;
      folder->SetFolderType(home ? kFolderHome : kFolderDevice);
      folder->SetFolderName(home ? "Home" : label(m.name));
      folder->SetPosition(m.x, m.y);
      folder->SetDimension(m.width, m.height);
      if (!home) folder->SetExtendedData(extData(m.extData));
      folder->SetDocument(m_doc);
      m_doc->AddFolder(folder);
      m_moduleFolders.emplace(m.id, folder);  // the first module of an id counts
      placePages(m.firstPage, folder, home ? "Device Overview" : folder->GetFolderName());
    }
    int index = 0;
    for (const auto& m : m_pc.modules) {
      if (!keptModule(m)) continue;
      CFolder* folder = m_doc->GetFolder(index++);
      for (int key : m_pc.values(m.keys)) fillHardkey(key, folder);
    }
    for (const auto& [button, item] : m_placed) fillButtonActions(button, *item);
    releasePreload();
  }

  // On a failure after building began: the document ends empty.
  void abandon() {
    releasePreload();
    m_doc->RemoveAllFolders();
  }

 private:
  std::string label(int id) const {
    const ParsedLabel* l = m_pc.labels.find(id);
    if (!l) return {};
    if (l->extendedChars.size == 0) return std::string(m_pc.bytes(l->chars));
    std::string text;
    // Each value stands for its three-digit group: its low byte is the character, a low byte
    // of 0 adds nothing; a value of more than three digits names no character.
    for (int v : m_pc.values(l->extendedChars))
      if (v >= -99 && v <= 999 && (v & 0xFF) != 0) text += static_cast<char>(v & 0xFF);
    return text;
  }

  CExtendedData extData(int id) const {
    CExtendedData ext;
    if (const ParsedExtData* e = m_pc.extData.find(id)) {
      CCodeSetID cs;
      cs.SetCodeSetId(e->codeSet);
      CDeviceID dv;
      dv.SetDeviceId(e->device);
      CBrandID br;
      br.SetBrandId(e->brand);
      ext.SetCodeSetId(cs);
      ext.SetDeviceId(dv);
      ext.SetBrandId(br);
    }
    return ext;
  }

  // A bitmap's file inside the XML's folder: ".\Bitmaps\x.bmp" and "Bitmaps/x.bmp" alike;
  // anything reaching outside is refused.
  std::optional<fs::path> bitmapFile(const std::string& data) {
    std::string rel = tw4800::paths::toSlashes(data);
    if (rel.size() >= 2 && rel[0] == '.' && rel[1] == '/') rel.erase(0, 2);
    std::optional<fs::path> p;
    const size_t slash = rel.rfind('/');
    if (slash == std::string::npos || slash + 1 == rel.size() || !tw4800::paths::safeComponents(rel)) {
      p = tw4800::paths::resolveInside(m_xmlFolder, rel, true);
    } else if (const auto& folder = bitmapFolder(rel.substr(0, slash))) {
      p = tw4800::paths::resolveInside(*folder, std::string_view(rel).substr(slash + 1), true);
    }
    if (!p) Trace("ERROR: bitmap path refused or missing: " + data, 0);
    return p;
  }

  // A folder of bitmap files inside the XML's folder, looked at once for all its files.
  const std::optional<fs::path>& bitmapFolder(const std::string& rel) {
    auto [it, added] = m_bitmapFolders.try_emplace(rel);
    if (added) {
      it->second = tw4800::paths::resolveInside(m_xmlFolder, rel, true);
      std::error_code ec;
      if (it->second && !fs::is_directory(fs::symlink_status(*it->second, ec))) it->second.reset();
    }
    return it->second;
  }

  // Every bitmap of the file enters the pool in id order, so that ids survive a round trip;
  // the pool holds one extra reference per bitmap until the building is done.
  void preloadBitmaps() {
    for (const auto& [id, bmp] : m_pc.bitmaps) {
      int index = -1;
      if (!bmp.data.empty())
        if (auto file = bitmapFile(bmp.data)) index = m_doc->SetBitmap(file->string());
      if (index >= 0) m_preloaded.push_back(index);
      m_bitmapIndex.emplace(id, index);
    }
  }

  void releasePreload() {
    for (int index : m_preloaded) m_doc->RemoveBitmap(index);
    m_preloaded.clear();
  }

  // One pool reference for a widget state: the file's bitmap, or the default of the state.
  int bitmapFor(int id, int fallbackResource) {
    const auto it = m_bitmapIndex.find(id);
    if (it != m_bitmapIndex.end() && it->second >= 0) {
      if (CCeBitmap* b = m_doc->GetBitmap(it->second)) {
        b->IncreaseRef();
        return it->second;
      }
    }
    return m_doc->SetBitmap(fallbackResource);
  }

  void placePages(int firstPage, CFolder* parent, const std::string& baseName) {
    int n = 1;
    for (int id = firstPage; const ParsedPage* p = id != 0 ? m_pc.pages.find(id) : nullptr; id = p->next, ++n) {
      auto* page = new CFolderPage();
      page->SetFolderType(kFolderPage);
      page->SetDimension(100, 129);
      page->SetMaxNrOfWidgets(50);
      page->SetDocument(m_doc);
      page->SetFolderName(p->name != 0 ? label(p->name) : baseName + " " + std::to_string(n));
      for (int itemId : m_pc.values(p->items))
        if (const ParsedItem* item = m_pc.items.find(itemId)) page->AddWidget(makeButton(*item));
      parent->AddFolder(page);
      m_pages[static_cast<size_t>(m_pc.pages.positionOf(id))] = page;
      if (p->next == 0) break;
    }
  }

  CWidgetButton* makeButton(const ParsedItem& r) {
    auto* b = new CWidgetButton();
    b->SetWidgetType(kWidgetButton);
    b->SetButtonType(1);
    b->SetDocument(m_doc);
    if (r.colorNormal) b->SetColor(0, m_doc->GetColor(*r.colorNormal));
    if (r.colorPressed) b->SetColor(1, m_doc->GetColor(*r.colorPressed));
    if (r.colorTextNormal) b->SetColorText(0, m_doc->GetColor(*r.colorTextNormal));
    if (r.colorTextPressed) b->SetColorText(1, m_doc->GetColor(*r.colorTextPressed));
    if (r.font) b->SetFontSize(*r.font < 0 ? 0 : m_doc->GetFontSize(*r.font));
    CPoint pos = b->GetPosition();
    if (r.x) pos.x = *r.x;
    if (r.y) pos.y = static_cast<int>(std::max<long long>(INT32_MIN, static_cast<long long>(*r.y) - 21));
    b->SetPosition(pos.x, pos.y);
    CDimension dim = b->GetDimension();
    if (r.width) dim.SetWidth(*r.width);
    if (r.height) dim.SetHeight(*r.height);
    b->SetDimension(dim);
    if (r.label != 0) b->SetLabel(label(r.label));
    if (r.bitmapNormal != 0) {
      const int index = bitmapFor(r.bitmapNormal, kResNormalButton);
      if (index >= 0) b->SetBitmap(0, index, m_doc->GetBitmapDimension(index));
    }
    if (r.bitmapPressed != 0) {
      const int index = bitmapFor(r.bitmapPressed, kResPressedButton);
      if (index >= 0) b->SetBitmap(1, index, m_doc->GetBitmapDimension(index));
    }
    if (r.gid != 0) b->SetGID(r.gid);
    m_placed.emplace_back(b, &r);
    m_buttons[static_cast<size_t>(m_pc.items.positionOf(r.id))] = b;
    return b;
  }

  void fillButtonActions(CWidgetButton* b, const ParsedItem& r) {
    if (r.gid != 0) return;
    if (r.actionList != 0) appendActions(r.actionList, b);
    if (r.functionId != 0) {
      CFunctionID f;
      f.SetFunctionId(r.functionId);
      b->SetFunctionID(f);
    }
  }

  void fillHardkey(int itemId, CFolder* folder) {
    const ParsedItem* r = m_pc.items.find(itemId);
    if (!r || !folder) return;
    const int position = keyPosition(keyCodeOfItemType(r->type));
    CHardkey* key = position > 0 ? folder->GetHardkey(position - 1) : nullptr;
    if (!key) return;
    if (r->gid != 0) {
      key->SetGID(r->gid);
    } else {
      if (r->actionList != 0) appendActions(r->actionList, key);
      if (r->functionId != 0) {
        CFunctionID f;
        f.SetFunctionId(r->functionId);
        key->SetFunctionID(f);
      }
    }
    if (r->label != 0) key->SetHardkeyLabel(label(r->label));
  }

  template <typename Owner>
  void appendActions(int listId, Owner* owner) {
    const ParsedActionList* list = m_pc.actionLists.find(listId);
    if (!list) return;
    for (int actionId : m_pc.values(list->actions))
      if (CAction* a = makeAction(actionId)) owner->AddAction(a);
  }

  CFolder* devicePtr(int id) const {
    const auto it = m_moduleFolders.find(id);
    return it == m_moduleFolders.end() ? nullptr : it->second;
  }
  CFolderPage* pagePtr(int id) const {
    const int position = m_pc.pages.positionOf(id);
    return position < 0 ? nullptr : m_pages[static_cast<size_t>(position)];
  }
  CWidgetButton* widgetPtr(int id) const {
    const int position = m_pc.items.positionOf(id);
    return position < 0 ? nullptr : m_buttons[static_cast<size_t>(position)];
  }

  CHardkey* hardkeyPtr(CFolder* device, const ParsedAction& a) const {
    if (!device) return nullptr;
    if (!a.keyIsNumber) return a.target > 0 ? device->GetHardkey(a.target - 1) : nullptr;
    if (a.target <= 0) return nullptr;
    for (int k = 0; k < device->GetNrOfHardkeys(); ++k) {
      CHardkey* key = device->GetHardkey(k);
      if (key && (key->GetHardkeyID() & 0x7F) == a.target) return key;
    }
    return nullptr;
  }

  CAction* makeAction(int id) const {
    const ParsedAction* a = m_pc.actions.find(id);
    if (!a) return nullptr;
    const int kind = a->type & 0xFF;
    const int high = (a->type >> 8) & 0xFF;
    const bool referencing = high == 0x0C || high == 0x0D;
    if (a->type == 0x0A07) {
      auto* d = new CActionDelay();
      d->SetActionType(kActionDelay);
      d->SetDelay(static_cast<float>(a->duration) * 0.001f);
      return d;
    }
    if (a->type == 0x0A09) {
      auto* b = new CActionBeep();
      b->SetActionType(kActionBeep);
      b->SetFrequency(a->frequency);
      b->SetDuration(a->duration);
      b->SetVolume(static_cast<float>(a->volume));
      return b;
    }
    if (referencing && (kind == 0x05 || kind == 0x06 || kind == 0x0A)) {
      auto* alias = new CActionAlias();
      alias->SetActionType(kActionAlias);
      CFolder* device = devicePtr(a->module);
      if (kind == 0x05) {
        alias->SetAliasType(kAliasButtonLink);
        CFolderPage* page = pagePtr(a->page);
        CWidgetButton* button = widgetPtr(a->target);
        if (device) device->IncreaseLink(), alias->SetFolderDevice(device);
        if (page) page->IncreaseLink(), alias->SetFolderPage(page);
        if (button) button->IncreaseLink(), alias->SetWidgetButton(button);
      } else if (kind == 0x06) {
        alias->SetAliasType(kAliasHardkeyLink);
        if (device) {
          device->IncreaseLink(), alias->SetFolderDevice(device);
          if (CHardkey* key = hardkeyPtr(device, *a)) key->IncreaseLink(), alias->SetHardkey(key);
        }
      } else {
        alias->SetAliasType(kAliasJump);
        if (device) {
          device->IncreaseLink(), alias->SetFolderDevice(device);
          if (CFolderPage* page = pagePtr(a->page)) page->IncreaseLink(), alias->SetFolderPage(page);
        }
      }
      return alias;
    }
    if (referencing && kind == 0x30) {
      CActionIRCode* ir = newIrCode(*a, kIRCodeLearned);
      CCode code;
      for (char byte : m_pc.bytes(a->code)) code.AddCodeElement(static_cast<std::uint8_t>(byte));
      ir->SetCode(code);
      return ir;
    }
    if (a->type == 0x0D31) return newIrCode(*a, kIRCodeNormal);
    return nullptr;  // 0D33, 0D32, the translator's own kinds: skipped
  }

  CDocBase* m_doc;
  const ParsedConfig& m_pc;
  fs::path m_xmlFolder;
  std::unordered_map<int, int> m_bitmapIndex;
  std::unordered_map<std::string, std::optional<fs::path>> m_bitmapFolders;
  std::vector<int> m_preloaded;
  std::map<int, CFolder*> m_moduleFolders;
  std::vector<CFolderPage*> m_pages;      // by record position
  std::vector<CWidgetButton*> m_buttons;  // by record position
  std::vector<std::pair<CWidgetButton*, const ParsedItem*>> m_placed;
};

// Unpacks an archive on a thread of its own and hands its XML over as soon as it is read, so
// that the caller parses it while the bitmaps are unpacked. The parse stays in the caller's
// thread, where the document is built from it afterwards (the memory it frees is reused there).
class UnpackAside {
 public:
  UnpackAside(CCompression& zip, std::string archive, std::string folder, std::string xmlName)
      : m_zip(zip), m_archive(std::move(archive)), m_folder(std::move(folder)) {
    m_keep.name = std::move(xmlName);
    try {
      m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      run();
    }
  }
  UnpackAside(const UnpackAside&) = delete;
  UnpackAside& operator=(const UnpackAside&) = delete;
  ~UnpackAside() {
    if (m_thread.joinable()) m_thread.join();
  }

  // An XML text and the memory made ready for its parse.
  struct Arrival {
    std::string text;
    std::unique_ptr<ParseMemory> memory;  // destroyed first: it may still be touching the text
  };
  // The next XML text the unpack brings; nullopt once it has ended without another.
  std::optional<Arrival> nextText() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_text || m_done; });
    return std::exchange(m_text, std::nullopt);
  }
  // Waits for the end of the unpack; false when it failed. Its exception, if any, goes on here.
  bool finish() {
    if (m_thread.joinable()) m_thread.join();
    if (m_exception) std::rethrow_exception(std::exchange(m_exception, nullptr));
    return m_unpacked;
  }

 private:
  void run() {
    bool unpacked = false;
    try {
      // The parse memory's pages are touched while the text is still unpacked.
      m_keep.reading = [this](char* data, std::size_t size) {
        m_coming = std::make_unique<ParseMemory>(size, data, size);
      };
      unpacked = m_zip.Extract(m_archive, m_folder, &m_keep, [this](std::string& text) {
        Arrival arrival{std::move(text), std::move(m_coming)};
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text = std::move(arrival);  // a later entry of the name wins
        m_changed.notify_all();
      });
    } catch (...) {
      m_exception = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_unpacked = unpacked;
    m_done = true;
    m_changed.notify_all();
  }

  CCompression& m_zip;
  std::string m_archive, m_folder;
  CCompression::InMemory m_keep;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::unique_ptr<ParseMemory> m_coming;  // the unpack thread's own
  std::optional<Arrival> m_text;
  bool m_done = false;
  bool m_unpacked = false;
  std::exception_ptr m_exception;
  std::thread m_thread;
};

}  // namespace

unsigned char CFactoryTW4800::LoadArchitecture(CDocBase* document) {
  traceOp("LoadArchitecture");
  m_strError.clear();
  if (!document) return Fail("no document to load into"), 0;
  m_pDocument = document;
  document->RemoveAllFolders();

  if (m_strWorkFolder.empty()) m_strWorkFolder = dataFolder().string();
  const fs::path work(m_strWorkFolder);
  // The archive may lie inside the working folder: it is never emptied away.
  const fs::path archive(document->GetFileName());
  std::error_code ec;
  fs::create_directories(work, ec);
  cleanUpDir(work, archive);
  removeStaleScratchFiles(archive.parent_path().empty() ? fs::path(".") : archive.parent_path());

  // The XML is read straight from the archive; the bitmap files are unpacked into DATA, where
  // its paths point.
  unsigned char result = 0;
  CCompression zip;
  std::unique_ptr<ParseMemory> memory;  // the parsed records live in it
  std::unique_ptr<ParsedConfig> pc;
  std::string error;
  bool parsed = false;
  bool unpacked = false;
  {
    UnpackAside unpack(zip, archive.string(), work.string(), kXmlFileName);
    while (auto next = unpack.nextText()) {
      pc.reset();
      memory = std::move(next->memory);
      pc = memory ? std::make_unique<ParsedConfig>(memory.get()) : std::make_unique<ParsedConfig>();
      error.clear();
      parsed = parseConfigBuffer(next->text, *pc, error, memory.get());
      if (memory) memory->releaseTrees(std::move(next->text));
    }
    unpacked = unpack.finish();
  }
  // What the archive brought goes again, whatever its names: once the bitmaps are read, beside
  // the rest of the building.
  bool removed = false;
  auto removeCreated = [&zip, &removed] {
    const auto& created = zip.GetCreatedPaths();
    std::error_code failed;
    for (auto it = created.rbegin(); it != created.rend(); ++it)
      fs::remove(*it, failed);  // folders only when empty
    removed = true;
  };
  if (!unpacked) {
    Fail("cannot unpack " + document->GetFileName() + ": " + zip.GetLastError());
  } else if (!pc) {
    Fail("the archive holds no " + std::string(kXmlFileName));
  } else if (!parsed) {
    Fail(error);
  } else {
    document->RemoveAllFolders();
    std::jthread remover;
    result = BuildFromParsed(document, *pc, work, [&] {
      try {
        remover = std::jthread(removeCreated);
      } catch (const std::system_error&) {
        // removed below
      }
    });
  }
  if (!removed) removeCreated();
  // Then the editor's own files.
  cleanUpDir(work, archive);
  return result;
}

unsigned char CFactoryTW4800::LoadXMLFile(CDocBase* document, const std::string& xmlPath) {
  traceOp("LoadXMLFile");
  if (!document) return Fail("no document to load into"), 0;
  m_pDocument = document;
  document->RemoveAllFolders();

  ParsedConfig pc;
  std::string error;
  {
    std::error_code ec;
    const auto st = fs::symlink_status(xmlPath, ec);
    if (ec || st.type() != fs::file_type::regular) return Fail("cannot read " + xmlPath), 0;
  }
  if (!parseConfigFile(xmlPath, pc, error)) return Fail(error), 0;
  return BuildFromParsed(document, pc, fs::path(xmlPath).parent_path());
}

unsigned char CFactoryTW4800::LoadXMLText(CDocBase* document, std::string& text,
                                          const std::filesystem::path& folder) {
  if (!document) return Fail("no document to load into"), 0;
  m_pDocument = document;
  document->RemoveAllFolders();
  ParsedConfig pc;
  std::string error;
  if (!parseConfigBuffer(text, pc, error)) return Fail(error), 0;
  return BuildFromParsed(document, pc, folder);
}

unsigned char CFactoryTW4800::BuildFromParsed(CDocBase* document, ParsedConfig& pc,
                                              const std::filesystem::path& folder,
                                              const std::function<void()>& bitmapsRead) {
  std::string error;
  Trace("XML document loaded successfully", 40);
  if (pc.refusedIds > 0) Trace("ERROR: " + std::to_string(pc.refusedIds) + " objects with a negative id skipped", 0);

  Builder builder(document, pc, folder);
  if (!builder.check(error)) return Fail(error), 0;

  if (CSysPropsLXA720* props = document->GetEditionSysProps()) {
    if (pc.segHeader) {
      CCFSegHeader h;
      h.SetVersionString(pc.segHeader->version);
      props->SetCCFSegHeader(h);
    }
    if (pc.settings) {
      CCFSettings s;
      if (pc.settings->lcdTimeOut) s.SetLCDTimeOut(*pc.settings->lcdTimeOut);
      if (pc.settings->backLightTimeOut) s.SetBackLightTimeOut(*pc.settings->backLightTimeOut);
      props->SetCCFSettings(s);
    }
  }
  try {
    builder.build(bitmapsRead);
  } catch (const std::exception& e) {
    builder.abandon();
    return Fail(std::string("cannot build the configuration: ") + e.what()), 0;
  }
  return 1;
}
