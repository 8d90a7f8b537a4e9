/*
 * Turns each healing field's age and the match clock into a pulsing sphere for the health bomb
 * volume and a fading sprite for the HUD sheet. DrawHealingFields clears both targets first, so a
 * frame with no tuning or no fields draws nothing left over. It then adds one sphere per field
 * from HealingFieldShapeOf and draws the volume. Last, it refills the sheet through
 * QueueHealingIndicators and draws it over the spheres.
 */
#include "client/healing_fields.h"

#include <algorithm>
#include <cmath>

#include "client/match_frame.h"
#include "client/world_objects.h"
#include "render/health_bomb_volume.h"
#include "ui/hud_sheet.h"

namespace {

// The indicator stands out nearly whole at first.
constexpr float kIndicatorAlpha = 0.95f;

}  // namespace

HealingFieldShape HealingFieldShapeOf(float age, double now, const tune::HealingFieldTuning& settings)
{
    // The floor keeps a zero or negative lifetime from dividing by zero; c is the share of the
    // lifetime passed, held in [0,1].
    const float lifetime = std::max(settings.lifetime, 0.001f);
    const float c = std::clamp(age / lifetime, 0.0f, 1.0f);
    // m is the smallest of three ramps: full size, a fade over the last fifth of the lifetime, and
    // a growth over the first sixth of a second. With lifetime 10 and age 0.1, m = min(1, 4.95,
    // 0.6) = 0.6; at age 9 it is min(1, 0.5, 54) = 0.5; at or past the lifetime it is 0.
    const float m = std::min({1.0f, (1.0f - c) * 5.0f, age * 6.0f});
    // A sine of pulseRate cycles per second in [-1,1], taken from the shared clock with no
    // per-field phase, so all fields pulse in step.
    const float pulse = static_cast<float>(std::sin(now * static_cast<double>(settings.pulseRate) * 6.283185307179586));
    const float k = 1.0f + settings.pulseDepth * pulse;
    HealingFieldShape shape;
    // The max keeps a large negative swing of radiusPulse from giving a negative radius.
    shape.radius = std::max(0.0f, settings.radius * m * (1.0f + settings.radiusPulse * pulse));
    shape.faceAlpha = settings.faceAlpha * k * m;
    shape.rimAlpha = settings.rimAlpha * k * m;
    return shape;
}

HealingIndicatorLook HealingIndicatorOf(float age, const tune::HealingFieldTuning& settings)
{
    // With indicatorLifetime 0.5 and age 0.25, c = 0.5: size is indicatorSize times (1 -
    // indicatorShrink * 0.5) and alpha is 0.475; from age 0.5 on, alpha is 0.
    const float c = std::clamp(age / std::max(settings.indicatorLifetime, 0.001f), 0.0f, 1.0f);
    HealingIndicatorLook look;
    look.size = settings.indicatorSize * (1.0f - settings.indicatorShrink * c);
    look.alpha = kIndicatorAlpha * (1.0f - c);
    return look;
}

void QueueHealingIndicators(const WorldObjects& objects, const tune::HealingFieldTuning& settings, HudSheet& sheet)
{
    // Cleared before the row check, so a sheet with no "health" row shows no sprites rather than
    // old ones.
    sheet.sprites.Clear();
    const int32_t row = sheet.metadata.FindRow("health");
    if (row < 0) {
        return;
    }
    const glm::vec3 colour(settings.colour[0], settings.colour[1], settings.colour[2]);
    for (const HealingField& field : objects.healingFields) {
        const HealingIndicatorLook look = HealingIndicatorOf(field.age, settings);
        // Fields past the indicator lifetime have alpha 0 and queue nothing.
        if (look.alpha > 0.0f) {
            sheet.sprites.Queue(field.position, look.size, 0, row, colour, look.alpha);
        }
    }
}

void DrawHealingFields(WorldObjects& objects, const MatchFrame& frame, HealthBombVolume& volume, HudSheet& sheet,
                       const glm::vec3& right, const glm::vec3& up)
{
    volume.Clear();
    sheet.sprites.Clear();
    if (frame.tuning == nullptr || objects.healingFields.empty()) {
        return;
    }
    const tune::HealingFieldTuning& settings = frame.tuning->healingField;
    const glm::vec3 colour(settings.colour[0], settings.colour[1], settings.colour[2]);
    for (const HealingField& field : objects.healingFields) {
        const HealingFieldShape shape = HealingFieldShapeOf(field.age, frame.now, settings);
        volume.AddField(field.position, shape.radius, colour, shape.faceAlpha, shape.rimAlpha, settings.rimPower);
    }
    volume.Draw(frame.viewProj, frame.camera.eye);
    QueueHealingIndicators(objects, settings, sheet);
    sheet.sprites.Draw(frame.viewProj, right, up);
}
