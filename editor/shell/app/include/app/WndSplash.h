// The splash window: bitmap 102 over the main frame for three seconds. When it goes, the
// show-welcome command (32800) is posted to the main frame, which runs the first-start steps;
// when the window cannot be made, the command is posted at once, so that they still run.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class CWndSplash : public QWidget {
  Q_OBJECT
 public:
  // Start-up stores the command line's show-splash flag.
  static void EnableSplashScreen(bool enable);
  static bool IsEnabled();
  // Creates and shows the splash window over `parent`; `onGone` is posted when it has gone
  // (or at once when it cannot be shown). Nothing when disabled or one exists.
  static void ShowSplashScreen(QWidget* parent, std::function<void()> onGone);
  static CWndSplash* Current();
  // Neither keys nor clicks end the window early.
  static bool PreTranslateAppMessage(QEvent* event);

  // Test hooks: how long the window stays, and the picture's resource id (a missing one makes
  // creation fail).
  static void SetDuration(int ms);
  static void SetPictureId(int id);

  void HideSplashScreen();
  const QImage& Picture() const { return m_picture; }
  ~CWndSplash() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The owner's showing and moving centre the window on it again.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CWndSplash(QWidget* parent, std::function<void()> onGone);
  bool Create(QWidget* parent);
  // Centred on the owner; on the owner's screen while the owner is not shown yet.
  void CentreOnOwner();

  QImage m_picture;
  QTimer m_timer;
  std::function<void()> m_onGone;
};
