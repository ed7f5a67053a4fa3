// The page's side of the game, run before it starts: the stored settings on IndexedDB, the first
// tap (sound may only start after one; a phone may ask before it reports its orientation) and the
// frame-rate report.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The store's folder lives on IndexedDB: read back before the game opens it.
  ENV.KORA_DATA_DIR = '/kora';
  FS.mkdir('/kora');
  FS.mount(IDBFS, {}, '/kora');
  addRunDependency('kora-store');
  FS.syncfs(true, function (err) {
    if (err) console.log('Stored settings: IndexedDB could not be read (' + err + '); starting from defaults');
    removeRunDependency('kora-store');
  });
});

// Copies the store's folder to IndexedDB after a committed write. One copy at a time; writes made
// while one runs are carried by the next, and each write hears back once a copy that holds it ends.
(function () {
  var running = false, waiting = 0;
  function start() {
    var carried = waiting;
    waiting = 0;
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.log('Stored settings: IndexedDB write failed (' + err + ')');
      for (var i = 0; i < carried; ++i) Module._kora_store_synced(err ? 0 : 1);
      if (waiting) start();
    });
  }
  Module.koraSyncStore = function () {
    ++waiting;
    if (!running) start();
  };
})();

(function () {
  var asked = false;
  function firstTap() {
    // OpenAL's audio contexts start suspended until the page has had a gesture.
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
      }
    }
    if (!asked && typeof DeviceOrientationEvent !== 'undefined' &&
        typeof DeviceOrientationEvent.requestPermission === 'function') {
      asked = true;
      DeviceOrientationEvent.requestPermission().catch(function () {});
    }
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, firstTap, true);
  });
})();

// The game's line every five seconds (frames, frame rate, coins, distance): to the console, and
// the frame rate to the label in the corner.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  setInterval(function () { Module._kora_web_report(); }, 5000);
});
