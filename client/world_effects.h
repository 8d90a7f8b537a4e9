#pragma once
// The world's effects that follow things in motion, spawned once a frame after the weapons pass
// and before the effects are aged: the own character's footsteps, the thrown grenades (the model,
// outlined, tumbling along its flight and lying still once it rests, and a spark trail behind it)
// and the embers of burning characters.
#include <vector>

#include <glm/mat4x4.hpp>

struct CharacterFrame;
struct MatchFrame;
struct GrenadeTumble;
struct Projectile;
struct WorldObjects;
namespace render {
struct Renderer;
}

// The grenade model's matrix for a thrown grenade, by its tumble record and the frame's world
// (GrenadeModelMatrix), at the size it has in the hand.
glm::mat4 ThrownGrenadeMatrix(const Projectile& projectile, const std::vector<GrenadeTumble>& tumbles,
                              const MatchFrame& frame);

// After the weapons pass, before the beams and Effects::Update.
void SpawnWorldEffects(WorldObjects& objects, const MatchFrame& frame, const CharacterFrame& characters,
                       render::Renderer& renderer);
