// emscripten_sleep for the web build, in place of emscripten's own: a sleep of no time returns
// at once instead of handing the browser a turn.
//
// Under Asyncify SDL hands the browser a turn with a sleep of no time after every present, on
// top of the one the program's loop takes in SDL_Delay each turn; and the browser holds back
// every timer set from another timer by at least 4 ms. That second yield made half of a turn
// at the shortest delay. The loop never sleeps less than 1 ms, so the browser still gets a turn
// each time round, as on the desktop, where the loop sleeps once a turn. SDL's own switch for
// its yields, SDL_HINT_EMSCRIPTEN_ASYNCIFY, cannot serve: it turns SDL_Delay into a busy wait,
// and the page stops.
mergeInto(LibraryManager.library, {
  emscripten_sleep__deps: ['$safeSetTimeout'],
  emscripten_sleep: function(ms) {
    if (ms === 0)
      return;
    Asyncify.handleSleep((wakeUp) => safeSetTimeout(wakeUp, ms));
  },
});
