// The on-screen keyboard of the label page and the label dialog: 48 keys in four rows of twelve
// and four modes (lower case, upper case, two sets of device symbols), every key and mode button
// drawn in the device font, so that the bytes 0x7F-0xFF show as the remote's own symbols.
#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>

#include <array>
#include <string>

class QLineEdit;

namespace tw4800::props {

// Ids of the keys and mode buttons.
enum KeyboardId : int {
  kIdFirstKey = 1161,
  kIdLastKey = 1208,
  kIdModeLower = 1041,
  kIdModeUpper = 1042,
  kIdModeSymbols1 = 1079,
  kIdModeSymbols2 = 1013,
};

constexpr int kKeyCount = 48;
constexpr int kModeCount = 4;

// The key text of mode `mode`, key `key` (bytes; "&&" for the ampersand).
const std::string& KeyText(int mode, int key);
// The byte that the key types: the first character of its text.
unsigned char KeyByte(int mode, int key);

// Converts model bytes to a widget text and back (Windows-1252; no byte is lost). Byte 0xAD,
// the soft hyphen that text layouts hide inside a line, is shown as the hyphen U+2010.
QString BytesToQString(const std::string& bytes);
std::string QStringToBytes(const QString& text);

// A push button that shows its bytes in the device font.
class CDeviceFontButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CDeviceFontButton(QWidget* parent = nullptr);
  void SetBytes(std::string bytes);
  const std::string& Bytes() const { return m_bytes; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string m_bytes;
};

class CDeviceKeyboard : public QGroupBox {
  Q_OBJECT
 public:
  explicit CDeviceKeyboard(QWidget* parent = nullptr);

  int Mode() const { return m_nMode; }
  // Shows the keys of the mode (0 to 3; others are ignored) and pushes its mode button.
  void SetMode(int mode);
  // The key with id 1161 + i, or a mode button by its id; null for another id.
  CDeviceFontButton* Key(int id) const;
  CDeviceFontButton* ModeButton(int id) const;
  // The keys go to this edit: a key press inserts its byte at the caret as if typed.
  void SetTarget(QLineEdit* edit) { m_pTarget = edit; }

 signals:
  void modeChanged(int mode);

 private:
  void OnSymbol(int key);

  int m_nMode = 0;
  std::array<CDeviceFontButton*, kKeyCount> m_keys{};
  std::array<CDeviceFontButton*, kModeCount> m_modes{};
  QLineEdit* m_pTarget = nullptr;
};

}  // namespace tw4800::props
