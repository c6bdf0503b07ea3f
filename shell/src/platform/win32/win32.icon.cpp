// The default window icon: the executable's icon group 32512 at the system's icon size, read back
// as RGBA pixels.
#include <memory>

#include "platform/win32/win32_ui.hpp"

namespace shell {
namespace {

// GetIconInfo makes new bitmaps that its caller must delete; the destructor does so on every
// return path.
struct IconParts {
  ICONINFO info{};
  ~IconParts() {
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  }
};

// A bitmap's pixels as 32-bit top-down rows (blue, green, red, alpha).
bool read_bits(HBITMAP bitmap, int width, int height, std::vector<std::uint8_t>& out) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for the top row first; a positive one would give the image upside down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Four bytes a pixel need no row padding: 32 by 32 takes 4096 bytes.
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  HDC dc = GetDC(nullptr);
  int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // Fewer rows than asked for count as failure, so a partly filled image is not used.
  return lines == height;
}

}  // namespace

namespace platform::win32 {

// Loads the icon, splits it into colour and mask bitmaps, and turns the colour pixels into RGBA,
// taking alpha from the mask when the colour bitmap has none.
Result<Icon> read_icon_resource() {
  int width = GetSystemMetrics(SM_CXICON);
  int height = GetSystemMetrics(SM_CYICON);
  // GetSystemMetrics returns 0 when it fails.
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  HANDLE handle = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512), IMAGE_ICON, width, height,
                             LR_DEFAULTCOLOR);
  if (handle == nullptr) {
    return fail("the icon resource 32512 cannot be loaded (os error " + std::to_string(GetLastError()) + ")");
  }
  // Loaded without LR_SHARED, the icon belongs to this function and must be destroyed here.
  std::unique_ptr<std::remove_pointer_t<HICON>, decltype(&DestroyIcon)> icon(static_cast<HICON>(handle),
                                                                             &DestroyIcon);
  IconParts parts;
  if (!GetIconInfo(icon.get(), &parts.info)) {
    return fail("the icon's bitmaps cannot be read (os error " + std::to_string(GetLastError()) + ")");
  }
  // A monochrome icon has no colour bitmap; both of its masks are stacked in hbmMask.
  if (parts.info.hbmColor == nullptr) return fail("monochrome icons are not supported");
  Icon out;
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  if (!read_bits(parts.info.hbmColor, width, height, out.rgba))
    return fail("the icon's colour bitmap cannot be read");
  // Alpha of 0 in every pixel is taken to mean that the bitmap carries no alpha, as it would
  // otherwise be wholly invisible.
  bool any_alpha = false;
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    std::swap(out.rgba[i], out.rgba[i + 2]);  // BGRA to RGBA
    any_alpha = any_alpha || out.rgba[i + 3] != 0;
  }
  if (!any_alpha && parts.info.hbmMask != nullptr) {
    // An icon without alpha: opaque where the mask is 0.
    std::vector<std::uint8_t> mask;
    if (!read_bits(parts.info.hbmMask, width, height, mask)) return fail("the icon's mask cannot be read");
    // The one-bit mask was widened to 32 bits, so a pixel is black or white and its first byte is
    // enough: 0 gives alpha 255, 255 gives 0.
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i + 3] = mask[i] == 0 ? 255 : 0;
  }
  return out;
}

// Builds an icon from RGBA pixels, or returns null when the sizes disagree or a system call fails.
// The caller owns the result and frees it with DestroyIcon.
HICON make_icon(const Icon& icon) {
  // The product is computed as size_t to keep it from wrapping at 32 bits; 16 by 16 needs exactly
  // 1024 bytes.
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  // The V5 header can name an alpha mask. In little-endian memory these masks put blue first and
  // alpha last, the order written below.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = static_cast<LONG>(icon.width);
  header.bV5Height = -static_cast<LONG>(icon.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (color == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    // RGBA 10, 20, 30, 255 is stored as 30, 20, 10, 255.
    out[i] = icon.rgba[i + 2];
    out[i + 1] = icon.rgba[i + 1];
    out[i + 2] = icon.rgba[i];
    out[i + 3] = icon.rgba[i + 3];
  }
  // CreateIconIndirect wants a mask bitmap even for a colour icon with alpha.
  HBITMAP mask = CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON result = CreateIconIndirect(&info);
  // The icon has its own copies of both bitmaps, so these are deleted whether or not it was made.
  DeleteObject(color);
  DeleteObject(mask);
  return result;
}

}  // namespace platform::win32
}  // namespace shell
