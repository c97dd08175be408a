// The thirteen exports of libMorvik_TW4800.so. The library's objects live from its load to
// its unload; no exception leaves an export.
#include "tw4800/morvik.h"

#include "device_link_app.h"

using tw4800::devicelink::CDeviceLinkApp;

namespace {

// Built on the first call, whether that comes from g_loaded below or from another initializer that
// runs earlier, and shared by all exports from then on.
CDeviceLinkApp& app() {
  static CDeviceLinkApp instance;
  return instance;
}

// Constructed when the library is loaded, so the protocol log starts then.
[[maybe_unused]] const bool g_loaded = (app(), true);

// Runs f at once, so the lambdas can capture the export's parameters by reference. The return type
// is that of f, and an exception becomes 0 in that type, the failure result.
template <typename F>
auto guarded(F&& f) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

unsigned char Download(std::string path, int port) {
  return guarded([&] { return app().Download(path, port); });
}
unsigned char Upload(std::string path, int port) {
  return guarded([&] { return app().Upload(path, port); });
}
// The guarded result is dropped: even an exception gives 1, so only the buffer can show whether a
// reply came. Port 0 uses a link already opened by StartComm and leaves it open.
unsigned char Get_GBOV_Substring(char* buffer, int port) {
  guarded([&] { return app().Get_GBOV_Substring(buffer, port); });
  return 1;
}
unsigned char Get_GCFI_Substring(int index, char* buffer, int port) {
  guarded([&] { return app().Get_GCFI_Substring(index, buffer, port); });
  return 1;
}
unsigned char Get_GAPV_Substring(char* buffer, int port) {
  guarded([&] { return app().Get_GAPV_Substring(buffer, port); });
  return 1;
}
unsigned char StartComm(int port) {
  guarded([&] { return app().StartComm(port); });
  return 1;
}
unsigned char CloseComm() {
  guarded([&] { return app().CloseComm(); });
  return 1;
}
// 0 stands for a cancel by the user and for an exception alike.
int BootMode(int port, char* buffer) {
  return guarded([&] { return app().BootMode(port, buffer); });
}
unsigned char StartMorvik(int port) {
  guarded([&] { return app().StartMorvik(port); });
  return 1;
}
unsigned char CloseMorvik() {
  guarded([&] { return app().CloseMorvik(); });
  return 1;
}
unsigned char GetMorvikBootInfo(char* buffer) {
  guarded([&] { return app().GetMorvikBootInfo(buffer); });
  return 1;
}
unsigned char ResetApplication(std::string appPath, std::string imagePath, int port) {
  return guarded([&] { return app().ResetApplication(appPath, imagePath, port); });
}
// Gives 0 without programming anything when no boot-loader link is started.
unsigned char RestoreApplication(std::string appPath, std::string imagePath) {
  return guarded([&] { return app().RestoreApplication(appPath, imagePath); });
}

}  // extern "C"
