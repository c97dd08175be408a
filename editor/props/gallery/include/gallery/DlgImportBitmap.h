// The open-file dialog of the gallery's import, with a preview panel that shows the highlighted
// ".bmp" file scaled to fit (proportions kept; a smaller picture at its own size, centred).
#pragma once

#include <QDialog>
#include <QImage>

class QFileDialog;
class QLabel;

class CDlgImportBitmap;

// The preview panel: "No Bitmap" without a picture, else the picture.
class CImportPreview : public QWidget {
  Q_OBJECT
 public:
  explicit CImportPreview(CDlgImportBitmap* owner, QWidget* parent = nullptr);
  QLabel* NoBitmap() const { return m_pNoBitmap; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CDlgImportBitmap* m_pOwner;
  QLabel* m_pNoBitmap;
};

class CDlgImportBitmap : public QDialog {
  Q_OBJECT
 public:
  // `open`, default extension (".bmp"), initial name, filter in the "Text (*.ext)|*.ext||" form.
  CDlgImportBitmap(bool open, const QString& defaultExtension, const QString& fileName,
                   const QString& filter, QWidget* parent = nullptr);

  int DoModal();  // 1 (OK) or 2 (Cancel)
  QString GetPathName() const { return m_strPath; }

  // The file dialog's notifications.
  void OnFileNameChange(const QString& path);
  void OnFolderChange();
  void OnTypeChange();
  // True when the text after the last "." of the current path is "BMP" ignoring case.
  bool IsBitmap() const;

  const QImage& Picture() const { return m_picture; }
  // Where a W x H picture goes inside the preview rectangle (Part of the paint rule).
  static QRect PreviewTarget(const QSize& picture, const QRect& area);

  QFileDialog* FileDialog() const { return m_pFiles; }
  CImportPreview* Preview() const { return m_pPreview; }

 private:
  QFileDialog* m_pFiles;
  CImportPreview* m_pPreview;
  QString m_strCurrent;
  QString m_strPath;
  QImage m_picture;
};
