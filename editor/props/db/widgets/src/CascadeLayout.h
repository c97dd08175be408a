// The device, brand and code-set lists of the IR-code cascade with the note under them, laid out
// alike in the brand dialog and the device settings page.
#pragma once

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

// Gives `owner` a top-level layout holding the three lists and the hidden note, and sends each
// list's activation to the owner's handler. The caller adds what goes under them.
template <class Owner>
QVBoxLayout* LayOutCascade(Owner* owner, QComboBox* devices, QComboBox* brands, QComboBox* codeSets,
                           QLabel* note) {
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Type of device:"), devices);
  form->addRow(QStringLiteral("Brand:"), brands);
  form->addRow(QStringLiteral("Code set: "), codeSets);
  for (QComboBox* c : {devices, brands, codeSets}) c->setMinimumWidth(200);
  note->setWordWrap(true);
  note->hide();
  auto* layout = new QVBoxLayout(owner);
  layout->addLayout(form);
  layout->addWidget(note);
  QObject::connect(devices, &QComboBox::activated, owner, [owner] { owner->OnSelchangeDevice(); });
  QObject::connect(brands, &QComboBox::activated, owner, [owner] { owner->OnSelchangeBrand(); });
  QObject::connect(codeSets, &QComboBox::activated, owner, [owner] { owner->OnSelchangeCodeset(); });
  return layout;
}
