#pragma once
// The fonts the design system draws with: Poppins 400, 500 and 600 (bundled),
// the Material icon fonts behind the design system's icons (bundled, via
// platform; each registered when an icon first asks for it), and DejaVu Sans
// for key symbols (a system font).

namespace lumen {

// Registers the bundled text fonts with Qt. Call once after the application
// is made, before anything is laid out; later calls do nothing. Any thread
// may call it: a call while another thread registers waits for that one.
// Gives false if a bundled font failed to register.
bool loadFonts();

}  // namespace lumen
