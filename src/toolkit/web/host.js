// The calls the browser back end makes into its page (declared in page.h), handed on to the
// page's script (page.js), which gives itself to the module as `page` when it creates it.
// A sound call that fails answers as a sound that cannot play: nothing thrown in the page ever
// unwinds the game's code half-way through a handler.
mergeInto(LibraryManager.library, {
  $tarvikSafely: function (what, fallback, call) {
    try {
      return call();
    } catch (e) {
      console.error('tarvik: ' + what + ': ' + e);
      return fallback;
    }
  },
  tarvik_page_scene: function (w, h, boxW, boxH, canvasW, canvasH) {
    var s = Module.page.scene(w, h);
    HEAPF64[boxW >> 3] = s.boxW;
    HEAPF64[boxH >> 3] = s.boxH;
    HEAP32[canvasW >> 2] = s.canvasW;
    HEAP32[canvasH >> 2] = s.canvasH;
  },
  tarvik_page_clip: function (x, y, w, h) { Module.page.clip(x, y, w, h); },
  tarvik_page_unclip: function () { Module.page.unclip(); },
  tarvik_page_fill: function (x, y, w, h, rgb, alpha) { Module.page.fill(x, y, w, h, rgb, alpha); },
  tarvik_page_picture: function (rgba, w, h) {
    return Module.page.picture(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
  },
  tarvik_page_forget_picture: function (id) { Module.page.forgetPicture(id); },
  tarvik_page_draw_picture: function (id, x, y, w, h) { Module.page.drawPicture(id, x, y, w, h); },
  tarvik_page_text: function (text, x, y, maxW, px, bold, rgb) {
    Module.page.text(UTF8ToString(text), x, y, maxW, px, bold !== 0, rgb);
  },
  tarvik_page_measure: function (text, px, bold, outW, outH) {
    var m = Module.page.measure(UTF8ToString(text), px, bold !== 0);
    HEAP32[outW >> 2] = m.w;
    HEAP32[outH >> 2] = m.h;
  },
  tarvik_page_fullscreen: function () { Module.page.fullscreen(); },
  tarvik_page_now: function () { return performance.now(); },
  tarvik_page_wake_in: function (ms) { Module.page.wakeIn(ms); },
  tarvik_page_state: function (s) { Module.page.state(UTF8ToString(s)); },
  tarvik_page_notice: function (s) { Module.page.notice(UTF8ToString(s)); },
  tarvik_page_stopped: function (s) { Module.page.stopped(UTF8ToString(s)); },
  tarvik_page_sound_play__deps: ['$tarvikSafely'],
  tarvik_page_sound_play: function (f) {
    return tarvikSafely('sound play', 0, function () { return Module.page.sound.play(UTF8ToString(f)); });
  },
  tarvik_page_sound_close__deps: ['$tarvikSafely'],
  tarvik_page_sound_close: function (f) {
    return tarvikSafely('sound close', 0, function () { return Module.page.sound.close(UTF8ToString(f)); });
  },
  tarvik_page_sound_status__deps: ['$tarvikSafely'],
  tarvik_page_sound_status: function (f) {
    return tarvikSafely('sound status', -1, function () { return Module.page.sound.status(UTF8ToString(f)); });
  },
  tarvik_page_sound_pause__deps: ['$tarvikSafely'],
  tarvik_page_sound_pause: function (p) {
    tarvikSafely('sound pause', 0, function () { Module.page.sound.pause(p !== 0); });
  },
  tarvik_page_sound_mute__deps: ['$tarvikSafely'],
  tarvik_page_sound_mute: function (m) {
    tarvikSafely('sound mute', 0, function () { Module.page.sound.mute(m !== 0); });
  },
  tarvik_page_load__deps: ['malloc'],
  tarvik_page_load: function (key) {
    var text = Module.page.load(UTF8ToString(key));
    if (text === null) return 0;
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  },
  tarvik_page_store: function (key, text) {
    return Module.page.store(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0;
  },
});
