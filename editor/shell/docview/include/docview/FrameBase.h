// The child frame of a document: an MDI sub-window whose client is a splitter of two views,
// the configuration tree on the left and the page canvas on the right. It keeps the view that
// was last clicked or focused as its active view (the first link of the command route).
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSplitter>

#include <functional>

#include "core/TraceLog.h"
#include "docview/CmdTarget.h"
#include "model/Document.h"

using tw4800::editor::Trace;

class CDocBase;
class CFrameHost;

class CFrameBase : public QMdiSubWindow, public CFrame, public CCmdTarget {
  Q_OBJECT
 public:
  explicit CFrameBase(CDocBase* document, QWidget* parent = nullptr);
  ~CFrameBase() override;

  CDocBase* GetActiveDocument() const { return m_pDocument; }
  // The panes, made by the edition class's OnCreateClient; false when a pane is missing.
  virtual bool OnCreateClient() = 0;
  // The views in pane order (tree, canvas).
  QWidget* GetPane(int column) const;
  CView* GetActiveView() const { return m_pActiveView; }
  void SetActiveView(CView* view) { m_pActiveView = view; }
  // The toolbar of the frame's edition (130 for the TW4800 edition).
  virtual int GetToolbarId() const = 0;

  // Loads a toolbar into the main frame's toolbar; the message boxes of a missing main frame or
  // toolbar.
  bool LoadToolbar(int id);

  // Runs a command of the main frame; false without a main frame or when it did not run.
  bool RunMainFrameCommand(unsigned id);

  // The frame became the active child frame: its edition's toolbar.
  void OnSetFocus();

  // Asks the document (save question) and closes when it agrees; false when it stays open.
  bool OnClose();

  // CFrame
  void PostClose() override;
  void OnTitleChanged(const std::string& title) override;

  // Called once when the frame object goes (the document template forgets it).
  void SetDestroyedHandler(std::function<void(CFrameBase*)> handler) { m_onDestroyed = std::move(handler); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Appends a view as the next pane; its size hint gives its initial width.
  void AddPane(QWidget* view);
  CFrameHost* Host() const;

 private:
  CDocBase* m_pDocument;
  QSplitter* m_pSplitter;
  CView* m_pActiveView = nullptr;
  bool m_bClosing = false;
  std::function<void(CFrameBase*)> m_onDestroyed;
};
