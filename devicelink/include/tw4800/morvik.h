// The serial link library libMorvik_TW4800.so: the ASCII command link to the remote's
// application firmware and the boot-loader link that programs and reads its flash.
//
// Every export blocks on the caller's thread and is not re-entrant. A port n selects COMn
// (1 = COM1); the boot-loader link takes 0 to 6, 0 meaning all of COM1 to COM6. Text results go
// into the caller's buffer of 256 bytes (at most 255 characters and a zero); "nothing copied"
// leaves the buffer as it was. Results: 1 success, 0 failure.
#pragma once

#include <string>

#define MORVIK_EXPORT __attribute__((visibility("default")))

extern "C" {

// Programs the configuration image file into the remote at COMn.
MORVIK_EXPORT unsigned char Download(std::string path, int port);
// Reads the remote's configuration area (its maximum configuration size) into the file.
MORVIK_EXPORT unsigned char Upload(std::string path, int port);
// The remote's boot-loader version text (it holds "OEM " and the edition identifier).
// Always 1; the buffer is left as it was when no accepted answer came.
MORVIK_EXPORT unsigned char Get_GBOV_Substring(char* buffer, int port);
// Value `index` (1-8) of the configuration-file information, or, for index 0, its eight lines
// each followed by "\n" appended to the buffer's text. Always 1.
MORVIK_EXPORT unsigned char Get_GCFI_Substring(int index, char* buffer, int port);
// The remote's application version reply. Always 1.
MORVIK_EXPORT unsigned char Get_GAPV_Substring(char* buffer, int port);
// Opens the command link on the port and wakes the remote (unless open). Always 1.
MORVIK_EXPORT unsigned char StartComm(int port);
// Closes the command link. Always 1.
MORVIK_EXPORT unsigned char CloseComm();
// Asks the user to reset the remote and waits for its boot loader; 1 with the target's name in
// the buffer (the boot-loader link stays started), 0 when the user cancels.
MORVIK_EXPORT int BootMode(int port, char* buffer);
// Starts the boot-loader link on the port (unless started). Always 1.
MORVIK_EXPORT unsigned char StartMorvik(int port);
// Stops the boot-loader link. Always 1.
MORVIK_EXPORT unsigned char CloseMorvik();
// "BTL V%d.%.2d" of the started link's target (empty until it answered). Always 1.
MORVIK_EXPORT unsigned char GetMorvikBootInfo(char* buffer);
// Puts the remote into its boot loader through the command link, then clears it and programs
// the application file (Intel HEX or S-record) and the configuration image.
MORVIK_EXPORT unsigned char ResetApplication(std::string appPath, std::string imagePath, int port);
// The same programming on a boot-loader link started by StartMorvik or BootMode; stops it.
MORVIK_EXPORT unsigned char RestoreApplication(std::string appPath, std::string imagePath);

}  // extern "C"
