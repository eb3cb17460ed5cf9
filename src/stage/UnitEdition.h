// Which edition of the story the player reads: Japanese or English, chosen
// once at start-up, before the chapters are read. The battle record and the
// window's application name are the same in every edition.
#pragma once

#include <optional>
#include <string_view>

enum class TEdition { Japanese, English };

// The locale variables that choose the edition when no --lang is given;
// null for one that is not set.
struct TLocaleVars {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
};

// The edition a --lang value names ("ja" or "en"), or none.
std::optional<TEdition> EditionNamed(std::string_view name);
// --lang when given; otherwise the first of LC_ALL, LC_MESSAGES, LANG that is
// set and not empty: a value starting with "ja" is Japanese, anything else
// (none set included) English.
TEdition ChooseEdition(std::optional<TEdition> lang, const TLocaleVars& locale);
// The same, with the locale read from the environment.
TEdition ChooseEdition(std::optional<TEdition> lang);

// The edition of this run; set before LoadStory.
extern TEdition StoryEdition;

// The folder, inside dat/story/, that holds an edition's chapters and figures.
std::string_view EditionFolder(TEdition edition);
