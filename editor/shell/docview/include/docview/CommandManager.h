// One QAction per command id. The state of each action is asked along the command route when
// a menu is about to show and on an idle timer (for the toolbar): the first target with an
// update handler decides; without one, a command is enabled exactly when some target handles
// it. A triggered action or shortcut is checked again before it runs.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtGui/QAction>

#include <functional>
#include <map>
#include <vector>

#include "docview/CmdTarget.h"

class QMenu;

class CCommandManager : public QObject {
  Q_OBJECT
 public:
  using Route = std::function<std::vector<CCmdTarget*>()>;

  explicit CCommandManager(QObject* parent = nullptr);

  // The targets in route order, asked afresh at every update and run.
  void SetRoute(Route route) { m_route = std::move(route); }
  // The action of a command, made on first use. `text` and `statusTip` are set when given.
  QAction* Action(unsigned id);
  QAction* FindAction(unsigned id) const;
  // Every known command.
  std::vector<unsigned> Ids() const;

  // The state of one command, asked along the route.
  CCmdUI Query(unsigned id) const;
  // Refreshes one action, or all of them.
  void Update(unsigned id);
  void UpdateAll();
  // Refreshes the actions of a menu (connected to its aboutToShow).
  void WatchMenu(QMenu* menu);
  // Runs the command when its state allows it; true when it ran.
  bool Execute(unsigned id);

  // The idle refresh of the toolbars' state (started by the main frame).
  void StartIdleUpdates(int periodMs);

 private:
  void Apply(QAction* action, const CCmdUI& ui);

  Route m_route;
  std::map<unsigned, QAction*> m_actions;
  QTimer m_idle;
};
