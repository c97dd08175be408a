// The base of the two image passes (layout and writer). The walk belongs to the nodes; the
// work per node kind to the visitor.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "nodes.h"

namespace tw4800::translator {

// A configuration the translator refuses, with the text shown to the user.
class TranslateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Visitor {
 public:
  virtual ~Visitor() = default;

  virtual void VisitPage(CFPage&) {}
  virtual void VisitButton(CFButton&) {}
  virtual void VisitPanel(CFPanel&) {}
  virtual void VisitActionList(CFActionList&) {}
  virtual void VisitIRCodeAction(CFIRCodeAction&) {}
  virtual void VisitSpecificIRCodeAction(CFSpecificIRCodeAction&) {}
  virtual void VisitSpecificDBCodeAction(CFSpecificDBCodeAction&) {}
  virtual void VisitBitmap(CFBitmap&) {}
  virtual void VisitLabel(CFLabel&) {}
  virtual void VisitCFRoot(CFRoot&) {}
  virtual void VisitModule(CFModule&) {}
  virtual void VisitExtendedData(CFExtendedData&) {}
  virtual void VisitHardKey(CFHardKey&) {}
  virtual void VisitFirmKey(CFFirmKey&) {}
  virtual void VisitSegHeader(CFSegHeader&) {}
  virtual void VisitSettings(CFSettings&) {}
  virtual void VisitJumpAliasAction(CFJumpAliasAction&) {}
  virtual void VisitBeepAction(CFBeepAction&) {}
  virtual void VisitValueAction(CFValueAction&) {}
  virtual void VisitAction17(CFAction17&) {}
  virtual void VisitAction18(CFAction18&) {}
  virtual void VisitAction21(CFAction21&) {}
  virtual void VisitAction22(CFAction22&) {}
  virtual void VisitMultiStateItem(CFMultiStateItem&) {}
  virtual void VisitKeyAliasAction(CFKeyAliasAction&) = 0;
  virtual void VisitButtonAliasAction(CFButtonAliasAction&) = 0;

  // A mark not used before by any walk (cycle detection in next chains).
  static std::uint64_t NewChainMark() { return ++chainMark_; }

 private:
  static inline std::atomic<std::uint64_t> chainMark_{0};
};

}  // namespace tw4800::translator
