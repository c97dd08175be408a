/*
 * Paints a model button at its screen rectangle: the pooled bitmap if it has one, otherwise a
 * filled rectangle, and then the label on top. Only state 0 of the button is drawn, and the label
 * is still drawn when the bitmap cannot be.
 */
#include "editing/ViewButton.h"

#include <QImage>
#include <QPainter>

#include "EditTrace.h"
#include "editing/DeviceFontText.h"
#include "model/DocBase.h"
#include "model/Widget.h"

namespace tw4800::editing {

CViewButton::CViewButton() { Trace("CViewButton::CViewButton"); }
CViewButton::~CViewButton() = default;

void CViewButton::SetWidgetButton(CWidgetButton* button) {
  Trace("CViewButton::SetWidgetButton");
  // A null argument keeps the button already set.
  if (button) m_pButton = button;
}

void CViewButton::Draw(QPainter* painter) {
  Trace("CViewButton::Draw", 50);
  if (!painter || IsHidden() || !m_pButton) return;
  const int index = m_pButton->GetBitmap(0);
  if (index == -1)
    FillGdiRect(*painter, GetScrnCoordinates(), m_pButton->GetColor(0));
  else
    DrawBitmap(painter, index);
  DrawLabel(painter);
}

void CViewButton::DrawLabel(QPainter* painter) {
  Trace("CViewButton::DrawLabel", 50);
  if (!painter || !m_pButton) return;
  DrawDeviceText(*painter, GetScrnCoordinates(), m_pButton->GetLabel(), m_pButton->GetFontSize(),
                 m_pButton->GetColorText(0), TextAlign::Center);
}

void CViewButton::DrawBitmap(QPainter* painter, int poolIndex) {
  Trace("CViewButton::DrawBitmap", 50);
  CDocBase* doc = GetDocument();
  if (!painter || !doc || !doc->GetPalette()) return;
  const CCeBitmap* pooled = doc->GetBitmap(poolIndex);
  const CBitmap* bitmap = pooled ? pooled->GetBitmap() : nullptr;
  if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return;
  // QImage wraps these bits without copying them, 4 bytes to a pixel, so the pooled bitmap must
  // stay alive until drawImage returns.
  const QImage image(reinterpret_cast<const uchar*>(bitmap->GetBits()), bitmap->GetWidth(),
                     bitmap->GetHeight(), bitmap->GetWidth() * 4, QImage::Format_RGB32);
  const Rect r = GetScrnCoordinates();
  // A block of the button's size from the bitmap's top-left corner, unscaled.
  const int w = std::min(r.Width(), bitmap->GetWidth());
  const int h = std::min(r.Height(), bitmap->GetHeight());
  if (w <= 0 || h <= 0) return;
  // A 64 x 16 bitmap on a 40 x 20 button gives a 40 x 16 block; the rest of the button is left
  // unpainted here.
  painter->drawImage(QPoint(r.left, r.top), image, QRect(0, 0, w, h));
}

}  // namespace tw4800::editing
