// The COM ports that the connection dialog offers: COM1 to COM5, each that opens at this
// moment (a missing port does not hide the ports after it), and the entry to preselect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw4800::device {

inline constexpr int kMaxComPorts = 5;

// The ports from 1 to 5 for which `opens` (open and close at once) is true.
std::vector<int> OpenablePorts(const std::function<bool(int port)>& opens);
// The same with the serial port of the command link (time-out 1000 ms).
std::vector<int> OpenablePorts();
// "COM<n>".
std::string PortEntryText(int port);
// The entry to select for the stored "Connection" value: its port's entry, the first entry for
// 0, -1 (nothing) when the stored port is not listed.
int PreselectedEntry(const std::vector<int>& ports, std::uint32_t stored);

}  // namespace tw4800::device
