/*
 * Builds a fixed placeholder page: a sunken box frame fills it and holds one centred label, so it
 * needs neither a selection nor a document and has no update step of its own here.
 */
#include "pages/PropPgeNoProps.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tw4800::props {

CPropPgeNoProps::CPropPgeNoProps(QWidget* parent) : CPropPage(tr("No Properties"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QFrame(this);
  frame->setObjectName("1008");
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  auto* inner = new QVBoxLayout(frame);
  auto* text = new QLabel(tr("No properties available"), frame);
  text->setObjectName("1016");
  text->setAlignment(Qt::AlignCenter);
  inner->addWidget(text);
  layout->addWidget(frame);
}

}  // namespace tw4800::props
