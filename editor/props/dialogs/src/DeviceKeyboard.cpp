/*
 * Shows an on-screen keyboard whose keys type device-font bytes into a line edit. A click on a
 * mode button goes through SetMode, which relabels the one set of keys from a constant table. A
 * click on a key goes through OnSymbol, which looks up the byte for the current mode and key index
 * and inserts it in the target edit. Text is held as single bytes in the table and as QString in
 * the edit, and the two converter functions translate between them.
 */
#include "dialogs/DeviceKeyboard.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QVBoxLayout>

#include "editing/DeviceFontText.h"
#include "tw4800/cp1252.h"
#include "tw4800/devicefont_face.h"

namespace tw4800::props {

namespace {

constexpr int kKeyPointSize = 10;

// Indexed as [mode][key], with the keys counted row by row, twelve to a row, so a position in
// these lists is also the position on screen. The first two modes are written as text and the
// symbol modes as raw bytes; all end up as std::string, so that one lookup serves both kinds.
std::array<std::array<std::string, kKeyCount>, kModeCount> BuildTable() {
  std::array<std::array<std::string, kKeyCount>, kModeCount> t;
  const char* mode0[kKeyCount] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
                                  "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]",
                                  "`", "a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'",
                                  " ", "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "\\"};
  // The ampersand is stored doubled. ShownBytes reduces it to one for painting, and KeyByte takes
  // the first byte, so the key also types a single one.
  const char* mode1[kKeyCount] = {"!", "@", "#", "$", "%", "^", "&&", "*", "(", ")", "_", "+",
                                  "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "{", "}",
                                  "~", "A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "\"",
                                  " ", "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?", "|"};
  const unsigned char mode2[kKeyCount] = {
      0x85, 0x86, 0x87, 0x89, 0xB3, 0xA0, 0x99, 0x9B, 0xAB, 0xA9, 0x8F, 0xAC,
      0x8B, 0xF7, 0xAE, 0xB6, 0xBA, 0xAA, 0xA2, 0xBE, 0xB1, 0xB7, 0x95, 0x97,
      0x7F, 0x80, 0x81, 0x83, 0x8D, 0x8E, 0x9E, 0xAD, 0xD7, 0xAF, 0xB0, 0xA7,
      0xA4, 0x96, 0xA5, 0xA6, 0xA3, 0xB2, 0xB9, 0xBB, 0xBC, 0xBD, 0x90, 0x9D};
  const unsigned char mode3[kKeyCount] = {
      0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB,
      0xCC, 0xCD, 0xCE, 0xCF, 0xE3, 0xF0, 0xF1, 0xFE, 0xE5, 0xE6, 0xEC, 0xED,
      0xF5, 0xF8, 0xFD, 0xFF, 0xE0, 0xE1, 0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA,
      0xEB, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF6, 0xF9, 0xFA, 0xFB, 0xFC, 0xDF};
  for (int i = 0; i < kKeyCount; ++i) {
    t[0][i] = mode0[i];
    t[1][i] = mode1[i];
    t[2][i] = std::string(1, static_cast<char>(mode2[i]));
    t[3][i] = std::string(1, static_cast<char>(mode3[i]));
  }
  return t;
}

// Built at the first call and kept until the program ends, which is why KeyText can return
// references into it.
const auto& Table() {
  static const auto table = BuildTable();
  return table;
}

// The text that a button shows: "&&" shows a single "&".
std::string ShownBytes(const std::string& text) { return text == "&&" ? std::string("&") : text; }

}  // namespace

// An index outside the table gives the shared empty string, which KeyByte turns into 0.
const std::string& KeyText(int mode, int key) {
  static const std::string empty;
  if (mode < 0 || mode >= kModeCount || key < 0 || key >= kKeyCount) return empty;
  return Table()[mode][key];
}

unsigned char KeyByte(int mode, int key) {
  const std::string& text = KeyText(mode, key);
  // The cast keeps bytes from 0x80 upward positive where char is signed: 0xC0 comes back as 192
  // and not as -64.
  return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

QString BytesToQString(const std::string& bytes) {
  QString text = QString::fromStdString(tw4800::cp1252::toUtf8(bytes));
  // U+00AD is the soft hyphen, which text layout normally leaves invisible, so a visible character
  // takes its place in the edit.
  text.replace(QChar(0x00AD), QChar(tw4800::devicefont::kShownSoftHyphen));
  return text;
}

// Undoes the swap of BytesToQString before encoding. The visible character cannot be told from a
// soft hyphen here: both are encoded from U+00AD.
std::string QStringToBytes(const QString& text) {
  QString shown = text;
  shown.replace(QChar(tw4800::devicefont::kShownSoftHyphen), QChar(0x00AD));
  return tw4800::cp1252::fromUtf8(shown.toStdString());
}

CDeviceFontButton::CDeviceFontButton(QWidget* parent) : QAbstractButton(parent) {
  // Buttons take the focus by Tab but not by a mouse click, so clicking a key does not pull the
  // focus out of the edit.
  setFocusPolicy(Qt::TabFocus);
}

void CDeviceFontButton::SetBytes(std::string bytes) {
  m_bytes = std::move(bytes);
  update();
}

QSize CDeviceFontButton::sizeHint() const { return {24, 24}; }

void CDeviceFontButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= isDown() || isChecked() ? QStyle::State_Sunken : QStyle::State_Raised;
  if (isChecked()) option.state |= QStyle::State_On;
  option.features = QStyleOptionButton::None;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  const QRect r = rect();
  // QRect::right() and bottom() name the last pixel inside, so one is added to get the full
  // extent: a key 24 pixels wide passes 24, not 23.
  tw4800::editing::DrawDeviceText(painter, tw4800::editing::Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1),
                                  ShownBytes(m_bytes), kKeyPointSize, isEnabled() ? 0x000000u : 0x808080u,
                                  tw4800::editing::TextAlign::Center);
}

