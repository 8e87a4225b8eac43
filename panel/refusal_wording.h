// Refusals of outside input in the panel's language: why a profile file was refused, with
// its line, and why a typed simulator reading was. The core words them in English; these
// tables say the same reasons in Chinese with the same figures, names and keys.
#pragma once

#include <optional>
#include <string>

#include "files/save_failure.h"
#include "profile/profile_refusal.h"

namespace screensetup {

// "第 4 行：display.spacing 65 不在 0～64 之间", "line 4: display.spacing 65 is outside 0-64".
std::string ProfileRefusalText(int language, const FileRefusal& refusal);

// Why a profile file could not be read at all (missing, a folder, unreadable): the core's
// reason as it is in English; in Chinese the panel's "cannot read or write" with the
// core's reason, which names the file and the system's error, beside it.
std::string ProfileFileText(int language, const std::string& fileName, const std::string& why);

// Why a save did not happen, in a language: "/home/op/p.toml is read-only", "/home/op/p.toml
// 是只读文件".
std::string SaveFailureWords(int language, const SaveFailure& failure);

// A typed reading's refusal (IndicatorReadingRefusal) in a language, or nothing when
// refusal is not one of its forms.
std::optional<std::string> ReadingRefusalText(int language, const std::string& refusal);

}  // namespace screensetup
