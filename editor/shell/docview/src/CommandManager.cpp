/*
 * Turns command ids into actions and keeps their state in line with the command route. Query only
 * asks the targets, Apply writes the answer to an action, and Execute queries again before it
 * offers the command to the targets in order. Until a route is set, every command counts as
 * disabled.
 */
#include "docview/CommandManager.h"

#include <QtWidgets/QMenu>

CCommandManager::CCommandManager(QObject* parent) : QObject(parent) {
  connect(&m_idle, &QTimer::timeout, this, &CCommandManager::UpdateAll);
}

QAction* CCommandManager::Action(unsigned id) {
  auto it = m_actions.find(id);
  if (it != m_actions.end()) return it->second;
  auto* action = new QAction(this);
  action->setData(id);
  // Stays disabled until an Update has asked the route about it.
  action->setEnabled(false);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  m_actions.emplace(id, action);
  return action;
}

QAction* CCommandManager::FindAction(unsigned id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

std::vector<unsigned> CCommandManager::Ids() const {
  std::vector<unsigned> ids;
  for (const auto& [id, action] : m_actions) ids.push_back(id);
  return ids;
}

CCmdUI CCommandManager::Query(unsigned id) const {
  CCmdUI ui(id);
  if (!m_route) return ui;
  const auto targets = m_route();
  for (CCmdTarget* t : targets)
    if (t && t->OnUpdateCommand(ui)) {
      if (!ui.IsEnableSet()) {
        // An update handler that only checks or removes leaves the item enabled.
        ui.Enable(true);
      }
      return ui;
    }
  for (CCmdTarget* t : targets)
    if (t && t->HasCommand(id)) {
      ui.Enable(true);
      return ui;
    }
  ui.Enable(false);
  return ui;
}

void CCommandManager::Apply(QAction* action, const CCmdUI& ui) {
  action->setEnabled(ui.IsEnabled());
  // An action becomes checkable once a handler has set a check state, and nothing here takes that
  // back.
  if (ui.IsCheckSet()) {
    action->setCheckable(true);
    action->setChecked(ui.IsChecked());
  }
  action->setVisible(ui.IsVisible());
}

void CCommandManager::Update(unsigned id) {
  if (QAction* a = FindAction(id)) Apply(a, Query(id));
}

void CCommandManager::UpdateAll() {
  for (const auto& [id, action] : m_actions) Apply(action, Query(id));
}

void CCommandManager::WatchMenu(QMenu* menu) {
  // The entries are read each time the menu opens, so actions added after this call are covered
  // too. Entries without an id in their data are skipped.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->data().isValid()) Update(a->data().toUInt());
  });
}

bool CCommandManager::Execute(unsigned id) {
  const CCmdUI ui = Query(id);
  if (!ui.IsEnabled() || !m_route) return false;
  // A target that returns false passes the command on, so even an enabled command can end up not
  // run.
  for (CCmdTarget* t : m_route())
    if (t && t->OnCommand(id)) {
      UpdateAll();
      return true;
    }
  return false;
}

void CCommandManager::StartIdleUpdates(int periodMs) { m_idle.start(periodMs); }
