/*
 * Installs the host and bitmap loader that documents rely on, and builds documents from an empty
 * one to thousands of buttons. An Env comes first and outlives the documents, as it owns the host
 * and the folder their bitmaps are written to. Folders, widgets and actions are made with plain
 * new and handed to their parent; the returned pointers serve further set-up. XML is written with
 * a frozen clock, so its text can be compared with a stored file.
 */
#include "documents/testing/DocumentFixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "model/Bitmap.h"
#include "tw4800/ui.h"

#ifndef TW4800_CONFIG_GOLDEN_DIR
// Without a directory from the build, golden files are looked up relative to the working directory
// of the test run.
#define TW4800_CONFIG_GOLDEN_DIR "."
#endif

namespace fs = std::filesystem;

namespace tw4800::config::test {

// Both views are attached before OnNewDocument runs, so they are already there while the document
// sets itself up.
Doc::Doc() : doc(std::make_unique<CDocTW4800>()) {
  doc->AddView(&tree);
  doc->AddView(&page);
  if (!doc->OnNewDocument()) throw std::runtime_error("OnNewDocument failed");
}

// Members die in reverse order, which would destroy the views before the document. Detaching them
// and resetting the document by hand ensures it never holds a dead view.
Doc::~Doc() {
  doc->RemoveView(&tree);
  doc->RemoveView(&page);
  doc.reset();
}

std::string makeBmp(int w, int h, unsigned char grey, unsigned char mark) {
  // BMP rows are padded to a multiple of four bytes: a width of 21 gives 63 bytes of pixels and a
  // stride of 64, while 28 gives 84 and needs no padding.
  const int stride = (w * 3 + 3) & ~3;
  std::string s = "BM";
  auto p32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto p16 = [&](std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  // Pixels start at 54, after a 14-byte file header and a 40-byte info header. A 28 x 22 picture
  // has 84 * 22 = 1848 pixel bytes, so the file size is 1902.
  p32(54 + stride * h), p32(0), p32(54), p32(40), p32(w), p32(h), p16(1), p16(24), p32(0), p32(stride * h);
  p32(0), p32(0), p32(0), p32(0);
  // A positive height means rows are stored bottom-up, so the marked top-left pixel begins the
  // last row of the file.
  for (int row = h - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < w; ++x) line.append(3, static_cast<char>(x == 0 && row == 0 ? mark : grey));
    line.resize(static_cast<size_t>(stride), '\0');
    s += line;
  }
  return s;
}

// The folder is declared before the host, so its path is ready here. Both setters take effect
// outside this object, which is why the destructor clears them. The loader makes 141 and 202
// itself as inverse pictures and passes other ids on, which yields nullopt for an unknown one.
Env::Env() : host(m_folder.path()) {
  tw4800::editor::SetDocHost(&host);
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::clearShown();
  tw4800::model::SetBitmapResourceLoader([](int id) -> std::optional<std::string> {
    if (id == 141) return makeBmp(28, 22, 0xFF, 0x00);
    if (id == 202) return makeBmp(28, 22, 0x00, 0xFF);
    return tw4800::config::OverviewBitmapResource(id);
  });
}

Env::~Env() {
  tw4800::model::SetBitmapResourceLoader(nullptr);
  tw4800::editor::SetDocHost(nullptr);
}

// Years count from 1900 and months from zero, so 11 is December. The weekday and day of the year
// stay zero, as nothing normalises the value.
std::tm fixedTime() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 21;
  t.tm_hour = 12;
  t.tm_min = 34;
  t.tm_sec = 56;
  return t;
}

std::unique_ptr<Doc> newDocument() { return std::make_unique<Doc>(); }

// Pages are numbered from one, as in "TV page 1"; a count of zero gives a device without pages.
CFolderDevice* addDevice(CDocTW4800& doc, const std::string& name, int pages) {
  auto* d = new CFolderDevice();
  d->SetDocument(&doc);
  d->SetFolderType(kFolderDevice);
  d->SetFolderName(name);
  d->SetDimension(100, 160);
  doc.AddFolder(d);
  for (int i = 0; i < pages; ++i) {
    auto* p = new CFolderPage();
    p->SetFolderType(kFolderPage);
    p->SetFolderName(name + " page " + std::to_string(i + 1));
    p->SetDimension(100, 129);
    p->SetMaxNrOfWidgets(50);
    d->AddFolder(p);
  }
  return d;
}

// The cast below is unchecked, so the folder passed in has to be a CFolderPage, not a device.
CWidgetButton* addButton(CFolder* page, const std::string& label, int x, int y) {
  auto* b = new CWidgetButton();
  b->SetWidgetType(kWidgetButton);
  b->SetButtonType(1);
  b->SetFontSize(10);
  b->SetLabel(label);
  b->SetPosition(x, y);
  b->SetDimension(40, 20);
  b->SetColor(0, 0xFFFFFF);
  b->SetColorText(0, 0x000000);
  b->SetColor(1, 0x555555);
  b->SetColorText(1, 0xAAAAAA);
  static_cast<CFolderPage*>(page)->AddWidget(b);
  return b;
}

