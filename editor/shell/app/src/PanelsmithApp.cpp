#include "app/PanelsmithApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <clocale>
#include <csignal>

#include "app/CommandTable.h"
#include "app/InstanceGuard.h"
#include "app/MDIBackground.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "app/WndSplash.h"
#include "core/Registry.h"
#include "core/TraceLog.h"
#include "db/Database.h"
#include "db/GalleryStore.h"
#include "dialogs/DlgProgress.h"
#include "dialogs/EmulatorProcess.h"
#include "documents/DocTW4800.h"
#include "documents/OverviewBitmaps.h"
#include "docview/DocTemplate.h"
#include "editing/DeviceFontText.h"
#include "editing/EditingContext.h"
#include "files/Factory.h"
#include "gallery/GalleryDrag.h"
#include "model/Bitmap.h"
#include "res/Resources.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"
#include "tw4800/ui_qt.h"
#include "views/FrameTW4800.h"

using tw4800::editor::Trace;
namespace fs = std::filesystem;

namespace {
CPanelsmithApp* g_app = nullptr;

fs::path configHome() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return x;
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config";
  return fs::path(".config");
}
}  // namespace

CPanelsmithApp::CPanelsmithApp()
    : m_traceLog(std::make_unique<CTraceLog>()),
      m_connections(std::make_unique<tw4800::db::CConnections>()),
      m_emulator(std::make_unique<CEmulatorProcess>()),
      m_editing(std::make_unique<tw4800::editing::CEditingContext>()),
      m_registry(std::make_unique<CRegistry>()),
      m_recent(std::make_unique<CRecentFileList>(configHome() / "Delvian" / "TW4800 Setup" / "Recent File List.ini", 4)) {
  g_app = this;
}

CPanelsmithApp::~CPanelsmithApp() {
  // The windows and documents go before the services they use.
  m_template.reset();
  delete m_mainFrame.data();
  m_guard.reset();
  if (m_bHooksInstalled) {
    tw4800::editor::SetDocHost(nullptr);
    tw4800::device::SetEmulatorLauncher(nullptr);
    tw4800::db::SetConnections(nullptr);
    tw4800::gallery::SetDragClipboard(nullptr);
    tw4800::editor::SetRegistry(nullptr);
    tw4800::editor::SetTraceLog(nullptr);
    tw4800::model::SetBitmapResourceLoader(nullptr);
  }
  m_qtBoxes.reset();
  if (g_app == this) g_app = nullptr;
}

CPanelsmithApp* CPanelsmithApp::Instance() { return g_app; }

CMainFrame* CPanelsmithApp::GetMainFrame() const { return m_mainFrame.data(); }

namespace {
// The class library's command-line switches, after their '/' or '-'; each starts the editor
// without a splash window.
bool isSwitch(const std::string& name) {
  static const std::vector<std::string> names = {
      "embedding", "automation", "dde",        "p",           "pt",
      "register",  "regserver",  "unregister", "unregserver", "nosplash"};
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::find(names.begin(), names.end(), lower) != names.end();
}

std::vector<std::string> bytesOf(const QStringList& arguments) {
  std::vector<std::string> out;
  for (const QString& a : arguments) out.push_back(QFile::encodeName(a).toStdString());
  return out;
}
}  // namespace

CPanelsmithApp::CommandLine CPanelsmithApp::ParseCommandLine(
    const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& a : arguments) {
    if (a.empty()) continue;
    // Any other argument is a file name, also one that starts with '/' and names nothing. Names
    // are bytes: they are kept as given, whatever their encoding.
    std::error_code ec;
    if ((a[0] == '/' || a[0] == '-') && isSwitch(a.substr(1)) && !fs::exists(fs::path(a), ec)) {
      line.showSplash = false;
      continue;
    }
    if (!line.file.empty()) continue;
    fs::path p(a);
    if (!p.is_absolute()) p = fs::current_path(ec) / p;
    line.file = p.lexically_normal().string();
  }
  return line;
}

CPanelsmithApp::CommandLine CPanelsmithApp::ParseCommandLine(const QStringList& arguments) {
  return ParseCommandLine(bytesOf(arguments));
}

bool CPanelsmithApp::InitInstance(const QStringList& arguments, const Options& options) {
  return InitInstance(bytesOf(arguments), options);
}

