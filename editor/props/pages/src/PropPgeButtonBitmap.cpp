/*
 * Lets the user pick or remove the bitmaps of a button's released state (0) and pressed state (1)
 * and paints a preview of both. An import runs from the chooser through MakeUndo to SetBitmap,
 * which checks sizes and page position before it touches the button. Bitmaps live in the
 * document's pool while the button holds just an index, negative for none, so giving up an index
 * goes together with a RemoveBitmap call on the document.
 */
#include "pages/PropPgeButtonBitmap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "editing/EditingContext.h"
#include "editing/PageCanvas.h"
#include "editing/UndoRedoElement.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "gallery/PropShtGallery.h"
#include "model/Bitmap.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "res/Resource.h"
#include "sheet/PropShtProperties.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {

// Why a file did not load into the pool: the system's reason when it cannot be read at all.
std::string WhyNotLoaded(const std::string& path) {
  // Cleared so that an error left by an earlier call cannot be reported. If fopen succeeds the
  // file was readable, and the message then blames its content instead of the system.
  errno = 0;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return std::string(tw4800::res::ResourceString(kStrNotABitmap));
  }
  return std::strerror(errno);
}

QImage ToImage(const CCeBitmap* pooled) {
  const CBitmap* bitmap = pooled ? pooled->GetBitmap() : nullptr;
  if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return {};
  // This QImage constructor only wraps the pixel memory, so copy() is needed to keep the preview
  // valid independently of the pooled bitmap. Rows are width * 4 bytes: 10 pixels give a stride of
  // 40.
  return QImage(reinterpret_cast<const uchar*>(bitmap->GetBits()), bitmap->GetWidth(), bitmap->GetHeight(),
                bitmap->GetWidth() * 4, QImage::Format_RGB32)
      .copy();
}

}  // namespace

CPropPgeButtonBitmap::CPropPgeButtonBitmap(QWidget* parent) : CPropPage(tr("Bitmaps"), parent) {
  auto* layout = new QVBoxLayout(this);
  const char* groups[2] = {"Released state", "Pressed state"};
  const char* noIds[2] = {"1075", "1076"};
  const char* selIds[2] = {"1024", "1020"};
  const char* remIds[2] = {"1022", "1023"};
  for (int state = 0; state < 2; ++state) {
    auto* group = new QGroupBox(tr(groups[state]), this);
    auto* grid = new QGridLayout(group);
    m_pArea[state] = new QWidget(group);
    m_pArea[state]->setMinimumSize(150, 45);
    m_pNoBitmap[state] = new QLabel(tr("No bitmap"), m_pArea[state]);
    m_pNoBitmap[state]->setObjectName(noIds[state]);
    m_pNoBitmap[state]->setAlignment(Qt::AlignCenter);
    auto* areaLayout = new QVBoxLayout(m_pArea[state]);
    areaLayout->addWidget(m_pNoBitmap[state]);
    grid->addWidget(m_pArea[state], 0, 0, 2, 1);
    auto* select = new QPushButton(tr("Select Bitmap..."), group);
    select->setObjectName(selIds[state]);
    auto* remove = new QPushButton(tr("Remove Bitmap"), group);
    remove->setObjectName(remIds[state]);
    connect(select, &QPushButton::clicked, this, [this, state] { OnImport(state); });
    connect(remove, &QPushButton::clicked, this, [this, state] { OnRemove(state); });
    grid->addWidget(select, 0, 1);
    grid->addWidget(remove, 1, 1);
    grid->setColumnStretch(0, 1);
    layout->addWidget(group);
  }
  layout->addStretch();
  // A result other than 1 from the gallery gives no path, which OnImport takes as a cancel.
  m_chooser = [](QWidget* parent) -> std::optional<std::string> {
    CPropShtGallery gallery(tr("Gallery"), parent, 0);
    gallery.ShowTab(0, true);
    if (gallery.DoModal() != 1) return std::nullopt;
    return gallery.GetFullPathBitmap();
  };
}

