// File: qstl/settings_enums.h
//
// The enumerations of the program's settings. Each is stored in one byte,
// numbered from 0, with one lower-case name per value; the names are the
// values' text and JSON forms in the settings file and in overrides, and are
// compared exactly. `enum_names` gives the names in value order, which also
// lets a skellan::config::Var hold the enumeration; the variables of these
// types are compiled once, in settings_enums.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "skellan/config/var.h"

namespace qstl {

// "backend.discVerification"
enum class DiscVerification : uint8_t { unknown, verified, mismatch_accepted };
// "backend.cardFileType"
enum class CardFileType : uint8_t { vti_folder, card_image };
// "video.aspectRatio": "auto", "original", "16:10", "16:9", "21:9", "stretch"
enum class AspectRatio : uint8_t { automatic, original, wide_16_10, wide_16_9, wide_21_9, stretch };
// "video.resampler"
enum class Resampler : uint8_t { bilinear, area };
// "video.fpsCounter"
enum class FpsCounter : uint8_t { off, top_left, top_right, bottom_left, bottom_right };
// "audio.outputMode"
enum class SoundOutput : uint8_t { stereo, mono };
// "game.titleSeason"
enum class TitleSeason : uint8_t { original, spring, summer, autumn, winter };
// "interface.glassEffects"
enum class GlassEffects : uint8_t { off, blur, full };
// "interface.sceneArea"
enum class SceneArea : uint8_t { forest, tutorial, yakushima, last, season };
// "interface.sceneTime"
enum class SceneTime : uint8_t { morning, day, evening, night, clock };
// "interface.sceneMusic"
enum class SceneMusic : uint8_t { tuffopedia, worldmap, challenge, hiscore, off };
// "interface.launchAnimation": "auto", "full", "short", "off"
enum class LaunchAnimation : uint8_t { automatic, full, shortened, off };
// "interface.hudLayout"
enum class HudLayout : uint8_t { centered, edges, stretched };
// "interface.hudMaxAspect": "16:9", "21:9", "unlimited"
enum class HudMaxAspect : uint8_t { wide_16_9, wide_21_9, unlimited };
// "tools.logLevel"
enum class LogLevel : uint8_t { debug, info, warning, error };

std::span<const std::string_view> enum_names(DiscVerification);
std::span<const std::string_view> enum_names(CardFileType);
std::span<const std::string_view> enum_names(AspectRatio);
std::span<const std::string_view> enum_names(Resampler);
std::span<const std::string_view> enum_names(FpsCounter);
std::span<const std::string_view> enum_names(SoundOutput);
std::span<const std::string_view> enum_names(TitleSeason);
std::span<const std::string_view> enum_names(GlassEffects);
std::span<const std::string_view> enum_names(SceneArea);
std::span<const std::string_view> enum_names(SceneTime);
std::span<const std::string_view> enum_names(SceneMusic);
std::span<const std::string_view> enum_names(LaunchAnimation);
std::span<const std::string_view> enum_names(HudLayout);
std::span<const std::string_view> enum_names(HudMaxAspect);
std::span<const std::string_view> enum_names(LogLevel);

}  // namespace qstl

namespace skellan::config {

extern template class Var<qstl::DiscVerification>;
extern template class Var<qstl::CardFileType>;
extern template class Var<qstl::AspectRatio>;
extern template class Var<qstl::Resampler>;
extern template class Var<qstl::FpsCounter>;
extern template class Var<qstl::SoundOutput>;
extern template class Var<qstl::TitleSeason>;
extern template class Var<qstl::GlassEffects>;
extern template class Var<qstl::SceneArea>;
extern template class Var<qstl::SceneTime>;
extern template class Var<qstl::SceneMusic>;
extern template class Var<qstl::LaunchAnimation>;
extern template class Var<qstl::HudLayout>;
extern template class Var<qstl::HudMaxAspect>;
extern template class Var<qstl::LogLevel>;

}  // namespace skellan::config
