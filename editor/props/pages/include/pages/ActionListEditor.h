// The action-list controls that the Actions page and the hard-key page share: the list of a
// button's or hard key's actions (IR codes, jumps, links, beeps, delays) with add, edit, move and
// delete, and the choice between the list and a built-in function.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <string>

class CAction;
class CDocBase;
class CFolder;
class CFolderPage;
class CHardkey;
class CWidgetButton;
class QComboBox;
class QDialog;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tw4800::props {

// The owner of an action list: a screen button or a hard key.
class CActionHolder {
 public:
  CActionHolder() = default;
  explicit CActionHolder(CWidgetButton* button) : m_pButton(button) {}
  explicit CActionHolder(CHardkey* key) : m_pKey(key) {}
  bool IsSet() const { return m_pButton || m_pKey; }
  CWidgetButton* Button() const { return m_pButton; }
  CHardkey* Hardkey() const { return m_pKey; }
  int Count() const;
  CAction* At(int index) const;
  int Add(CAction* action) const;
  bool Remove(int index) const;
  bool Set(int index, CAction* action) const;
  // The index of the action in the list, -1 when it is not there.
  int IndexOf(const CAction* action) const;
  int GetGID() const;
  void SetGID(int gid) const;
  // The one function id that all the owner's normal IR-code actions send.
  int GetFunctionID() const;
  void SetFunctionID(int id) const;

 private:
  CWidgetButton* m_pButton = nullptr;
  CHardkey* m_pKey = nullptr;
};

// Item kinds (also their icon).
enum ActionItemKind : int { kItemBeep = 0, kItemDelay = 1, kItemIRCode = 2, kItemJump = 3, kItemLink = 4 };

class CActionListEditor : public QWidget {
  Q_OBJECT
 public:
  // Control ids of the normal and special radio buttons and the combo differ per page.
  struct Ids {
    const char* normal;
    const char* special;
    const char* features;
  };
  CActionListEditor(Ids ids, QWidget* parent = nullptr);

  // How the editor reaches the model: the document, the page that holds the button (null for a
  // hard key), and the list's owner; called at every use.
  struct Context {
    CDocBase* document = nullptr;
    CFolderPage* page = nullptr;
    CActionHolder holder;
    // The folder whose device type, brand and code set the IR-code dialog offers (the button's
    // top-level folder, the key's device folder); null where IR codes cannot be chosen.
    CFolder* irFolder = nullptr;
  };
  void SetContextProvider(std::function<Context()> provider) { m_context = std::move(provider); }
  // "Add IR Code ..." shows for documents of the LXA720 edition unless it is switched off here.
  void SetIRCodesOffered(bool offered);

  // Runs a modal dialog; true for OK. Tests replace it to drive the dialogs.
  using DialogRunner = std::function<bool(QDialog&)>;
  static void SetDialogRunner(DialogRunner runner);
  static bool RunDialog(QDialog& dialog);

  // Rebuilds the list and the feature choice from the model; changes nothing in it.
  void Reload();
  // The text of an action's item; empty when the action gets none.
  static std::string ItemText(const CAction* action, int* kind);
  // The text that an add or an edit writes into the item of the holder's action.
  static std::string EditedItemText(const CAction* action, const CActionHolder& holder, int* kind);

  void OnAddBeep();
  void OnAddDelay();
  void OnAddIRCode();
  void OnCreateJump();
  void OnCreateLink();
  void OnDelete();
  void OnMoveUp();
  void OnMoveDown();
  void OnEdit(QTreeWidgetItem* item);
  void OnActionTypeActions(bool byUser);
  void OnActionTypeGids();
  void OnSelchangeGid();

  QTreeWidget* Tree() const { return m_pTree; }
  QComboBox* Features() const { return m_pCombo; }
  QRadioButton* NormalRadio() const { return m_pNormal; }
  QRadioButton* SpecialRadio() const { return m_pSpecial; }
  QPushButton* AddIRCodeButton() const { return m_pAddIR; }
  // The action that an item shows.
  static CAction* ItemAction(const QTreeWidgetItem* item);

 signals:
  void modelChanged();

 private:
  // `edited`: the action was just added to this holder (its text as an add writes it).
  void AddItem(CAction* action, int at = -1, const CActionHolder* edited = nullptr);
  void EnableList(bool enable);
  void Modified(CDocBase* document);
  bool Ready(Context& c) const;
  void Swap(int first, int second);
  // Runs the IR-code dialog for the context's folder; the chosen function id, or -1 when the
  // dialog was cancelled or gave no complete choice.
  int ChooseFunction(const Context& c, int preselected);

  std::function<Context()> m_context;
  QRadioButton* m_pNormal = nullptr;
  QRadioButton* m_pSpecial = nullptr;
  QTreeWidget* m_pTree = nullptr;
  QComboBox* m_pCombo = nullptr;
  QPushButton* m_pAddIR = nullptr;
  QPushButton* m_pAddLink = nullptr;
  QPushButton* m_pAddDelay = nullptr;
  QPushButton* m_pAddBeep = nullptr;
  QPushButton* m_pAddJump = nullptr;
  QPushButton* m_pUp = nullptr;
  QPushButton* m_pDown = nullptr;
  QPushButton* m_pDelete = nullptr;
  bool m_bLoading = false;
  bool m_bIRCodesOffered = true;
};

}  // namespace tw4800::props