// Centers the bitmap in the area and shrinks it, keeping its proportions, only when it does not
// fit; small bitmaps are not enlarged. For 300x60 in a 150x45 area at the origin, the width ratio
// 2 exceeds the height ratio 1.33, so w = 150 and h = 150 * 60 / 300 = 30. The center is (75, 22),
// which gives a rectangle at (0, 7).
QRect CPropPgeButtonBitmap::FitRect(QSize bitmap, QRect area) {
  const int bw = bitmap.width(), bh = bitmap.height(), aw = area.width(), ah = area.height();
  const int cx = (area.left() + area.left() + aw) / 2, cy = (area.top() + area.top() + ah) / 2;
  int w = bw, h = bh;
  if (bw > aw || bh > ah) {
    if (static_cast<double>(bh) / ah > static_cast<double>(bw) / aw) {
      h = ah;
      w = ah * bw / bh;
    } else {
      w = aw;
      h = aw * bh / bw;
    }
  }
  return QRect(cx - w / 2, cy - h / 2, w, h);
}

void CPropPgeButtonBitmap::UpdatePage() {
  if (!HasWindow()) return;
  ShowPreviews();
}

void CPropPgeButtonBitmap::ShowPreviews() {
  CWidgetButton* button = m_pDlgOwner ? m_pDlgOwner->GetWidgetButton() : nullptr;
  for (int state = 0; state < 2; ++state) m_pNoBitmap[state]->setVisible(!button || button->GetBitmap(state) < 0);
  update();
}

void CPropPgeButtonBitmap::paintEvent(QPaintEvent* event) {
  CPropPage::paintEvent(event);
  CWidgetButton* button = m_pDlgOwner ? m_pDlgOwner->GetWidgetButton() : nullptr;
  CDocBase* doc = m_pDlgOwner ? m_pDlgOwner->GetDocument() : nullptr;
  for (int state = 0; state < 2; ++state) {
    const int index = button ? button->GetBitmap(state) : -1;
    if (index < 0 || !doc) continue;
    const CCeBitmap* bitmap = doc->GetBitmap(index);
    if (!bitmap) continue;
    const QImage image = ToImage(bitmap);
    if (image.isNull()) continue;
    // The painter works on the page, not on the area widget, so the area's rectangle is first
    // mapped into page coordinates.
    const QRect area(m_pArea[state]->mapTo(this, QPoint(0, 0)), m_pArea[state]->size());
    QPainter painter(this);
    painter.drawImage(FitRect(image.size(), area), image);
  }
}

// Captures the state's current bitmap, so it must run before the button or the pool changes. The
// owner and the button are used without a test; both callers check them first.
std::unique_ptr<tw4800::editing::CUndoRedoElement> CPropPgeButtonBitmap::MakeUndo(int state) const {
  CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
  CDocBase* doc = m_pDlgOwner->GetDocument();
  auto element = std::make_unique<tw4800::editing::CUndoRedoElement>();
  element->SetElementType(state == 1 ? tw4800::editing::kUndoBitmapPressed : tw4800::editing::kUndoBitmapNormal);
  const int index = button->GetBitmap(state);
  element->SetButtonBitmap(state, index >= 0 && doc ? doc->GetBitmap(index) : nullptr);
  if (state == 1) element->SetButtonDimension(button->GetDimension());
  element->SetWidgetButton(button);
  return element;
}

void CPropPgeButtonBitmap::OnImport(int state) {
  Trace("CPropPgeButtonBitmap::OnImport", 10);
  if (!m_pDlgOwner || !m_pDlgOwner->GetWidgetButton() || !m_pDlgOwner->GetFolderPage() ||
      !EditionDocument())
    return;
  const std::optional<std::string> path = m_chooser ? m_chooser(this) : std::nullopt;
  if (!path) {
    ShowPreviews();
    return;
  }
  // The old value is taken before the change and recorded only when the change is made.
  std::unique_ptr<tw4800::editing::CUndoRedoElement> element = MakeUndo(state);
  const auto show = [](unsigned id) {
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(id)));
  };
  switch (SetBitmap(*path, state)) {
    case kDone:
      AddUndo(std::move(element));
      SendToMainFrame(tw4800::editing::kPropsBitmaps);
      break;
    case kLargerThanReleased:
      show(kStrBitmapLarger);
      break;
    case kSmallerThanPressed:
      show(kStrBitmapSmaller);
      break;
    case kOutsidePage:
      show(kStrBitmapOutsidePage);
      break;
    case kNotLoaded:
      tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrBitmapNotLoaded, *path) + "\n" +
                             WhyNotLoaded(*path));
      break;
    default: break;
  }
  ShowPreviews();
}

