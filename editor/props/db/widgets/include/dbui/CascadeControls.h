// The device type, brand and code-set lists of the IR-code cascade, the function list where the
// owner has one, and the note under them: the controls that the brand dialog, the IR-code dialog
// and the device settings page share.
#pragma once

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "db/IrCodeCascade.h"
#include "dbui/ComboSelectionList.h"
#include "dbui/ListSelectionList.h"

class CCascadeControls {
 public:
  // The controls are children of `owner`; `ownerClass` names it in the trace.
  CCascadeControls(QWidget* owner, std::string ownerClass, QListWidget* functions = nullptr);

  QComboBox* const m_pDevices;
  QComboBox* const m_pBrands;
  QComboBox* const m_pCodeSets;
  QLabel* const m_pNote;

 private:
  CComboSelectionList m_devices, m_brands, m_codeSets;
  std::unique_ptr<CListSelectionList> m_functions;

 public:
  tw4800::db::CIrCodeCascade m_cascade;

  // Empties every list.
  void ResetLists();
  // The note shows `text`, hidden when it is empty; Note() is what it shows.
  void SetNote(const QString& text);
  QString Note() const { return m_pNote->isHidden() ? QString() : m_pNote->text(); }
  // The note says why the cascade's last operation failed (nothing when it did not).
  void ShowProblem() { SetNote(m_cascade.LastProblem()); }

  // Gives `owner` a top-level layout holding the three lists and the hidden note, and sends each
  // list's activation to the owner's handler. The caller adds what goes under them.
  template <class Owner>
  QVBoxLayout* LayOut(Owner* owner) {
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type of device:"), m_pDevices);
    form->addRow(QStringLiteral("Brand:"), m_pBrands);
    form->addRow(QStringLiteral("Code set: "), m_pCodeSets);
    auto* layout = new QVBoxLayout(owner);
    layout->addLayout(form);
    layout->addWidget(m_pNote);
    QObject::connect(m_pDevices, &QComboBox::activated, owner, [owner] { owner->OnSelchangeDevice(); });
    QObject::connect(m_pBrands, &QComboBox::activated, owner, [owner] { owner->OnSelchangeBrand(); });
    QObject::connect(m_pCodeSets, &QComboBox::activated, owner, [owner] { owner->OnSelchangeCodeset(); });
    return layout;
  }
};
