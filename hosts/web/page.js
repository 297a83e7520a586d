// The page around the show: fetches the images, shows the start card, runs
// the frame loop on the browser's animation frames, plays the music, turns
// keys and the right-button menu into the show's input, and ends the show
// when the show ends itself (its exit(0) arrives here as an ExitStatus).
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

  var params = new URLSearchParams(location.search);
  var stillParam = params.get('still');
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');
  var card = document.getElementById('card');
  var cardText = document.getElementById('card-text');
  var menu = document.getElementById('menu');
  var ended = document.getElementById('ended');

  var state = { phase: 'loading', frames: 0, music: null };
  var looping = false;
  var frameRequest = 0;
  var endTimer = 0;
  var menuButton = -1;
  var wasFullScreen = false;
  var pointer = { x: 0, y: 0 };
  var nextStillFrame = 0;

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

  function fetchInto(name) {
    return fetch(name, { cache: 'no-cache' })
      .then(function (r) { return r.ok ? r.arrayBuffer() : null; })
      .then(function (bytes) { if (bytes) FS.writeFile(name, new Uint8Array(bytes)); })
      .catch(function () {});   // a missing image is the show's to report
  }

  // The images the show's table names go into its file system before the
  // start card shows; any that cannot be fetched are missing there, and the
  // show says so as it starts.
  function fetchImages() {
    var names = [];
    for (var i = 0; i < Module._web_image_count(); i++) names.push(UTF8ToString(Module._web_image_file(i)));
    return Promise.all(names.map(fetchInto));
  }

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
      if (looping) frameRequest = requestAnimationFrame(animationFrame);
    }
  }

  function endShow(faulty) {
    if (state.phase === 'ended') return;
    state.phase = 'ended';
    looping = false;
    cancelAnimationFrame(frameRequest);
    clearInterval(endTimer);
    if (state.music) {
      state.music.pause();
      state.music.currentTime = 0;
    }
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
    // Silent, with no error, when the file is missing or cannot be decoded.
    playMusic: function (file) {
      var music = new Audio();
      music.loop = true;
      music.addEventListener('error', function () {});
      music.src = file;
      state.music = music;
      var playing = music.play();
      if (playing) playing.catch(function () {});
    },
  };

  function start() {
    if (state.phase !== 'ready') return;
    card.hidden = true;
    callShow(function () { Module._web_start(); });
  }

  // ---- still mode ----
  function frameTime(k) { return Module._web_frame_time(k, fps); }

  // Draws every frame of the virtual clock before `ms` into a one-pixel
  // viewport, then the frame at `ms` in full. Times only go forward.
  function stillTo(ms) {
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

  function parseSize(text) {
    var m = /^(\d+)x(\d+)$/.exec(text || '');
    return m ? { w: +m[1], h: +m[2] } : { w: 640, h: 480 };
  }

  function runStill() {
    var size = parseSize(params.get('size'));
    var ms = Math.max(0, parseInt(stillParam, 10) || 0);
    card.hidden = true;
    stage.classList.add('still');
    canvas.width = size.w;
    canvas.height = size.h;
    Module._web_reshape(size.w, size.h);
    state.phase = 'still';
    if (!callShow(function () { Module._web_still_begin(); })) return;
    stillTo(ms).then(function (drawn) { if (drawn) document.title = 'done'; });
  }

  function ready() {
    if (!Module._web_has_window()) {
      cardText.textContent = 'This browser cannot draw WebGL 2, which the show needs.';
      return;
    }
    fetchImages().then(function () {
      if (stillParam !== null) return runStill();
      fitCanvas();
      state.phase = 'ready';
      card.classList.add('ready');
      cardText.textContent = 'click to start';
    });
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
    printErr: function (text) { console.error(text); },
    postRun: [ready],
    page: hooks,
  };

  return { state: state, stillTo: stillTo, timeFrames: timeFrames, scenes: scenes };
})();
