// Where a frameless window can be sized from. On the left, right and bottom the system's own sizing
// frame stays, outside the page: the client rectangle is inset by the frame's thickness there, and
// the system hit-tests and sizes from it as for any window. The top has no frame (a frame there
// would bring the caption back), so a thin strip along the top of the page sizes the window.
// What the system measures for a DPI comes from frame_band_for; the rest is arithmetic on it.
#pragma once

#include <windows.h>

namespace shell::platform::win32 {

struct FrameBand {
  int side = 0;       // the sizing frame beside the page, left and right
  int bottom = 0;     // the sizing frame below the page
  int top_strip = 0;  // the strip inside the page along its top
};

// The band from the system's metrics for one DPI: the sizing frame and the padding the system adds
// to it (the invisible part of a Windows 10 and 11 frame), and the sizing frame alone for the top.
template <typename Metric>
FrameBand frame_band(Metric metric) {
  const int padding = metric(SM_CXPADDEDBORDER);
  return {metric(SM_CXSIZEFRAME) + padding, metric(SM_CYSIZEFRAME) + padding, metric(SM_CYSIZEFRAME)};
}

// The band at `dpi` (GetSystemMetricsForDpi where the system has it, else the system's DPI).
FrameBand frame_band_for(UINT dpi);

// The client rectangle inside a window rectangle: the band taken off the sides and the bottom,
// the top left where it is.
inline RECT inside_band(const RECT& window, const FrameBand& band) {
  return {window.left + band.side, window.top, window.right - band.side, window.bottom - band.bottom};
}

// The window rectangle around a client rectangle (the inverse of inside_band).
inline RECT around_band(const RECT& client, const FrameBand& band) {
  return {client.left - band.side, client.top, client.right + band.side, client.bottom + band.bottom};
}

// The sizing code for a point (screen coordinates) of a window with this band. Each corner is an
// L: it reaches a strip's width past the band's corner along both edges, so the top corners can
// be caught inside the page as well as in the frame beside it.
inline LRESULT band_hit_test(const RECT& window, const FrameBand& band, POINT p) {
  if (p.x < window.left || p.x >= window.right || p.y < window.top || p.y >= window.bottom) return HTNOWHERE;
  const int reach_x = band.side + band.top_strip;
  const bool left = p.x < window.left + band.side;
  const bool right = p.x >= window.right - band.side;
  const bool top = p.y < window.top + band.top_strip;
  const bool bottom = p.y >= window.bottom - band.bottom;
  const bool near_left = p.x < window.left + reach_x;
  const bool near_right = p.x >= window.right - reach_x;
  const bool near_top = p.y < window.top + band.bottom + band.top_strip;
  const bool near_bottom = p.y >= window.bottom - band.bottom - band.top_strip;
  if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
  if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
  if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
  if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTCLIENT;
}

}  // namespace shell::platform::win32