int CPropPgeButtonBitmap::SetBitmap(const std::string& path, int state) {
  CDocBase* doc = EditionDocument();
  CWidgetButton* button = m_pDlgOwner ? m_pDlgOwner->GetWidgetButton() : nullptr;
  // Having nothing to work on also yields kDone. OnImport tests the same conditions beforehand, so
  // it does not take this exit for a completed change.
  if (!m_pDlgOwner || !m_pDlgOwner->GetFolderPage() || !doc || !button) return kDone;
  // The file enters the pool first because its dimension is read from there by index. Each later
  // refusal takes n out again and leaves the button as it was.
  const int n = doc->SetBitmap(path);
  if (n < 0) return kNotLoaded;
  const CDimension size = doc->GetBitmapDimension(n);
  // Every rule is checked before the button changes.
  const bool hasReleased = button->GetBitmap(0) >= 0;
  if (state == 1) {
    // Inside the released bitmap; without one the pressed bitmap gives the button its size.
    const CDimension ref = hasReleased ? doc->GetBitmapDimension(button->GetBitmap(0)) : size;
    // One side being too large is enough to refuse: under a released bitmap of 80x30, a pressed
    // one of 70x32 fails on height, while an equal 80x30 passes.
    if (ref.GetWidth() < size.GetWidth() || ref.GetHeight() < size.GetHeight()) {
      doc->RemoveBitmap(n);
      return kLargerThanReleased;
    }
  } else {
    // The mirror rule: a new released bitmap must cover an existing pressed one on both sides.
    // Without a pressed bitmap the size is compared with itself, so the test cannot fail.
    const CDimension ref = button->GetBitmap(1) >= 0 ? doc->GetBitmapDimension(button->GetBitmap(1)) : size;
    if (size.GetWidth() < ref.GetWidth() || size.GetHeight() < ref.GetHeight()) {
      doc->RemoveBitmap(n);
      return kSmallerThanPressed;
    }
  }
  auto& sel = m_pDlgOwner->Editing().Selection();
  // The position is tested with the new bitmap's size, since the button takes that size when the
  // bitmap is set.
  if (!tw4800::editing::CPageCanvas::IsPositionAllowed(sel.Page().GetViewPage(), sel.Button().GetViewButton(),
                                                       size)) {
    doc->RemoveBitmap(n);
    return kOutsidePage;
  }
  // The old index has to be read and released here, before the assignment below overwrites it.
  if (button->GetBitmap(state) >= 0) doc->RemoveBitmap(button->GetBitmap(state));
  // The released slot stays empty at -1 but is passed the pressed bitmap's size.
  if (state == 1 && !hasReleased) button->SetBitmap(0, -1, size);
  button->SetBitmap(state, n, size);
  return kDone;
}

void CPropPgeButtonBitmap::OnRemove(int state) {
  Trace("CPropPgeButtonBitmap::OnRemove", 10);
  if (!m_pDlgOwner || !m_pDlgOwner->GetWidgetButton()) return;
  // Recorded up front, unlike in OnImport, because a removal has no size or position rule that
  // could refuse it. The element must also be built while the button still holds the index.
  AddUndo(MakeUndo(state));
  RemoveBitmap(state);
  SendToMainFrame(tw4800::editing::kPropsBitmaps);
  ShowPreviews();
}

bool CPropPgeButtonBitmap::RemoveBitmap(int state) {
  CWidgetButton* button = m_pDlgOwner ? m_pDlgOwner->GetWidgetButton() : nullptr;
  CDocBase* doc = m_pDlgOwner ? m_pDlgOwner->GetDocument() : nullptr;
  if (!button || !doc) return true;
  CDimension size = button->GetDimension();
  const int index = button->GetBitmap(state);
  if (index >= 0) {
    // The dimension is read before the pool entry goes, and is passed on with the index -1. If the
    // slot was already empty, the button's present dimension is passed instead.
    size = doc->GetBitmapDimension(index);
    doc->RemoveBitmap(index);
  }
  button->SetBitmap(state, -1, size);
  return true;
}

}  // namespace tw4800::props
