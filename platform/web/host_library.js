// The page's side of the web host: what platform/web_host.cpp asks of the
// browser. Each call hands over to the page's own script (page.js), which
// owns the elements, the clock's source and the music.
mergeInto(LibraryManager.library, {
  web_page_create_context__deps: ['$Browser', '$GL'],
  web_page_create_context: function (alpha, depth, stencil, preserve) {
    var attributes = {
      majorVersion: 2, minorVersion: 0,
      alpha: !!alpha, depth: !!depth, stencil: !!stencil,
      antialias: false, premultipliedAlpha: true,
      preserveDrawingBuffer: !!preserve,
    };
    var ctx = Browser.createContext(Module.canvas, true, true, attributes);
    return ctx ? GL.currentContext.handle : 0;
  },
  web_page_still_mode: function () { return Module.page.stillMode() ? 1 : 0; },
  web_page_full_screen: function () { Module.page.fullScreen(); },
  web_page_hide_cursor: function () { Module.page.hideCursor(); },
  web_page_add_menu_entry: function (label, value) { Module.page.addMenuEntry(UTF8ToString(label), value); },
  web_page_attach_menu: function (button) { Module.page.attachMenu(button); },
  web_page_start_loop: function () { Module.page.startLoop(); },
  web_page_play_music: function (file) { Module.page.playMusic(UTF8ToString(file)); },
  // The frame as the page will show it is opaque: its alpha, which the
  // scenes blend with inside the frame, is set to 1 once the frame is done.
  // WebGL state is put back exactly as it was.
  web_page_make_opaque__deps: ['$GL'],
  web_page_make_opaque: function () {
    var gl = GL.currentContext.GLctx;
    var mask = gl.getParameter(gl.COLOR_WRITEMASK);
    var clear = gl.getParameter(gl.COLOR_CLEAR_VALUE);
    var scissor = gl.isEnabled(gl.SCISSOR_TEST);
    if (scissor) gl.disable(gl.SCISSOR_TEST);
    gl.colorMask(false, false, false, true);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
    gl.clearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) gl.enable(gl.SCISSOR_TEST);
  },
});
// INTERIM until the GL layer lands: emscripten's GL emulation lacks these.
mergeInto(LibraryManager.library, { glMaterialf: function () {} });
