// The page around the show: fetches the program, the images and the music
// (saying how much has arrived), shows the start card once all of it is
// ready, runs the frame loop on the browser's animation frames, plays the
// music with the show's clock running on it, turns keys and the
// right-button menu into the show's input, and ends the show when the show
// ends itself (its exit(0) arrives here as an ExitStatus).
//
// Still mode, index.html?still=MS&size=WxH, draws the show on a 60-fps
// virtual clock up to the frame at MS, as ostrel-capture --frame does, leaves
// it on the canvas and sets the page title to "done".
'use strict';

var ostrel = (function () {
  var fps = 60;                 // the still mode's virtual clock, as the capture's default
  var frameBudgetMs = 100;      // work per turn of the page's event loop in still mode
  var endCheckMs = 250;         // how often the end of the show is checked with no frames drawn
  var escapeKey = 27;
  var namedKeys = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9, Delete: 127 };
  var stillDefault = { w: 640, h: 480 };
  var programFiles = ['ostrel.wasm', 'ostrel.js'];
  // The music is asked to start this far ahead, so that the audio thread has
  // not already rendered past the moment it is given.
  var musicLeadS = 0.1;
  var musicRate = 44100;        // the track's sample rate (tools/make_assets)
  // After the click the clock waits this long for the first sound to be
  // heard; a browser that plays nothing by then gets the show on the page's
  // own clock. Output that stands still this long (a device taken away, an
  // audio thread starved) leaves the clock to go on by itself; once the
  // sound moves again the music starts again where the clock has got to,
  // and the clock follows it again.
  var firstSoundLimitMs = 3000;
  var soundStallMs = 500;
  // Sound that comes back this far behind the clock is started again at
  // the clock's place.
  var rejoinSlackMs = 50;
  var noteShowMs = 10000;       // how long the show's own messages stay over the picture
  var bytesPerMB = 1e6;

  var params = new URLSearchParams(location.search);
  var stillParam = params.get('still');
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');
  var card = document.getElementById('card');
  var cardText = document.getElementById('card-text');
  var progress = document.getElementById('progress');
  var notes = document.getElementById('notes');
  var menu = document.getElementById('menu');
  var ended = document.getElementById('ended');

  // The site's files and their sizes, written into the page by tools/web.sh;
  // a page with all of them inside (tools/web.sh's one-file build) carries
  // their bytes too, in base64.
  var site = JSON.parse(document.getElementById('site-files').textContent || '{}');
  var inlined = window.ostrelInlined || null;

  var state = { phase: 'loading', frames: 0, music: null, musicReady: false, startLagMs: null, notes: [] };
  var looping = false;
  var frameRequest = 0;
  var endTimer = 0;
  var menuButton = -1;
  var wasFullScreen = false;
  var pointer = { x: 0, y: 0 };
  var nextStillFrame = 0;
  var still = null;             // in still mode: { ms, w, h } as asked
  var musicBuffer = null;
  var fetches = {};             // name -> promise of its bytes, or of null when it did not arrive
  var arrived = {};             // name -> bytes arrived so far
  var missing = [];

  // The tick counter the show reads (hosts/web/web_host.cpp): held at 0
  // until the music is heard, then the music's own time as the audio output
  // reports it, between its reports carried on by performance.now(). With no
  // music it runs on performance.now() from the moment the music would
  // have started. It never runs back.
  var clock = { mode: 'held', last: 0, zero: 0, context: null, startS: 0, playedAt: 0,
                heard: false, lastContextS: -1, movedAt: 0 };

  function say(text) { cardText.textContent = text; }

  // A call into the show. The show ends the process with exit(0), which
  // emscripten turns into an ExitStatus thrown out of the call; anything
  // else thrown is a fault, which ends the show too, with its message.
  function callShow(fn) {
    try {
      fn();
      return true;
    } catch (e) {
      var exited = e && e.name === 'ExitStatus';
      if (!exited) console.error('the show stopped on a fault: ' + (e && e.stack ? e.stack : e));
      endShow(!exited);
      return false;
    }
  }

  // ---- notes to the viewer ----
  function showNotes() {
    notes.textContent = '';
    state.notes.forEach(function (text) {
      var line = document.createElement('div');
      line.textContent = text;
      notes.appendChild(line);
    });
    notes.hidden = state.notes.length === 0;
  }

  function addNote(text) {
    state.notes.push(text);
    showNotes();
  }

  // The files the show goes on without, as the card tells them.
  function noteMissing(images, music, undecodable) {
    if (images.length) {
      addNote('Not found: ' + images.join(', ') + '. The show plays without ' +
              (images.length === 1 ? 'this picture.' : 'these pictures.'));
    }
    if (music) addNote('Not found: ' + music + '. The show plays without its music.');
    if (undecodable) addNote('This browser cannot play ' + undecodable + '. The show plays without its music.');
  }

  // ---- loading, with how much has arrived ----
  function megabytes(bytes) { return (bytes / bytesPerMB).toFixed(1) + ' MB'; }

  function showProgress() {
    if (state.phase !== 'loading') return;
    var got = 0;
    var total = 0;
    Object.keys(arrived).forEach(function (name) { got += arrived[name]; });
    Object.keys(site).forEach(function (name) { if (wanted(name)) total += site[name]; });
    if (total > 0) {
      got = Math.min(got, total);
      say('loading\u2026 ' + megabytes(got) + ' of ' + megabytes(total));
      progress.max = total;
      progress.value = got;
      progress.hidden = false;
    } else {
      say('loading\u2026 ' + megabytes(got));
    }
  }

  // Still mode draws no sound: it does not fetch the music.
  function wanted(name) { return still === null || !/\.ogg$/.test(name); }

  function joined(chunks, length) {
    var bytes = new Uint8Array(length);
    var at = 0;
    chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
    return bytes;
  }

  function fromBase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The bytes of one of the site's files, counted into the progress as they
  // arrive; null when it cannot be had.
  function fetchFile(name) {
    if (fetches[name]) return fetches[name];
    if (inlined) {
      fetches[name] = Promise.resolve(name in inlined ? fromBase64(inlined[name]) : null);
    } else {
      fetches[name] = fetch(name, { cache: 'no-cache' }).then(function (response) {
        if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
        var reader = response.body.getReader();
        var chunks = [];
        var length = 0;
        function more() {
          return reader.read().then(function (part) {
            if (part.done) return joined(chunks, length);
            chunks.push(part.value);
            length += part.value.length;
            arrived[name] = length;
            showProgress();
            return more();
          });
        }
        return more();
      }).catch(function () { return null; });
    }
    fetches[name] = fetches[name].then(function (bytes) {
      if (!bytes) missing.push(name);
      return bytes;
    });
    return fetches[name];
  }

  // The program first, everything else at the same time: the images and the
  // music are fetched by the site's list before the program can name them.
  function loadProgram() {
    showProgress();
    var program = Promise.all(programFiles.map(fetchFile));
    Object.keys(site).forEach(function (name) { if (wanted(name)) fetchFile(name); });
    program.then(function (bytes) {
      if (!bytes[0] || !bytes[1]) {
        state.phase = 'failed';
        progress.hidden = true;
        say('The show\u2019s program did not arrive (' + missing.join(', ') +
            '): copy every file the folder holds to the web server.');
        return;
      }
      Module.wasmBinary = bytes[0].buffer;
      var script = document.createElement('script');
      script.src = URL.createObjectURL(new Blob([bytes[1]], { type: 'text/javascript' }));
      document.body.appendChild(script);
    });
  }

  // The images the show's table names go into its file system; any that
  // cannot be had are missing there, and the show says so as it starts.
  function loadImages() {
    var names = [];
    for (var i = 0; i < Module._web_image_count(); i++) names.push(UTF8ToString(Module._web_image_file(i)));
    return Promise.all(names.map(function (name) {
      return fetchFile(name).then(function (bytes) {
        if (bytes) FS.writeFile(name, bytes);
        return bytes ? null : name;
      });
    })).then(function (lost) { return lost.filter(Boolean); });
  }

  // The music, fetched and decoded whole before the card offers the click,
  // so the sound can start the moment the show's clock does. Decoded at the
  // track's own rate, which the audio context is then opened at.
  function loadMusic(name) {
    return fetchFile(name).then(function (bytes) {
      if (!bytes) return { lost: name };
      var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      if (!Offline || !window.AudioContext) return { undecodable: name };
      state.phase = 'preparing';
      progress.hidden = true;
      say('preparing the music\u2026');
      return new Offline(2, 1, musicRate).decodeAudioData(bytes.buffer).then(function (buffer) {
        musicBuffer = buffer;
        state.musicReady = true;
        return {};
      }, function () { return { undecodable: name }; });
    });
  }

  // ---- the clock and the music ----

  // Milliseconds of the music heard at `now`, from the audio output's last
  // report of which moment of the context it was playing when.
  function heardMs(now) {
    var ctx = clock.context;
    var ts = ctx.getOutputTimestamp ? ctx.getOutputTimestamp()
      : { contextTime: ctx.currentTime - (ctx.outputLatency || 0) - (ctx.baseLatency || 0), performanceTime: now };
    if (!(ts.performanceTime > 0)) return null;
    if (ts.contextTime !== clock.lastContextS) {
      clock.lastContextS = ts.contextTime;
      clock.movedAt = now;
    }
    clock.timestamp = ts;
    return (ts.contextTime - clock.startS) * 1000 + (now - ts.performanceTime);
  }

  // The music from `offsetS` into it, heard from context time `at` on.
  function startMusic(at, offsetS) {
    if (state.music) {
      try {
        state.music.source.stop();
      } catch (e) { /* it had not started */ }
    }
    var source = clock.context.createBufferSource();
    source.buffer = musicBuffer;
    source.loop = true;
    source.connect(clock.context.destination);
    source.start(at, offsetS % musicBuffer.duration);
    clock.startS = at - offsetS;
    state.music = { source: source, context: clock.context, paused: false };
  }

  // The sound came back behind a clock that went on without it: the music
  // starts again a moment ahead, at the place the clock will have reached
  // when that moment is heard.
  function rejoinMusic(now) {
    var ts = clock.timestamp;
    var at = clock.context.currentTime + musicLeadS;
    var heardAt = ts.performanceTime + (at - ts.contextTime) * 1000;
    startMusic(at, (clock.last + heardAt - now) / 1000);
  }

  function runAlone(now) {
    clock.mode = 'alone';
    clock.zero = now - clock.last;
  }

  function ticks() {
    var now = performance.now();
    var heard = clock.context && clock.mode !== 'held' ? heardMs(now) : null;
    if (heard !== null && heard > 0 && now - clock.movedAt <= soundStallMs) {
      if (clock.mode === 'alone' && heard < clock.last - rejoinSlackMs) {
        rejoinMusic(now);
        heard = clock.last;
      }
      clock.heard = true;
      clock.mode = 'music';
      clock.last = Math.max(clock.last, heard);
    } else if (clock.mode === 'music' && (clock.heard || now - clock.playedAt > firstSoundLimitMs)) {
      runAlone(now);
    }
    if (clock.mode === 'alone') clock.last = Math.max(clock.last, now - clock.zero);
    return clock.last;
  }

  // How far the music heard is ahead of the show's clock now, in ms
  // (negative: behind); null while no music is heard.
  function musicLagMs() {
    if (!state.music || state.music.paused || clock.mode !== 'music') return null;
    var heard = heardMs(performance.now());
    if (heard === null || heard <= 0) return null;
    return heard - Module._web_show_ms();
  }

  // The audio context opens at the click, where browsers allow sound, so
  // its output is running by the time the show starts the music.
  function openAudio() {
    if (!musicBuffer) return;
    try {
      clock.context = new AudioContext({ sampleRate: musicBuffer.sampleRate });
    } catch (e) {
      clock.context = new AudioContext();
    }
    clock.context.resume().catch(function () {});
  }

  function stopMusic() {
    if (!state.music) return;
    try {
      state.music.source.stop();
    } catch (e) { /* it had not started */ }
    state.music.context.close().catch(function () {});
    state.music.paused = true;
    clock.context = null;
  }

  // ---- the frame loop ----

  // Each scene's name and window, from the show's table.
  function scenes() {
    var list = [];
    for (var i = 0; i < Module._web_scene_count(); i++) {
      list.push({ name: UTF8ToString(Module._web_scene_name(i)),
                  start: Module._web_scene_start(i), end: Module._web_scene_end(i) });
    }
    return list;
  }

  function fitCanvas() {
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(stage.clientWidth * ratio));
    var h = Math.max(1, Math.round(stage.clientHeight * ratio));
    if (w !== canvas.width || h !== canvas.height) {
      canvas.width = w;
      canvas.height = h;
    }
    Module._web_reshape(canvas.width, canvas.height);
  }

  function animationFrame() {
    if (!looping) return;
    if (canvas.width !== Math.round(stage.clientWidth * (window.devicePixelRatio || 1)) ||
        canvas.height !== Math.round(stage.clientHeight * (window.devicePixelRatio || 1))) {
      fitCanvas();
    }
    if (callShow(function () { Module._web_frame(); })) {
      state.frames++;
      if (state.startLagMs === null) state.startLagMs = musicLagMs();
      if (looping) frameRequest = requestAnimationFrame(animationFrame);
    }
  }

  function endShow(faulty) {
    if (state.phase === 'ended') return;
    state.phase = 'ended';
    looping = false;
    cancelAnimationFrame(frameRequest);
    clearInterval(endTimer);
    stopMusic();
    menu.hidden = true;
    stage.classList.remove('no-cursor');
    if (stillParam !== null) {
      document.title = faulty ? 'failed' : 'ended';
      return;
    }
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    ended.hidden = false;
  }

  function keyCode(e) {
    if (e.key in namedKeys) return namedKeys[e.key];
    if (e.key.length === 1 && e.key.charCodeAt(0) < 256) return e.key.charCodeAt(0);
    return -1;   // the show registers no special-key callback
  }

  function sendKey(code) {
    callShow(function () { Module._web_key(code, pointer.x, pointer.y); });
  }

  function showMenu(x, y) {
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
    menu.hidden = false;
  }

  // What the web host asks of the page (hosts/web/host_library.js).
  var hooks = {
    stillMode: function () { return stillParam !== null; },
    fullScreen: function () {
      if (!stage.requestFullscreen) return;
      stage.requestFullscreen().then(function () {
        // Escape would only leave full screen; with the keyboard locked it
        // reaches the show (holding it still leaves full screen).
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(function () {});
      }).catch(function () {});
    },
    hideCursor: function () { stage.classList.add('no-cursor'); },
    addMenuEntry: function (label, value) {
      var entry = document.createElement('div');
      entry.textContent = label;
      entry.addEventListener('click', function () {
        menu.hidden = true;
        callShow(function () { Module._web_menu(value); });
      });
      menu.appendChild(entry);
    },
    attachMenu: function (button) { menuButton = button; },
    startLoop: function () {
      state.phase = 'playing';
      looping = true;
      endTimer = setInterval(function () {
        if (looping && Module._web_show_over()) endShow();
      }, endCheckMs);
      frameRequest = requestAnimationFrame(animationFrame);
    },
    // The music the card's click opened the output for starts a moment
    // ahead; the clock, which the show has just read as its zero, holds
    // until that moment is heard. Without music the show plays silent on
    // the page's own clock.
    playMusic: function () {
      var now = performance.now();
      if (!clock.context) {
        runAlone(now);
        return;
      }
      startMusic(clock.context.currentTime + musicLeadS, 0);
      clock.mode = 'music';
      clock.playedAt = now;
    },
    ticks: ticks,
  };

  function start() {
    if (state.phase !== 'ready') return;
    card.hidden = true;
    openAudio();
    callShow(function () { Module._web_start(); });
    // The show's own messages (the images it could not load) stay a while.
    setTimeout(function () { notes.hidden = true; }, noteShowMs);
  }

  // ---- still mode ----
  function frameTime(k) { return Module._web_frame_time(k, fps); }

  // Draws every frame of the virtual clock before `ms` into a one-pixel
  // viewport, then the frame at `ms` in full. Times only go forward. A
  // moment between two frames is one frame more, whose idle call moves the
  // tunnels and the puzzle on by a step: every later still would come out a
  // step ahead of the same still asked alone, so none is drawn after it.
  var lastStillMs = -1;
  var offGridStillMs = -1;
  function stillTo(ms) {
    if (offGridStillMs >= 0) {
      return Promise.reject(new Error('no still after ' + offGridStillMs + ' ms, a moment between two frames: ' +
                                      'it moved the show on by a step (load the page again for a later still)'));
    }
    if (ms < lastStillMs) {
      return Promise.reject(new Error('no still at ' + ms + ' ms after one at ' + lastStillMs +
                                      ' ms: the show only goes forward'));
    }
    lastStillMs = ms;
    return new Promise(function (resolve) {
      function work() {
        var until = performance.now() + frameBudgetMs;
        while (frameTime(nextStillFrame) < ms) {
          var t = frameTime(nextStillFrame);
          if (!callShow(function () { Module._web_still_frame(t, 0); })) return resolve(false);
          nextStillFrame++;
          if (performance.now() > until) return setTimeout(work, 0);
        }
        var drawn = callShow(function () { Module._web_still_frame(ms, 1); });
        if (frameTime(nextStillFrame) === ms) nextStillFrame++;
        else offGridStillMs = ms;
        resolve(drawn);
      }
      work();
    });
  }

  // For the benchmark: draws the next `count` frames of the virtual clock in
  // full, each ended by reading one pixel back, which waits until the GPU
  // process has drawn it. The milliseconds each frame took, in order.
  function timeFrames(count) {
    var gl = Module.ctx;
    var pixel = new Uint8Array(4);
    var times = [];
    for (var i = 0; i < count; i++) {
      var t = frameTime(nextStillFrame++);
      var start = performance.now();
      if (!callShow(function () { Module._web_still_frame(t, 1); })) break;
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      times.push(performance.now() - start);
    }
    return times;
  }

  // The still's parameters as written, or the reason they cannot be; the
  // time's upper bound is the show's, checked once the program is here.
  function readStillParams() {
    if (!/^\d{1,9}$/.test(stillParam)) {
      return { error: 'still=' + stillParam + ' is not a time of the show: give it in whole milliseconds, ' +
                      'from 0 to the show\u2019s end (still=30000 is 0:30).' };
    }
    var size = stillDefault;
    var sizeParam = params.get('size');
    if (sizeParam !== null) {
      var m = /^(\d{1,9})x(\d{1,9})$/.exec(sizeParam);
      if (!m || +m[1] < 1 || +m[2] < 1) {
        return { error: 'size=' + sizeParam + ' is not a picture size: give it as WIDTHxHEIGHT in pixels, ' +
                        'each at least 1, such as size=640x480.' };
      }
      size = { w: +m[1], h: +m[2] };
    }
    return { ms: +stillParam, w: size.w, h: size.h };
  }

  // The canvas at the size asked, or at the largest drawing buffer the
  // browser gives where that is less, and a note saying so.
  function sizeStill() {
    var gl = Module.ctx;
    var viewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
    var largest = gl.getParameter(gl.MAX_RENDERBUFFER_SIZE);
    canvas.width = Math.min(still.w, viewport[0], largest);
    canvas.height = Math.min(still.h, viewport[1], largest);
    // A browser may give less than its limits say (it caps the area).
    var w = gl.drawingBufferWidth;
    var h = gl.drawingBufferHeight;
    canvas.width = w;
    canvas.height = h;
    if (w !== still.w || h !== still.h) {
      addNote('This browser draws at most ' + w + 'x' + h + ' here: the still is that size, not ' +
              still.w + 'x' + still.h + '.');
    }
    Module._web_reshape(w, h);
  }

  function refuse(text) {
    state.phase = 'failed';
    progress.hidden = true;
    card.hidden = false;
    say(text);
    document.title = 'failed';
  }

  function runStill() {
    card.hidden = true;
    stage.classList.add('still');
    sizeStill();
    state.phase = 'still';
    if (!callShow(function () { Module._web_still_begin(); })) return;
    stillTo(still.ms).then(function (drawn) { if (drawn) document.title = 'done'; });
  }

  // The program is running: its window is made, its table can be read.
  function ready() {
    if (!Module._web_has_window()) {
      refuse('This browser cannot draw WebGL 2, which the show needs.');
      return;
    }
    if (still !== null) {
      var end = Module._web_show_end();
      if (still.ms > end) {
        refuse('still=' + still.ms + ' is past the show\u2019s end: the show lasts ' + end / 1000 +
               ' s, so a still is from 0 to ' + end + '.');
        return;
      }
    }
    var music = still === null ? UTF8ToString(Module._web_music_file()) : null;
    Promise.all([loadImages(), music ? loadMusic(music) : {}]).then(function (lost) {
      noteMissing(lost[0], lost[1].lost, lost[1].undecodable);
      if (still !== null) return runStill();
      progress.hidden = true;
      fitCanvas();
      state.phase = 'ready';
      card.classList.add('ready');
      say('click to start');
    });
  }

  // A page opened from a file may not read the files beside it; only the
  // one-file build, which carries them inside, plays from there.
  function openedFromFile() {
    return location.protocol === 'file:' && !inlined;
  }

  card.addEventListener('click', start);
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  window.addEventListener('keydown', function (e) {
    if (!looping) return;
    var code = keyCode(e);
    if (code < 0) return;
    e.preventDefault();
    sendKey(code);
  });
  // Leaving full screen by the browser's own Escape is the viewer's Escape.
  document.addEventListener('fullscreenchange', function () {
    if (document.fullscreenElement) {
      wasFullScreen = true;
    } else if (wasFullScreen && looping) {
      sendKey(escapeKey);
    }
  });
  stage.addEventListener('mousemove', function (e) {
    var ratio = window.devicePixelRatio || 1;
    pointer.x = Math.round(e.offsetX * ratio);
    pointer.y = Math.round(e.offsetY * ratio);
  });
  stage.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  stage.addEventListener('mousedown', function (e) {
    if (menu.contains(e.target)) return;
    menu.hidden = true;
    if (looping && e.button === menuButton) showMenu(e.clientX, e.clientY);
  });

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    // The show's messages, as the program writes them on standard error,
    // also go over the picture for the viewer.
    printErr: function (text) {
      console.error(text);
      addNote(text);
    },
    postRun: [ready],
    page: hooks,
  };

  if (stillParam !== null) {
    still = readStillParams();
    if (still.error) {
      refuse(still.error);
      still = null;
    }
  }
  if (state.phase === 'failed') {
    // the card says why
  } else if (openedFromFile()) {
    var folder = decodeURIComponent(location.pathname.replace(/\/[^\/]*$/, '')) || '.';
    refuse('This page was opened as a file, and a browser lets a page read the files beside it only ' +
           'from a web server. Open ostrel-one-file.html beside it instead, which holds every file inside, ' +
           'or serve this folder: python3 -m http.server -d ' + folder + ' 8000, then open http://127.0.0.1:8000/');
  } else {
    loadProgram();
  }

  return { state: state, stillTo: stillTo, timeFrames: timeFrames, scenes: scenes, musicLagMs: musicLagMs };
})();