bool CPanelsmithApp::InitInstance(const std::vector<std::string>& arguments,
                                  const Options& options) {
  m_appPathOverride = options.applicationPath;
  // A file-size limit (ulimit -f) makes a write fail with EFBIG instead of ending the editor, so
  // a save beyond it is reported like one on a full disk and the document stays modified.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine line = ParseCommandLine(arguments);

  // 1. One instance per user: a later one hands over its request and ends.
  m_guard = std::make_unique<CInstanceGuard>("TW4800edit_QDX_Instance");
  const auto role = m_guard->Register(line.file);
  if (role != CInstanceGuard::Role::First) {
    m_bSecond = role == CInstanceGuard::Role::Second;
    m_guard.reset();
    return false;
  }
  m_guard->SetRequestHandler([this](const std::string& file) { OnInstanceRequest(file); });

  if (options.qtMessageBoxes) m_qtBoxes = std::make_unique<tw4800::ui::ScopedQtBackend>();
  tw4800::editor::SetRegistry(m_registry.get());
  m_bHooksInstalled = true;

  // 2. The settings.
  if (!m_registry->InitRegistry()) {
    tw4800::ui::messageBox(tw4800::editor::kMsgRegistryMissing, {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
    return false;
  }
  // 3. The profile (recent files) lives beside the settings.
  m_recent->ReadList();
  // 4. Trace log.
  InitTraceLog();
  if (!m_guard->Note().empty()) Trace("CPanelsmithApp::InitInstance, " + m_guard->Note(), 0);
  if (m_registry->IsReadOnly())
    Trace("CPanelsmithApp::InitInstance, the settings file " +
              m_registry->GetSettingsFile().string() +
              " is read-only: changed settings will not be kept",
          0);
  // 5. Application folder.
  if (!InitializeApplicationPath()) {
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrAppPathFailed)));
    return false;
  }
  // 6. Drag and drop needs no set-up here. 7. The date and time texts follow the user's locale.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");  // numbers in files and settings stay in the C form
  // The device font, as a face of its own for every field and tree that shows device text.
  if (!tw4800::editing::RegisterDeviceFontFace())
    Trace("CPanelsmithApp::InitInstance, the device font could not be registered", 0);
  // 8. Splash window.
  CWndSplash::EnableSplashScreen(line.showSplash);
  // 9. Templates and the services the model reaches.
  tw4800::editor::SetDocHost(this);
  tw4800::device::SetEmulatorLauncher(m_emulator.get());
  // Download and revert run their workers behind the modal progress dialog.
  CDlgProgress::Install();
  // The two database connections are the application's; each opens when its feature is first
  // used, and a missing data source is reported then while the editor goes on without it.
  tw4800::db::SetConnections(m_connections.get());
  tw4800::db::CGalleryStore::SetDefaultFolder(fs::path(m_strApplicationPath) / "Gallery" / "Bitmaps");
  // A picture dragged from the gallery lands in the editing layer's drag state.
  tw4800::gallery::SetDragClipboard(&m_editing->DragState().clipboard);
  tw4800::model::SetBitmapResourceLoader([](int id) -> std::optional<std::string> {
    if (auto bytes = CResources::BitmapFile(id)) return bytes;
    return tw4800::config::OverviewBitmapResource(id);
  });
  m_editing->UndoRedo().SetDocumentChecker([this](const CDocBase* doc) { return m_editing->IsDocumentOpen(doc); });
  LoadTemplates();
  // 10. The main frame (its creation shows the splash window).
  m_mainFrame = new CMainFrame(*this);
  if (!m_mainFrame->OnCreate()) return false;
  m_template->SetMdiArea(m_mainFrame->Background());
  // 11. The command-line file, opened by the first-start steps.
  m_strCommandLineFile = line.file;
  // 12. Undo and redo depths.
  m_editing->ApplyStartupDepths();
  // 13.
  if (options.showMaximized) m_mainFrame->showMaximized();
  else m_mainFrame->show();
  // Without a splash window the first-start steps do not run.
  return true;
}

void CPanelsmithApp::InitTraceLog() {
  const int threshold = int(m_registry->GetRegistryValue(tw4800::editor::setting::kLogLevel));
  fs::path program = tw4800::paths::executableDir() / "TW4800Setup";
  if (!m_appPathOverride.empty()) program = m_appPathOverride / "TW4800Setup";
  m_traceLog->Open(TraceLogPathFor(program), threshold);
  tw4800::editor::SetTraceLog(m_traceLog.get());
}

bool CPanelsmithApp::InitializeApplicationPath() {
  Trace("CPanelsmithApp::InitializeApplicationPath", 40);
  fs::path dir = m_appPathOverride.empty() ? tw4800::paths::executableDir() : m_appPathOverride;
  std::string text = dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  m_strApplicationPath = text;
  return !m_strApplicationPath.empty();
}

fs::path CPanelsmithApp::GetApplicationPath() const {
  Trace("CPanelsmithApp::GetApplicationPath", 40);
  return m_strApplicationPath;
}