namespace {

// Owner is a template parameter because hard keys and buttons both take actions through AddAction.
// Each target given has its link count raised before it is stored; a null target is neither
// counted nor set.
template <typename Owner>
CActionAlias* link(Owner* owner, int type, CFolder* device, CFolderPage* page, CWidgetButton* button,
                   CHardkey* key) {
  auto* a = new CActionAlias();
  a->SetActionType(kActionAlias);
  a->SetAliasType(type);
  if (device) device->IncreaseLink(), a->SetFolderDevice(device);
  if (page) page->IncreaseLink(), a->SetFolderPage(page);
  if (button) button->IncreaseLink(), a->SetWidgetButton(button);
  if (key) key->IncreaseLink(), a->SetHardkey(key);
  owner->AddAction(a);
  return a;
}

CActionIRCode* ir(int codeType, int durationType, int duration, std::vector<std::uint8_t> bytes = {}) {
  auto* a = new CActionIRCode();
  a->SetActionType(kActionIRCode);
  a->SetIRCodeType(codeType);
  a->SetDurationType(durationType);
  a->SetDuraration(duration);
  CCode code;
  for (auto b : bytes) code.AddCodeElement(b);
  a->SetCode(code);
  return a;
}

CActionBeep* beep(int frequency, int tenths, float volume) {
  auto* a = new CActionBeep();
  a->SetActionType(kActionBeep);
  a->SetFrequency(frequency);
  a->SetDuration(tenths);
  a->SetVolume(volume);
  return a;
}

CActionDelay* delay(float seconds) {
  auto* a = new CActionDelay();
  a->SetActionType(kActionDelay);
  a->SetDelay(seconds);
  return a;
}

CFolderPage* pageOf(CFolder* f, int i) { return static_cast<CFolderPage*>(f->GetFolder(i)); }

}  // namespace

CActionAlias* addJump(CHardkey* key, CFolder* device, CFolderPage* page) {
  return link(key, kAliasJump, device, page, nullptr, nullptr);
}

std::unique_ptr<Doc> richDocument(const Env& env) {
  auto d = newDocument();
  CDocTW4800& doc = **d;
  CFolder* home = doc.GetFolder(0);

  // The settings are read, changed and set back as a whole, so the fields not touched here keep
  // their values.
  CCFSettings s = doc.GetSysProps().GetCCFSettings();
  s.SetLCDTimeOut(30);
  s.SetBackLightTimeOut(8);
  doc.GetSysProps().SetCCFSettings(s);
  CCFSegHeader h;
  // The markup characters and the non-ASCII byte exercise escaping and encoding in the XML. A hex
  // escape swallows any hex digits after it, so the letter following E9 must not be one.
  h.SetVersionString("V1.0 <b\xE9ta> & co");
  doc.GetSysProps().SetCCFSegHeader(h);

  CFolderDevice* tv = addDevice(doc, "TV", 2);
  CExtendedData ext;
  CDeviceID dev;
  dev.SetDeviceId(3);
  CBrandID brand;
  brand.SetBrandId(0x1A2);
  CCodeSetID cs;
  cs.SetCodeSetId(0x2B);
  ext.SetDeviceId(dev);
  ext.SetBrandId(brand);
  ext.SetCodeSetId(cs);
  tv->SetExtendedData(ext);
  tv->SetPosition(3, 4);
  CFolderDevice* dvd = addDevice(doc, "DVD", 1);
  // Only the device id is set here, in contrast to the TV, which also has a brand and a code set.
  CExtendedData partial;
  partial.SetDeviceId(dev);
  dvd->SetExtendedData(partial);
  addDevice(doc, "Empty", 0);

  // TV, first page: a button with both bitmaps and every action kind the dialogs make.
  writeText(env / "normal.bmp", makeBmp(28, 22, 0x55));
  writeText(env / "pressed.bmp", makeBmp(28, 22, 0xAA));
  CWidgetButton* power = addButton(pageOf(tv, 0), "Power", 2, 0);
  power->SetFontSize(12);
  const int n = doc.SetBitmap((env / "normal.bmp").string());
  const int p = doc.SetBitmap((env / "pressed.bmp").string());
  power->SetBitmap(0, n, doc.GetBitmapDimension(n));
  power->SetBitmap(1, p, doc.GetBitmapDimension(p));
  CFunctionID fn;
  fn.SetFunctionId(0x11);
  power->SetFunctionID(fn);
  power->AddAction(ir(kIRCodeNormal, 0, 0));
  power->AddAction(ir(kIRCodeLearned, 1, 250, {0x0A, 0xFF}));
  power->AddAction(beep(2000, 25, 84.0f));
  power->AddAction(delay(1.5f));
  link(power, kAliasJump, dvd, pageOf(dvd, 0), nullptr, nullptr);

  CWidgetButton* mute = addButton(pageOf(tv, 0), "Mute 2", 52, 30);
  mute->SetGID(0x409);
  mute->SetColor(0, 0x123456);  // not in the table: index 0
  addButton(pageOf(tv, 0), "Caf\xE9", 2, 60);

  // TV, second page: the three link kinds and a specific code.
  CWidgetButton* blank = addButton(pageOf(tv, 1), "", 0, 0);
  link(blank, kAliasButtonLink, tv, pageOf(tv, 0), power, nullptr);
  link(blank, kAliasHardkeyLink, dvd, nullptr, nullptr, dvd->GetHardkey(19));  // "Status"
  blank->AddAction(ir(kIRCodeSpecific, 0, 7));

  // Hard keys: actions, a label, built-in functions, links to keys of another table position.
  home->GetHardkey(7)->AddAction(beep(1000, 5, 42.0f));  // "Volume +"
  home->GetHardkey(15)->SetGID(0x405);                   // "OK"
  home->GetHardkey(4)->SetHardkeyLabel("L1");            // "Hard button midleft"
  home->GetHardkey(4)->AddAction(delay(0.5f));
  link(tv->GetHardkey(17), kAliasHardkeyLink, tv, nullptr, nullptr, tv->GetHardkey(18));  // Exit -> Menu
  CHardkey* status = dvd->GetHardkey(19);
  status->AddAction(ir(kIRCodeNormal, 0, 0));
  CFunctionID fn5;
  fn5.SetFunctionId(5);
  status->SetFunctionID(fn5);
  dvd->GetHardkey(9)->SetGID(0x12);  // "Channel +" with a built-in function

  // DVD page: a button linking to the TV's second page.
  CWidgetButton* play = addButton(pageOf(dvd, 0), "Play", 10, 100);
  link(play, kAliasJump, tv, pageOf(tv, 1), nullptr, nullptr);

  // Comes last, once the devices, their pages and their buttons are in the document.
  doc.GenerateDeviceOverview();
  return d;
}

