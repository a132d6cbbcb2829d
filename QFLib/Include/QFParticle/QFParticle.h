// Particle emitters and the forces and shapes that move them: the module's
// whole interface.  Each asset type registers itself with the asset pool
// when first used; start-up calls the types' Initialise, which do nothing
// more.
//
//   tQFAssetPool::Load("Samples/particles", &Block, true);     // emitters, forces, planes, polygons
//   tQFSpriteEmitter* pSparks = tQFSpriteEmitter::Find("//Samples/sparks");
//   pNode->SetQFWorldProcessAPI(pSparks, true);                // stepped and drawn by the world pass
//
// QFParticle/QFParticleForce.h: forces, planes and emission polygons.
// QFParticle/QFEmitter.h: the emitter core and its three kinds (and the
//   decisions this host made about outside input and threads).
// QFParticle/WIIEmitter.h: the console classes of the sprite and point
//   kinds.
#pragma once

#include "QFParticle/QFEmitter.h"
#include "QFParticle/QFParticleForce.h"
#include "QFParticle/WIIEmitter.h"
