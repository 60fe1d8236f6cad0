// Turns the visual effects into quads of the frame's post-render batch:
// a particle effect into one quad per live particle (facing the camera,
// lying on the ice, or stretched from a fixed point), a bolt into a ribbon
// of quads along its links. The post-render task draws them.
#pragma once

class tEffectsParticle;
class tEffectsBolt;

// Nothing without a texture. Reorders the live particles by one sorting
// pass first.
void tEffectsPlatRenderParts(tEffectsParticle* effect);
// Nothing without a texture or with fewer than two links.
void tEffectsPlatRenderBolt(tEffectsBolt* bolt);
// One bubble pass over the live particles towards descending view depth: a
// big disorder settles over several frames, at a fixed cost per frame.
void Sort(tEffectsParticle* effect);

// Depth test greater-or-equal without depth writes: particles overlap
// freely and never hide each other.
constexpr int EFFECT_PARTICLE_TEST = 0x517F1;
// Alpha test at 127 with failing pixels kept out of the depth buffer,
// depth test greater-or-equal.
constexpr int EFFECT_BOLT_TEST = 0x517FB;
// Grounders lie this high: just above the ice, never in it.
constexpr float EFFECT_GROUND_HEIGHT = 0.005f;
