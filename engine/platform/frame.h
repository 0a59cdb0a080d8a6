#pragma once
// One game frame, in this order of named phases (World::step runs overlays to end of frame; the
// runner then does drawing, once a display frame, after the game frames it ran; FrameDriver in
// frame_driver.h runs game frames so for every loop). Comments elsewhere name a phase, never its
// place in the list.
//   overlays: the run clock advances; overlays (the grown-ups' gate on top, then the ad networks'
//      test ads) take the pointer when it is theirs, top first, and deliver what is due, and one that
//      holds the game paused ends the frame here,
//      after posted work has run (of the phases after it only drawing happens then);
//      otherwise game time advances by one game frame, 1/60 s, however the game runs; input for
//      the frame has been read (window events or the headless script);
//      work posted from other threads runs, in posting order;
//   starts: sources, emitters and animators set to play on load start, then the
//      `started` hooks of behaviours created since the last frame (ones added by a `started`
//      hook start in this same phase);
//   physics: 3D colliders and bodies take their objects' poses; particles step, those of emitters that
//      collide along the 3D colliders (a particle that strikes dies or bounces); then 2D physics:
//      bodies take their objects' poses (set by code or tweens), Box2D steps, simulated bodies
//      move their objects, and the step's trigger entries call `triggerEntered` on the trigger's
//      behaviours; then Bullet steps (forces queued since the last step act in it), simulated 3D
//      bodies move their objects, and each emitter's behaviours get `particleHit` once per object
//      its particles struck in the step;
//   presses: press hooks (`pressBegan`, `pressDragged`, `pressEnded`) and button taps with their clicks
//      (a button with a hold sends once it has been held that long on it), unless an overlay
//      took the pointer this frame;
//   frame hooks: `frame` hooks, in the order the behaviours were created;
//   tweens: tweens advance; finished ones are removed, then call their completion by named message;
//   sequences: sequences whose wait is over resume; repeating calls fire (after the tweens, so a sequence
//      that waits as long as a tween it started runs on with that tween finished);
//   end of frame: removed behaviours and destroyed objects go (their `destroyed` hooks run),
//      then a requested scene load happens (old objects go except survivors, the new scene's
//      objects are created and get `created`; copies that destroy themselves go at once);
//   drawing: animators advance, sounds start or end (every game frame); the display frame's last
//      game frame is drawn and mixed; a frame that ended with a scene load is not drawn (the last
//      picture stays), so that no picture of a scene comes before its `started` hooks ran; one
//      under a full-screen overlay is.
