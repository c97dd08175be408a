// The bitmap pool: reference-counted, de-duplicated bitmaps whose indices never move.
//
// A pooled bitmap keeps its picture as a device-independent bitmap (information header, colour
// table and pixels in one block, as in a BMP file after the file header) and a display copy:
// the picture decoded to 32-bit pixels (0x00RRGGBB, rows top-down), which the views draw and on
// which equality is judged, exactly and independently of any screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ValueTypes.h"

// The 40-byte Windows bitmap information header.
struct BITMAPINFOHEADER {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// The display copy of a bitmap: 32 bits per pixel, 0x00RRGGBB, rows top-down (the layout of
// QImage::Format_RGB32).
class CBitmap {
 public:
  CBitmap() = default;
  CBitmap(int width, int height, std::vector<std::uint32_t> pixels);

  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  int GetPlanes() const { return 1; }
  int GetBitsPixel() const { return 32; }
  const std::uint32_t* GetBits() const { return m_pixels.data(); }
  const std::vector<std::uint32_t>& GetPixels() const { return m_pixels; }
  std::uint32_t GetPixel(int x, int y) const;  // 0 outside

 private:
  int m_iWidth = 0;
  int m_iHeight = 0;
  std::vector<std::uint32_t> m_pixels;
};

class CCeBitmap {
 public:
  CCeBitmap();
  virtual ~CCeBitmap();
  CCeBitmap(const CCeBitmap&) = delete;
  CCeBitmap& operator=(const CCeBitmap&) = delete;

  // Make the picture and its display copy; true when the display copy exists afterwards.
  bool SetBitmap(int resourceId);  // a bitmap resource of the program (low 16 bits)
  bool SetBitmap(const std::string& file);  // a BMP file
  bool SetBitmap(const CCeBitmap* source);  // a copy of another bitmap's picture

  void IncreaseRef();
  int DecreaseRef();
  int GetRef() const;

  // The display copy; null before a successful SetBitmap.
  const CBitmap* GetBitmap() const;
  // Width and height of the picture (0, 0 without one).
  CDimension GetDimension() const;
  // An information header describing the display copy.
  BITMAPINFOHEADER GetBitmapInfoHeader() const;
  // Writes the picture as a BMP file (through a temporary file renamed over the target).
  bool SaveBitmapToFile(const std::string& path) const;

  // The picture block (information header, colour table, pixels); empty without a picture.
  const std::vector<std::uint8_t>& GetDIB() const { return m_dib; }

 private:
  bool MakeFromDib(std::vector<std::uint8_t> dib);
  std::vector<std::uint8_t> m_dib;
  CBitmap* m_pBitmap;
  int m_iRef;
};

class CBitmapSet {
 public:
  CBitmapSet();
  virtual ~CBitmapSet();
  CBitmapSet(const CBitmapSet&) = delete;
  CBitmapSet& operator=(const CBitmapSet&) = delete;

  // The index that now stands for the bitmap (an equal pooled bitmap gains a reference), or -1
  // when the bitmap cannot be made.
  int AddBitmap(int resourceId);
  int AddBitmap(const std::string& file);
  int AddBitmap(const CCeBitmap* source);
  // Releases one reference; the last deletes the bitmap and leaves its slot empty.
  bool RemoveBitmap(int index);
  void RemoveAllBitmaps();
  int GetNrOfBitmaps() const;  // empty slots included
  CCeBitmap* GetBitmap(int index) const;  // null for an empty slot or outside
  CDimension GetDimension(int index) const;  // -1, -1 for an empty slot or outside
  // Index of the first pooled bitmap equal to `bitmap`, -1 when none.
  int CheckBitmaps(const CCeBitmap* bitmap) const;
  static bool Compare(const CCeBitmap* a, const CCeBitmap* b);

 private:
  int Add(CCeBitmap* made, const std::string& what);
  std::vector<CCeBitmap*> m_bitmaps;
};

namespace tw4800::model {

// The program's bitmap resources: the editor's resources install a loader that gives the BMP
// file bytes of a resource id (nullopt when there is none). Without one no resource loads.
using BitmapResourceLoader = std::function<std::optional<std::string>(int id)>;
void SetBitmapResourceLoader(BitmapResourceLoader loader);

// BMP decoding and encoding of the pool.
namespace bmp {

// Largest picture the pool accepts, in pixels.
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 24;
inline constexpr int kMaxSide = 32768;

// Parses a BMP file into a picture block with a 40-byte information header (core and V4/V5
// headers are converted). nullopt for anything that is no well-formed BMP.
std::optional<std::vector<std::uint8_t>> ParseFile(const std::string& bytes);
// Decodes a picture block to its display copy. nullopt when the block is damaged.
std::optional<CBitmap> Decode(const std::vector<std::uint8_t>& dib);
// The BMP file of a picture block (file header added, image size recomputed unless RLE).
// nullopt when the block's header is not a 40-byte information header.
std::optional<std::string> EncodeFile(const std::vector<std::uint8_t>& dib);

}  // namespace bmp
}  // namespace tw4800::model
