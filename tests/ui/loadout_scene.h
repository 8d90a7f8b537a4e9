#pragma once
// The loadout as the front end shows it: the skins of a heavy suit on the left, the drag hint under
// the preview and the panel on the right, on its first tab.
#include <cstdint>
#include <string>

#include "game/tuning.h"
#include "ui/loadout_screen.h"
#include "ui/skins_screen.h"
#include "ui/ui_context.h"

namespace uitest {

inline void DrawLoadoutBesideSkins(ui::Context& ctx, const tune::Tuning& tuning)
{
    static const menu::SuitSkins suit{
        "HEAVY", {{"", "PLAIN", 1, 0}, {"gold", "GOLD TRIM", 1, 0}, {"ember", "EMBER", 0, 250}}};
    std::string selected, purchase;
    menu::DrawSkinsScreen(ctx, suit, selected, 1.0, purchase);
    menu::DrawLoadoutDragHint(ctx);
    int32_t armour = 2, primary = tune::Tuning::kWeaponCount - 1, secondary = 1, power = 0;
    menu::LoadoutScreenState state;
    menu::DrawLoadoutScreen(ctx, tuning, armour, primary, secondary, power, state, menu::LockerView{}, 3.0, {}, {}, {});
}

}  // namespace uitest
