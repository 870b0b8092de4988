/*
 * Keeps each label as given, in order, and lowered in a set; both change together.
 */
#include "DrawnNames.h"

#include "util/TextTools.h"

void TDrawnNames::Clear()
{
    names_.clear();
    names_.shrink_to_fit();
    loweredIndex_.clear();
    loweredIndex_.rehash(0);
}

void TDrawnNames::Append(std::string label)
{
    // Lowered first, since the next line moves label away.
    loweredIndex_.insert(AsciiLower(label));
    names_.push_back(std::move(label));
}

bool TDrawnNames::ContainsIgnoringCase(std::string_view label) const
{
    return loweredIndex_.contains(AsciiLower(label));
}
