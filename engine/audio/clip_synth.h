// The game's sounds, synthesised at start-up instead of shipped as recordings. Each is mono at
// the mix rate, so no resampling happens unless a pitch asks for it.
//
// Loops are seamless by construction: every periodic part has a whole number of cycles in the
// loop, and noise is filtered circularly (the filter runs once around the loop to settle, then
// again for real), so the last sample leads into the first like any other pair.
#pragma once

#include "engine/audio/audio_clip.h"

namespace qs {

struct GameClips {
  AudioClipRef engineLoop;     // diesel idle; the game sets its pitch from engine speed
  AudioClipRef engineStart;    // starter cranking, then the engine catching
  AudioClipRef bell;           // the placement bell
  AudioClipRef reverseBeeper;  // reversing alarm, a loop of one beep and one pause
  AudioClipRef uiClick;
};

// Made on the first call, then shared.
const GameClips& StandardClips();

AudioClipRef SynthEngineLoop();
AudioClipRef SynthEngineStart();
AudioClipRef SynthBell();
AudioClipRef SynthReverseBeeper();
AudioClipRef SynthUiClick();

}  // namespace qs
