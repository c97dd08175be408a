/*
 * Owns the widget views of a page in insertion order, which is also the order CViewPage draws them
 * in, so later ones cover earlier ones.
 */
#include "editing/ViewWidgetSet.h"

#include "EditTrace.h"
#include "editing/ViewWidget.h"

namespace tw4800::editing {

CViewWidgetSet::CViewWidgetSet() = default;
CViewWidgetSet::~CViewWidgetSet() = default;

int CViewWidgetSet::AddWidget(std::unique_ptr<CViewWidget> widget) {
  Trace("CViewWidgetSet::AddWidget");
  if (!widget) return -1;
  m_widgets.push_back(std::move(widget));
  return GetNrOfWidgets() - 1;
}

bool CViewWidgetSet::RemoveWidget(int index) {
  Trace("CViewWidgetSet::RemoveWidget");
  if (index < 0 || index >= GetNrOfWidgets()) return false;
  // Destroys the view and shifts later indexes down by one, so a loop that removes as it goes
  // should run from the end.
  m_widgets.erase(m_widgets.begin() + index);
  return true;
}

void CViewWidgetSet::RemoveAllWidgets() {
  Trace("CViewWidgetSet::RemoveAllWidgets");
  m_widgets.clear();
}

CViewWidget* CViewWidgetSet::GetWidget(int index) const {
  if (index < 0 || index >= GetNrOfWidgets()) return nullptr;
  return m_widgets[static_cast<size_t>(index)].get();
}

// Compares addresses only; null or a view not in the set gives -1.
int CViewWidgetSet::IndexOf(const CViewWidget* widget) const {
  if (!widget) return -1;
  for (size_t i = 0; i < m_widgets.size(); ++i)
    if (m_widgets[i].get() == widget) return static_cast<int>(i);
  return -1;
}

}  // namespace tw4800::editing
