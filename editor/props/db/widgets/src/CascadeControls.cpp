/*
 * Creates the combo boxes and the note as children of the owner, wraps the lists in adapters and
 * hands those to the cascade, which fills them.
 */
#include "dbui/CascadeControls.h"

// Members are initialised in the order of their declaration: widgets, then adapters, then the
// cascade. The cascade is given pointers to the adapters, so it has to stay declared after them.
CCascadeControls::CCascadeControls(QWidget* owner, std::string ownerClass, QListWidget* functions)
    : m_pDevices(new QComboBox(owner)),
      m_pBrands(new QComboBox(owner)),
      m_pCodeSets(new QComboBox(owner)),
      m_pNote(new QLabel(owner)),
      m_devices(m_pDevices),
      m_brands(m_pBrands),
      m_codeSets(m_pCodeSets),
      m_functions(functions ? std::make_unique<CListSelectionList>(functions) : nullptr),
      m_cascade(std::move(ownerClass), &m_devices, &m_brands, &m_codeSets, m_functions.get()) {
  for (QComboBox* c : {m_pDevices, m_pBrands, m_pCodeSets}) c->setMinimumWidth(200);
  m_pNote->setWordWrap(true);
  m_pNote->hide();
}

void CCascadeControls::SetNote(const QString& text) {
  m_pNote->setText(text);
  m_pNote->setVisible(!text.isEmpty());
}

void CCascadeControls::ResetLists() {
  m_devices.ResetContent(), m_brands.ResetContent(), m_codeSets.ResetContent();
  if (m_functions) m_functions->ResetContent();
}
