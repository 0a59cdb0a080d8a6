// The canvas is drawn at most 2 pixels per CSS pixel, as browsers draw their own pages: a phone
// at device scale 3 would otherwise draw 2.25 times the pixels for a sharpness a child's eye does
// not take in at arm's length, and miss its refreshes doing it. The browser scales the canvas up.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  }
});
