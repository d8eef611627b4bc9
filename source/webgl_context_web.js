// The WebGL context under SDL's renderer when the browser takes it away and gives it back
// (README.md, "Play in a browser"). The view then replaces its renderer: the old one's context
// is deleted, and a new one made on the same canvas.
mergeInto(LibraryManager.library, {
  // emscripten's own, less one step: its GL.deleteContext also takes every handler that
  // emscripten's html5 API put on the context's canvas off it, and so SDL's key handlers on the
  // canvas, though the canvas stays and the new renderer draws on it. This deletes the context
  // alone.
  eglDestroyContext__deps: ['$EGL', '$GL'],
  eglDestroyContext: function(display, context) {
    if (display != 62000 /* emscripten's one EGLDisplay */) {
      EGL.setErrorCode(0x3008 /* EGL_BAD_DISPLAY */);
      return 0;
    }
    if (context != 62004 /* emscripten's one EGLContext */) {
      EGL.setErrorCode(0x3006 /* EGL_BAD_CONTEXT */);
      return 0;
    }
    var record = GL.contexts[EGL.context];
    if (GL.currentContext === record)
      GL.currentContext = null;
    if (record && record.GLctx.canvas)
      record.GLctx.canvas.GLctxObject = undefined;
    GL.contexts[EGL.context] = null;
    EGL.setErrorCode(0x3000 /* EGL_SUCCESS */);
    if (EGL.currentContext == context)
      EGL.currentContext = 0;
    return 1;
  },

  // Once the browser has given a canvas its context back, every context that SDL made on that
  // canvas before stays lost: its renderer's objects belong to the context that was lost. Its
  // calls then go to a context of a canvas of its own, lost for good, where the browser ignores
  // them without a word, as it did while the canvas's context was lost; the browser would warn
  // of every one in the restored context. A browser without WEBGL_lose_context keeps them where
  // they were.
  lifeRetireContexts__deps: ['$GL'],
  lifeRetireContexts: function() {
    var spare = document.createElement('canvas').getContext('webgl');
    var lose = spare && spare.getExtension('WEBGL_lose_context');
    if (!lose)
      return;
    lose.loseContext();
    GL.contexts.forEach(function(record) {
      if (record && record.GLctx.canvas === Module['canvas'])
        record.GLctx = spare;
    });
    if (GL.currentContext && GL.currentContext.GLctx === spare)
      Module.ctx = GLctx = spare;
  },
});
