// The interface texts of the panel in Chinese and English: 100 texts per language,
// index 0 to 99, held as UTF-8.
#pragma once

#include <array>
#include <string_view>

namespace screensetup {

inline constexpr int kUiTextCount = 100;
inline constexpr int kLanguageChinese = 0;
inline constexpr int kLanguageEnglish = 1;

using UiTextTable = std::array<std::string_view, kUiTextCount>;

// The texts of one language: index 0 selects Chinese, any other value English.
UiTextTable LoadUiTextTable(int languageIndex);

// Texts that are not part of the table and read the same in both languages.
inline constexpr std::string_view kAboutMenuText = "关于 VORANT(&A)...";
inline constexpr std::string_view kLanguageLabelText = "语言项( Language )：";

}  // namespace screensetup
