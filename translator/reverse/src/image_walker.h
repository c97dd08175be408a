// CFImageWalker: visits every record reachable from the root of the loaded image and hands
// each to the element writer (and each bitmap to the bitmap export).
//
// Every record is written once, however many paths reach it, and a chain stops where it comes
// back to a record already visited, so no image makes the walk endless or its output unbounded.
//
// An image is damaged, and the walk stops, when a record it follows does not lie wholly inside
// the image (a cut image, or a pointer past its end); a whole image whose pointers only lead
// the walk back to records it knows, or to fields it does not follow, is walked as it stands.
#pragma once

#include <unordered_set>
#include <vector>

#include "element_writer.h"

namespace tw4800::reverse {

class CFImageWalker {
public:
  // `imageEnd`: the length of the image file; every record the walk reads lies below it.
  CFImageWalker(XmlElementWriter& writer, int& error, std::uint64_t imageEnd = 0x100000000u)
      : writer_(writer), error_(error), imageEnd_(imageEnd) {}
  virtual ~CFImageWalker() = default;

  void Walk();
  // False when the image is damaged or needs more than a document or its bitmap files may
  // hold (the walk then stopped), or when the document would refer to an element it lacks.
  bool completed() {
    return !damaged_ && !writer_.overBudget() && writer_.AllReferencesDefined();
  }
  bool damaged() const { return damaged_; }

  void VisitModule(CfAddress module, bool chain);
  void VisitPages(CfAddress firstPage);
  void VisitItem(CfAddress item);
  void VisitLabel(CfAddress label);
  void VisitActionList(CfAddress list, CfAddress owner);
  void VisitAction(CfAddress action);
  void ExportBitmap(CfAddress bitmap);

private:
  bool first(std::unordered_set<CfAddress>& seen, CfAddress a) {
    return a != 0 && seen.insert(a).second;
  }
  bool stop() const { return damaged_ || writer_.overBudget(); }
  // True when `length` bytes from `a` lie inside the image; otherwise the image is damaged.
  bool inside(CfAddress a, std::uint64_t length);
  void VisitExtData(CfAddress ext);

  XmlElementWriter& writer_;
  int& error_;
  std::uint64_t imageEnd_;
  bool damaged_ = false;
  std::unordered_set<CfAddress> modules_, pages_, items_, labels_, lists_, actions_, extData_;
  std::vector<CfAddress> linkTargets_;  // buttons that button links name, visited after the chains
};

}  // namespace tw4800::reverse
