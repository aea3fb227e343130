#pragma once
// The timed events as the main menu sees them: the panels its buttons open and the badges
// it asks about, registered in the menu's feature table at start-up. The build switches
// that open the planet and plant events are settings for development; a program option
// sets them for one run.

#include <optional>

namespace Features {

// The switches plantConfig, plantData and abActivity of Common::Global::abSwitches.
struct EventSwitches {
    std::optional<int> plantConfig;
    std::optional<int> plantData;
    std::optional<int> activity;
};

// Stored settings keys of the switches (development builds read them at start-up).
inline constexpr const char* kPlantConfigKey = "devPlantConfig";
inline constexpr const char* kPlantDataKey = "devPlantData";
inline constexpr const char* kActivityKey = "devActivity";

// The stored switches, then the given ones over them (the given ones are also stored).
void ApplyEventSwitches(const EventSwitches& given);

// Registers the events' menu entries and provides their progress and battle panels.
void ProvideEventFeatures();

// Development starts: a scene per event panel ("PlantPanel", ...) with a camera, a canvas
// and the panel open.
void RegisterEventScenes();

}  // namespace Features
