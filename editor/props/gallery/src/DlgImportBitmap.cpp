/*
 * Shows a Qt file dialog embedded beside a preview of the highlighted BMP file. Signals of the
 * file dialog drive everything: a new current file is loaded into m_picture, a change of folder or
 * filter clears it, and both ask the preview to repaint. The preview owns no picture but reads the
 * dialog's at each paint, showing a "No Bitmap" label when it is null. Accepting stores the chosen
 * path and ends the modal loop, and DoModal turns the outcome into 1 or 2.
 */
#include "gallery/DlgImportBitmap.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "BitmapImage.h"
#include "GalleryTrace.h"

using tw4800::gallery::Trace;

namespace {
// "Bitmaps (*.bmp)|*.bmp||" -> "Bitmaps (*.bmp)" (one Qt filter per description).
QStringList QtFilters(const QString& filter) {
  // The filter text is a chain of description and pattern pairs, so the loop steps by two and
  // needs both halves of a pair.
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // The closing "||" leaves empty parts: "Bitmaps (*.bmp)|*.bmp||" splits into four, and the
    // empty description at i = 2 ends the loop.
    if (parts[i].isEmpty()) break;
    QString description = parts[i];
    // Qt reads the pattern from the parentheses, so a description without them gets its pattern
    // appended: "Bitmaps|*.bmp" becomes "Bitmaps (*.bmp)".
    if (!description.contains(QLatin1Char('('))) description += QStringLiteral(" (%1)").arg(parts[i + 1]);
    out << description;
  }
  return out;
}
}  // namespace

CImportPreview::CImportPreview(CDlgImportBitmap* owner, QWidget* parent)
    : QWidget(parent), m_pOwner(owner) {
  m_pNoBitmap = new QLabel(QStringLiteral("No Bitmap"), this);
  m_pNoBitmap->setAlignment(Qt::AlignCenter);
  m_pNoBitmap->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setMinimumSize(140, 110);
}

void CImportPreview::resizeEvent(QResizeEvent*) { m_pNoBitmap->setGeometry(rect()); }

void CImportPreview::paintEvent(QPaintEvent*) {
  Trace("CDlgImportBitmap::OnPaint", 50);
  const QImage& picture = m_pOwner->Picture();
  if (picture.isNull()) {
    // The visibility test avoids a needless show() or hide() from inside a paint event.
    if (m_pNoBitmap->isHidden()) m_pNoBitmap->show();
    return;
  }
  if (!m_pNoBitmap->isHidden()) m_pNoBitmap->hide();
  QPainter p(this);
  p.drawImage(CDlgImportBitmap::PreviewTarget(picture.size(), rect()), picture);
}

CDlgImportBitmap::CDlgImportBitmap(bool open, const QString& defaultExtension,
                                   const QString& fileName, const QString& filter, QWidget* parent)
    : QDialog(parent) {
  Trace("CDlgImportBitmap::CDlgImportBitmap");
  setWindowTitle(open ? QStringLiteral("Open") : QStringLiteral("Save As"));
  m_pFiles = new QFileDialog(this);
  // QFileDialog is a top-level window by default; the plain widget flag lets it sit in this
  // dialog's layout. The native dialog could not be embedded, hence the option below.
  m_pFiles->setWindowFlags(Qt::Widget);
  m_pFiles->setOption(QFileDialog::DontUseNativeDialog, true);
  m_pFiles->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  m_pFiles->setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  m_pFiles->setDefaultSuffix(QString(defaultExtension).remove(0, defaultExtension.startsWith('.') ? 1 : 0));
  m_pFiles->setNameFilters(QtFilters(filter));
  if (!fileName.isEmpty()) m_pFiles->selectFile(fileName);

  auto* group = new QGroupBox(QStringLiteral("Preview"), this);
  m_pPreview = new CImportPreview(this, group);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_pPreview);
  auto* left = new QVBoxLayout;
  left->addSpacing(30);
  left->addWidget(group);
  left->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(m_pFiles, 1);

  connect(m_pFiles, &QFileDialog::currentChanged, this, [this](const QString& p) { OnFileNameChange(p); });
  connect(m_pFiles, &QFileDialog::directoryEntered, this, [this] { OnFolderChange(); });
  connect(m_pFiles, &QFileDialog::filterSelected, this, [this] { OnTypeChange(); });
  connect(m_pFiles, &QFileDialog::accepted, this, [this] {
    const QStringList chosen = m_pFiles->selectedFiles();
    // The path is stored before accept() ends exec(), so it is ready when DoModal returns.
    m_strPath = chosen.isEmpty() ? QString() : chosen.first();
    accept();
  });
  connect(m_pFiles, &QFileDialog::rejected, this, &QDialog::reject);
  resize(760, 420);
}

int CDlgImportBitmap::DoModal() {
  Trace("CDlgImportBitmap::DoModal");
  m_picture = QImage();
  return exec() == QDialog::Accepted ? 1 : 2;
}

bool CDlgImportBitmap::IsBitmap() const {
  Trace("CDlgImportBitmap::IsBitmap");
  const int dot = m_strCurrent.lastIndexOf(QLatin1Char('.'));
  // Without a dot the whole string is compared, so a path with no extension normally fails the
  // test.
  const QString ext = dot < 0 ? m_strCurrent : m_strCurrent.mid(dot + 1);
  return ext.compare(QLatin1String("BMP"), Qt::CaseInsensitive) == 0;
}

void CDlgImportBitmap::OnFileNameChange(const QString& path) {
  Trace("CDlgImportBitmap::OnFileNameChange", 10);
  m_strCurrent = path;
  // Clearing first means a file that is no BMP, or does not load, shows "No Bitmap" instead of the
  // previous picture.
  m_picture = QImage();
  if (IsBitmap()) m_picture = tw4800::gallery::LoadBitmapImage(path);
  m_pPreview->update();
}

void CDlgImportBitmap::OnFolderChange() {
  Trace("CDlgImportBitmap::OnFolderChange", 10);
  m_picture = QImage();
  m_pPreview->update();
}

void CDlgImportBitmap::OnTypeChange() {
  Trace("CDlgImportBitmap::OnTypeChange", 10);
  m_picture = QImage();
  m_pPreview->update();
}

QRect CDlgImportBitmap::PreviewTarget(const QSize& picture, const QRect& area) {
  const int w = picture.width(), h = picture.height();
  const int aw = area.width(), ah = area.height();
  const int cx = (area.left() + area.left() + aw) / 2, cy = (area.top() + area.top() + ah) / 2;
  // A picture that fits is centred at its own size and never enlarged.
  if (w <= aw && h <= ah) return QRect(cx - w / 2, cy - h / 2, w, h);
  int tw, th;
  // The side that overshoots more sets the scale, which keeps the proportions. A 400 x 200 picture
  // in a 140 x 110 area at (0, 0) has ratios 1.82 for height and 2.86 for width, so it becomes 140
  // x 70, placed at (0, 20).
  if (static_cast<double>(h) / ah > static_cast<double>(w) / aw) {
    tw = static_cast<int>(static_cast<long long>(w) * ah / h), th = ah;
  } else {
    tw = aw, th = static_cast<int>(static_cast<long long>(h) * aw / w);
  }
  return QRect(cx - tw / 2, cy - th / 2, tw, th);
}
