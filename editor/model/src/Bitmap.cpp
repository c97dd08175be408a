/*
 * Loads BMP pictures from resources, files or other pictures and keeps them in a pool where equal
 * pictures share one counted slot. CCeBitmap holds a picture twice, as the stored block and as
 * decoded pixels, and MakeFromDib replaces both together. CBitmapSet first builds a candidate,
 * then either appends it or drops it in favour of an equal one already there. Callers keep slot
 * indices, so releasing a picture empties its slot without moving the others. Resource pictures
 * need a loader set beforehand through SetBitmapResourceLoader.
 */
#include "model/Bitmap.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "core/TraceLog.h"
#include "tw4800/paths.h"

using tw4800::editor::Trace;
using tw4800::editor::TraceEnabled;

namespace tw4800::model {
namespace {
std::mutex g_loaderMutex;
// A function-local static is built on first use, so a loader can be installed from another file's
// static initialisation. Callers hold g_loaderMutex while they use the reference.
BitmapResourceLoader& loaderSlot() {
  static BitmapResourceLoader loader;
  return loader;
}
// Largest BMP file the pool reads.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
}  // namespace

void SetBitmapResourceLoader(BitmapResourceLoader loader) {
  std::lock_guard lock(g_loaderMutex);
  loaderSlot() = std::move(loader);
}

// The loader is copied under the lock but called after its release, so a slow loader blocks nobody
// and one that installs another loader does not deadlock. Without a loader the result is empty.
static std::optional<std::string> loadResource(int id) {
  BitmapResourceLoader loader;
  {
    std::lock_guard lock(g_loaderMutex);
    loader = loaderSlot();
  }
  if (!loader) return std::nullopt;
  return loader(id);
}

}  // namespace tw4800::model

namespace bmp = tw4800::model::bmp;

// ---- CBitmap ----
CBitmap::CBitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : m_iWidth(width), m_iHeight(height), m_pixels(std::move(pixels)) {}

// Pixels lie row by row from the top: at width 10, point (3, 2) is element 23. A point outside the
// picture gives 0, which cannot be told from a black pixel.
std::uint32_t CBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight) return 0;
  return m_pixels[size_t(y) * size_t(m_iWidth) + size_t(x)];
}

// ---- CCeBitmap ----
CCeBitmap::CCeBitmap() : m_pBitmap(nullptr), m_iRef(0) { Trace("CCeBitmap::CCeBitmap"); }

CCeBitmap::~CCeBitmap() {
  Trace("CCeBitmap::~CCeBitmap");
  delete m_pBitmap;
  m_pBitmap = nullptr;
  m_dib.clear();
}

// Decodes before anything is replaced, so a block that fails leaves the old picture and its stored
// block untouched.
bool CCeBitmap::MakeFromDib(std::vector<std::uint8_t> dib) {
  auto display = bmp::Decode(dib);
  if (!display) return false;
  delete m_pBitmap;
  m_pBitmap = new CBitmap(std::move(*display));
  m_dib = std::move(dib);
  return true;
}

// The low 16 bits of the id are used, so 65541 asks for resource 5.
bool CCeBitmap::SetBitmap(int resourceId) {
  Trace("CCeBitmap::SetBitmap(int iResourceID)");
  const auto bytes = tw4800::model::loadResource(resourceId & 0xFFFF);
  if (!bytes) return false;
  auto dib = bmp::ParseFile(*bytes);
  if (!dib) return false;
  return MakeFromDib(std::move(*dib));
}

bool CCeBitmap::SetBitmap(const std::string& file) {
  Trace("CCeBitmap::SetBitmap(CString strFile)");
  struct stat st {};
  // Only regular files: a FIFO or device would block the read.
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto bytes = tw4800::paths::readFile(file, tw4800::model::kMaxFileBytes);
  if (!bytes) return false;
  auto dib = bmp::ParseFile(*bytes);
  if (!dib) return false;
  return MakeFromDib(std::move(*dib));
}

