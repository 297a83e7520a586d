// The page's side of the web host: what hosts/web/web_host.cpp asks of the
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
  web_page_ticks: function () { return Module.page.ticks(); },
});
