// File: port/settings/settings_enums.cpp
//
// The value names of the setting enumerations and their variables.
#include "qstl/settings_enums.h"

#include "skellan/config/var_impl.h"

namespace qstl {
namespace {

// Gives the setting enumerations their text names and generates the variable class for each of
// them. An enum_names overload is chosen by the type of its argument and returns a span over one
// of the constant arrays. The span carries names without values, so a name's position is its only
// link to an enumerator: entries must not be reordered or inserted without the enumeration. A new
// enumeration needs an array, an overload and an instantiation.
constexpr std::string_view kDiscVerification[] = {"unknown", "verified", "mismatch-accepted"};
constexpr std::string_view kCardFileType[] = {"vti-folder", "card-image"};
// "auto" is a C++ keyword and "16:10" is no identifier, so these names cannot simply match their
// enumerators' spelling.
constexpr std::string_view kAspectRatio[] = {"auto", "original", "16:10", "16:9", "21:9", "stretch"};
constexpr std::string_view kResampler[] = {"bilinear", "area"};
constexpr std::string_view kFpsCounter[] = {"off", "top-left", "top-right", "bottom-left",
                                            "bottom-right"};
constexpr std::string_view kSoundOutput[] = {"stereo", "mono"};
constexpr std::string_view kTitleSeason[] = {"original", "spring", "summer", "autumn", "winter"};
constexpr std::string_view kGlassEffects[] = {"off", "blur", "full"};
constexpr std::string_view kSceneArea[] = {"forest", "tutorial", "yakushima", "last", "season"};
constexpr std::string_view kSceneTime[] = {"morning", "day", "evening", "night", "clock"};
constexpr std::string_view kSceneMusic[] = {"tuffopedia", "worldmap", "challenge", "hiscore", "off"};
// "auto" and "short" remain valid names, although the setting's sanitiser turns both into full.
constexpr std::string_view kLaunchAnimation[] = {"auto", "full", "short", "off"};
constexpr std::string_view kHudLayout[] = {"centered", "edges", "stretched"};
constexpr std::string_view kHudMaxAspect[] = {"16:9", "21:9", "unlimited"};
constexpr std::string_view kLogLevel[] = {"debug", "info", "warning", "error"};

}  // namespace

// The parameter has no name because its value is ignored; only its type selects the overload. The
// arrays have static storage, so the spans stay valid for the whole run.
std::span<const std::string_view> enum_names(DiscVerification) { return kDiscVerification; }
std::span<const std::string_view> enum_names(CardFileType) { return kCardFileType; }
std::span<const std::string_view> enum_names(AspectRatio) { return kAspectRatio; }
std::span<const std::string_view> enum_names(Resampler) { return kResampler; }
std::span<const std::string_view> enum_names(FpsCounter) { return kFpsCounter; }
std::span<const std::string_view> enum_names(SoundOutput) { return kSoundOutput; }
std::span<const std::string_view> enum_names(TitleSeason) { return kTitleSeason; }
std::span<const std::string_view> enum_names(GlassEffects) { return kGlassEffects; }
std::span<const std::string_view> enum_names(SceneArea) { return kSceneArea; }
std::span<const std::string_view> enum_names(SceneTime) { return kSceneTime; }
std::span<const std::string_view> enum_names(SceneMusic) { return kSceneMusic; }
std::span<const std::string_view> enum_names(LaunchAnimation) { return kLaunchAnimation; }
std::span<const std::string_view> enum_names(HudLayout) { return kHudLayout; }
std::span<const std::string_view> enum_names(HudMaxAspect) { return kHudMaxAspect; }
std::span<const std::string_view> enum_names(LogLevel) { return kLogLevel; }

}  // namespace qstl

namespace skellan::config {

// Explicit instantiations emit the members of Var for these types in this translation unit, where
// var_impl.h is included. They have to stand in a namespace that encloses the template, hence the
// change of namespace.
template class Var<qstl::DiscVerification>;
template class Var<qstl::CardFileType>;
template class Var<qstl::AspectRatio>;
template class Var<qstl::Resampler>;
template class Var<qstl::FpsCounter>;
template class Var<qstl::SoundOutput>;
template class Var<qstl::TitleSeason>;
template class Var<qstl::GlassEffects>;
template class Var<qstl::SceneArea>;
template class Var<qstl::SceneTime>;
template class Var<qstl::SceneMusic>;
template class Var<qstl::LaunchAnimation>;
template class Var<qstl::HudLayout>;
template class Var<qstl::HudMaxAspect>;
template class Var<qstl::LogLevel>;

}  // namespace skellan::config