// Copies the source's block and decodes it again, sharing nothing with the source. The reference
// count is not copied.
bool CCeBitmap::SetBitmap(const CCeBitmap* source) {
  Trace("CCeBitmap::SetBitmap(CCeBitmap *pCeBitmap)");
  if (!source || source->m_dib.empty()) return false;
  return MakeFromDib(source->m_dib);
}

void CCeBitmap::IncreaseRef() {
  Trace("CCeBitmap::IncreaseRef");
  ++m_iRef;
}
// Returns the new count and deletes nothing; the pool decides when a picture goes.
int CCeBitmap::DecreaseRef() {
  Trace("CCeBitmap::DecreaseRef");
  return --m_iRef;
}
int CCeBitmap::GetRef() const {
  Trace("CCeBitmap::GetRef");
  return m_iRef;
}

const CBitmap* CCeBitmap::GetBitmap() const {
  Trace("CCeBitmap::GetBitmap");
  return m_pBitmap;
}

// Reads width and height from bytes 4 and 8 of the stored header. Without a block the answer is 0
// by 0, not the unset -1.
CDimension CCeBitmap::GetDimension() const {
  Trace("CCeBitmap::GetDimension");
  CDimension d;
  d.SetWidth(0);
  d.SetHeight(0);
  if (m_dib.size() >= 40) {
    std::int32_t w, h;
    std::memcpy(&w, m_dib.data() + 4, 4);
    std::memcpy(&h, m_dib.data() + 8, 4);
    d.SetWidth(w);
    // A negative height marks rows stored top first; -48 is reported as 48.
    d.SetHeight(h < 0 ? -h : h);
  }
  return d;
}

// Describes the decoded picture, not the stored block, and stays at its defaults when there is no
// picture.
BITMAPINFOHEADER CCeBitmap::GetBitmapInfoHeader() const {
  Trace("CCeBitmap::GetBitmapInfoHeader");
  BITMAPINFOHEADER h;
  if (!m_pBitmap) return h;
  h.biWidth = m_pBitmap->GetWidth();
  h.biHeight = m_pBitmap->GetHeight();
  h.biPlanes = 1;
  const int bits = m_pBitmap->GetPlanes() * m_pBitmap->GetBitsPixel();
  h.biBitCount = static_cast<std::uint16_t>(bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24);
  // Rows are padded to whole 32-bit units: 10 pixels at 24 bits make 240 bits, hence 8 units or 32
  // bytes a row.
  h.biSizeImage = static_cast<std::uint32_t>(h.biHeight) * 4u *
                  ((static_cast<std::uint32_t>(h.biBitCount) * static_cast<std::uint32_t>(h.biWidth) + 31u) / 32u);
  return h;
}

// Writes the stored block, so the file keeps the depth and compression the picture was loaded
// with.
bool CCeBitmap::SaveBitmapToFile(const std::string& path) const {
  Trace("CCeBitmap::SaveBitmapToFile");
  const auto file = bmp::EncodeFile(m_dib);
  if (!file || path.empty()) return false;
  return tw4800::paths::writeFileAtomic(path, *file);
}

// ---- CBitmapSet ----
CBitmapSet::CBitmapSet() { Trace("CBitmapSet::CBitmapSet"); }

CBitmapSet::~CBitmapSet() {
  Trace("CBitmapSet::~CBitmapSet");
  RemoveAllBitmaps();
}

// Takes ownership of `made` and returns the index that now stands for it. A new picture goes in
// with count 1; for a duplicate the existing count rises, say from 1 to 2, and `made` is deleted.
// Emptied slots are not filled again, so an old index does not come to mean another picture.
int CBitmapSet::Add(CCeBitmap* made, const std::string& what) {
  const int found = CheckBitmaps(made);
  if (found < 0) {
    m_bitmaps.push_back(made);
    made->IncreaseRef();
    if (TraceEnabled(5)) Trace("Bitmap ADDED: " + what, 5);
    return static_cast<int>(m_bitmaps.size()) - 1;
  }
  m_bitmaps[static_cast<size_t>(found)]->IncreaseRef();
  if (TraceEnabled(5)) Trace("Bitmap INCREASED: " + what, 5);
  delete made;
  return found;
}

