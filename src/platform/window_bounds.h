#pragma once
// How large a top-level window the backends ask the window system for. The form's own size
// (what the program computed and what observers see) is never changed; only the native
// window is bounded, so that an absurd screen density cannot make the window system allocate
// and paint a window no screen can show (a crash at 100000 pixels per inch, a stall of
// seconds at 2000).
//
// Where the bound lies: a window is bounded by the screen's available area (the work area,
// without task bars and panels), since more of it cannot be shown and its title bar would
// leave the screen. A screen at its own density always holds a window of a few inches, so on
// a real screen only a density the screen cannot have is bounded. A window that fits on a
// common screen is never bounded, whatever the screen reports, so that a small or virtual
// screen (800 by 600 pixels under Qt's offscreen platform) keeps the computed sizes of every
// density in common use.

namespace bw {

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Full HD, the commonest screen.
inline constexpr PixelSize kCommonScreenSize{1920, 1080};
// The largest window the window systems can describe: X11 and the size messages of Windows
// carry 16-bit sizes and positions.
inline constexpr PixelSize kLargestWindowSize{32767, 32767};

// The outer size to ask for: `wanted` if it fits on the available area or on a common screen;
// otherwise `wanted` bounded by the available area (by a common screen when the available
// area is unknown, that is not positive), and never beyond the largest window.
PixelSize BoundedWindowSize(PixelSize wanted, PixelSize available);

}  // namespace bw
