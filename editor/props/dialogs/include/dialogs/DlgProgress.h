// The modal progress dialog of download, upload and revert: it starts the type's worker,
// plays an animation, shows the worker's progress text every 500 ms and closes itself when the
// worker has signalled (OK, or Cancel for an upload whose work failed). Esc and the title bar
// cannot close it.
#pragma once

#include <QDialog>
#include <QTimer>

#include "device/ProgressHandshake.h"

class QLabel;
class QProgressBar;
class CProgressAnimation;

class CDlgProgress : public QDialog {
  Q_OBJECT

 public:
  explicit CDlgProgress(QWidget* parent = nullptr);
  ~CDlgProgress() override;

  void SetProgressType(int type) { m_handshake.SetProgressType(type); }
  int GetProgressType() const { return m_handshake.GetProgressType(); }
  void SetDocument(CDocBase* document) { m_handshake.SetDocument(document); }
  void SetMainFrame(IUploadHost* mainFrame) { m_handshake.SetMainFrame(mainFrame); }
  void SetResult(bool result) { m_handshake.SetResult(result); }
  bool GetResult() const { return m_handshake.GetResult(); }
  QString ProgressText() const;
  bool WorkerRunning() const { return m_handshake.WorkerRunning(); }

  // Runs the dialog of a type modally; true when it ended with OK.
  static bool RunModal(int type, CDocBase* document, IUploadHost* mainFrame);
  // Makes the model's progress dialogs and GUI-thread calls go through Qt (at start-up).
  static void Install();

  int exec() override;
  void reject() override;  // Esc does nothing: only the worker's signal ends the dialog

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnTimer();

  CProgressHandshake m_handshake;
  QTimer m_timer;
  QLabel* m_pText = nullptr;
  QProgressBar* m_pBar = nullptr;
  CProgressAnimation* m_pAnimation = nullptr;
};
