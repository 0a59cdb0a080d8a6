#pragma once
// One frame, in this order (World::step runs 1 to 8; the runner then does 9; FrameDriver in
// frame_driver.h runs a frame so for every loop):
//   1. the run clock advances; overlays (the grown-ups' gate on top, then the ad networks' test
//      ads) take the pointer when it is theirs, top first, and deliver what is due, and one that
//      holds the game paused ends the frame here,
//      after posted work has run (nothing of phases 2 to 9 but the drawing happens then);
//      otherwise game time advances (a fixed step headless, the real frame time in a window, at
//      most 0.1 s); input for the frame has been read (window events or the headless script);
//      work posted from other threads runs, in posting order;
//   2. pending starts: sources, emitters and animators set to play on load start, then the
//      `started` hooks of behaviours created since the last frame (ones added by a `started`
//      hook start in this same phase);
//   3. 3D colliders and bodies take their objects' poses; particles step, those of emitters that
//      collide along the 3D colliders (a particle that strikes dies or bounces); then 2D physics:
//      bodies take their objects' poses (set by code or tweens), Box2D steps, simulated bodies
//      move their objects, and the step's trigger entries call `triggerEntered` on the trigger's
//      behaviours; then Bullet steps (forces queued since the last step act in it), simulated 3D
//      bodies move their objects, and each emitter's behaviours get `particleHit` once per object
//      its particles struck in the step;
//   4. press hooks (`pressBegan`, `pressDragged`, `pressEnded`) and button taps with their clicks
//      (a button with a hold sends once it has been held that long on it), unless an overlay
//      took the pointer this frame;
//   5. `frame` hooks, in the order the behaviours were created;
//   6. tweens advance; finished ones are removed, then call their completion by named message;
//   7. sequences whose wait is over resume; repeating calls fire (after the tweens, so a sequence
//      that waits as long as a tween it started runs on with that tween finished);
//   8. end of frame: removed behaviours and destroyed objects go (their `destroyed` hooks run),
//      then a requested scene load happens (old objects go except survivors, the new scene's
//      objects are created and get `created`; copies that destroy themselves go at once);
//   9. animators advance, sounds start or end, the frame is drawn and mixed; a frame that ended
//      with a scene load is not drawn (the last picture stays), so that no picture of a scene
//      comes before its `started` hooks ran; one under a full-screen overlay is.
