// The "General" page of the home folder: the configuration's version text.
#pragma once

#include "pages/PropPage.h"

class QLineEdit;

namespace tw4800::props {

class CPropPgeLXA720General : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeLXA720General(QWidget* parent = nullptr);
  void UpdatePage() override;
  QLineEdit* VersionEdit() const { return m_pEdit; }
  void OnChangeVersionstring();
  // Stores the page's text as the version; the header's other values stay.
  void SetSegHeader();

 private:
  QLineEdit* m_pEdit = nullptr;
  bool m_bLoading = false;
};

}  // namespace tw4800::props
