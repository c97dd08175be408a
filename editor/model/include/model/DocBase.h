// The edition-independent document: owns one configuration (folders, bitmap pool, tables of
// colours, font sizes and device functions, palette, connect string), its file name and
// title, its own modified flag and the progress text of a running worker.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/Bitmap.h"
#include "model/DocHost.h"
#include "model/Document.h"
#include "model/Folder.h"
#include "model/SystemProperties.h"
#include "model/ValueTypes.h"
#include "res/Resource.h"

// One palette entry (red from the colour's lowest byte, then green, then blue).
struct PALETTEENTRY {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
};

// A logical palette (version 0x300, at most 256 entries).
class CPalette {
 public:
  std::uint16_t version = 0x300;
  std::vector<PALETTEENTRY> entries;
};

// The two editions; a document counts as an edition document only while its edition part
// exists (an edition class overrides GetEdition).
enum class Edition { None, TW4800, LXA720 };


class CDocBase : public CDocument {
 public:
  CDocBase();
  ~CDocBase() override;

  // The edition of the document's run-time class; None for the base and while the base part
  // is being destroyed.
  virtual Edition GetEdition() const { return Edition::None; }
  // The system properties of an edition document (segment header, settings); null for the base.
  virtual CSysPropsLXA720* GetEditionSysProps() { return nullptr; }

  // ---- edition operations (the edition document overrides them) ----
  virtual void StartDownload();
  virtual void StartLoad();
  virtual void StartSave();
  virtual void StartRevert();
  virtual void InitializePalette();
  virtual void InitializeColors();
  virtual void InitializeFonts();
  virtual void InitializeGIDs();
  // Mode 0 Save, 1 Save As; true when the configuration was written.
  virtual bool SaveFile(int mode);

  bool OnNewDocument() override;
  bool SaveModified() override;  // always true: the document asks itself

  // ---- folders ----
  int GetNrOfFolders() const;
  CFolder* GetFolder(int index) const;
  int AddFolder(CFolder* folder);
  bool InserFolderAt(int index, CFolder* folder);
  bool RemoveFolder(int index);
  void RemoveAllFolders();

  // ---- bitmap pool ----
  CCeBitmap* GetBitmap(int index) const;
  int SetBitmap(const std::string& file);
  int SetBitmap(int resourceId);
  int SetBitmap(const CCeBitmap* bitmap);
  CDimension GetBitmapDimension(int index) const;
  int GetNrOfBitmaps() const;
  bool RemoveBitmap(int index);

  // ---- tables ----
  int AddColor(COLORREF color);
  COLORREF GetColor(int index) const;  // 0 outside
  int GetNrOfColors() const;
  int GetNomColor(COLORREF color) const;  // first equal entry; 0 when none
  void RemoveAllColors();
  int AddFont(int size);
  int GetFontSize(int index) const;  // 0 outside
  int GetNrOfFonts() const;
  int GetNomFont(int size) const;  // first equal entry; 0 when none
  void RemoveAllFonts();
  int AddGID(CGID gid);
  CGID GetGID(int index) const;  // an empty entry outside
  std::string GetGIDName(int gid) const;  // empty when none
  int GetNrOfGIDs() const;
  void RemoveAllGIDs();
  CPalette* GetPalette() const;
  std::string GetDSN() const;
  void SetDSN(std::string dsn);

  // ---- file name, title, modified state ----
  std::string GetFileName() const;
  // Taken only with 1 to 260 characters; then sets the title. True when taken: a caller about
  // to write to GetFileName() must check it, or it would write to the old name.
  bool SetFileName(std::string path);
  // True when SetFileName takes the path.
  static bool AcceptsFileName(std::string_view path) { return !path.empty() && path.size() <= 260; }
  // The document was read from or written to its file name (until the next SetFileName).
  void NoteFileInUse();
  // The files that open documents are saved as or were opened from, and those of documents of
  // this run closed since: the clean-ups of the working folders never remove them. Any thread.
  static std::vector<std::string> DocumentFiles();
  // "<template name> - [<file name after its last separator>]", unmarked.
  void SetDocTitle();
  // Adds or removes the " *" mark; the state is the document's, not read from the title.
  void SetDocTitleModified(bool modified);
  bool GetModified() const;
  void SetModified(bool modified);

  // ---- commands ----
  // Close command (32777): asks when modified, then closes the first view's frame.
  void OnFileClose();
  // Close request from a frame: true when it may close.
  bool OnFileCloseFromFrame();
  // Recent-file commands 57616 to 57631: passed to the main frame when it exists.
  void OnRecentFileSelect(unsigned commandId);

  // ---- progress text (written by a worker, read by the progress dialog; locked) ----
  std::string GetProgressText() const;
  void SetProgressText(std::string text);

 protected:
  void SetPalette(std::unique_ptr<CPalette> palette);

 private:
  friend bool IsEditionDocument(const CDocBase* document);
  // The close question; returns the answer (kYes, kNo, kCancel).
  int AskSaveChanges();

  std::string m_strFileName;
  CBitmapSet m_Bitmaps;
  CFolderSet m_Folders;
  CSystemProperties m_SystemProperties;
  std::string m_strDSN;
  std::unique_ptr<CPalette> m_pPalette;
  std::vector<COLORREF> m_colors;
  std::vector<int> m_fonts;
  std::vector<CGID> m_gids;
  bool m_bModified = false;
  std::string m_strBaseTitle;
  mutable std::mutex m_progressMutex;
  std::string m_strProgressText;
  bool m_bDestroying = false;
};

// The edition test: true when the document is a TW4800 or LXA720 document that is not being
// destroyed. Link counts and clearing act only for such documents.
bool IsEditionDocument(const CDocBase* document);
