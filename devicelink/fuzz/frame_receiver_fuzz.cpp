// Any byte stream from the target, fed to the frame receiver while jobs run and ticks pass:
// no crash, and the engine's state stays within its bounds.
#include <cstdint>
#include <cstdlib>

#include "fake_line.h"
#include "loader_engine.h"

using namespace tw4800::devicelink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw4800::testdouble::FakeClock clock;
  tw4800::testdouble::FakeOpener opener(clock);
  CLoaderEngine engine(opener, clock);
  const std::uint8_t block[300] = {1, 2, 3};
  engine.Image().Add(0x1000, sizeof block, block);
  engine.QueueProgram();
  engine.QueueReadRange(0x1000, 400);
  engine.QueueSectorPass();
  std::lock_guard lock(engine.Lock());
  for (size_t i = 0; i < size; ++i) {
    engine.ReceiveByte(data[i]);
    if (i % 7 == 0) engine.JobTick();
    if (i % 5 == 0) engine.FlushTx();
    if (engine.TxBuffer().size() > kTxCapacity || engine.ReceiveGuard() > 3) std::abort();
  }
  return 0;
}
