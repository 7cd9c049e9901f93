// The pixels of a rectangle of a device context (the screen's, a window's), for the tests that
// look at what the window shows.
#ifndef NOMIKU_TESTS_E2E_PIXEL_CAPTURE_H_
#define NOMIKU_TESTS_E2E_PIXEL_CAPTURE_H_

#include <windows.h>

#include <cstdint>
#include <vector>

namespace nomiku {

// Row by row from the top; each pixel 0x00RRGGBB. Empty when the rectangle is empty or the
// copy cannot be made.
inline std::vector<uint32_t> CapturePixels(HDC source, const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const uint32_t*>(bits);
    pixels.assign(first, first + static_cast<size_t>(width) * height);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

}  // namespace nomiku

#endif  // NOMIKU_TESTS_E2E_PIXEL_CAPTURE_H_
