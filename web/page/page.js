// The page around the game: it fetches the game's pictures and sounds, draws what the game's
// browser back end asks for on the one canvas, plays the sounds through Web Audio, keeps the best
// score and the settings in local storage, and hands the player's mouse, keys and the page's own
// controls to the game. Nothing here runs text it receives: every text reaches the page as text.
'use strict';

(function () {
  const canvas = document.getElementById('scene');
  // An opaque canvas, handed to the screen as soon as it is drawn (the scene is drawn in one go
  // each time, so nothing half-drawn shows): measured a little cheaper in play than the default.
  const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const stage = document.getElementById('stage');
  const noticeBox = document.getElementById('notices');
  const button = (id) => document.getElementById(id);
  const FONT = 'TarvikGothic';
  const MAX_RECORDING_BYTES = 64 * 1024 * 1024;
  let game = null;  // the module, once it runs

  // ---------------------------------------------------------------- messages

  const said = new Set();
  function notice(text, stopped) {
    if (said.has(text)) return;
    said.add(text);
    const p = document.createElement('p');
    p.textContent = text;
    if (stopped) p.className = 'stopped';
    noticeBox.appendChild(p);
    while (noticeBox.childElementCount > 6) noticeBox.firstElementChild.remove();
    relayout();
  }

  // The stage's room changed: the scene fits it again, and the game draws it again.
  function relayout() {
    fitScene();
    if (game && game.booted) game._tarvik_resize(scene.boxW, scene.boxH, canvas.width, canvas.height);
  }

  // ---------------------------------------------------------------- the scene's canvas

  const scene = { w: 1009, h: 727, boxW: 0, boxH: 0 };
  const pictures = new Map();
  let nextPicture = 1;
  let clips = 0;

  // The largest box of the scene's aspect that fits the stage, at whole canvas pixels.
  function fitScene() {
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const s = Math.max(0.05, Math.min(room.width / scene.w, room.height / scene.h));
    const cw = Math.max(1, Math.round(scene.w * s * ratio));
    const ch = Math.max(1, Math.round(scene.h * s * ratio));
    const changed = cw !== canvas.width || ch !== canvas.height;
    if (changed) {
      canvas.width = cw;
      canvas.height = ch;
      for (const p of pictures.values()) p.scaled.clear();
      clips = 0;
      saved.length = 0;
      ctxFont = ctxFill = null;  // a canvas sized again starts from the defaults
    }
    // Every picture is drawn at the size it shows (scaled copies are made once): no filtering.
    ctx.imageSmoothingEnabled = false;
    scene.boxW = cw / ratio;
    scene.boxH = ch / ratio;
    canvas.style.width = scene.boxW + 'px';
    canvas.style.height = scene.boxH + 'px';
    return changed;
  }

  // Colours and fonts as the canvas takes them, each made once; a text's measures kept by its
  // font and text (the HUD draws the same few texts over and over).
  const colours = new Map();
  function colour(rgb, alpha) {
    const key = rgb * 256 + Math.min(255, alpha);
    let c = colours.get(key);
    if (c === undefined) {
      const r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      c = alpha >= 255 ? `rgb(${r},${g},${b})` : `rgba(${r},${g},${b},${alpha / 255})`;
      colours.set(key, c);
    }
    return c;
  }
  const fonts = new Map();
  function font(px, bold) {
    const key = bold ? -px : px;
    let f = fonts.get(key);
    if (f === undefined) {
      f = `${bold ? 'bold ' : ''}${px}px ${FONT}`;
      fonts.set(key, f);
    }
    return f;
  }
  const measurer = document.createElement('canvas').getContext('2d');
  const measured = new Map();
  function measure(text, px, bold) {
    const f = font(px, bold);
    const key = f + '\n' + text;
    let m = measured.get(key);
    if (m === undefined) {
      measurer.font = f;
      const t = measurer.measureText(text);
      m = { w: Math.ceil(t.width), h: Math.ceil(t.fontBoundingBoxAscent + t.fontBoundingBoxDescent),
            ascent: t.fontBoundingBoxAscent };
      if (measured.size > 512) measured.clear();
      measured.set(key, m);
    }
    return m;
  }
  // What the scene's context is set to now, so that nothing is set again unchanged.
  let ctxFont = null, ctxFill = null;
  const saved = [];
  function setFont(f) {
    if (f !== ctxFont) ctx.font = ctxFont = f;
  }
  function setFill(c) {
    if (c !== ctxFill) ctx.fillStyle = ctxFill = c;
  }

  // ---------------------------------------------------------------- sound

  // One voice per file. The engine drone runs on past the end of a pass, so that a play that
  // comes just after carries on without a gap; without one it fades out.
  const sound = {
    ctx: null,
    master: null,
    buffers: new Map(),
    voices: new Map(),
    runOn: new Set(['prop-plane.wav']),
    runOnS: 0.2,
    fadeS: 0.05,
    volume: (name) => (name === 'prop-plane.wav' ? 0.6 : 0.9),
    paused: false,
    muted: false,
    gesture: false,
    wanted: false,

    open() {
      try {
        const AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return;
        this.ctx = new AC();
        this.master = this.ctx.createGain();
        this.master.connect(this.ctx.destination);
        this.master.gain.value = this.muted ? 0 : 1;
        this.ctx.suspend().catch(() => {});  // no output until a sound is played
      } catch (e) {
        this.ctx = null;
      }
    },
    // Browsers let sound start only with the player's first gesture.
    gestured() {
      this.gesture = true;
      if (this.ctx && this.wanted && this.ctx.state === 'suspended' && !this.paused) this.ctx.resume().catch(() => {});
    },
    stopVoice(v) {
      try { v.source.stop(); } catch (e) { /* never started */ }
      v.source.disconnect();
    },
    fadeAfterPass(name, v) {
      const g = v.gain.gain, level = this.volume(name), end = v.passEnd + this.runOnS;
      g.cancelScheduledValues(0);
      g.setValueAtTime(level, this.ctx.currentTime);
      g.setValueAtTime(level, end);
      g.linearRampToValueAtTime(0, end + this.fadeS);
      v.source.stop(end + this.fadeS);
    },
    play(name) {
      const buffer = this.buffers.get(name);
      if (!this.ctx || !buffer) return 0;
      // The output runs from the first sound on (the title makes none).
      this.wanted = true;
      if (this.ctx.state === 'suspended' && this.gesture && !this.paused) this.ctx.resume().catch(() => {});
      const now = this.ctx.currentTime;
      let v = this.voices.get(name);
      if (v && this.runOn.has(name) && now >= v.passEnd && now < v.passEnd + this.runOnS) {
        // Running on: the next pass starts where the last one ended.
        v.passEnd += buffer.duration;
        v.open = true;
        this.fadeAfterPass(name, v);
        return 1;
      }
      if (v) this.stopVoice(v);
      const source = this.ctx.createBufferSource();
      source.buffer = buffer;
      const gain = this.ctx.createGain();
      gain.gain.value = this.volume(name);
      source.connect(gain).connect(this.master);
      v = { source, gain, passEnd: now + buffer.duration, open: true };
      source.loop = this.runOn.has(name);
      source.start(now);
      if (source.loop) this.fadeAfterPass(name, v);
      this.voices.set(name, v);
      return 1;
    },
    close(name) {
      const v = this.voices.get(name);
      if (!v || !v.open) return 0;
      v.open = false;
      // A drone running on is left to fade, unless a play follows.
      if (!(this.runOn.has(name) && this.ctx.currentTime >= v.passEnd)) {
        this.stopVoice(v);
        this.voices.delete(name);
      }
      return 1;
    },
    status(name) {
      if (!this.ctx || !this.buffers.has(name)) return -1;
      const v = this.voices.get(name);
      if (!v || !v.open) return 0;
      return this.ctx.currentTime < v.passEnd ? 1 : 0;
    },
    pause(on) {
      this.paused = on;
      if (!this.ctx) return;
      if (on) this.ctx.suspend().catch(() => {});
      else if (this.gesture && this.wanted) this.ctx.resume().catch(() => {});
    },
    mute(on) {
      this.muted = on;
      if (this.master) this.master.gain.value = on ? 0 : 1;
      button('mute').textContent = on ? 'Sound on' : 'Sound off';
    },
  };

  // ---------------------------------------------------------------- storage

  function storageWorks() {
    try {
      const probe = 'tarvik/probe';
      window.localStorage.setItem(probe, '1');
      window.localStorage.removeItem(probe);
      return true;
    } catch (e) {
      return false;
    }
  }

  // ---------------------------------------------------------------- what the game asks of the page

  let wakeTimer = null;
  let shownState = null;
  let busy = 0;  // milliseconds spent in the game's time-outs, for the benchmark
  const page = {
    scene(w, h) {
      scene.w = w;
      scene.h = h;
      fitScene();
      return { boxW: scene.boxW, boxH: scene.boxH, canvasW: canvas.width, canvasH: canvas.height };
    },
    // A restore puts the font and the fill back as they were at the save.
    clip(x, y, w, h) {
      ctx.save();
      saved.push(ctxFont, ctxFill);
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.clip();
      ++clips;
    },
    unclip() {
      if (clips > 0) {
        ctx.restore();
        ctxFill = saved.pop();
        ctxFont = saved.pop();
        --clips;
      }
    },
    fill(x, y, w, h, rgb, alpha) {
      setFill(colour(rgb, alpha));
      ctx.fillRect(x, y, w, h);
    },
    picture(rgba, w, h) {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
      const id = nextPicture++;
      pictures.set(id, { canvas: c, scaled: new Map() });
      return id;
    },
    forgetPicture(id) { pictures.delete(id); },
    // A picture at another size than its own is scaled once and kept at that size.
    drawPicture(id, x, y, w, h) {
      const p = pictures.get(id);
      if (!p) return;
      let src = p.canvas;
      if (w !== src.width || h !== src.height) {
        const key = w + 'x' + h;
        src = p.scaled.get(key);
        if (!src) {
          src = document.createElement('canvas');
          src.width = w;
          src.height = h;
          const c = src.getContext('2d');
          c.imageSmoothingEnabled = true;
          c.imageSmoothingQuality = 'high';
          c.drawImage(p.canvas, 0, 0, w, h);
          p.scaled.set(key, src);
        }
      }
      ctx.drawImage(src, x, y);
    },
    text(text, x, y, maxW, px, bold, rgb) {
      const m = measure(text, px, bold);
      setFont(font(px, bold));
      setFill(colour(rgb, 255));
      if (maxW > 0) ctx.fillText(text, x, y + m.ascent, maxW);
    },
    measure(text, px, bold) {
      const m = measure(text, px, bold);
      return { w: m.w, h: m.h };
    },
    wakeIn(ms) {
      if (wakeTimer !== null) clearTimeout(wakeTimer);
      wakeTimer = null;
      if (ms < 0) return;
      wakeTimer = setTimeout(() => {
        wakeTimer = null;
        const t0 = performance.now();
        game._tarvik_wake();
        busy += performance.now() - t0;
      }, ms);
    },
    // Told after every step of the game: the page's own controls change only when it does, so
    // that play costs no work on the rest of the page.
    state(s) {
      if (s === shownState) return;
      shownState = s;
      if (s === 'title' && performance.getEntriesByName('tarvik-title').length === 0) performance.mark('tarvik-title');
      document.body.dataset.state = s;
      const pauseText = s === 'paused' || s === 'replay-paused' ? 'Resume' : 'Pause';
      if (button('pause').textContent !== pauseText) button('pause').textContent = pauseText;
    },
    notice(text) { notice(text, false); },
    // F11 and Alt+Enter: the stage on the whole screen, or back in the page.
    fullscreen() {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    },
    stopped(text) { notice('TARVIK stopped: ' + text, true); },
    sound,
    load(key) {
      try {
        return window.localStorage.getItem(key);
      } catch (e) {
        return null;
      }
    },
    store(key, text) {
      try {
        window.localStorage.setItem(key, text);
        return true;
      } catch (e) {
        return false;
      }
    },
  };

  // ---------------------------------------------------------------- the player

  function withText(fn, text, ...rest) {
    const n = game.lengthBytesUTF8(text) + 1;
    const p = game._malloc(n);
    try {
      game.stringToUTF8(text, p, n);
      return fn(p, ...rest);
    } finally {
      game._free(p);
    }
  }

  // The keys the game knows, by the names the desktop gives them (SDL's); null for any other.
  const ARROWS = { ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up' };
  const LETTERS = new Set(['A', 'D', 'M', 'P']);
  function keyName(e) {
    if (e.key === 'Enter') return e.code === 'NumpadEnter' ? 'Keypad Enter' : 'Return';
    if (e.key === ' ') return 'Space';
    if (e.key.length === 1 && LETTERS.has(e.key.toUpperCase())) return e.key.toUpperCase();
    if (ARROWS[e.key]) return ARROWS[e.key];
    if (e.key === 'Escape' || e.key === 'Pause' || e.key === 'F11') return e.key;
    return null;
  }

  // ---------------------------------------------------------------- game pads

  // The pads as the Gamepad API's standard layout has them: the d-pad, A (south), B (east),
  // Start, Back (select) and the left stick across, all pads together. They are read once a frame
  // only while one is connected and the page shows: with none, nothing runs (the browser tells
  // of a pad coming and going by events); each change goes to the game, which makes keys of it.
  const PAD_BUTTONS = [[14, 1], [15, 2], [12, 4], [13, 8], [0, 16], [1, 32], [9, 64], [8, 128]];
  const pads = {
    frame: null,
    held: 0,
    stick: 0,
    list() {
      const all = navigator.getGamepads ? navigator.getGamepads() : [];
      return Array.from(all || []).filter((p) => p && p.connected);
    },
    read() {
      let held = 0, stick = 0;
      for (const p of this.list()) {
        for (const [i, bit] of PAD_BUTTONS) if (p.buttons[i] && p.buttons[i].pressed) held |= bit;
        const x = p.axes.length > 0 ? Math.round(p.axes[0] * 100) / 100 : 0;
        if (Math.abs(x) > Math.abs(stick)) stick = x;
      }
      return { held, stick };
    },
    tell(held, stick) {
      if (held === this.held && stick === this.stick) return;
      if (held & ~this.held) sound.gestured();
      this.held = held;
      this.stick = stick;
      game._tarvik_pads(held, stick, performance.now());
    },
    poll() {
      this.frame = null;
      const now = this.read();
      this.tell(now.held, now.stick);
      this.run();
    },
    // The loop goes on while a pad is connected and the page shows; a pad gone lets go of all
    // it held.
    run() {
      if (this.frame !== null) return;
      if (this.list().length === 0) {
        this.tell(0, 0);
        return;
      }
      if (!document.hidden) this.frame = requestAnimationFrame(() => this.poll());
    },
    stop() {
      if (this.frame !== null) cancelAnimationFrame(this.frame);
      this.frame = null;
    },
  };

  function canvasPoint(e) {
    const r = canvas.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top, inside: e.clientX >= r.left && e.clientX < r.right &&
             e.clientY >= r.top && e.clientY < r.bottom };
  }

  function listen() {
    canvas.addEventListener('mousedown', (e) => {
      e.preventDefault();
      sound.gestured();
      if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
      const p = canvasPoint(e);
      game._tarvik_mouse(0, e.button, e.buttons, p.x, p.y, e.timeStamp);
    });
    window.addEventListener('mouseup', (e) => {
      const p = canvasPoint(e);
      game._tarvik_mouse(1, e.button, e.buttons, p.x, p.y, e.timeStamp);
    });
    window.addEventListener('mousemove', (e) => {
      const p = canvasPoint(e);
      if (p.inside) game._tarvik_mouse(2, 0, e.buttons, p.x, p.y, e.timeStamp);
    });
    // The right button steers: no menu over the field.
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => {
      const name = keyName(e);
      if (name === null) return;
      if (e.target instanceof HTMLSelectElement || e.target instanceof HTMLInputElement) return;
      if (e.ctrlKey || e.metaKey) return;  // the browser's own shortcuts
      e.preventDefault();
      sound.gestured();
      if (e.repeat) return;  // a held key is one press
      withText((p) => game._tarvik_key(p, e.altKey ? 1 : 0, 0, e.timeStamp), name);
    });
    // A key that steers holds its press until it comes up.
    window.addEventListener('keyup', (e) => {
      const name = keyName(e);
      if (name !== null) withText((p) => game._tarvik_key_up(p, e.timeStamp), name);
    });
    window.addEventListener('gamepadconnected', () => pads.run());
    window.addEventListener('gamepaddisconnected', () => {
      pads.stop();
      pads.run();
    });
    document.addEventListener('visibilitychange', () => {
      game._tarvik_hidden(document.hidden ? 1 : 0);
      if (document.hidden) pads.stop();
      else pads.run();
    });
    // As the desktop's game window does when another window takes the focus: play waits.
    window.addEventListener('blur', () => game._tarvik_blurred());
    window.addEventListener('resize', relayout);

    const command = (what) => (e) => {
      sound.gestured();
      e.currentTarget.blur();
      withText(game._tarvik_command, what);
    };
    pads.run();  // a pad the browser told of before the page listened

    button('again').addEventListener('click', command('again'));
    button('pause').addEventListener('click', command('pause'));
    button('mute').addEventListener('click', command('mute'));
    button('quit').addEventListener('click', command('quit'));
    button('download').addEventListener('click', (e) => {
      e.currentTarget.blur();
      download();
    });
    const pick = button('pick');
    button('watch').addEventListener('click', (e) => {
      e.currentTarget.blur();
      pick.value = '';
      pick.click();
    });
    pick.addEventListener('change', () => {
      if (pick.files.length > 0) watch(pick.files[0]);
    });
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      document.body.classList.remove('dragging');
      if (e.dataTransfer && e.dataTransfer.files.length > 0) watch(e.dataTransfer.files[0]);
    });
  }

  let lastDownload = null;
  function download() {
    const text = game.UTF8ToString(game._tarvik_recording());
    if (!text) {
      notice('There is no recording of a game yet.');
      return;
    }
    if (lastDownload) URL.revokeObjectURL(lastDownload);
    lastDownload = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = lastDownload;
    a.download = 'tarvik-' + new Date().toISOString().replace(/[:.]/g, '-') + '.script';
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  async function watch(file) {
    sound.gestured();
    if (file.size > MAX_RECORDING_BYTES) {
      notice(`The recording ${file.name} cannot be played: it is larger than 64 MiB.`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      notice(`The recording ${file.name} cannot be read.`);
      return;
    }
    // The file's bytes as they are: the game reads them as the driver reads a script.
    const speed = Number(button('speed').value) || 1;
    const p = game._malloc(Math.max(1, bytes.length));
    try {
      game.HEAPU8.set(bytes, p);
      withText((name) => game._tarvik_watch(p, bytes.length, name, speed), file.name);
    } finally {
      game._free(p);
    }
  }

  // ---------------------------------------------------------------- start

  async function fetchBytes(url) {
    const r = await fetch(url, { cache: 'no-cache' });
    if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
    return new Uint8Array(await r.arrayBuffer());
  }

  async function start() {
    fitScene();
    sound.open();
    const files = fetch('files.json', { cache: 'no-cache' }).then((r) => {
      if (!r.ok) throw new Error(`files.json: ${r.status} ${r.statusText}`);
      return r.json();
    });
    const fonts = Promise.all([document.fonts.load(`bold 48px ${FONT}`, 'SCORE開始'),
                               document.fonts.load(`24px ${FONT}`, '開始')]);
    let module;
    let list;
    try {
      [module, list] = await Promise.all([createTarvik({ page, print: console.log, printErr: console.warn }), files]);
    } catch (e) {
      notice('TARVIK cannot start: ' + (e && e.message ? e.message : e), true);
      document.body.dataset.state = 'stopped';
      return;
    }
    game = module;
    // The pictures into the game's own file system, where it reads and checks them as the
    // desktop game reads its files: one that cannot be fetched is missing there.
    game.FS.mkdir('/pictures');
    const got = await Promise.all(list.pictures.map((name) =>
      fetchBytes('pictures/' + name).then((bytes) => [name, bytes], () => [name, null])));
    for (const [name, bytes] of got) if (bytes) game.FS.writeFile('/pictures/' + name, bytes);
    // The sounds decoded now; one that cannot be fetched or decoded stays silent.
    await Promise.all(list.sounds.map(async (name) => {
      if (!sound.ctx) return;
      try {
        const bytes = await fetchBytes('sounds/' + name);
        sound.buffers.set(name, await sound.ctx.decodeAudioData(bytes.buffer));
      } catch (e) {
        notice(`The sound sounds/${name} cannot be played (${e && e.message ? e.message : e}); the game goes on without it.`);
      }
    }));
    await fonts.catch(() => {});
    const keeps = storageWorks();
    if (!keeps) notice('This browser refuses the page its storage: the game plays, but keeps no best score.');
    listen();
    game.callMain([]);
    game.booted = true;
    game._tarvik_boot(keeps ? 1 : 0);
    // For whoever looks at the page from outside (its tests): the game's state as the headless
    // driver prints it, and how the last replay ended. Reading only.
    window.tarvik = Object.freeze({
      state: () => game.UTF8ToString(game._tarvik_state()),
      replayOutcome: () => game.UTF8ToString(game._tarvik_replay_outcome()),
      busy: () => busy,
    });
  }

  start();
})();
