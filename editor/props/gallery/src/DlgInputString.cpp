/*
 * Asks for one line of text, with OK available just while the text is acceptable. The caller sets
 * label and header first; DoModal then fills the controls through OnInitDialog and runs the
 * dialog. Every text change is copied to m_strInput and checked again, so the input is current
 * when the dialog closes.
 */
#include "gallery/DlgInputString.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "GalleryTrace.h"
#include "gallery/EditNameFilter.h"

using tw4800::gallery::Trace;

CDlgInputString::CDlgInputString(QWidget* parent) : QDialog(parent) {
  Trace("CDlgInputString::CDlgInputString");
  setWindowTitle(QStringLiteral("Give a categoryname"));
  m_pLabel = new QLabel(this);
  m_pEdit = new CEditNameFilter(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pOk = buttons->button(QDialogButtonBox::Ok);
  m_pOk->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pLabel);
  layout->addWidget(m_pEdit);
  layout->addWidget(buttons);
  m_pEdit->setMinimumWidth(260);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnChangeEditInput(); });
}

void CDlgInputString::SetLabel(const QString& text) {
  Trace("CDlgInputString::SetLabel");
  m_pLabel->setText(text);
}

void CDlgInputString::SetDlgHeader(const QString& text) {
  Trace("CDlgInputString::SetDlgHeader");
  m_strHeader = text;
}

void CDlgInputString::OnInitDialog() {
  Trace("CDlgInputString::OnInitDialog");
  m_pEdit->setText(m_strInput);
  setWindowTitle(m_strHeader);
  // setText sends no textChanged when the text stays the same, for example empty, so the state of
  // OK is worked out here explicitly.
  OnChangeEditInput();
  m_pEdit->setMaxLength(kLimit);
  m_pEdit->selectAll();
  m_pEdit->setFocus();
}

void CDlgInputString::OnChangeEditInput() {
  Trace("CDlgInputString::OnChangeEditInput", 10);
  m_strInput = m_pEdit->text();
  // The length must stay below kLimit although the edit accepts kLimit characters, so a completely
  // filled edit disables OK. A leading space is refused because the category tree reserves it for
  // " All".
  m_pOk->setEnabled(m_strInput.size() > 0 && m_strInput.size() < kLimit &&
                    !m_strInput.startsWith(QLatin1Char(' ')));
}

int CDlgInputString::DoModal() {
  Trace("CDlgInputString::DoModal");
  OnInitDialog();
  return exec() == QDialog::Accepted ? 1 : 2;
}
