// The view object of one model button on an open page.
#pragma once

#include "editing/ViewWidget.h"

class CWidgetButton;

namespace tw4800::editing {

class CViewButton : public CViewWidget {
 public:
  CViewButton();
  ~CViewButton() override;

  // A null argument is ignored (the old button is kept). Not owned.
  void SetWidgetButton(CWidgetButton* button);
  CWidgetButton* GetWidgetButton() const { return m_pButton; }

  // Nothing while hidden; else the state-0 bitmap (or the state-0 colour when it has none),
  // then the label.
  void Draw(QPainter* painter) override;
  // The label in the device font at the button's font size, centred, in the state-0 text
  // colour.
  void DrawLabel(QPainter* painter);
  // Copies the pool bitmap at `poolIndex` unscaled to the rectangle's top-left corner, clipped
  // to the rectangle; nothing without a document, a palette or a bitmap at the index.
  void DrawBitmap(QPainter* painter, int poolIndex);

 private:
  CWidgetButton* m_pButton = nullptr;
};

}  // namespace tw4800::editing
