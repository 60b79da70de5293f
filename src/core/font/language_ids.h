// Microsoft language ids (the languageID of platform 3 name records) for the
// system's locale, so that names are looked up in the user's language first.
#pragma once

#include <cstdint>
#include <string_view>

namespace ovl {

inline constexpr uint16_t kLanguageEnglishUS = 0x0409;  // 1033

// The id for a locale name such as "de_DE", "pt-BR", "sr_RS@latin" or
// "de_DE.UTF-8": first the language with its territory, then the language
// alone (its primary id). An unknown or empty name, "C" and "POSIX" give 1033.
uint16_t WindowsLanguageId(std::string_view localeName);

}  // namespace ovl
