// The editor's calls into the serial link library. Before every transfer the remote's
// boot-loader version text is asked for and its edition identifier (after "OEM ") compared
// with the configuration's edition. The objects have no state; make one per operation. All
// operations block on the serial line: run them on a worker thread.
#pragma once

#include <filesystem>
#include <string>

class CCommunicator {
 public:
  virtual ~CCommunicator();

  // True when the characters right after the first "OEM " of `text`, as many as `expected`
  // has, equal `expected`.
  static bool IsValidOEMID(std::string text, std::string expected);
  // The edition identifier of the connected remote, or "" (no port set up, no answer, a
  // remote of neither edition).
  std::string GetConnectedOEM();

 protected:
  // The port of the "Connection" setting when the remote answers with `edition`; else a
  // message (61463 or 61468) and 0.
  int CheckEdition(const std::string& edition);
  // The remote's boot-loader version text on `port` ("" when it did not answer).
  static std::string AskVersion(int port);
};

class CCommunicatorTW4800 : public CCommunicator {
 public:
  static constexpr const char* kEditionId = "48001";

  ~CCommunicatorTW4800() override;
  // Renames DATA/panelsmith.cf to DATA/panelsmith.bin (failing when the image is missing or a
  // .bin is already there), checks the edition and programs the image.
  bool DownloadCF();
  // Programs the factory image TW4800/default.bin.
  bool Revert();
  // Reads the remote's configuration area into DATA_UPLOAD/panelsmith.bin.
  bool UploadCF();
};

namespace tw4800::device {
// The factory image of the TW4800 edition in the application folder.
std::filesystem::path FactoryImagePath();
}  // namespace tw4800::device
