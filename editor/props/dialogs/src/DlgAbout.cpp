/*
 * Builds the About box from the program's version information, and a second dialog with a line of
 * credits that scrolls from right to left. The About constructor reads the version data once and
 * copies it into labels; the text getters read those labels back, so they return what is on
 * screen. The Developers button opens the credits dialog, whose scrolling widget advances an
 * offset on a timer and repaints from it. The timer stops when that dialog finishes.
 */
#include "dialogs/DlgAbout.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "core/FileVersionInfo.h"
#include "core/TraceLog.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {
// The moment this program was built, in the forms "Jan 17 2002" and "17:47:20".
QString BuildDateText() {
  // __DATE__ pads a one-digit day with a second space, which simplified() reduces to one. Both
  // macros are fixed when this source is compiled.
  QString date = QString::fromLatin1(__DATE__).simplified();
  return QString("Build on %1/%2").arg(date, QString::fromLatin1(__TIME__));
}

QLabel* Text(QWidget* parent, const char* id) {
  auto* label = new QLabel(parent);
  label->setObjectName(id);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

constexpr char kCredits[] =
    "TW4800 Setup  -  thanks to everyone who designed, built, tested and documented the editor, "
    "the translator, the serial link and the simulator.";
}  // namespace

CScrollingText::CScrollingText(QWidget* parent) : QWidget(parent), m_pTimer(new QTimer(this)) {
  setAutoFillBackground(true);
  connect(m_pTimer, &QTimer::timeout, this, [this] {
    // One round is the width of the text plus that of the widget, so the text enters and leaves
    // completely. With a text of 600 pixels in a widget of 360, the offset runs from 0 to 959 and
    // the left edge of the text from 360 to -599. Both widths are read again at each tick, so a
    // new font or size is followed; the test keeps the modulo from dividing by zero.
    const int span = fontMetrics().horizontalAdvance(m_text) + width();
    m_offset = span > 0 ? (m_offset + 1) % span : 0;
    update();
  });
}

void CScrollingText::SetText(const QString& text) {
  m_text = text;
  m_offset = 0;
  update();
}

void CScrollingText::StartScrolling(int intervalMs) { m_pTimer->start(intervalMs); }
void CScrollingText::StopScrolling() { m_pTimer->stop(); }
bool CScrollingText::IsScrolling() const { return m_pTimer->isActive(); }

void CScrollingText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  // The text enters at the right edge and moves to the left.
  const int x = width() - m_offset;
  // drawText clips to its rectangle, so the rectangle covers the whole text and a few pixels more,
  // even where it reaches outside the widget.
  painter.drawText(QRect(x, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

CDlgDevelopers::CDlgDevelopers(QWidget* parent) : QDialog(parent) {
  Trace("CDlgDevelopers::OnInitDialog", 40);
  setWindowTitle(tr("Thanx to:"));
  m_pText = new CScrollingText(this);
  m_pText->setObjectName("1023");
  // The widget paints with the palette's Window and WindowText colours, so changing these two is
  // enough to get red on black.
  QPalette pal = m_pText->palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
  m_pText->setPalette(pal);
  // Qt falls back to another family when this one is not installed.
  QFont font("TaveloZEM");
  font.setPointSize(12);
  m_pText->setFont(font);
  m_pText->setMinimumSize(360, 40);
  m_pText->SetText(QString::fromLatin1(kCredits));
  // One pixel per 20 ms is about 50 pixels a second.
  m_pText->StartScrolling(20);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // finished is emitted for OK as well as for Esc and the close box, so the timer stops either
  // way.
  connect(this, &QDialog::finished, m_pText, &CScrollingText::StopScrolling);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pText);
  layout->addWidget(buttons);
}

CDlgAbout::CDlgAbout(QWidget* parent, bool showDevelopers) : QDialog(parent) {
  Trace("CDlgAbout::OnInitDialog", 40);
  setWindowTitle(tr("About TW4800 Setup"));
  const CFileVersionInfo info;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  m_pName = Text(this, "1009");
  m_pName->setText(QString::fromStdString(info.GetProductName()));
  m_pVersion = Text(this, "1011");
  // The prefix becomes part of the label, so Version() returns it too.
  m_pVersion->setText(QString("Version %1").arg(QString::fromStdString(info.GetProductVersion())));
  m_pSpecial = Text(this, "1013");
  m_pSpecial->setText(QString::fromStdString(info.GetSpecialBuild()));
  m_pBuild = Text(this, "1014");
  m_pBuild->setText(BuildDateText());
  m_pLegal = Text(this, "1010");
  m_pLegal->setText(QString::fromStdString(info.GetLegalCopyright()));
  m_pComments = Text(this, "1012");
  m_pComments->setText(QString::fromStdString(info.GetComments()));
  m_pComments->setWordWrap(true);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  m_pDevelopers = new QPushButton(tr("Developers"), this);
  m_pDevelopers->setObjectName("1022");
  connect(m_pDevelopers, &QPushButton::clicked, this, &CDlgAbout::OnEgg);
  // Asks for the keys held down at this moment instead of those known from the last event, so
  // Shift held while the dialog is being built reveals the button even without showDevelopers.
  const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  m_pDevelopers->setVisible(showDevelopers || shift);

  auto* texts = new QVBoxLayout;
  for (QLabel* l : {m_pName, m_pVersion, m_pSpecial, m_pBuild, m_pLegal}) texts->addWidget(l);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(m_pDevelopers);
  buttons->addStretch();
  auto* top = new QGridLayout;
  top->addWidget(icon, 0, 0);
  top->addLayout(texts, 0, 1);
  top->addLayout(buttons, 0, 2);
  top->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(line);
  layout->addWidget(m_pComments);
  setMinimumWidth(360);
}

QString CDlgAbout::ProductName() const { return m_pName->text(); }
QString CDlgAbout::Version() const { return m_pVersion->text(); }
QString CDlgAbout::SpecialBuild() const { return m_pSpecial->text(); }
QString CDlgAbout::BuildDate() const { return m_pBuild->text(); }
QString CDlgAbout::LegalNotice() const { return m_pLegal->text(); }
QString CDlgAbout::Comments() const { return m_pComments->text(); }

void CDlgAbout::OnEgg() {
  Trace("CDlgAbout::OnEgg", 40);
  CDlgDevelopers dialog(this);
  dialog.exec();
}

}  // namespace tw4800::props
