// CFImageWalker: visits every record reachable from the root of the loaded image and hands
// each to the element writer (and each bitmap to the bitmap export).
//
// Every record is written once, however many paths reach it, and a chain stops where it comes
// back to a record already visited, so no image makes the walk endless or its output unbounded.
#pragma once

#include <unordered_set>

#include "element_writer.h"

namespace tw4800::reverse {

class CFImageWalker {
public:
  CFImageWalker(XmlElementWriter& writer, int& error) : writer_(writer), error_(error) {}
  virtual ~CFImageWalker() = default;

  void Walk();
  // False when the image needs more than a document or its bitmap files may hold (the walk
  // then stopped).
  bool completed() const { return !writer_.overBudget(); }

  void VisitModule(CfAddress module, bool chain);
  void VisitPages(CfAddress firstPage);
  void VisitItem(CfAddress item);
  void VisitLabel(CfAddress label);
  void VisitActionList(CfAddress list, CfAddress owner);
  void VisitAction(CfAddress action);
  void ExportBitmap(CfAddress bitmap);

private:
  bool first(std::unordered_set<CfAddress>& seen, CfAddress a) { return a != 0 && seen.insert(a).second; }
  bool stop() const { return writer_.overBudget(); }

  XmlElementWriter& writer_;
  int& error_;
  std::unordered_set<CfAddress> modules_, pages_, items_, labels_, lists_, actions_, extData_;
};

}  // namespace tw4800::reverse