std::unique_ptr<Doc> largeDocument(const Env& env, int devices) {
  auto d = newDocument();
  std::vector<int> pool;
  for (int i = 0; i < 500; ++i) {
    const fs::path p = env / "src" / ("b" + std::to_string(i) + ".bmp");
    // Width and grey together are unique for each i: 499 gives width 22 and grey 71. The mark
    // wraps at 256, so there it is 243.
    writeText(p, makeBmp(20 + i % 7, 12, static_cast<unsigned char>(i / 7), static_cast<unsigned char>(i)));
    pool.push_back(d->doc->SetBitmap(p.string()));
  }
  int n = 0;
  for (int dev = 0; dev < devices; ++dev) {
    CFolderDevice* device = addDevice(**d, "Device" + std::to_string(dev), 20);
    for (int p = 0; p < 20; ++p) {
      for (int b = 0; b < 30; ++b, ++n) {
        // Three columns and ten rows overlap, as a button is 40 x 20 but the steps are 30 and 12.
        // The last one, at 60,108, ends at 100,128 and still fits the 100 x 129 page.
        CWidgetButton* button = addButton(device->GetFolder(p), "B" + std::to_string(b), b % 3 * 30, b / 3 * 12);
        // The counter runs on across pages and devices, so button 600 uses picture 100 again. Each
        // use therefore takes its own reference.
        const int idx = pool[static_cast<size_t>(n % 500)];
        d->doc->GetBitmap(idx)->IncreaseRef();
        button->SetBitmap(0, idx, d->doc->GetBitmapDimension(idx));
        auto* beep = new CActionBeep();
        beep->SetActionType(kActionBeep);
        beep->SetFrequency(1000);
        beep->SetDuration(5);
        button->AddAction(beep);
      }
    }
  }
  return d;
}

// The fixed write time makes two runs over an unchanged document comparable. A failed save gives a
// marker text instead of an exception.
std::string xmlOf(CDocTW4800& doc, const fs::path& work) {
  CFactoryTW4800 f;
  fs::create_directories(work);
  f.SetWorkFolder(work.string());
  f.SetWriteTime(fixedTime());
  // The writer keeps the document through SaveArchitecture; MakeXMLStream alone needs it too.
  return f.SaveArchitecture(&doc, false) == 1 ? readText(work / "panelsmith.xml") : std::string("<failed>");
}

std::string readGolden(const std::string& name) { return readText(fs::path(TW4800_CONFIG_GOLDEN_DIR) / name); }

}  // namespace tw4800::config::test
