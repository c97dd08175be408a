// Owning, ordered set of widget view objects (drawing order: later ones paint on top).
#pragma once

#include <memory>
#include <vector>

namespace tw4800::editing {

class CViewWidget;

class CViewWidgetSet {
 public:
  CViewWidgetSet();
  ~CViewWidgetSet();
  CViewWidgetSet(const CViewWidgetSet&) = delete;
  CViewWidgetSet& operator=(const CViewWidgetSet&) = delete;

  // Takes ownership; returns the index, -1 for null.
  int AddWidget(std::unique_ptr<CViewWidget> widget);
  // Deletes the element and closes the gap; false outside the range.
  bool RemoveWidget(int index);
  void RemoveAllWidgets();
  CViewWidget* GetWidget(int index) const;  // null outside the range
  int GetNrOfWidgets() const { return static_cast<int>(m_widgets.size()); }
  // Index of the element, -1 when it is not in the set.
  int IndexOf(const CViewWidget* widget) const;

 private:
  std::vector<std::unique_ptr<CViewWidget>> m_widgets;
};

}  // namespace tw4800::editing
