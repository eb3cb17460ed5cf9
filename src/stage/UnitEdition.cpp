/*
 * Resolves the story edition: a given --lang edition wins, otherwise the first non-empty locale
 * variable decides; the one-argument ChooseEdition only reads the environment into the
 * two-argument form.
 */
#include "UnitEdition.h"

#include <cstdlib>

TEdition StoryEdition = TEdition::Japanese;

std::optional<TEdition> EditionNamed(std::string_view name)
{
    if (name == "ja") return TEdition::Japanese;
    if (name == "en") return TEdition::English;
    return std::nullopt;
}

TEdition ChooseEdition(std::optional<TEdition> lang, const TLocaleVars& locale)
{
    if (lang) return *lang;
    for (const char* value : {locale.lcAll, locale.lcMessages, locale.lang}) {
        if (value == nullptr || *value == '\0') continue;
        // Only the first set variable counts: LC_ALL=C with LANG=ja_JP gives English.
        return std::string_view(value).starts_with("ja") ? TEdition::Japanese : TEdition::English;
    }
    return TEdition::English;
}

TEdition ChooseEdition(std::optional<TEdition> lang)
{
    return ChooseEdition(lang, {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")});
}

std::string_view EditionFolder(TEdition edition) { return edition == TEdition::Japanese ? "ja" : "en"; }