void CPanelsmithApp::LoadTemplates() {
  Trace("CPanelsmithApp::LoadTemplates", 20);
  CDocTemplate::Spec spec;
  spec.resourceId = 130;
  spec.docName = "TW4800";
  spec.makeDocument = [] { return std::make_unique<CDocTW4800>(); };
  spec.makeFrame = [this](CDocBase* doc) -> CFrameBase* {
    m_editing->AddDocument(doc);
    return new CFrameTW4800(doc, *m_editing);
  };
  m_template = std::make_unique<CDocTemplate>(std::move(spec));
  m_template->SetClosingHandler([this](CDocBase* doc) { m_editing->RemoveDocument(doc); });
}

bool CPanelsmithApp::OpenNewDocument(const std::string& word) {
  Trace("CPanelsmithApp::OpenNewDocument", 40);
  if (!m_template || m_template->GetDocName() != word) return false;
  return m_template->OpenDocumentFile(true) != nullptr;
}

std::string CPanelsmithApp::GetRecentFile(unsigned id) const {
  Trace("CPanelsmithApp::GetRecentFile", 40);
  if (id < 57616 || id >= 57616u + unsigned(m_recent->GetSize())) return {};
  return m_recent->Get(int(id - 57616));
}

void CPanelsmithApp::RemoveFromRecentFileList(unsigned id) {
  Trace("CPanelsmithApp::RemoveFromRecentFileList", 40);
  if (GetRecentFile(id).empty()) return;
  m_recent->Remove(int(id - 57616));
  m_recent->WriteList();
}

int CPanelsmithApp::Run(const std::vector<std::string>& arguments, const Options& options) {
  if (!InitInstance(arguments, options)) {
    ExitInstance();
    return WasSecondInstance() ? 0 : 1;
  }
  QApplication::exec();
  return ExitInstance();
}

int CPanelsmithApp::ExitInstance() {
  Trace("CPanelsmithApp::ExitInstance", 20);
  // The IR-code connection (the gallery sheet closes its own), the simulator.
  m_connections->CloseDatabase();
  TerminateEmulator();
  // Documents and their windows first, then the main frame.
  m_template.reset();
  if (m_mainFrame) {
    delete m_mainFrame.data();
    m_mainFrame = nullptr;
  }
  if (!m_strApplicationPath.empty()) {
    CFactory factory;
    factory.CleanUpDir((fs::path(m_strApplicationPath) / "DATA").string());
  }
  if (m_bHooksInstalled && m_registry->InitRegistry()) m_recent->WriteList();
  return 0;
}

void CPanelsmithApp::TerminateEmulator() { m_emulator->Terminate(); }

void CPanelsmithApp::OnInstanceRequest(const std::string& file) {
  if (!m_mainFrame) return;
  m_mainFrame->ActivateFromInstance();
  if (!file.empty()) m_mainFrame->OpenFile(file, false);
}

// ---- CDocHost ----

bool CPanelsmithApp::HasMainFrame() const { return m_mainFrame != nullptr; }

void CPanelsmithApp::OnRecentFileSelect(unsigned commandId) {
  if (m_mainFrame) m_mainFrame->OnRecentFileSelect(commandId);
}

void CPanelsmithApp::AddToRecentFileList(const std::string& path) {
  m_recent->Add(path);
  m_recent->WriteList();
}

void CPanelsmithApp::SetStatusText(int pane, const std::string& text) {
  if (pane == 0 && m_mainFrame && m_mainFrame->MessagePane())
    m_mainFrame->MessagePane()->setText(QString::fromStdString(text));
}

std::optional<std::string> CPanelsmithApp::PromptSaveFileName(const SaveFileDialogSpec& spec) {
  if (m_saveHook) return m_saveHook(spec);
  QFileDialog dialog(m_mainFrame, QString(), QString::fromStdString(spec.initialName),
                     "TW4800 Configuration Files (*.zcf);;All Files (*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("zcf");
  if (!spec.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> CPanelsmithApp::PromptOpenFileName() {
  if (m_openHook) return m_openHook();
  QFileDialog dialog(m_mainFrame, QString(), QString(), "TW4800 Configuration Files (*.zcf);;All Files (*)");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("zcf");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

void CPanelsmithApp::ShowPropertiesTab(int tab) {
  if (m_mainFrame) m_mainFrame->ShowPropertiesTab(tab);
}

void CPanelsmithApp::OnDocumentDestroyed(CDocBase* document) {
  m_editing->Selection().ForgetDocument(document);
  if (m_mainFrame) m_mainFrame->ForgetDocument(document);
}
