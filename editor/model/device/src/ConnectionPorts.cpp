/*
 * Finds the usable serial ports by opening and closing each in turn, and maps a stored port number
 * to its place in that list.
 */
#include "device/ConnectionPorts.h"

#include "tw4800/serial_port.h"

namespace tw4800::device {

std::vector<int> OpenablePorts(const std::function<bool(int)>& opens) {
  std::vector<int> ports;
  for (int port = 1; port <= kMaxComPorts; ++port)
    if (opens(port)) ports.push_back(port);
  return ports;
}

std::vector<int> OpenablePorts() {
  CSerialPort serial;
  return OpenablePorts([&](int port) {
    if (!serial.Open(port, 1000)) return false;
    serial.Close();
    return true;
  });
}

std::string PortEntryText(int port) { return "COM" + std::to_string(port); }

// The result is an index, not a port number: with ports 1 and 3, a stored 3 gives 1 and a stored 2
// gives -1.
int PreselectedEntry(const std::vector<int>& ports, std::uint32_t stored) {
  if (ports.empty()) return -1;
  if (stored == 0) return 0;
  for (std::size_t i = 0; i < ports.size(); ++i)
    if (static_cast<std::uint32_t>(ports[i]) == stored) return static_cast<int>(i);
  return -1;
}

}  // namespace tw4800::device
