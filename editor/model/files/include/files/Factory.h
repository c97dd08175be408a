// Reader and writer of the XML configuration and of its archive, for the TW4800 edition.
//
// A factory is made for one operation and writes or reads at most one file: its id counters
// start at 1 and are never reset. No exception leaves it; failures come back as the result,
// with a reason in GetLastError().
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/DocBase.h"

namespace tw4800::config {
struct ParsedConfig;
}

class CFactory {
 public:
  CFactory();
  virtual ~CFactory();
  CFactory(const CFactory&) = delete;
  CFactory& operator=(const CFactory&) = delete;

  // Edition type number and major format version from an archive's comment; -1 when the
  // comment is empty, lacks the key, or the archive cannot be read.
  int GetDocumentType(std::string archive);
  int GetDocumentVersionMajor(std::string archive);
  // Deletes everything inside the folder (never following a link); the folder stays.
  void CleanUpDir(std::string folder);

  const std::string& GetLastError() const { return m_strError; }

 protected:
  bool Fail(std::string text);
  CDocBase* m_pDocument = nullptr;
  std::string m_strError;
};

// What differs between the editions' writers.
struct EditionWriting {
  const char* className;      // in the trace lines
  const char* writerComment;  // line 2 of the XML
  const char* homeLabel;      // label text of the folder of type 0
  const char* flags;          // settings `flags`
  unsigned oemId;             // root `oemid`
  int archiveType;            // "Type:%03d" of the archive comment
};
extern const EditionWriting kWritingTW4800;
extern const EditionWriting kWritingLXA720;

class CFactoryTW4800 : public CFactory {
 public:
  CFactoryTW4800();
  ~CFactoryTW4800() override;

  // ---- writer ----
  // Empties DATA, then writes the XML and the bitmap files into it, or, with `archive`, packs
  // them straight from memory into the document's archive: the entries that packing DATA
  // would give, written under a temporary name and renamed over the old archive only when
  // complete; DATA is empty afterwards. An archive inside DATA is neither packed nor emptied
  // away. 1 when everything asked for was written, else 0.
  unsigned char SaveArchitecture(CDocBase* document, bool archive);
  // The whole XML text of the document (writes the bitmap files into the working folder).
  std::string MakeXMLStream();
  void GenerateJumps();
  std::string WriteBitmapList();
  std::string WriteModules();
  std::string WritePage(CFolder* page, std::string& itemRefs);
  std::string WriteHardkeyItems(CFolder* folder, std::string& keyRefs);
  std::string WriteLabel(CFolder* folder);
  std::string WriteLabel(CWidgetButton* button);
  std::string WriteLabel(CHardkey* hardkey);
  std::string WriteActionList(CWidgetButton* button);
  std::string WriteActionList(CHardkey* hardkey);
  std::string WriteAction(CAction* action);
  std::string WriteItem(CWidgetButton* button);
  std::string WriteSegHeader();
  std::string WriteSettings();
  std::string WriteCFRoots();

  // The local time written into the segment header (the clock when not set; tests fix it).
  void SetWriteTime(const std::tm& when) { m_writeTime = when; }
  // The folder the writer works in (DATA of the application folder unless set).
  void SetWorkFolder(std::string folder) { m_strWorkFolder = std::move(folder); }

  // ---- reader ----
  // Loads the document's archive into the document. 1 when the file was read and the model
  // built; else 0 and the document holds no folders. DATA is emptied afterwards either way.
  unsigned char LoadArchitecture(CDocBase* document);
  // Builds the document from an XML file that is already in a folder (the reader's steps
  // after unpacking). Bitmap paths resolve inside the XML file's folder only.
  unsigned char LoadXMLFile(CDocBase* document, const std::string& xmlPath);

  // ---- translator ----
  unsigned char TranslateToCF();
  unsigned char TranslateToXML();

 protected:
  explicit CFactoryTW4800(const EditionWriting& edition);
  void traceOp(const char* op) const;

 private:
  const EditionWriting& m_edition;
  std::string LabelText(std::string_view text);
  template <typename Owner>
  std::string WriteActionListOf(Owner* owner);

  // WriteModules appending to `out`.
  void AppendModules(std::string& out);
  // The reader's steps after the parse (LoadXMLFile), or from the XML text itself, which the
  // parse takes apart in place (bitmap paths resolve inside `folder`).
  unsigned char LoadXMLText(CDocBase* document, std::string& text,
                            const std::filesystem::path& folder);
  // `bitmapsRead`, when set, is called once every bitmap file has been read.
  unsigned char BuildFromParsed(CDocBase* document, tw4800::config::ParsedConfig& pc,
                                const std::filesystem::path& folder,
                                const std::function<void()>& bitmapsRead = {});

  std::string m_strWorkFolder;
  int m_iDeviceModuleID = 0;
  int m_iHomeModuleID = 0;
  int m_iModuleCounter = 1;
  int m_iPageCounter = 1;
  int m_iActionCounter = 1;  // actions and extended data share one series
  int m_iActionListCounter = 1;
  int m_iLabelCounter = 1;
  int m_iItemCounter = 1;
  bool m_bBitmapFailed = false;
  // Set while an archive is saved: the bitmap files go here instead of into the work folder.
  std::vector<std::pair<std::string, std::string>>* m_pMemoryBitmaps = nullptr;
  std::optional<std::tm> m_writeTime;

  // Jump tables: 1-based positions of the objects in writing order.
  std::unordered_map<const void*, int> m_modules;
  std::unordered_map<const void*, int> m_pages;
  std::unordered_map<const void*, int> m_items;
};

// The writer of the second edition (its document is never created by the editor): the same
// file with its own writer comment, home label, flags, edition id and archive type; no reader
// and no translator.
class CFactoryLXA720 : public CFactoryTW4800 {
 public:
  CFactoryLXA720();
  ~CFactoryLXA720() override;
  // The translate step of this edition: false, the translator is not called.
  unsigned char TranslateToCF();
  unsigned char TranslateToXML() = delete;
  unsigned char LoadArchitecture(CDocBase* document) = delete;
  unsigned char LoadXMLFile(CDocBase* document, const std::string& xmlPath) = delete;
};
