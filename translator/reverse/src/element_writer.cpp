/*
 * Turns image records into XML elements, then puts the finished document and its pictures in place
 * of the old ones. The record methods gather elements by section in doc_, noting each element's
 * kind and address in defined_ and what it points to in referenced_; AllReferencesDefined compares
 * the two once the last element is in. Pictures are collected in a staged folder that
 * MakeBitmapFolder creates. WriteDocument comes last and swaps that folder and the XML in by
 * renames, undoing the first swap if the second fails. Whatever is still staged or scratch when
 * the writer goes is removed by the destructor.
 */
#include "element_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "image_read.h"
#include "output_files.h"
#include "tw4800/paths.h"

namespace tw4800::reverse {

namespace C = tw4800::cf;
using C::ObjectType;
using K = ElementKind;

namespace {

// Uses lstat, so a symbolic link to a folder does not count as a folder.
bool isDir(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The four colour fields of a button or multi-state item.
void FormatColours(XmlElement& e, std::uint8_t c) {
  e.Field("color_normal", FormatDec(C::colourNormal(c)));
  e.Field("color_pressed", FormatDec(C::colourPressed(c)));
  e.Field("color_txt_normal", FormatDec(C::colourTextNormal(c)));
  e.Field("color_txt_pressed", FormatDec(C::colourTextPressed(c)));
}

// Serves buttons and multi-state items alike through the button's offsets, so both records must
// keep these fields in the same places. The font is the low two bits of its byte: 0x07 gives 3.
void Geometry(XmlElement& e, CfAddress item) {
  e.Field("position_x", FormatDec(rd8(item, C::CfButtonRecord::kX)));
  e.Field("position_y", FormatDec(rd8(item, C::CfButtonRecord::kY)));
  e.Field("dimension_width", FormatDec(rd8(item, C::CfButtonRecord::kWidth)));
  e.Field("dimension_height", FormatDec(rd8(item, C::CfButtonRecord::kHeight)));
  e.Field("font", FormatDec(rd8(item, C::CfButtonRecord::kFont) & 3));
}

// The flag sits in the item's first byte and tells whether the item carries a gid or actions.
bool gidFlag(CfAddress item) { return (rd8(item, 0) & C::kGidFlag) != 0; }

}  // namespace

void XmlElementWriter::add(Section s, ElementKind kind, CfAddress id, XmlElement& e) {
  // Repeats are harmless here, since Defines removes them when it sorts.
  defined_.push_back(key(kind, id));
  // Read in a statement of its own: as an argument beside Close, it could be evaluated before or
  // after it.
  const std::size_t lines = e.lines();
  doc_.AddElement(s, e.Close(), lines);
}

// For single references. The field is written even for address 0, but a 0 asks for no element and
// so is not checked later.
void XmlElementWriter::Ref(XmlElement& e, std::string_view name, ElementKind kind, CfAddress id) {
  if (id != 0) referenced_.push_back(key(kind, id));
  e.Ref(name, id);
}

// For members of a list. Unlike Ref it records address 0 too, so an empty slot in a key, item,
// action or image list makes AllReferencesDefined fail.
void XmlElementWriter::Entry(XmlElement& e, std::string_view name, ElementKind kind, CfAddress id) {
  referenced_.push_back(key(kind, id));
  e.Ref(name, id);
}

bool XmlElementWriter::Defines(ElementKind kind, CfAddress id) {
  // Sorts only when something was added since the last lookup. The size shows it: five keys with
  // one repeat shrink to four, and the next addition makes it five again, unlike the remembered
  // four.
  if (sortedDefined_ != defined_.size()) {
    std::sort(defined_.begin(), defined_.end());
    defined_.erase(std::unique(defined_.begin(), defined_.end()), defined_.end());
    sortedDefined_ = defined_.size();
  }
  return std::binary_search(defined_.begin(), defined_.end(), key(kind, id));
}

// Gives a final answer only after the last element is in; a record written later could still
// satisfy a reference. Each key holds the kind in its upper 32 bits and the address in its lower
// 32.
bool XmlElementWriter::AllReferencesDefined() {
  std::sort(referenced_.begin(), referenced_.end());
  referenced_.erase(std::unique(referenced_.begin(), referenced_.end()), referenced_.end());
  for (const std::uint64_t k : referenced_)
    if (!Defines(static_cast<ElementKind>(k >> 32), static_cast<CfAddress>(k))) return false;
  return true;
}

// The gid, or the action list and function id, of a button or key.
void XmlElementWriter::GidOrActions(XmlElement& e, CfAddress item, std::size_t functionIdOffset) {
  // The gid excludes the action list. An item with neither flag nor list gets no field here, not
  // even its function id.
  if (gidFlag(item)) {
    e.Field("gid", FormatHex(CfGetGid(item)));
    return;
  }
  if (const CfAddress list = CfGetActionList(item); list != 0) {
    Ref(e, "actionlist", ElementKind::ActionList, list);
    e.Field("udp_functionid", FormatHex(rd8(item, functionIdOffset)));
  }
}

// Call it after the modules have been written, because the timer module is looked up among the
// elements defined so far.
void XmlElementWriter::WriteCfRoot(CfAddress root) {
  using R = C::CfRootRecord;
  XmlElement e("cfroot", root);
  // Hexadecimal, as the forward direction reads them (the editor's 1.07 reads the same either way).
  e.Field("version_major", FormatHex(root8(R::kVersionMajor)));
  e.Field("version_minor", FormatHex(root8(R::kVersionMinor)));
  e.Field("oemid", FormatHex(root32(R::kEdition)));
  e.Field("productid", FormatHex(root32(R::kProductId)));
  if (const auto v = root32(R::kSegHeader)) Ref(e, "segheader", K::SegHeader, v);
  // The settings element is written at the settings' newest copy; the reference names it.
  if (root32(R::kSettings) != 0) Ref(e, "settings", K::Settings, CfGetSettings(0));
  if (const auto v = root32(R::kSysPageModule)) Ref(e, "syspagemodule", K::Module, v);
  if (const auto v = root32(R::kSysAreaModule)) Ref(e, "sysareamodule", K::Module, v);
  if (const auto v = root32(R::kDeviceModule)) Ref(e, "devicemodule", K::Module, v);
  // The timer chain is not walked: it is named only where its module is in the document.
  if (const auto v = root32(R::kTimerModule); v != 0 && Defines(K::Module, v))
    Ref(e, "timermodule", K::Module, v);
  if (const auto v = root32(R::kHomeModule)) Ref(e, "homemodule", K::Module, v);
  // Bypasses add, so the root is not entered in defined_.
  const std::size_t lines = e.lines();
  doc_.AddElement(Section::CFRoots, e.Close(), lines);
}

void XmlElementWriter::WriteSegHeader(CfAddress a) {
  using S = C::CfSegHeaderRecord;
  // A record cut off by the end of the image gets no element. A reference to it then stays
  // unresolved, and AllReferencesDefined reports that.
  if (a == 0 || !readable(a, S::kSize)) return;
  const auto* p = reinterpret_cast<const char*>(CfBytes(a, S::kVersionLength));
  std::string_view version(p, S::kVersionLength);
  // The field has a fixed length and may be filled to its end: without a NUL, find gives npos and
  // the whole field is kept.
  version = version.substr(0, version.find('\0'));
  XmlElement e("segheader", a);
  e.Field("version", EscapeText(version));
  e.Field("creationdate", FormatPackedDate(rd32(a, S::kCreationDate)));
  e.Field("creationtime", FormatPackedTime(rd32(a, S::kCreationTime)));
  add(Section::SegHeaders, K::SegHeader, a, e);
}

void XmlElementWriter::WriteSettings(CfAddress a) {
  using S = C::CfSettingsRecord;
  if (a == 0 || !readable(a, S::kSize)) return;
  XmlElement e("settings", a);
  e.Field("flags", FormatHex(rd16(a, S::kFlags)));
  e.Field("lcdtimeout", FormatHex(rd8(a, S::kLcdTimeout)));
  e.Field("buttonbacklighttimeout", FormatHex(rd8(a, S::kButtonBacklightTimeout)));
  e.Field("lcdbacklighttimeout", FormatHex(rd8(a, S::kLcdBacklightTimeout)));
  const struct {
    const char* prefix;
    std::size_t at;
  } sounds[] = {{"keypresssound", S::kKeyPressSound}, {"successsound", S::kSuccessSound}, {"failuresound", S::kFailureSound}};
  // Builds names such as keypresssound_duration. The three sounds share one layout; the frequency
  // is a 16-bit value, the other two are bytes.
  for (const auto& s : sounds) {
    const std::string p = s.prefix;
    e.Field(p + "_duration", FormatDec(rd8(a, s.at + C::CfSound::kDuration)));
    e.Field(p + "_frequency", FormatDec(rd16(a, s.at + C::CfSound::kFrequency)));
    e.Field(p + "_volume", FormatDec(rd8(a, s.at + C::CfSound::kVolume)));
  }
  add(Section::Settings, K::Settings, a, e);
}

void XmlElementWriter::WriteModule(CfAddress a) {
  using M = C::CfModuleRecord;
  if (a == 0) return;
  XmlElement e("module", a);
  e.Field("type", FormatTypeWord(rd16(a, M::kType)));
  e.Field("position_x", FormatDec(rd8(a, M::kX)));
  e.Field("position_y", FormatDec(rd8(a, M::kY)));
  e.Field("dimension_width", FormatDec(rd8(a, M::kWidth)));
  e.Field("dimension_height", FormatDec(rd8(a, M::kHeight)));
  Ref(e, "name", K::Label, CfGetLabel(a));
  // The name and first page are written even when 0, whereas extdata and next are left out when 0.
  Ref(e, "firstpage", K::Page, rd32(a, M::kFirstPage));
  // Keys are numbered from 1, and n is wider than the one-byte count, so a count of 255 still ends
  // the loop.
  for (unsigned n = 1, count = rd8(a, M::kKeyCount); n <= count; ++n)
    Entry(e, "key", K::Item, CfGetKey(a, n));
  if (const auto v = rd32(a, M::kExtData)) Ref(e, "extdata", K::ExtData, v);
  if (const auto v = rd32(a, M::kNext)) Ref(e, "next", K::Module, v);
  add(Section::Modules, K::Module, a, e);
}

void XmlElementWriter::WritePage(CfAddress a) {
  using P = C::CfPageRecord;
  if (a == 0) return;
  XmlElement e("page", a);
  e.Field("type", FormatTypeWord(rd16(a, P::kType)));
  for (unsigned n = 1, count = rd8(a, P::kItemCount); n <= count; ++n)
    Entry(e, "item", K::Item, CfGetPageItem(a, n));
  if (const auto v = rd32(a, P::kNext)) Ref(e, "next", K::Page, v);
  add(Section::Pages, K::Page, a, e);
}

// The caller's objectType decides which record layout is read, while the type field is printed
// from the record itself. A type without a case gets an element with only that field, which is
// enough for references to resolve.
void XmlElementWriter::WriteItem(CfAddress a, std::uint8_t objectType) {
  if (a == 0) return;
  XmlElement e("item", a);
  e.Field("type", FormatTypeWord(rd16(a, 0)));
  switch (static_cast<ObjectType>(objectType)) {
    case ObjectType::Panel: {
      // A panel's position and size are written as constants, not read from its record.
      for (const char* f : {"position_x", "position_y", "dimension_width", "dimension_height"}) e.Field(f, "0");
      Ref(e, "label", K::Label, CfGetLabel(a));
      if (const auto v = rd32(a, C::CfPanelRecord::kBitmap)) Ref(e, "bitmap_normal", K::Bitmap, v);
      break;
    }
    case ObjectType::MultiState: {
      using M = C::CfMultiStateRecord;
      Geometry(e, a);
      e.Field("statusid", FormatHex(rd16(a, M::kStatusId)));
      FormatColours(e, rd8(a, M::kColours));
      // Every picture as an image, the first included: the forward direction takes a
      // multi-state item's pictures from its images only.
      const unsigned count = CfBitmapCount(a);
      // The first image goes before the gid and the others after it, so three pictures with a gid
      // come out as image, gid, image, image.
      if (count > 0) Entry(e, "image", K::Bitmap, CfGetBitmap(a, 0));
      if (gidFlag(a) && rd16(a, M::kGid) != 0) e.Field("gid", FormatHex(rd16(a, M::kGid)));
      for (unsigned n = 1; n < count; ++n) Entry(e, "image", K::Bitmap, CfGetBitmap(a, n));
      break;
    }
    case ObjectType::Button: {
      using B = C::CfButtonRecord;
      Geometry(e, a);
      FormatColours(e, rd8(a, B::kColours));
      if (const auto v = rd32(a, B::kBitmapNormal)) Ref(e, "bitmap_normal", K::Bitmap, v);
      if (const auto v = rd32(a, B::kBitmapPressed)) Ref(e, "bitmap_pressed", K::Bitmap, v);
      // The raw field decides whether there is a label at all; CfGetLabel then supplies the
      // address to name.
      if (rd32(a, B::kLabel) != 0) Ref(e, "label", K::Label, CfGetLabel(a));
      GidOrActions(e, a, B::kFunctionId);
      break;
    }
    case ObjectType::FirmKey:
      if (rd32(a, C::CfFirmKeyRecord::kLabel) != 0) Ref(e, "label", K::Label, CfGetLabel(a));
      GidOrActions(e, a, C::CfFirmKeyRecord::kFunctionId);
      break;
    case ObjectType::HardKey:
      GidOrActions(e, a, C::CfHardKeyRecord::kFunctionId);
      break;
    default:
      break;
  }
  add(Section::Items, K::Item, a, e);
}

void XmlElementWriter::WriteExtData(CfAddress a) {
  using X = C::CfExtDataRecord;
  if (a == 0 || !readable(a, X::kSize)) return;
  XmlElement e("extdata", a);
  e.Field("udp_qdxcodesetid", FormatHex(rd16(a, X::kCodeSetId)));
  e.Field("udp_qdxdeviceid", FormatHex(rd8(a, X::kDeviceId)));
  e.Field("udp_qdxbrandid", FormatHex(rd16(a, X::kBrandId)));
  e.Field("channelid", FormatHex(rd8(a, X::kChannelId)));
  e.Field("extenderid", FormatHex(rd8(a, X::kExtenderId)));
  add(Section::ExtendedData, K::ExtData, a, e);
}

// The list's address serves as the element's id, but its actions are counted and fetched through
// the owner, the item that holds the list.
void XmlElementWriter::WriteActionList(CfAddress list, CfAddress owner) {
  if (list == 0) return;
  XmlElement e("actionlist", list);
  for (unsigned n = 1, count = CfActionCount(owner); n <= count; ++n)
    Entry(e, "action", K::Action, CfGetAction(owner, n));
  add(Section::ActionLists, K::ActionList, list, e);
}

void XmlElementWriter::WriteAction(CfAddress a) {
  using A = C::CfActionRecord;
  if (a == 0 || !readable(a, A::kSize)) return;
  XmlElement e("action", a);
  e.Field("type", FormatTypeWord(rd16(a, A::kType)));
  // Depending on the kind, this word is the value itself (Delay, Beep) or the address of a block
  // with the details.
  const std::uint32_t payload = rd32(a, A::kPayload);
  const CfAddress block = payload;
  switch (static_cast<C::ActionKind>(rd8(a, 0))) {
    case C::ActionKind::ButtonAlias: {
      e.Comment("ButtonAlias Action");
      const CfAddress module = rd32(block, C::CfButtonAliasBlock::kModule);
      const CfAddress button = rd32(block, C::CfButtonAliasBlock::kButton);
      Ref(e, "moduleptr", K::Module, module);
      // The alias block names only module and button, so the page is searched for. If none is
      // found, pageptr is written as 0 and asks for no element.
      Ref(e, "pageptr", K::Page, FindPageOfButton(module, button));
      Ref(e, "buttonptr", K::Item, button);
      break;
    }
    case C::ActionKind::KeyAlias:
      e.Comment("KeyAlias Action");
      Ref(e, "moduleptr", K::Module, rd32(block, C::CfKeyAliasBlock::kModule));
      // A key number, not an address: it goes straight to the element, as recording it in
      // referenced_ would demand an element that cannot exist.
      e.Ref("keyid", rd16(block, C::CfKeyAliasBlock::kKeyId));
      break;
    case C::ActionKind::Delay:
      e.Comment("Delay Action");
      e.Field("duration", FormatDec(payload));
      break;
    case C::ActionKind::Beep:
      e.Comment("Beep Action");
      e.Field("frequency", FormatDec(C::beepFrequency(payload)));
      e.Field("duration", FormatDec(C::beepDuration(payload)));
      e.Field("volume", FormatDec(C::beepVolume(payload)));
      break;
    case C::ActionKind::JumpAlias:
      e.Comment("JumpAlias Action");
      Ref(e, "moduleptr", K::Module, CfGetAliasModule(a));
      Ref(e, "pageptr", K::Page, CfGetJumpPage(a));
      break;
    case C::ActionKind::IRCode: {
      using I = C::CfIRCodeBlock;
      e.Comment("IRCode Action");
      e.Field("duration", FormatDurationWord(rd16(block, I::kDuration)));
      const unsigned length = rd16(block, I::kCodeLength);
      // A code that runs past the image is left out whole.
      const bool inside = block != 0 && block <= 0xFFFFFFFFu - I::kCode;
      // The bound on block keeps block + kCode from wrapping around 32 bits to the start of the
      // image. Each code byte becomes a field of its own, in stored order; length 0 gives none.
      if (const std::uint8_t* code = inside && length != 0 ? CfBytes(block + I::kCode, length) : nullptr; code != nullptr)
        for (unsigned i = 0; i < length; ++i) e.Field("code", FormatHex(code[i]));
      break;
    }
    case C::ActionKind::DBCode:
      e.Comment("DBCode Action");
      // Here the duration lies in the action record, in the low half of the payload, and no block
      // is followed.
      e.Field("duration", FormatDurationWord(rd16(a, A::kPayload)));
      break;
    case C::ActionKind::SpecificIRCode:
      e.Comment("SpecificIRCode Action");
      break;
    case C::ActionKind::SpecificDBCode: {
      using D = C::CfSpecificDBCodeBlock;
      e.Comment("SpecificDBCode Action");
      e.Field("duration", FormatDurationWord(rd16(block, D::kDuration)));
      // The id is the field's low byte, all that the device and the forward direction read.
      e.Field("udp_functionid", FormatHex(rd8(block, D::kFunctionId)));
      Ref(e, "extdata", K::ExtData, rd32(block, D::kExtData));
      break;
    }
    default:
      break;
  }
  add(Section::Actions, K::Action, a, e);
}

void XmlElementWriter::WriteLabel(CfAddress a) {
  using L = C::CfLabelRecord;
  // Checks only the fixed part before the text; the text has its own length and is checked when
  // its bytes are fetched.
  if (a == 0 || !readable(a, L::kText)) return;
  const unsigned length = rd8(a, L::kLength);
  const auto* p = reinterpret_cast<const char*>(CfBytes(a + L::kText, length));
  if (p == nullptr && length != 0) return;  // the text runs past the image
  std::string_view text(p != nullptr ? p : "", length);
  // The stored length may cover more than the text: length 8 holding "TV" and a NUL gives just
  // "TV".
  text = text.substr(0, text.find('\0'));
  XmlElement e("label", a);
  char type[3];
  std::snprintf(type, sizeof type, "%02X", rd8(a, L::kTypeByte));
  e.Field("type", type);
  // One character that is not plain switches the whole label to a field per byte, so chars and
  // extended_char do not mix in a label.
  if (IsPlainText(text)) {
    e.Field("chars", text);
  } else {
    for (const char c : text) e.Field("extended_char", FormatByte(static_cast<std::uint8_t>(c)));
  }
  add(Section::Labels, K::Label, a, e);
}

// Returns the answer of AddBitmap, on which ExportBitmap decides whether to go on to the picture
// file. The key is recorded either way.
bool XmlElementWriter::WriteBitmap(CfAddress a, const std::string& dataPath) {
  XmlElement e("bitmap", a);
  e.Field("type", FormatTypeWord(rd16(a, C::CfBitmapRecord::kType)));
  e.Field("data", dataPath);
  const std::size_t lines = e.lines();
  defined_.push_back(key(ElementKind::Bitmap, a));
  return doc_.AddBitmap(a, e.Close(), lines);
}

// Builds an index from button to page on the first question about a module and answers later ones
// from it. Gives 0 for a null address, a module of another type or a button on no indexed page.
CfAddress XmlElementWriter::FindPageOfButton(CfAddress module, CfAddress button) {
  if (module == 0 || button == 0 || !hasType(module, ObjectType::Module)) return 0;
  auto [it, added] = pageOfButton_.try_emplace(module);
  auto& index = it->second;
  if (added) {
    // One pass over the module's pages, in page order; the first page holding a button wins.
    CfAddress page = CfNthPage(module, 1);
    // The walk ends at the page count, a null page or the step budget, which all modules share.
    // The budget is tested between pages, so a page once begun is indexed whole; pages left out
    // make their buttons give 0.
    for (unsigned i = 1, pages = CfCountPages(module); i <= pages && page != 0 && steps_ <= kMaxSteps; ++i) {
      for (unsigned n = 1, count = rd8(page, C::CfPageRecord::kItemCount); n <= count; ++n, ++steps_)
        index.try_emplace(CfGetPageItem(page, n), page);
      page = CfNextPage(module, page);
    }
  }
  const auto found = index.find(button);
  return found != index.end() ? found->second : 0;
}

XmlElementWriter::XmlElementWriter(const std::string& outputPath, std::size_t maxBitmapBytes)
    : doc_(paths::toSlashes(outputPath)), maxBitmapBytes_(maxBitmapBytes), token_(NewRunToken()) {
  folder_ = std::filesystem::path(doc_.path()).parent_path().string();
  // A bare file name has no parent folder; "." keeps the paths built from folder_ relative to the
  // working directory.
  if (folder_.empty()) folder_ = ".";
  struct stat st {};
  // True when an XML file or a Bitmaps entry is already there. Only then does WriteDocument sync
  // the staged folder and the output folder around its renames.
  replacing_ = ::lstat(doc_.path().c_str(), &st) == 0 || ::lstat((folder_ + "/Bitmaps").c_str(), &st) == 0;
}

// WriteDocument clears each name once its file or folder is in place, so this removes only what an
// abandoned or failed run left behind.
XmlElementWriter::~XmlElementWriter() {
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  if (!staged_.empty()) RemoveStagedFolder(staged_);
}

// The first call does the work and fixes the answer; later calls return it without looking at
// their argument.
bool XmlElementWriter::MakeBitmapFolder(const std::string& folder) {
  if (bitmapFolder_ == Folder::Unknown) {
    // Stays Ready even if staging fails for a reason other than a missing parent. staged_ is then
    // empty, PicturePath gives an empty path, and each picture reports its own error.
    bitmapFolder_ = Folder::Ready;
    // Beside the Bitmaps folder, which must be a folder if it is there.
    const std::string staged =
        folder.substr(0, folder.size() - std::filesystem::path(folder).filename().string().size()) +
        StagedFolderName(token_);
    struct stat st {};
    const bool blocked = ::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    if (!blocked && ::mkdir(staged.c_str(), 0777) == 0) {
      staged_ = staged;
      // The marker carries this run's token. Without it the folder is given up, and no picture is
      // staged.
      if (WriteNewFile(staged_ + "/" + MarkerName(token_), {}) != NewFile::Written) {
        RemoveStagedFolder(staged_);
        staged_.clear();
      }
    } else if (!blocked && errno == ENOENT) {
      // errno still comes from mkdir here, since an unblocked path means that mkdir was the last
      // call.
      bitmapFolder_ = Folder::Missing;
    }
  }
  return bitmapFolder_ != Folder::Missing;
}

std::string XmlElementWriter::PicturePath(const std::string& name) const {
  return staged_.empty() ? std::string() : staged_ + "/" + name;
}

// The permissions of a regular file with this name in the present Bitmaps folder, so that its
// replacement can keep them; nullopt if there is none. The mask drops the file type bits.
std::optional<mode_t> XmlElementWriter::KeptMode(const std::string& name) const {
  struct stat st {};
  if (::lstat((folder_ + "/Bitmaps/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 07777;
}

// The order matters: the XML is first written whole under a scratch name, then the pictures are
// swapped in, then the XML is renamed over its target. A failure before the swap leaves the old
// output as it was.
bool XmlElementWriter::WriteDocument() {
  const std::filesystem::path target(doc_.path());
  struct stat old {};
  const bool replaces = ::stat(target.c_str(), &old) == 0;
  const std::string tmp = folder_ + "/" + ScratchXmlName(target.filename().string(), token_);
  if (WriteNewFile(tmp, doc_.Render(), replaces ? (old.st_mode & 07777) : mode_t{0644}, replacing_) !=
      NewFile::Written)
    return false;
  // Set only once the file is complete; from here on an early return leaves its removal to the
  // destructor.
  tmp_ = tmp;
  const std::string bitmaps = folder_ + "/Bitmaps";
  bool exchanged = false;
  if (!staged_.empty()) {
    // The new pictures take the place of the old in one step; the old ones not written anew
    // stay, linked into the new folder first.
    exchanged = isDir(bitmaps);
    if (exchanged) LinkOldPictures(bitmaps, staged_);
    // The staged entries should reach the disk before the rename that makes them replace existing
    // pictures.
    if (replacing_ && !paths::syncPath(staged_)) return false;
    const std::string twoStep = staged_ + ".old";
    if (!RenamePath(staged_, bitmaps, exchanged ? RENAME_EXCHANGE : RENAME_NOREPLACE, twoStep)) {
      // The rename without replacement fails with EEXIST if a Bitmaps entry appeared after the
      // isDir test; the exchange is then tried instead.
      if (exchanged || errno != EEXIST || !RenamePath(staged_, bitmaps, RENAME_EXCHANGE, twoStep)) return false;
      exchanged = true;
    }
    // A direct exchange leaves the old pictures under the staged name, a two-step one under the
    // ".old" name; which folder exists tells the two apart.
    const std::string oldPictures = isDir(twoStep) ? twoStep : staged_;
    // The staged name may now hold the old pictures, which the destructor must not delete while
    // the XML can still fail.
    staged_.clear();
    // From here on the pictures are the new ones: the XML follows them (a kill in between is
    // finished by the next call, CleanUpDeadRuns).
    if (!RenamePath(tmp_, target.string())) {
      // Back to the old pictures; the new ones are removed with the scratch XML.
      const std::string back = folder_ + "/" + StagedFolderName(token_);
      // Three ways back: with no old folder, the new one just moves away; after a direct exchange,
      // the two are swapped again; after a two-step one, the new folder moves out before the old
      // one moves in.
      const bool undone = !exchanged              ? RenamePath(bitmaps, back)
                          : oldPictures == back ? RenamePath(back, bitmaps, RENAME_EXCHANGE)
                                                : RenamePath(bitmaps, back) && RenamePath(oldPictures, bitmaps);
      // Only a completed undo hands the new pictures to the destructor; otherwise the folders stay
      // where they are.
      if (undone) staged_ = back;
      return false;
    }
    tmp_.clear();
    // The old pictures are cleared only now that the XML is in place, because until then the undo
    // needs them.
    if (exchanged) ClearOldFolder(oldPictures, bitmaps);
    ::unlink((bitmaps + "/" + MarkerName(token_)).c_str());
  } else {
    // With no staged folder there is nothing to swap, and this single rename completes the output.
    if (!RenamePath(tmp_, target.string())) return false;
    tmp_.clear();
  }
  // Makes the renames themselves durable. The result is not used, as the new output is already in
  // place.
  if (replacing_) paths::syncPath(folder_);
  return true;
}

}  // namespace tw4800::reverse
