// What the browser back end asks of its page: the calls the page's script (page.js) answers,
// declared here as the C functions that host.js hands on to it. Coordinates are canvas pixels
// (the canvas's own backing store, device pixels), colours 0xRRGGBB, texts UTF-8.
#pragma once

#include <cstdint>

extern "C" {

// ---- the scene: one canvas, sized to show a scene of w × h field pixels
// The page fits the canvas's box to the scene's aspect and says how large the box is now, in page
// pixels, and its backing store, in canvas pixels.
void tarvik_page_scene(int w, int h, double* box_w, double* box_h, int* canvas_w, int* canvas_h);

// ---- drawing, one clip rectangle at a time
void tarvik_page_clip(int x, int y, int w, int h);  // until tarvik_page_unclip
void tarvik_page_unclip();
void tarvik_page_fill(int x, int y, int w, int h, int rgb, int alpha);  // alpha 0..255
// A picture given once as RGBA rows; the answer names it from then on.
int tarvik_page_picture(const std::uint8_t* rgba, int w, int h);
void tarvik_page_forget_picture(int id);
// The picture drawn at x, y, scaled to w × h.
void tarvik_page_draw_picture(int id, int x, int y, int w, int h);
// One line of text, its top-left at x, y, at most max_w wide (narrowed to fit), in the game's
// gothic of `px` pixels, bold or not.
void tarvik_page_text(const char* text, int x, int y, int max_w, int px, int bold, int rgb);
// Width and height of a line of text in that font, in pixels at `px`.
void tarvik_page_measure(const char* text, int px, int bold, int* out_w, int* out_h);

// The scene on the whole screen, or back in the page.
void tarvik_page_fullscreen();

// ---- time
double tarvik_page_now();                 // milliseconds, the clock event time stamps are on
void tarvik_page_wake_in(double ms);      // one call of tarvik_wake after `ms`; < 0: none
void tarvik_page_state(const char* s);    // what the page shows: "title", "play", ...
void tarvik_page_notice(const char* s);   // a line for the player
void tarvik_page_stopped(const char* s);  // the game cannot go on: why

// ---- sound (see sound_device.h)
int tarvik_page_sound_play(const char* file);    // 1 playing, 0 cannot
int tarvik_page_sound_close(const char* file);   // 1 it was open
int tarvik_page_sound_status(const char* file);  // 1 playing, 0 stopped, -1 cannot tell
void tarvik_page_sound_pause(int paused);
void tarvik_page_sound_mute(int muted);

// ---- storage: the page's local storage, by key
// The text kept under `key` (the caller frees it), or null when none is kept or the storage is
// refused.
char* tarvik_page_load(const char* key);
// Keeps `text` under `key`; 0 when the storage refuses it.
int tarvik_page_store(const char* key, const char* text);
}
