/*
 * Builds four small windows, three of which are tool windows owned by the window passed as parent.
 * The log view polls a generation counter while it is visible and rebuilds its text when the
 * counter has moved; the others are laid out or painted from fixed values.
 */
#include "tool_windows.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "lcd_window.h"
#include "tw4800/gui.h"
#include "tw4800/simframe.h"

namespace tw4800::shell {

LogWindow::LogWindow(QWidget* parent) : QWidget(parent, Qt::Tool), view_(new QPlainTextEdit(this)) {
  setWindowTitle("Log");
  view_->setReadOnly(true);
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setMaximumBlockCount(SIM_LOG_LINES);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  resize(420, 220);
  timer_.setInterval(250);  // only while shown
  connect(&timer_, &QTimer::timeout, this, &LogWindow::refresh);
}

void LogWindow::refresh() {
  const unsigned long generation = sim::LogGeneration();
  if (generation == seen_) return;
  // Noted before the lines are fetched: a line added in between raises the counter again and is
  // picked up at the next tick, not missed.
  seen_ = generation;
  QStringList lines;
  for (const auto& l : sim::LogLines()) lines << QString::fromStdString(l);
  // The whole text is replaced, which loses the scroll position, hence the jump to the end.
  view_->setPlainText(lines.join('\n'));
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

QString LogWindow::text() const { return view_->toPlainText(); }

void LogWindow::showEvent(QShowEvent*) {
  // Fills the view at once; the first tick is 250 ms away.
  refresh();
  timer_.start();
}

void LogWindow::hideEvent(QHideEvent*) { timer_.stop(); }

namespace {
constexpr QRgb kGreys[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
}

ColorsWindow::ColorsWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle("Colors");
  // Four swatches at a pitch of 60 with 5 pixels on the left: the last covers x 185 to 240 of 250.
  setFixedSize(4 * 60 + 10, 70);
}

void ColorsWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  for (int i = 0; i < 4; ++i) {
    const QRect swatch(5 + i * 60, 5, 56, 40);
    p.fillRect(swatch, QColor::fromRgb(kGreys[i]));
    p.setPen(palette().windowText().color());
    // A one-pixel outline falls one pixel right of and below its rectangle, so it is shrunk to
    // stay on the swatch.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    // Six hexadecimal digits padded with zeros, so black reads 000000 and not 0.
    p.drawText(QRect(swatch.left(), 48, 56, 18), Qt::AlignCenter,
               QString("%1").arg(kGreys[i], 6, 16, QChar('0')).toUpper());
  }
}

LcdView::LcdView(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle(QString("LCD %1 x %2").arg(gui::kWidth).arg(gui::kHeight));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(new LcdWindow(this, 3));
  layout->addWidget(new QLabel(QString("%1 x %2 pixels, 4 greys (2 bits per pixel)").arg(gui::kWidth).arg(gui::kHeight)));
  // The layout sizes the window to its content and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About ZEMemulator");
  auto* icon = new QLabel;
  icon->setPixmap(QPixmap(":/tw4800/icon.png"));
  auto* text = new QLabel("ZEMemulator Version 1.3.5");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(12);
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tw4800::shell
