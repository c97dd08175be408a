// The calls into the translator library.
#include "TW4800_Translate.h"
#include "core/TraceLog.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"

using namespace tw4800::config;

namespace {
// Folds an exception from the library, and a result other than 1, into 0, so both callers see only
// 1 or 0.
unsigned char callTranslator(const std::string& in, const std::string& out, unsigned char direction) {
  try {
    return TW4800_Translate(in, out, direction, 0) == 1 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
}  // namespace

unsigned char CFactoryTW4800::TranslateToCF() {
  traceOp("TranslateToCF");
  if (!m_pDocument) return 0;
  const auto data = dataFolder();
  // Direction 1 reads the XML and writes CF in the data folder; TranslateToXML passes 0 for the
  // way back, in the upload folder.
  return callTranslator((data / kXmlFileName).string(), (data / kCfFileName).string(), 1);
}

unsigned char CFactoryTW4800::TranslateToXML() {
  traceOp("TranslateToXML");
  const auto upload = dataUploadFolder();
  return callTranslator((upload / kBinFileName).string(), (upload / kXmlFileName).string(), 0);
}