CDeviceKeyboard::CDeviceKeyboard(QWidget* parent) : QGroupBox(tr("Keyboards"), parent) {
  auto* outer = new QVBoxLayout(this);
  auto* modes = new QHBoxLayout;
  const int modeIds[kModeCount] = {kIdModeLower, kIdModeUpper, kIdModeSymbols1, kIdModeSymbols2};
  const char* tips[kModeCount] = {"Characters in lower case", "Characters in upper case", "Set of symbols (1)",
                                  "Set of symbols (2)"};
  const std::string texts[kModeCount] = {"a", "A", KeyText(2, 0), KeyText(3, 0)};
  for (int m = 0; m < kModeCount; ++m) {
    auto* b = new CDeviceFontButton(this);
    b->setObjectName(QString::number(modeIds[m]));
    b->setCheckable(true);
    b->setToolTip(tr(tips[m]));
    b->SetBytes(texts[m]);
    b->setFixedSize(32, 24);
    // A click on the button that is already down would release it; SetMode sets the checks of the
    // whole row again, which keeps one down. setChecked does not emit clicked, so this cannot
    // loop.
    connect(b, &QAbstractButton::clicked, this, [this, m] { SetMode(m); });
    modes->addWidget(b);
    m_modes[m] = b;
  }
  modes->addStretch();
  outer->addLayout(modes);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < kKeyCount; ++i) {
    auto* key = new CDeviceFontButton(this);
    key->setObjectName(QString::number(kIdFirstKey + i));
    key->setFixedSize(24, 24);
    connect(key, &QAbstractButton::clicked, this, [this, i] { OnSymbol(i); });
    // A grid column is half a key wide and a key spans two. Key 13 gets row 1 and column 1 * 2 + 1
    // = 3, half a key to the right of key 1 at column 2.
    const int row = i / 12;
    // The second and fourth rows stand half a key to the right.
    grid->addWidget(key, row, (i % 12) * 2 + (row % 2), 1, 2);
    m_keys[i] = key;
  }
  outer->addLayout(grid);
  // Has to come last, because SetMode writes to the key and mode buttons created above.
  SetMode(0);
}

void CDeviceKeyboard::SetMode(int mode) {
  if (mode < 0 || mode >= kModeCount) return;
  m_nMode = mode;
  for (int i = 0; i < kKeyCount; ++i) m_keys[i]->SetBytes(KeyText(mode, i));
  for (int m = 0; m < kModeCount; ++m) m_modes[m]->setChecked(m == mode);
  emit modeChanged(mode);
}

CDeviceFontButton* CDeviceKeyboard::Key(int id) const {
  if (id < kIdFirstKey || id > kIdLastKey) return nullptr;
  return m_keys[id - kIdFirstKey];
}

CDeviceFontButton* CDeviceKeyboard::ModeButton(int id) const {
  switch (id) {
    case kIdModeLower: return m_modes[0];
    case kIdModeUpper: return m_modes[1];
    case kIdModeSymbols1: return m_modes[2];
    case kIdModeSymbols2: return m_modes[3];
    default: return nullptr;
  }
}

void CDeviceKeyboard::OnSymbol(int key) {
  if (!m_pTarget) return;
  const unsigned char byte = KeyByte(m_nMode, key);
  // Inserted at the caret, replacing a selection, as a typed character would be (the edit's
  // length limit applies).
  m_pTarget->insert(BytesToQString(std::string(1, static_cast<char>(byte))));
  // Lets the user go on typing in the edit, also after a key that was reached by Tab had taken the
  // focus.
  m_pTarget->setFocus();
}

}  // namespace tw4800::props