int CBitmapSet::AddBitmap(int resourceId) {
  Trace("CBitmapSet::AddBitmap");
  auto* made = new CCeBitmap;
  if (!made->SetBitmap(resourceId)) {
    delete made;
    return -1;
  }
  return Add(made, "res_id " + std::to_string(resourceId));
}

int CBitmapSet::AddBitmap(const std::string& file) {
  Trace("CBitmapSet::AddBitmap");
  auto* made = new CCeBitmap;
  if (!made->SetBitmap(file)) {
    delete made;
    return -1;
  }
  return Add(made, file);
}

int CBitmapSet::AddBitmap(const CCeBitmap* source) {
  Trace("CBitmapSet::AddBitmap");
  auto* made = new CCeBitmap;
  if (!made->SetBitmap(source)) {
    delete made;
    return -1;
  }
  return Add(made, "CCeBitmap");
}

// Gives up one reference. With count 2 the first call lowers it to 1, the second deletes the
// picture and a third returns false.
bool CBitmapSet::RemoveBitmap(int index) {
  Trace("CBitmapSet::RemoveBitmap");
  if (index < 0 || index >= static_cast<int>(m_bitmaps.size())) return false;
  CCeBitmap*& slot = m_bitmaps[static_cast<size_t>(index)];
  if (!slot) return false;
  if (slot->GetRef() > 1) {
    slot->DecreaseRef();
    return true;
  }
  delete slot;
  // The slot stays in the list as null, which keeps the indices behind it valid.
  slot = nullptr;
  return true;
}

// Deletes the pictures whatever their counts, so indices handed out earlier become invalid.
void CBitmapSet::RemoveAllBitmaps() {
  Trace("CBitmapSet::RemoveAllBitmaps");
  std::vector<CCeBitmap*> all;
  all.swap(m_bitmaps);
  for (CCeBitmap* b : all) delete b;
}

// Emptied slots are counted too, so a loop up to this number must expect null from GetBitmap.
int CBitmapSet::GetNrOfBitmaps() const {
  Trace("CBitmapSet::GetNrOfBitmaps");
  return static_cast<int>(m_bitmaps.size());
}

CCeBitmap* CBitmapSet::GetBitmap(int index) const {
  Trace("CBitmapSet::GetBitmap");
  if (index < 0 || index >= static_cast<int>(m_bitmaps.size())) return nullptr;
  return m_bitmaps[static_cast<size_t>(index)];
}

CDimension CBitmapSet::GetDimension(int index) const {
  Trace("CBitmapSet::GetDimension");
  const CCeBitmap* b = GetBitmap(index);
  if (!b) return CDimension();
  return b->GetDimension();
}

int CBitmapSet::CheckBitmaps(const CCeBitmap* bitmap) const {
  Trace("CBitmapSet::CheckBitmaps");
  for (size_t i = 0; i < m_bitmaps.size(); ++i)
    if (m_bitmaps[i] && Compare(m_bitmaps[i], bitmap)) return static_cast<int>(i);
  return -1;
}

// Compares decoded pictures, so the same image stored top-down in one file and bottom-up in
// another counts as equal. The header check rejects differing sizes before the longer pixel
// comparison.
bool CBitmapSet::Compare(const CCeBitmap* a, const CCeBitmap* b) {
  Trace("CBitmapSet::Compare");
  if (!a || !b) return false;
  const BITMAPINFOHEADER ha = a->GetBitmapInfoHeader();
  const BITMAPINFOHEADER hb = b->GetBitmapInfoHeader();
  if (ha.biBitCount != hb.biBitCount || ha.biSizeImage != hb.biSizeImage || ha.biHeight != hb.biHeight ||
      ha.biWidth != hb.biWidth || ha.biPlanes != hb.biPlanes)
    return false;
  const CBitmap* da = a->GetBitmap();
  const CBitmap* db = b->GetBitmap();
  if (!da || !db) return false;
  return da->GetPixels() == db->GetPixels();
}
